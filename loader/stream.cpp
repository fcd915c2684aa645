/*
 * Sets the shared cursor to the start of the linked stream and consumes the header, so that the
 * decoder can go on from there.
 */
#include "loader/stream.h"

#include <LzmaDec.h>

// Placed by the linker script.
extern "C" const uint8_t stream_start[], stream_end[];

StreamCursor stream_cursor;
UnpackProps unpack_props;
uint32_t unpacked_size;

namespace {

constexpr uint32_t kHeaderSize = LZMA_PROPS_SIZE + sizeof(uint64_t);

uint32_t next_little_endian_word() {
  uint32_t word = 0;
  // The first byte is the lowest: 10 20 00 00 in hex gives 0x2010.
  for (int shift = 0; shift < 32; shift += 8) word |= next_stream_byte() << shift;
  return word;
}

}  // namespace

uint32_t next_stream_byte() {
  --stream_cursor.bytes_left;
  return *stream_cursor.read_pointer++;
}

Properties read_stream_header() {
  stream_cursor.read_pointer = stream_start;
  stream_cursor.bytes_left =
      reinterpret_cast<uintptr_t>(stream_end) - reinterpret_cast<uintptr_t>(stream_start);
  // This one check covers all the header reads below, since next_stream_byte tests nothing.
  if (stream_cursor.bytes_left < kHeaderSize) return Properties::kInvalid;

  uint8_t block[LZMA_PROPS_SIZE];
  for (uint8_t& byte : block) byte = static_cast<uint8_t>(next_stream_byte());
  unpacked_size = next_little_endian_word();
  // The call still matters, as it moves the cursor past these four bytes.
  next_little_endian_word();  // The size's high half is ignored.

  CLzmaProps decoded;
  if (LzmaProps_Decode(&decoded, block, sizeof block) != SZ_OK) return Properties::kInvalid;
  unpack_props.lc = decoded.lc;
  unpack_props.lp = decoded.lp;
  unpack_props.pb = decoded.pb;
  return Properties::kValid;
}
