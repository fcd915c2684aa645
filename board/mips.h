/* What the loader uses of the MIPS32 release 2 privileged architecture. */
#ifndef VANTREL_BOARD_MIPS_H
#define VANTREL_BOARD_MIPS_H

#define HIT_INVALIDATE_I 0x10
#define HIT_WRITEBACK_INV_D 0x15

#ifdef __ASSEMBLER__

#define CP0_COUNT $9
#define CP0_COMPARE $11
#define CP0_STATUS $12
#define CP0_CAUSE $13
#define CP0_CONFIG $16
#define CP0_WATCHLO $18
#define CP0_WATCHHI $19

#define STATUS_IE 0x00000001
#define STATUS_EXL 0x00000002
#define STATUS_ERL 0x00000004
#define STATUS_KSU 0x00000018
#define STATUS_CU0 0x10000000

#define CONFIG_K0 0x7
#define K0_WRITE_BACK 0x3

#else

// Writes the line that holds `address` back to memory and drops it from both caches.
inline void flush_cache_line(unsigned address) {
  asm volatile(
      "cache %1, 0(%0)\n\t"
      "cache %2, 0(%0)"
      :
      : "r"(address), "i"(HIT_WRITEBACK_INV_D), "i"(HIT_INVALIDATE_I)
      : "memory");
}

// Stops the processor for good. C++ would be free to drop an empty endless loop.
[[noreturn]] inline void park() {
  asm volatile("1: b 1b");
  __builtin_unreachable();
}

#endif
#endif
