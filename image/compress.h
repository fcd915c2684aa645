#pragma once

#include <functional>

#include "image/bytes.h"

namespace vantrel {

struct LzmaProperties {
  int lc = 1;
  int lp = 2;
  int pb = 2;
};

// Told now and then how many of the kernel's bytes are done.
using Progress = std::function<void(uint64_t)>;

// A .lzma stream that states the kernel's true size and has no end marker.
Bytes compress_kernel(ByteView kernel, const LzmaProperties& properties,
                      const Progress& progress = {});

}  // namespace vantrel
