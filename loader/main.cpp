#include "board/board.h"
#include "board/mips.h"
#include "console/console.h"
#include "loader/stream.h"

uint32_t kernel_address;

namespace {

using KernelEntry = void (*)(uint32_t, uint32_t, uint32_t, uint32_t);

[[noreturn]] void halt_system() {
  console_printf("\nSystem halted!\n");
  park();
}

// `size` is at least 1.
void flush_caches(uint32_t start, uint32_t size) {
  constexpr uint32_t kLineMask = ~uint32_t{CACHE_LINE_SIZE - 1};
  const uint32_t last = (start + size - 1) & kLineMask;
  for (uint32_t line = start & kLineMask;; line += CACHE_LINE_SIZE) {
    flush_cache_line(line);
    if (line == last) break;
  }
}

}  // namespace

// Never returns, but neither it nor KernelEntry may say [[noreturn]]: GCC would then call the
// kernel with this frame still on the stack. As a tail call, the hand-off releases the frame first.
extern "C" void unpack_and_boot(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3) {
  const uint32_t boot_args[] = {a0, a1, a2, a3};
  console_printf("\n\nVantrel kernel loader for AR7XXX/AR9XXX\n");
  console_printf("MIPS32 big-endian, LZMA kernel\n");

  kernel_address = KERNEL_LOAD_ADDRESS;
  if (read_stream_header() == Properties::kInvalid) {
    console_printf("Incorrect LZMA stream properties!\n");
    halt_system();
  }
  // An empty kernel has no last cache line, and a larger one would overwrite this code.
  if (unpacked_size == 0 || unpacked_size > KERNEL_ROOM) {
    console_printf("Incorrect kernel size!\n");
    halt_system();
  }

  console_printf("Decompressing kernel... ");
  if (decompress_kernel() == Unpacking::kDataError) {
    console_printf("failed, ");
    console_printf("data error!\n");
    halt_system();
  }
  console_printf("done!\n");

  const uint32_t entry = kernel_address;
  flush_caches(entry, unpacked_size);
  console_printf("Starting kernel at %08x...\n\n", entry);
  reinterpret_cast<KernelEntry>(entry)(boot_args[0], boot_args[1], boot_args[2], boot_args[3]);
}
