# The kernel's private state and KernelData: the first bytes of the resident
# kernel, directly above its stack (com.ld).
#include "resident/kernel/kernel_asm.h"

	.code16

	.section .kernel.head, "awx", @progbits
	.globl	Ks, Kd, KernelStackEnd
# Where the linker script puts Ks: the top of the kernel's stack.
	.set	KernelStackEnd, KERNEL_STACK_BOTTOM + KERNEL_STACK_SIZE
Ks:
	.org	KS_KernelStackTop
	.word	Ks				# the stack lies below this block
	.org	KS_CritErrKnown
	.byte	1
	.org	KS_FailAllowed
	.byte	1
	.org	KS_SIZE
Kd:
	.org	KS_SIZE + KD_ShowSwapMessages
	.byte	1, 0x70, 24
	.org	KS_SIZE + KD_SwapFileAttr
	.word	6
	.org	KS_SIZE + KD_RequestLifetime
	.word	36
	.org	KS_SIZE + KD_MsgSwapIn
	.asciz	"Swapping in..."
	.asciz	"Swapping out..."
	.asciz	"Fatal error swapping between file and memory. Restart with <Ctrl>,<Alt><Del>."
	.org	KS_SIZE + KD_SIZE

# KernelImageData: used only while the whole image is in memory, so it lies
# in the swappable region.
	.data
	.globl	Ki
Ki:
	.org	KI_HandlerTable
#define ZEM_HOOK(tag, vector, index, handler, always) .word handler;
#include "resident/kernel/hooks.def"
#undef ZEM_HOOK
	.word	DoNothingHandler, RemovalEntry
	.org	KI_SIZE
