# The kernel's private state with its stack, and KernelData: the first bytes
# of the resident kernel.
#include "resident/kernel/kernel_asm.h"

	.code16

	.section .kernel.head, "awx", @progbits
	.globl	Ks, Kd
Ks:
	.org	KS_KernelStackTop
	.word	Ks + KS_KernelStackTop		# the top pointer follows the stack
	.org	KS_CritErrKnown
	.byte	1
	.org	KS_FailAllowed
	.byte	1
	.org	KS_SIZE
Kd:
	.org	KS_SIZE + KD_ShowSwapMessages
	.byte	1, 0x70, 24
	.org	KS_SIZE + KD_HandlerTable
#define ZEM_HOOK(tag, vector, index, handler, always) .word handler;
#include "resident/kernel/hooks.def"
#undef ZEM_HOOK
	.word	DoNothingHandler, RemovalEntry
	.org	KS_SIZE + KD_SwapFileAttr
	.word	6
	.org	KS_SIZE + KD_RequestLifetime
	.word	36
	.org	KS_SIZE + KD_MsgSwapIn
	.asciz	"Swapping in..."
	.asciz	"Swapping out..."
	.asciz	"Fatal error swapping between file and memory. Restart with <Ctrl>,<Alt><Del>."
	.org	KS_SIZE + KD_SIZE
