// Start-up, the main sequence and the hand-off.
#include <gmock/gmock.h>

#include <iostream>

#include "image/limits.h"
#include "tests/rig.h"
#include "tests/streams.h"

namespace vantrel {
namespace {

using Trace = std::vector<std::string>;

// The data cache line must be written back before the instruction cache line is dropped, or a
// fetch could bring in stale memory. Two lines from 0x80060000 give four entries, for 0x80060000
// and then 0x80060020.
void append_flush(Trace& trace, uint32_t start, uint32_t lines) {
  for (uint32_t line = start; line != start + 32 * lines; line += 32) {
    trace.push_back("cache 21 " + hex(line));  // Hit_Writeback_Inv_D
    trace.push_back("cache 16 " + hex(line));  // Hit_Invalidate_I
  }
}

// If `first` never appeared, the result is empty and the caller's comparison fails.
Trace trace_from(const Rig& rig, const std::string& first) {
  return {std::ranges::find(rig.trace, first), rig.trace.end()};
}

// Leaves Status and Config's K0 field as a monitor might, and returns all of Config.
uint32_t preset_processor(Board& board, uint32_t status, uint32_t k0) {
  constexpr uint32_t kScratch = 0x80010000;
  constexpr int kT0 = 8;
  constexpr int kT1 = 9;
  board.write(kScratch, machine_code({
                            0x40886000,  // mtc0 t0, Status
                            0x40898000,  // mtc0 t1, Config
                            0x40098000,  // mfc0 t1, Config
                            0x1000ffff,  // b .
                            0x00000000,  // nop
                        }));
  board.set(kT0, status);
  board.set(kT1, k0);
  // The code ends in a branch to itself, which the board reports as parked. Callers attach their
  // instruction observer afterwards, so these instructions stay out of the trace.
  EXPECT_EQ(board.run(kScratch, 100).reason, Stop::kParked);
  // Reading K0 back proves that the core took the value, so that the test really starts from the
  // intended state.
  EXPECT_EQ(board.get(kT1) & 7, k0);
  return board.get(kT1);
}

TEST(Boot, KernelGetsItsBytesAndTheMonitorsRegistersFromAnyLoadAddress) {
  const Bytes kernel = sample_kernel(3001);
  const Bytes image = image_with(kernel);
  for (const uint32_t address : {kLoad, kLink, 0x80400004U, 0x82000000U}) {
    SCOPED_TRACE(hex(address));
    Rig rig(image, address);
    // Each register gets its own value, with its number in both low bytes: register 4 holds
    // 0xfedc0404. A register that was lost or swapped with another therefore shows up. This also
    // replaces the arguments in a0 to a3.
    for (int number = 1; number < 32; ++number) rig.board.set(number, 0xfedc0000 + 0x101 * number);
    const Registers at_entry = registers_of(rig.board);
    rig.follow_instructions();
    rig.boot();

    EXPECT_EQ(rig.wire, kBooted);
    EXPECT_EQ(rig.read(kLoad, kernel.size()), kernel);
    EXPECT_EQ(rig.read(kLink, rig.raw_image.size()), rig.raw_image);
    EXPECT_EQ(rig.at_main.zero_area, Bytes(32, 0));
    // The same stack pointer is expected at the main function and at the hand-off, which shows
    // that the main function's frame was released before the jump. The 16 bytes are the area the
    // calling convention reserves for four register arguments.
    for (const Registers& later : {rig.at_main.registers, registers_of(rig.board)}) {
      EXPECT_EQ(later[kSp], rig.map.stack_top - 16);
      // a0 to a3, s0 to s7, k0, k1, gp and s8.
      for (const int kept : {4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23, 26, 27, 28, 30}) {
        EXPECT_EQ(later[kept], at_entry[kept]) << "register " << kept;
      }
    }
  }
}

TEST(Boot, StartUpSetsTheProcessorAndFlushesTheCopyOnlyIfItMoved) {
  // The new Status gains bit 28 and loses its low five bits: 0x0040ff1f becomes 0x1040ff00. The
  // other bits must survive. K0 has to end as 3 whatever it was.
  const struct {
    uint32_t address, status, new_status, k0;
  } cases[] = {
      {kLoad, 0x0040ff1f, 0x1040ff00, 2},
      {kLoad, 0x10000000, 0x10000000, 3},
      {kLink, 0x00000401, 0x10000400, 4},
  };
  const Bytes image = image_with(sample_kernel(1));
  for (const auto& [address, status, new_status, k0] : cases) {
    SCOPED_TRACE(hex(status));
    Rig rig(image, address);
    const uint32_t config = preset_processor(rig.board, status, k0);
    rig.follow_instructions();
    rig.boot();

    Trace expected = {
        "mtc0 18.0 0x00000000",                 // WatchLo
        "mtc0 19.0 0x00000000",                 // WatchHi
        "mtc0 13.0 0x00000000",                 // Cause
        "mtc0 12.0 " + hex(new_status),         // Status
        "ehb",                                  //
        "mtc0 16.0 " + hex((config & ~7) | 3),  // Config
        "nop",                                  //
        "mtc0 9.0 0x00000000",                  // Count
        "mtc0 11.0 0x00000000",                 // Compare
        "ehb",
    };
    // An image that already lies at its link address is not copied, so neither the flush nor the
    // `sync` may appear.
    if (address != kLink) {
      append_flush(expected, kLink, (rig.map.zero_area - kLink) / 32);
      expected.emplace_back("sync");
    }
    expected.insert(expected.end(),
                    {"\n", "\n", "Vantrel kernel loader for AR7XXX/AR9XXX\n",
                     "MIPS32 big-endian, LZMA kernel\n", "Decompressing kernel... done!\n"});
    // A kernel of one byte still takes a whole cache line.
    append_flush(expected, kLoad, 1);
    expected.insert(expected.end(), {"Starting kernel at 80060000...\n", "\n"});
    EXPECT_EQ(rig.trace, expected);
  }
}

TEST(Boot, EveryLineOfTheStatedSizeIsFlushedBeforeTheStartMessage) {
  const struct {
    uint32_t content, stated, lines;
  } cases[] = {{32, 32, 1}, {33, 33, 2}, {4097, 4097, 129}, {10, 100, 4}};
  for (const auto& [content, stated, lines] : cases) {
    SCOPED_TRACE(stated);
    Rig rig(image_of(with_size(foreign_stream(sample_kernel(content), EndMarker::kYes), stated)));
    rig.follow_instructions();
    rig.boot();

    Trace expected = {"Decompressing kernel... done!\n"};
    append_flush(expected, kLoad, lines);
    expected.insert(expected.end(), {"Starting kernel at 80060000...\n", "\n"});
    EXPECT_EQ(trace_from(rig, expected.front()), expected);
  }
}

TEST(Boot, DataErrorHaltsWithoutFlushing) {
  // After the cut at 100 bytes the decoder runs out of input. As the whole rest of the trace is
  // compared, a cache instruction or a start message after the failure would break the match.
  Rig rig(image_of(cut_to(compress_kernel(sample_kernel(1000), {}), 100)));
  rig.follow_instructions();
  rig.boot();
  const Trace expected = {"Decompressing kernel... failed, data error!\n", "\n",
                          "System halted!\n"};
  EXPECT_EQ(trace_from(rig, expected.front()), expected);
}

// Start-up and the globals reach the map through %hi and %lo, whose sum carries at 32 KiB.
TEST(Boot, MapFollowsTheImagesEndAcrossEachBoundary) {
  const Bytes kernel = sample_kernel(100);
  for (const uint32_t raw_size : {0x4000, 0x4001, 0x5fe0, 0x7fe0, 0x7fff, 0x10000}) {
    SCOPED_TRACE(hex(raw_size));
    Bytes stream = compress_kernel(kernel, {});
    // Pads the stream with zeros until the raw image is exactly raw_size bytes long. They follow
    // the compressed data, so they move the end of the image without changing the kernel.
    stream.resize(kLink + raw_size - address_of("stream_start"));
    Rig rig(image_of(stream));
    rig.boot();
    EXPECT_EQ(rig.read(kLink, raw_size), rig.raw_image);
    EXPECT_EQ(rig.wire, kBooted);
    EXPECT_EQ(rig.read(kLoad, kernel.size()), kernel);
    EXPECT_EQ(rig.board.get(kSp), rig.map.stack_top - 16);
  }
}

TEST(Boot, ExtremePropertiesBootInExactlyTheRamThatTheToolAsksFor) {
  const Bytes kernel = sample_kernel(20'000);
  // The extremes matter because the workspace grows with lc + lp. At 8 and 4 there are 768 << 12
  // literal probabilities, which at four bytes each take 12 MiB.
  for (const LzmaProperties properties :
       {LzmaProperties{0, 0, 0}, {8, 0, 0}, {0, 4, 0}, {0, 0, 4}, {8, 4, 4}}) {
    const Bytes stream = compress_kernel(kernel, properties);
    // The plus sign makes the byte print as a number instead of a character.
    SCOPED_TRACE(+stream[0]);
    Rig rig(image_of(stream));
    rig.boot();
    EXPECT_EQ(rig.wire, kBooted);
    EXPECT_EQ(rig.read(kLoad, kernel.size()), kernel);
    // Equality catches an estimate that is too high as well as one that is too low. The address of
    // the last byte written, plus one, less the RAM's base, is the amount of RAM used.
    EXPECT_EQ(rig.highest_write + 1 - 0x80000000, ram_needed(rig.raw_image.size(), properties));
  }
}

TEST(Boot, LoaderKeepsWithinItsCodeAndStackBudgets) {
  const Bytes stream = compress_kernel(sample_kernel(3000), {});
  Rig rig(image_of(stream));
  rig.follow_instructions();
  rig.boot();
  const size_t code = rig.raw_image.size() - stream.size();
  std::cout << "code and strings: " << code << " bytes; stack: " << rig.stack_depth << " bytes\n";
  EXPECT_EQ(rig.wire, kBooted);
  EXPECT_EQ(code % 4, 0);
  EXPECT_LE(code, 10'240);
  EXPECT_LE(rig.stack_depth, 1024);
  // The lower bound guards the measurement itself: a depth wrongly left at 0 would pass the limit
  // above.
  EXPECT_GT(rig.stack_depth, 256) << "the conversion buffer alone takes that much";
}

}  // namespace
}  // namespace vantrel
