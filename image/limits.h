// The limits of the memory map, which the loader trusts an image to keep. Each check throws a
// message with the figures and the remedy.
#pragma once

#include "image/compress.h"

namespace vantrel {

// Bytes of RAM from physical address 0 to the end of the probability workspace.
uint64_t ram_needed(uint64_t raw_image_size, const LzmaProperties& properties);

// The unpacked kernel must end at or below the link address.
void check_kernel_fits(uint64_t kernel_size);

// So must the image as loaded, or start-up would copy over its own source; and the RAM must reach
// the end of the workspace.
void check_image_fits(uint64_t raw_image_size, const LzmaProperties& properties, uint64_t ram_size);

}  // namespace vantrel
