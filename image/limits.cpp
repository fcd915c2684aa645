#include "image/limits.h"

#include <stdexcept>

#include "board/board.h"

namespace vantrel {
namespace {

uint64_t copied_size(uint64_t raw_image_size) {
  return (raw_image_size + CACHE_LINE_SIZE - 1) / CACHE_LINE_SIZE * CACHE_LINE_SIZE;
}

void check_below_link_address(const std::string& what, uint64_t size, const std::string& remedy) {
  if (size <= KERNEL_ROOM) return;
  throw std::runtime_error(what + " takes " + grouped(size) + " bytes, " +
                           grouped(size - KERNEL_ROOM) + " more than the " + grouped(KERNEL_ROOM) +
                           " between " + hex(KERNEL_LOAD_ADDRESS) + " and the loader at " +
                           hex(LINK_ADDRESS) + "; " + remedy);
}

}  // namespace

uint64_t ram_needed(uint64_t raw_image_size, const LzmaProperties& properties) {
  const uint64_t probabilities = 1846 + (uint64_t{768} << (properties.lc + properties.lp));
  return LINK_ADDRESS - RAM_BASE + copied_size(raw_image_size) + ZERO_AREA_SIZE + STACK_SIZE +
         probabilities * sizeof(uint32_t);
}

void check_kernel_fits(uint64_t kernel_size) {
  check_below_link_address("the kernel", kernel_size,
                           "make the kernel or its built-in root filesystem smaller");
}

void check_image_fits(uint64_t raw_image_size, const LzmaProperties& properties,
                      uint64_t ram_size) {
  check_below_link_address("the boot image", copied_size(raw_image_size),
                           "the kernel hardly compresses, so make it smaller");
  const uint64_t needed = ram_needed(raw_image_size, properties);
  if (needed <= ram_size) return;
  throw std::runtime_error("the image needs " + grouped(needed) +
                           " bytes of RAM and the board has " + grouped(ram_size) +
                           "; if it has more, say so (--ram " +
                           std::to_string((needed + kMiB - 1) / kMiB) +
                           "M would do), or else lower --lc and --lp or make the kernel smaller");
}

}  // namespace vantrel
