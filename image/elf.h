// ELF32 big-endian MIPS executables with one loadable segment.
#pragma once

#include "image/bytes.h"

namespace vantrel {

struct Segment {
  uint32_t address;
  uint32_t entry;
  Bytes bytes;
};

bool is_elf(ByteView file);

// The boot image: the raw image as a segment at the kernel load address, entered at its first byte.
Bytes wrap_raw_image(ByteView raw_image);

// Throws, saying what is wrong, if `file` is not such an executable.
Segment read_segment(ByteView file);

}  // namespace vantrel
