# Kernel routines needed only while the whole image is in memory: they lie
# in the swappable region (section .text). The initial save, the vector
# snapshot, leaving a pop-up for good and the far calls the manager makes.
#include "resident/kernel/kernel_asm.h"

	.code16

	.text

# uint8_t KernelInitialSave(): takes the vector snapshot, which lies in the
# region, then copies the region into the chosen store; 1 on success.
	.globl	KernelInitialSave
KernelInitialSave:
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	pushl	%ebp
	pushw	%ds
	pushw	%es
	call	TakeVectorSnapshot
	pushw	%cs
	popw	%ds
	cmpb	$0, KD(EmsChosen)
	je	1f
	movb	$1, CopyOnly
	call	EmsTransfer
	movb	$0, CopyOnly
	jmp	3f
1:	testw	$KF_XMS, KD(KernelFlags)
	jz	2f
	xorl	%edx, %edx
	call	XmsToStore
	jmp	3f
2:	movw	$KD(SwapTempName), %dx
	call	ClearAttributes
	movw	$KD(SwapFileName), %dx
	call	ClearAttributes
	call	DiskCreate
	jc	3f
	movw	$0x4000, %si
	call	DiskChunks
3:	pushw	%cs
	popw	%ds
	setnc	%al
	orb	%al, KD(SwapActive)
	movzbl	%al, %eax
	popw	%es
	popw	%ds
	popl	%ebp
	popl	%edi
	popl	%esi
	popl	%ebx
	retl

# void KernelTakeSnapshot(): copies the live vector table into VectorSnapshot.
	.globl	KernelTakeSnapshot
KernelTakeSnapshot:
	pushl	%esi
	pushl	%edi
	pushw	%ds
	pushw	%es
	call	TakeVectorSnapshot
	popw	%es
	popw	%ds
	popl	%edi
	popl	%esi
	retl

TakeVectorSnapshot:
	cld
	pushw	%cs
	popw	%es
	movw	$VectorSnapshot, %di
	xorw	%si, %si
	movw	%si, %ds
	movw	$512, %cx
	cli
	rep	movsw
	sti
	ret

	.bss
	.globl	VectorSnapshot
VectorSnapshot:
	.space	1024
	.text

# void KernelAbandonPopup(): leaves a running slot procedure for good and
# continues the kernel at its resume point.
	.globl	KernelAbandonPopup
KernelAbandonPopup:
	cli
	movw	%cs:KD(PopupEntrySS), %ss
	movw	%cs:KD(PopupEntrySP), %sp
	sti
	ljmpw	*%cs:KD(ResumePoint)

# uint16_t KernelRemovalCall(FarPtr entry): far-calls an installed copy's
# RemovalEntry.
	.globl	KernelRemovalCall
KernelRemovalCall:
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	pushl	%ebp
	lcallw	*16+4(%esp)
	popl	%ebp
	popl	%edi
	popl	%esi
	popl	%ebx
	retl

# void XmsCall(FarPtr entry, Regs* r): far-calls the XMS driver with AX, BX,
# DX and SI (DS = this segment) from r; AX, BX, DX come back in r.
	.globl	XmsCall
XmsCall:
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	pushl	%ebp
	movl	%esp, %ebp
	movl	24(%ebp), %edi			# r
	pushl	%edi
	movw	0(%edi), %ax
	movw	4(%edi), %bx
	movw	12(%edi), %dx
	movw	16(%edi), %si
	lcallw	*20(%ebp)
	popl	%edi
	movw	%ax, 0(%edi)
	movw	%bx, 4(%edi)
	movw	%dx, 12(%edi)
	popl	%ebp
	popl	%edi
	popl	%esi
	popl	%ebx
	retl

# void ManagerSlotEntry(): far procedure of every pop-up slot; runs the C++
# procedure of the slot in CurrentSlotIndex on the slot's stack.
	.globl	ManagerSlotEntry
ManagerSlotEntry:
	movw	%ds, %ax
	movw	%ax, %es
	movzwl	%sp, %esp
	cld
	calll	ManagerRunSlot
	lretw
