/*
 * Makes test kernels and LZMA streams, damages them and asks liblzma for its verdict. A stream
 * starts with a 13-byte header: the properties byte, four bytes of dictionary size and eight of
 * content size, low byte first. foreign_stream() encodes with liblzma and states the true size;
 * with_size(), with_byte() and cut_to() change a copy and return it, so calls can be nested.
 */
#include "tests/streams.h"

#include <lzma.h>

#include <random>
#include <stdexcept>

#include "tests/rig.h"

namespace vantrel {
namespace {

constexpr size_t kSizeOffset = 5;
constexpr size_t kHeaderSize = 13;

void check(lzma_ret result) {
  if (result != LZMA_OK) throw std::runtime_error("liblzma error " + std::to_string(result));
}

}  // namespace

Bytes sample_kernel(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes kernel;
  size_t distance = 1;
  while (kernel.size() < size) {
    // The first run must be random, as there is nothing to copy. Later, kind 1 picks a distance
    // anywhere in the kernel, kind 2 one of at most 8, and kind 3 keeps the last, which offers an
    // encoder far matches, near ones and repeats.
    const auto kind = kernel.empty() ? 0 : random() % 4;
    if (kind == 1) distance = 1 + random() % kernel.size();
    if (kind == 2) distance = 1 + random() % std::min<size_t>(kernel.size(), 8);
    const size_t longest = random() % 16 == 0 ? 400 : 12;
    for (size_t left = 1 + random() % longest; left > 0; --left) {
      const auto byte = kind == 0 ? random() : kernel[kernel.size() - distance];
      kernel.push_back(static_cast<uint8_t>(byte));
    }
  }
  kernel.resize(size);
  return kernel;
}

Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

Bytes foreign_stream(ByteView kernel, EndMarker marker, const LzmaProperties& properties,
                     ByteView history) {
  lzma_options_lzma options;
  // The preset fills the whole structure, so it has to come before the settings of our own.
  lzma_lzma_preset(&options, 6);
  options.dict_size = 1 << 16;
  options.lc = properties.lc;
  options.lp = properties.lp;
  options.pb = properties.pb;
  options.preset_dict = history.data();
  options.preset_dict_size = static_cast<uint32_t>(history.size());
  options.ext_flags = marker == EndMarker::kYes ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN}};

  Bytes stream(kernel.size() * 2 + 64);
  // The encoder writes behind the header, whose first five bytes come from lzma_properties_encode
  // and the other eight from with_size().
  size_t end = kHeaderSize;
  check(lzma_properties_encode(filters, stream.data()));
  check(lzma_raw_buffer_encode(filters, nullptr, kernel.data(), kernel.size(), stream.data(), &end,
                               stream.size()));
  return with_size(cut_to(stream, end), kernel.size());
}

Bytes with_size(Bytes stream, uint64_t size) {
  for (size_t i = 0; i < 8; ++i) stream.at(kSizeOffset + i) = static_cast<uint8_t>(size >> (8 * i));
  return stream;
}

Bytes with_byte(Bytes stream, size_t offset, uint8_t value) {
  stream.at(offset) = value;
  return stream;
}

Bytes cut_to(Bytes stream, size_t length) {
  // A length beyond the end adds zeros.
  stream.resize(length);
  return stream;
}

bool has_valid_properties(ByteView stream) {
  return stream.size() >= kHeaderSize && stream[0] < 225;
}

// This is the low half alone: the bytes 34 12 00 00 read as 0x34120000 and swap to 0x1234. The
// stream must have at least nine bytes.
uint32_t stated_size(ByteView stream) {
  return __builtin_bswap32(big_endian(stream.subspan(kSizeOffset, 4)));
}

bool is_valid_size(uint64_t size) { return size >= 1 && size <= kRoom; }

Opinion ask_liblzma(ByteView stream) {
  Bytes output(stated_size(stream));
  lzma_stream decoder = LZMA_STREAM_INIT;
  check(lzma_alone_decoder(&decoder, UINT64_MAX));
  decoder.next_in = stream.data();
  decoder.avail_in = stream.size();
  decoder.next_out = output.data();
  decoder.avail_out = output.size();
  lzma_ret result = LZMA_OK;
  while (result == LZMA_OK) result = lzma_code(&decoder, LZMA_FINISH);
  output.resize(decoder.total_out);
  // liblzma reports LZMA_BUF_ERROR for lack of input and for lack of room alike; room left in the
  // output shows that the input was short.
  const bool starved = result == LZMA_BUF_ERROR && decoder.avail_out > 0;
  lzma_end(&decoder);
  if (result == LZMA_STREAM_END) return {Opinion::kAccepted, output};
  return {starved ? Opinion::kNeedsMoreInput : Opinion::kRejected, output};
}

}  // namespace vantrel
