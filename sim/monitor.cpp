/*
 * Plays the boot monitor: checks the image's segment, copies it to RAM and leaves the arguments in
 * memory and in a0 to a3. All of this must be done before the board runs.
 */
#include "sim/monitor.h"

#include <stdexcept>
#include <string_view>

#include "board/board.h"
#include "image/elf.h"

namespace vantrel {
namespace {

constexpr std::string_view kArguments[] = {"vantrel-sim", "console=ttyS0,115200",
                                           "monitor=vantrel-sim"};

// Below the kernel load address, where the loader writes nothing.
constexpr uint32_t kPointers = KERNEL_LOAD_ADDRESS - 0x1000;
// Leaves room for 64 pointers; three arguments and the null take 16 bytes.
constexpr uint32_t kStrings = kPointers + 0x100;

void pass_arguments(Board& board) {
  Bytes pointers;
  Bytes strings;
  for (const std::string_view argument : kArguments) {
    // The pointer is taken before its string is appended. The first string fills 12 bytes with its
    // zero, so the second pointer is kStrings + 12.
    append_big_endian(pointers, kStrings + static_cast<uint32_t>(strings.size()));
    strings.insert(strings.end(), argument.begin(), argument.end());
    strings.push_back(0);
  }
  // The null pointer that ends the arguments is also the whole environment.
  const uint32_t environment = kPointers + static_cast<uint32_t>(pointers.size());
  append_big_endian(pointers, 0);
  board.write(kPointers, pointers);
  board.write(kStrings, strings);
  board.set(kA0, std::size(kArguments));
  board.set(kA1, kPointers);
  board.set(kA2, environment);
  board.set(kA3, board.ram_size());
}

}  // namespace

uint32_t load_boot_image(Board& board, ByteView file) {
  const Segment segment = read_segment(file);
  // This also keeps the segment clear of the arguments, which are written after it and would
  // otherwise overwrite it.
  if (segment.address < KERNEL_LOAD_ADDRESS) {
    throw std::runtime_error("its segment at " + hex(segment.address) + " lies below " +
                             hex(KERNEL_LOAD_ADDRESS));
  }
  if (segment.entry != segment.address || segment.bytes.empty()) {
    throw std::runtime_error("its entry point is not the first byte of its segment");
  }
  board.write(segment.address, segment.bytes);
  pass_arguments(board);
  return segment.entry;
}

}  // namespace vantrel
