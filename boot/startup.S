/* The boot monitor enters here, wherever it loaded the image. There is no stack yet, control flow
   is relative up to the last jump, and a0 to a3 belong to the kernel. */

#include "board/board.h"
#include "board/mips.h"

#define STATUS_MODE_BITS (STATUS_KSU | STATUS_ERL | STATUS_EXL | STATUS_IE)
#define ARGUMENT_SAVE_AREA 16

	.set	noreorder
	.set	noat
	.section .startup, "ax"
	.globl	startup
	.type	startup, @function
startup:
	/* Nothing that the monitor armed may fire: no watchpoint, no interrupt. */
	mtc0	$zero, CP0_WATCHLO
	mtc0	$zero, CP0_WATCHHI
	mtc0	$zero, CP0_CAUSE
	mfc0	$t0, CP0_STATUS
	li	$t1, STATUS_CU0 | STATUS_MODE_BITS
	or	$t0, $t0, $t1
	xori	$t0, $t0, STATUS_MODE_BITS
	mtc0	$t0, CP0_STATUS
	ehb

	/* The monitor may have left kseg0 uncached, which would slow the whole boot. */
	mfc0	$t0, CP0_CONFIG
	ori	$t0, $t0, CONFIG_K0
	xori	$t0, $t0, CONFIG_K0 ^ K0_WRITE_BACK
	mtc0	$t0, CP0_CONFIG
	nop

	/* Writing Compare withdraws a pending timer interrupt. */
	mtc0	$zero, CP0_COUNT
	mtc0	$zero, CP0_COMPARE
	ehb

	/* Only a branch-and-link can tell where we run. t0 becomes the displacement. */
	bal	.Lprobe
	 nop
.Lprobe:
	la	$t0, .Lprobe
	subu	$t0, $ra, $t0
	la	$t2, zero_area_start
	beqz	$t0, .Lin_place
	 nop

	/* The kernel will be unpacked over this image, so move out of its way. */
	li	$t1, LINK_ADDRESS
	addu	$t0, $t1, $t0
.Lcopy:
	lw	$t3, 0($t0)
	addiu	$t1, $t1, 4
	slt	$t4, $t1, $t2
	sw	$t3, -4($t1)
	bnez	$t4, .Lcopy
	 addiu	$t0, $t0, 4

	/* The copy sits in the data cache, where instruction fetch does not look. The link asserts
	   that both ends are on a line boundary. */
	li	$t1, LINK_ADDRESS
.Lflush:
	beq	$t1, $t2, .Lflushed
	 nop
	cache	HIT_WRITEBACK_INV_D, 0($t1)
	cache	HIT_INVALIDATE_I, 0($t1)
	b	.Lflush
	 addiu	$t1, $t1, CACHE_LINE_SIZE
.Lflushed:
	sync

	/* C++ expects zeroed globals, and a stack with room for its callee's four arguments. */
.Lin_place:
	la	$t1, zero_area_end
.Lclear:
	addiu	$t2, $t2, 4
	bne	$t2, $t1, .Lclear
	 sw	$zero, -4($t2)
	la	$sp, stack_top - ARGUMENT_SAVE_AREA

	/* An absolute jump, so that the rest runs in the copy. */
	la	$t0, unpack_and_boot
	jr	$t0
	 nop
	.size	startup, . - startup
