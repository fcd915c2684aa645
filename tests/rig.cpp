/*
 * Boots an image on the simulated board and checks its memory accesses against the memory map. The
 * constructor works out the map from the raw image, loads the file and attaches the access probe;
 * boot() runs the loader and compares the console text with the way the run stopped.
 * follow_instructions() has to be called before boot(), since its probe gathers the trace while
 * the loader runs. What an access may touch depends on state that changes on the way: whether the
 * loader is still moving itself and, if instructions are followed, which cache lines it has
 * flushed.
 */
#include "tests/rig.h"

#include <gmock/gmock.h>

#include <fstream>

#include "image/elf.h"
#include "image/link.h"
#include "sim/monitor.h"
#include "tests/streams.h"

namespace vantrel {

uint32_t address_of(const std::string& name) {
  std::ifstream symbols(BUILD_DIR "/mips/loader.symbols");
  uint64_t address = 0;
  char kind = 0;
  // std::getline takes the rest of the line, since a name with its argument list may contain
  // spaces.
  for (std::string text; std::getline(symbols >> std::hex >> address >> kind >> std::ws, text);) {
    if (text.substr(0, text.find('(')) == name) return static_cast<uint32_t>(address);
  }
  throw std::runtime_error("the loader has no " + name);
}

Bytes machine_code(std::initializer_list<uint32_t> instructions) {
  Bytes code;
  for (const uint32_t instruction : instructions) append_big_endian(code, instruction);
  return code;
}

Bytes image_of(ByteView stream) { return wrap_raw_image(link_loader(stream)); }

Bytes image_with(ByteView kernel) { return image_of(compress_kernel(kernel, {})); }

Registers registers_of(const Board& board) {
  Registers registers{};
  for (int number = 0; number < 32; ++number) registers[number] = board.get(number);
  return registers;
}

// Each address builds on the one before, in the order of declaration. A raw image of 100 bytes
// ends at 0x81800064, so the zero area starts at 0x81800080 and the stack's top lies 8,224 bytes
// above that.
Map::Map(ByteView raw_image)
    : zero_area((kLink + static_cast<uint32_t>(raw_image.size()) + 31) & ~31U),
      stack_top(zero_area + 32 + 8192),
      workspace_end(stack_top) {
  const ByteView stream = raw_image.subspan(address_of("stream_start") - kLink);
  if (has_valid_properties(stream) && is_valid_size(stated_size(stream))) {
    kernel_end += stated_size(stream);
    // The remainder by 9 is lc, and the next factor of 5 is lp. For 0x6d, or 109, they are 1 and
    // 2, hence 4 * (1846 + 6144) = 31,960 bytes.
    workspace_end += 4 * (1846 + (768U << (stream[0] % 9 + stream[0] % 45 / 9)));
  }
}

Rig::Rig(Bytes image, uint32_t load_address)
    : raw_image(read_segment(image).bytes),
      map(raw_image),
      // Filling the RAM takes most of a small boot's time, so have little to spare.
      board({.transmit = [this](char character) { wire += character; }},
            ((std::max(map.workspace_end, load_address) - 0x80000000) / kMiB + 1) * kMiB),
      load_address_(load_address),
      moving_(load_address != kLink) {
  constexpr ptrdiff_t kEntry = 24;
  constexpr ptrdiff_t kSegmentAddress = 64;
  // raw_image was read before this, so only the file that goes to the board changes, in its entry
  // point and its segment's physical address.
  for (const ptrdiff_t field : {kEntry, kSegmentAddress}) {
    std::ranges::copy(machine_code({load_address}), image.begin() + field);
  }
  load_boot_image(board, image);
  board.watch_accesses([this](const Access& access) { note_access(access); });
}

void Rig::follow_instructions() {
  board.watch_instructions([this, main = address_of("unpack_and_boot")](uint32_t address) {
    if (address == main) at_main = {registers_of(board), read(map.zero_area, 32)};
    // The copy is empty until the main routine is entered; before that the stack pointer need not
    // point into the loader's stack.
    if (!at_main.zero_area.empty())
      stack_depth = std::max(stack_depth, map.stack_top - board.get(kSp));
    note_instruction(address);
  });
}

void Rig::boot() {
  const Stop stop = board.run(load_address_, 100'000'000);
  EXPECT_EQ(first_bad_access_, "");
  EXPECT_THAT(wire, testing::AnyOf(kBooted, kBadProperties, kBadSize, kDataError));
  EXPECT_EQ(stop.reason, wire == kBooted ? Stop::kHandOff : Stop::kParked) << stop.fault;
}

Bytes Rig::read(uint32_t address, size_t length) const {
  const ByteView bytes = board.read(address, length);
  return {bytes.begin(), bytes.end()};
}

void Rig::note_instruction(uint32_t address) {
  if (wire.size() > wire_traced_ && wire.back() == '\n') {
    trace.push_back(wire.substr(wire_traced_));
    wire_traced_ = wire.size() + 1;  // Past the carriage return to come.
  }

  const uint32_t word = board.word(address);
  const int rs = static_cast<int>(word >> 21 & 31);
  const int rt = static_cast<int>(word >> 16 & 31);
  const bool is_mtc0 = word >> 21 == 0x204;
  if (is_mtc0) {
    trace.push_back("mtc0 " + std::to_string(word >> 11 & 31) + "." + std::to_string(word & 7) +
                    " " + hex(board.get(rt)));
  } else if (word >> 26 == 0x2f) {
    const uint32_t line = board.get(rs) + static_cast<int16_t>(word);
    trace.push_back("cache " + std::to_string(rt) + " " + hex(line));
    // is_allowed() rejects later writes to this line, a rule that takes effect only if
    // follow_instructions() was called.
    flushed_lines_.insert(line / 32);
  } else if (word == 0x0f) {
    trace.emplace_back("sync");
  } else if (word == 0xc0) {
    trace.emplace_back("ehb");
  } else if (word == 0 && after_mtc0_) {
    trace.emplace_back("nop");
  }
  after_mtc0_ = is_mtc0;
}

void Rig::note_access(const Access& access) {
  // This must precede is_allowed(): the first write to the zero area ends the move and is itself
  // judged by the rules that hold afterwards.
  if (access.is_write && access.address == map.zero_area) moving_ = false;
  if (access.is_write && access.address != kUartTransmit) {
    highest_write = std::max(highest_write, access.address + access.size - 1);
  }
  if (first_bad_access_.empty() && !is_allowed(access)) {
    first_bad_access_ = (access.is_write ? "write to " : "read of ") + hex(access.address);
  }
}

bool Rig::is_allowed(const Access& access) const {
  // 64-bit sums keep an access at the top of the address space from wrapping round to a low end.
  const auto within = [&](uint64_t start, uint64_t end) {
    return access.address >= start && uint64_t{access.address} + access.size <= end;
  };
  if (access.is_write && flushed_lines_.contains(access.address / 32)) return false;
  // While moving, the loader may read only its copy at the load address and write only the one at
  // the link address, both with the length rounded up to 32 bytes.
  if (moving_) {
    return access.is_write ? within(kLink, map.zero_area)
                           : within(load_address_, load_address_ + (map.zero_area - kLink));
  }
  if (access.address == (access.is_write ? kUartTransmit : kUartStatus)) return access.size == 4;
  if (within(map.zero_area, map.workspace_end) || within(kLoad, map.kernel_end)) return true;
  return !access.is_write && within(kLink, kLink + raw_image.size());
}

}  // namespace vantrel
