/* The board's constants. Assembly, the linker script, the loader and the host tools all take them
   from here, so this file holds nothing but macros. */
#ifndef VANTREL_BOARD_BOARD_H
#define VANTREL_BOARD_BOARD_H

#define RAM_BASE 0x80000000            /* physical address 0, cached (kseg0) */
#define KERNEL_LOAD_ADDRESS 0x80060000 /* first the boot image, then the kernel over it */
#define LINK_ADDRESS 0x81800000        /* where the loader moves itself and runs */
#define UART_BASE 0xb8020000           /* uncached (kseg1) */

#define KERNEL_ROOM (LINK_ADDRESS - KERNEL_LOAD_ADDRESS)
#define CACHE_LINE_SIZE 32
#define ZERO_AREA_SIZE 32
#define STACK_SIZE 8192

#endif
