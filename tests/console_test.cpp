// The console routines, called where they lie in the shipped loader.
#include <gtest/gtest.h>

#include <variant>

#include "image/link.h"
#include "tests/rig.h"

namespace vantrel {
namespace {

using namespace std::string_literals;

// A word, or text whose address is passed.
using Argument = std::variant<int64_t, std::string>;

constexpr uint32_t kBuffer = 0x80200000;

// Puts the linked loader at its link address and calls single routines in it without running its
// start-up code. What they send to the UART collects in `wire`, which is emptied before each call.
struct Bench {
  // Busy, it shows every status bit but the one that counts.
  Bench()
      : board({.busy_status = ~0x20U, .transmit = [this](char character) { wire += character; }},
              25 * kMiB) {
    // Being static, the loader is linked once and shared by all benches.
    static const Bytes loader = link_loader({});
    board.write(kLink, loader);
  }

  // The routine returns to the kernel load address, which the board takes for a hand-off.
  Stop::Reason call(const std::string& name, const std::vector<Argument>& arguments) {
    constexpr uint32_t kStack = 0x80100000;
    Bytes words;
    // The strings start 0x100 bytes above the argument words, which leaves room for 64 words.
    uint32_t free_memory = kStack + 0x100;
    for (const Argument& argument : arguments) {
      if (const auto* text = std::get_if<std::string>(&argument)) {
        append_big_endian(words, free_memory);
        board.write(free_memory, Bytes(text->c_str(), text->c_str() + text->size() + 1));
        free_memory += static_cast<uint32_t>(text->size()) + 1;
      } else {
        append_big_endian(words, static_cast<uint32_t>(std::get<int64_t>(argument)));
      }
    }
    board.write(kStack, words);
    // The first four words travel in registers, and the callee looks for the fifth at sp + 16,
    // where the array already has it. With fewer than four arguments, the remaining registers get
    // whatever the RAM holds there.
    for (int i = 0; i < 4; ++i) board.set(kA0 + i, board.word(kStack + 4 * i));
    board.set(kSp, kStack);
    board.set(kRa, kLoad);
    wire.clear();
    // The budget turns an endless loop into kOutOfBudget, so a broken routine fails the test
    // instead of hanging it.
    return board.run(address_of(name), 1'000'000).reason;
  }

  // Declared before `board`, whose transmit callback appends to it, so it outlives the board.
  std::string wire;
  Board board;
};

struct PrintCase {
  std::vector<Argument> arguments;
  std::string wire;
};

// The first argument of each case must be the format text, since it also labels a failure. One
// bench serves all cases, even after a halt, because each call sets the stack pointer, return
// address and start address anew.
void expect_printed(const std::vector<PrintCase>& cases, Stop::Reason end,
                    const std::string& last_words = "") {
  Bench bench;
  for (const auto& [arguments, wire] : cases) {
    SCOPED_TRACE(std::get<std::string>(arguments[0]));
    EXPECT_EQ(bench.call("console_printf", arguments), end);
    EXPECT_EQ(bench.wire, wire + last_words);
  }
}

std::string times(size_t count, char character) { return std::string(count, character); }

// Some results differ from standard printf. A newline is followed by a carriage return, precision
// is ignored, so %5.3s prints all of "abcdefgh", and an unknown conversion prints its letter
// without using up an argument. A zero character shows up just when its field is wider than 1.
TEST(Console, FormatsPrintAsDocumented) {
  expect_printed(
      {
          {{""}, ""},
          {{"a\r\nb\n\n\x8a"}, "a\r\n\rb\n\r\n\r\x8a"},
          {{"%b %o %O %u %U %x %X", 5, 8, 255, -1, 10, 0xabcdef, 0xabcdef},
           "101 10 377 4294967295 10 abcdef ABCDEF"},
          {{"%d %D %d %d %d", 0, -7, 0x80000000, 0x7fffffff, 19}, "0 -7 -2147483648 2147483647 19"},
          {{"%b %o %x", -1, -1, -1}, times(32, '1') + " 37777777777 ffffffff"},
          {{"%08x %5d %-5d|%-05d|%2d", 0x12, 12, 12, 12, 12345},
           "00000012    12 12   |12   |12345"},
          {{"%05d %5d %-5d|%-05d|%02d", -5, -5, -5, -5, -5}, "-0005    -5 -5   |-5   |-5"},
          {{"%007d %00d %ld %l-3d|%5.2x %.x %d", 1, 2, 3, 4, 5, 6, 7}, "0000001 2 3 4  |    5 6 7"},
          {{"%c %3c %-3c|%03c", 0x141, 'B', 'C', 'D'}, "A   B C  |  D"},
          {{"%c|%1c|%2c|%-2c", 0, 0, 0, 0}, "|| \0|\0 "s},
          {{"%s|%3s|%1s|%04s|%-4s|%5.3s", "", "", "hello", "ab", "%d", "abcdefgh"},
           "|   |hello|  ab|%d  |abcdefgh"},
          {{"%% %5% %300% %q %i %p %B %C %S %L %+d %\xe4 %d", 7}, "% % % q i p B C S L +d \xe4 7"},
          {{"%0-5d %ll5d %-l5d %0l5d %--d %..x %d", 7}, "-5d l5d l5d l5d -d .x 7"},
          {{"abc%\0hidden"s}, "abc"},
          {{"abc%l-05.\0hidden"s}, "abc"},
          {{times(255, 'a') + "\n%%" + times(256, 'b')},
           times(255, 'a') + "\n\r%" + times(256, 'b')},
          {{"%0256d", -5}, "-" + times(254, '0') + "5"},
          {{"%-256c", 'c'}, "c" + times(255, ' ')},
          {{"%s%256s", times(256, 's'), "t"}, times(256, 's') + times(255, ' ') + "t"},
      },
      Stop::kHandOff);
}

// A run or field of 256 bytes is the largest that prints. Output before the offending part still
// appears, as "xy5" does. The widths 2147483648 and 4294967297 would become negative and 1 if they
// wrapped in 32 bits, so they check that such a width halts too.
TEST(Console, RunOrFieldAbove256BytesHalts) {
  expect_printed(
      {
          {{times(257, 'a')}, ""},
          {{"xy%d" + times(257, 'a'), 5}, "xy5"},
          {{"%257d", 1}, ""},
          {{"%-257c", 'c'}, ""},
          {{"%257s", "s"}, ""},
          {{"%s", times(257, 's')}, ""},
          {{"%2147483648x", 1}, ""},
          {{"%4294967297s", "s"}, ""},
      },
      Stop::kParked, "fatal error in lp_Print!");
}

// The sign is passed apart from the magnitude. A zero as padding goes between sign and digits,
// while another character goes before the sign. A negative width adds no padding.
TEST(Console, NumberFillsItsFieldAndNothingBeyond) {
  const struct {
    int value, negative, width;
    char pad;
    std::string field;
  } cases[] = {
      {7, 1, 4, '*', "**-7"},
      {0, 1, 4, '0', "-000"},
      {12, 1, 2, '0', "-12"},
      {12345, 0, -7, ' ', "12345"},
  };
  for (const auto& [value, negative, width, pad, field] : cases) {
    // A new bench per case brings back the RAM's 0xa5 fill, which the check of the neighbouring
    // bytes relies on.
    Bench bench;
    EXPECT_EQ(bench.call("format_number", {kBuffer, value, 10, negative, width, 0, pad, 0}),
              Stop::kHandOff);
    EXPECT_EQ(bench.board.get(kV0), field.size());
    // Reads one byte more on each side, so that a write just outside the field is noticed.
    const ByteView around = bench.board.read(kBuffer - 1, field.size() + 2);
    EXPECT_EQ(std::string(around.begin(), around.end()), "\xa5" + field + "\xa5");
  }
}

TEST(Console, UartIsAwaitedAroundEachStoreAndLeftAloneByEmptyRuns) {
  const struct {
    std::string bytes;
    int length;
    // Between two stores there are four reads: three to wait out the first character, and one
    // before the next that finds the UART ready at once. The byte 0xe9 is stored sign-extended, as
    // 0xffffffe9.
    std::string accesses;  // A '?' for each status read: two find it busy, the third ready.
  } cases[] = {
      {"\xe9\x7f", 2, "???0xffffffe9????0x0000007f???"},
      {"\n", 1, "???0x0000000a????0x0000000d???"},
      {"\0"s, 1, ""},
      {"a", 0, ""},
      {"a", -1, ""},
  };
  for (const auto& [bytes, length, expected] : cases) {
    Bench bench;
    std::string accesses;
    bench.board.watch_accesses([&](const Access& access) {
      // Skips the routine's own loads and stores in RAM, which lies below the UART.
      if (access.address < kUartTransmit) return;
      EXPECT_EQ(access.address, access.is_write ? kUartTransmit : kUartStatus);
      EXPECT_EQ(access.size, 4);
      accesses += access.is_write ? hex(access.value) : "?";
    });
    EXPECT_EQ(bench.call("console_write", {/*context*/ 7, bytes, length}), Stop::kHandOff);
    EXPECT_EQ(accesses, expected);
  }
}

}  // namespace
}  // namespace vantrel
