#include <LzmaDec.h>

#include "board/board.h"
#include "loader/stream.h"

// Placed by the linker script.
extern "C" uint32_t probability_workspace[];

namespace {

static_assert(sizeof(CLzmaProb) == sizeof(uint32_t), "the memory map counts 32-bit probabilities");

// What the SDK leaves in remainLen once it has met an end marker (its private kMatchSpecLenStart).
constexpr unsigned kEndMarkerMet = 274;

}  // namespace

Unpacking decompress_kernel() {
  unpack_props.workspace = probability_workspace;
  if (stream_cursor.bytes_left == 0) return Unpacking::kDataError;

  CLzmaDec decoder;
  // The output is its own dictionary, so the only bound on a distance is what has been written.
  decoder.prop = {unpack_props.lc, unpack_props.lp, unpack_props.pb, UINT32_MAX};
  decoder.probs = probability_workspace;
  decoder.dic = reinterpret_cast<Byte*>(KERNEL_LOAD_ADDRESS);
  decoder.dicBufSize = unpacked_size;
  LzmaDec_Init(&decoder);

  ELzmaStatus status;
  const auto feed = [&](const Byte* input, SizeT length) {
    return LzmaDec_DecodeToDic(&decoder, unpacked_size, input, &length, LZMA_FINISH_ANY, &status);
  };
  // The SDK insists on a zero as the first byte; it carries no information, so any value boots.
  const Byte zero = 0;
  feed(&zero, 1);
  const SRes result = feed(stream_cursor.read_pointer + 1, stream_cursor.bytes_left - 1);

  // The SDK objects to an end marker that leaves the range coder off zero; we accept any marker.
  if (decoder.remainLen == kEndMarkerMet) return Unpacking::kSuccess;
  // To the SDK, exhausted input is a request for more. There is no more.
  if (result != SZ_OK || status == LZMA_STATUS_NEEDS_MORE_INPUT) return Unpacking::kDataError;
  return Unpacking::kSuccess;
}
