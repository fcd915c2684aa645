// The compressed kernel behind the loader, in the .lzma format.
#pragma once

#include <stdint.h>

struct StreamCursor {
  uint32_t bytes_left;
  const uint8_t* read_pointer;
};

struct UnpackProps {
  uint32_t lc;
  uint32_t lp;
  uint32_t pb;
  uint32_t* workspace;
};

extern StreamCursor stream_cursor;
extern UnpackProps unpack_props;
extern uint32_t unpacked_size;

enum class Properties { kValid, kInvalid };
enum class Unpacking { kSuccess, kDataError };

// The caller makes sure that a byte is left.
uint32_t next_stream_byte();

// Leaves the cursor at the range-coded data and sets unpacked_size, lc, lp and pb.
Properties read_stream_header();

// Writes at most unpacked_size bytes from the kernel load address. Needs a valid header.
Unpacking decompress_kernel();
