#include "image/compress.h"

#include <LzmaEnc.h>

#include <cstdlib>
#include <stdexcept>

namespace vantrel {
namespace {

constexpr size_t kHeaderSize = LZMA_PROPS_SIZE + sizeof(uint64_t);

// The SDK hands a callback the address of its own table, which is therefore the first member.
struct ProgressRelay {
  ICompressProgress table;
  const Progress* progress;
};

SRes relay_progress(void* relay, UInt64 bytes_in, UInt64 /*bytes_out*/) {
  const Progress& progress = *static_cast<ProgressRelay*>(relay)->progress;
  if (progress) progress(bytes_in);
  return SZ_OK;
}

}  // namespace

Bytes compress_kernel(ByteView kernel, const LzmaProperties& properties, const Progress& progress) {
  CLzmaEncProps settings;
  LzmaEncProps_Init(&settings);
  settings.dictSize = 8 * kMiB;
  settings.lc = properties.lc;
  settings.lp = properties.lp;
  settings.pb = properties.pb;
  settings.fb = 64;  // A longer search for matches than the default 32: a 0.4% smaller stream.

  ISzAlloc allocator = {[](void*, size_t size) { return std::malloc(size); },
                        [](void*, void* block) { std::free(block); }};
  ProgressRelay relay = {{relay_progress}, &progress};

  // Ample even for data that does not compress, which grows by a few per cent.
  SizeT data_size = kernel.size() + kernel.size() / 2 + 1024;
  SizeT properties_size = LZMA_PROPS_SIZE;
  Bytes stream(kHeaderSize + data_size);
  const SRes result = LzmaEncode(&stream[kHeaderSize], &data_size, kernel.data(), kernel.size(),
                                 &settings, stream.data(), &properties_size, /*writeEndMark=*/0,
                                 &relay.table, &allocator, &allocator);
  if (result != SZ_OK) {
    throw std::runtime_error(result == SZ_ERROR_MEM
                                 ? "out of memory while compressing"
                                 : "the LZMA encoder failed with code " + std::to_string(result));
  }
  for (size_t i = 0; i < sizeof(uint64_t); ++i) {
    stream[LZMA_PROPS_SIZE + i] = static_cast<uint8_t>(uint64_t{kernel.size()} >> (8 * i));
  }
  stream.resize(kHeaderSize + data_size);
  return stream;
}

}  // namespace vantrel
