# Removal: the far entry a later run calls, and freeing the program after
# the removal pop-up. When the removal pop-up cannot bring the image in
# (SwapError set), the later run removes the copy without it
# (resident/manager/resident.cpp).
#include "resident/kernel/kernel_asm.h"

	.code16
	.section .kernel.text, "ax", @progbits
	.globl	RemovalEntry, FreeResident

FreeResident:
	pushw	%cs
	popw	%ds
	movw	KS(ProgramPSP), %es
	movw	%es:PSP_Environment, %ax
	testw	%ax, %ax
	jz	1f
	movw	%ax, %es
	movb	$0x49, %ah
	int	$0x21
1:	cmpb	$0, KD(SwapActive)
	je	4f
	movw	KD(StoreHandle), %dx
	TESTBITS	KF_EMS, KD(KernelFlags)
	jz	2f
	movb	$0x45, %ah
	int	$0x67
	jmp	4f
2:
#if ZEM_USE_XMS
	TESTBITS	KF_XMS, KD(KernelFlags)
	jz	3f
	movb	$0x0A, %ah
	lcallw	*%cs:KD(XmsEntry)
	jmp	4f
#endif
3:	movw	$KD(SwapFileName), %dx
	call	DiskDelete
	movw	$KD(SwapTempName), %dx
	call	DiskDelete
4:	movw	%cs:KS(ProgramPSP), %es
	movb	$0x49, %ah
	int	$0x21
	ret

# Far entry for a later run of the program: runs the removal slot as a pop-up.
RemovalEntry:
	cmpb	$0, %cs:KD(UnloadSlot)
	jne	1f
	lretw
1:	pushfw
	pushal
	pushw	%ds
	pushw	%es
	pushw	%fs
	pushw	%gs
	movzbw	%cs:KD(UnloadSlot), %bx
	movb	%bl, %cs:KD(RequestedSlot)
	call	SelectSlot
	call	RunPopup
	popw	%gs
	popw	%fs
	popw	%es
	popw	%ds
	popal
	popfw
	lretw
