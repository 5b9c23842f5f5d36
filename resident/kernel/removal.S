# Removal: the far entry a later run calls, and freeing the program after
# the removal pop-up.
#include "resident/kernel/kernel_asm.h"

	.code16
	.section .kernel.text, "ax", @progbits
	.globl	RemovalEntry, FreeResident

# The image cannot come in (its file is gone or short, the store fails):
# removal without it. When every hooked vector still leads to this copy,
# they get their previous handlers back, the module leaves the chain and
# the program is freed; RemovalResult says whether.
RemoveWithoutImage:
	pushw	%cs
	popw	%ds
	xorw	%ax, %ax
	movw	%ax, %es
	xorw	%dx, %dx			# first pass: test, second: unhook
1:	movw	$KD(VectorHook), %si
	movw	$(KD_RequestTicks - KD_VectorHook) / VH_SIZE, %cx
2:	cmpb	$0, VH_Active(%si)
	je	4f
	movzbw	VH_Vector(%si), %bx
	shlw	$2, %bx
	testw	%dx, %dx
	jnz	3f
	movl	%es:(%bx), %eax
	cmpl	VH_Handler(%si), %eax
	je	4f
	ret					# covered by a later program
3:	movl	VH_Previous(%si), %eax
	cli
	movl	%eax, %es:(%bx)
	sti
	movb	$0, VH_Active(%si)
4:	addw	$VH_SIZE, %si
	loop	2b
	incw	%dx
	cmpw	$1, %dx
	je	1b
	cmpb	$1, KD(ModuleLinked)
	jne	6f
	movl	KD(Module) + MR_Newer, %eax
	lesw	KD(Module) + MR_Older, %di
	movw	$MR_Newer, %bx
	call	5f
	movl	KD(Module) + MR_Older, %eax
	lesw	KD(Module) + MR_Newer, %di
	movw	$MR_Older, %bx
	call	5f
	movb	$0, KD(ModuleLinked)
6:	movl	$1, KD(RemovalResult)		# and on into FreeResident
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

# The link at BX in the record at ES:DI := EAX, unless ES:DI is nil.
5:	movw	%es, %cx
	orw	%di, %cx
	jz	7f
	movl	%eax, %es:(%bx,%di)
7:	ret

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
	cmpw	$0, %cs:KS(SwapError)
	je	2f
	call	RemoveWithoutImage
2:	popw	%gs
	popw	%fs
	popw	%es
	popw	%ds
	popal
	popfw
	lretw
