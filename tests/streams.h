// Kernels and .lzma streams for the tests, written and read by liblzma.
#pragma once

#include "image/compress.h"

namespace vantrel {

// Repeatable bytes that bring out every kind of symbol: noise, runs, and near and far copies.
Bytes sample_kernel(size_t size, uint32_t seed = 1);

Bytes bytes_of(std::string_view text);

enum class EndMarker { kNo, kYes };

// States the true size. Matches may reach back into `history`, which the stream does not carry.
Bytes foreign_stream(ByteView kernel, EndMarker marker, const LzmaProperties& properties = {},
                     ByteView history = {});

Bytes with_size(Bytes stream, uint64_t size);
Bytes with_byte(Bytes stream, size_t offset, uint8_t value);
Bytes cut_to(Bytes stream, size_t length);

bool has_valid_properties(ByteView stream);
uint32_t stated_size(ByteView stream);  // The low half.
bool is_valid_size(uint64_t size);

struct Opinion {
  enum { kAccepted, kNeedsMoreInput, kRejected } verdict;
  Bytes output;  // As far as it got.
};

Opinion ask_liblzma(ByteView stream);

}  // namespace vantrel
