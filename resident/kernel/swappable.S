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
	movb	$MCB_LAST, KS(McbType)		# what ExchangeMcb puts in first
	movw	KD(ProgramParas), %ax
	movw	%ax, KS(McbSize)
	cmpb	$0, KD(EmsChosen)
	je	1f
	call	EmsCopy
	jmp	3f
1:
#if ZEM_USE_XMS
	TESTBITS	KF_XMS, KD(KernelFlags)
	jz	2f
	xorl	%edx, %edx
	call	XmsToStore
	jmp	3f
#endif
# Disk: both files get the region's full size now, the image first and
# the file for the exchange after it, so that no pop-up allocates disk
# space.
2:	movw	$KD(SwapFileName), %dx
	call	DiskSave
	jc	3f
	movw	$KD(SwapTempName), %dx
	call	DiskSave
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

# EMS: the region copied into the pages of StoreHandle, mapped one at a
# time into physical page 0 as the exchange maps them. CF on failure.
EmsCopy:
	movb	$0x47, %ah
	movw	KD(StoreHandle), %dx
	int	$0x67
	testb	%ah, %ah
	jnz	9f
	call	RegionSegment
	movw	%ax, %bp
	movl	KD(SwapSize), %eax
	movl	%eax, KS(Remaining)
	xorw	%bx, %bx			# logical page
1:	movw	$0x4400, %ax
	movw	KD(StoreHandle), %dx
	int	$0x67
	testb	%ah, %ah
	jnz	8f
	movl	KS(Remaining), %ecx
	cmpl	$16384, %ecx
	jbe	2f
	movl	$16384, %ecx
2:	subl	%ecx, KS(Remaining)
	pushw	%ds
	movw	KD(PageFrame), %es
	movw	%bp, %ds
	xorw	%si, %si
	xorw	%di, %di
	cld
	rep	movsb
	popw	%ds
	incw	%bx
	addw	$0x400, %bp
	cmpl	$0, KS(Remaining)
	jne	1b
	call	EmsRestoreMap
	clc
	ret
8:	call	EmsRestoreMap
9:	stc
	ret

# DX = name: creates it with SwapFileAttr (clearing the attributes of a
# file of that name first) and writes the region into it. CF.
DiskSave:
	call	ClearAttributes
	movb	$0x3C, %ah
	movw	KD(SwapFileAttr), %cx
	int	$0x21
	jc	1f
	movw	%ax, KD(SwapFileHandle)
	movw	$0x4000, %si
	jmp	DiskChunks
1:	ret

# Shown when the image cannot go back out to its file and the copy retires
# (popup.S, RetireCopy).
	.globl	RetireMessage
RetireMessage:
	.asciz	"Error writing the swap file: pop-ups switched off."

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

# The part of a pop-up that runs only while the image is in memory, called
# by RunPopup with DS = CS on the slot's stack. PopupEnter: the interrupted
# INT 21h vector kept, Ctrl-Break checking off, the program's own vectors
# back, INT 21h through the DOS-call filter, INT 00h to the run-time's own
# handler (which ends the program through its exit procedures, and so the
# pop-up through the manager's), the program's DTA.
	.globl	PopupEnter, PopupLeave, ProgramVectorNumbers, ProgramVectors
#define PROGRAM_VECTORS 13
PopupEnter:
	movw	$0x3521, %ax
	int	$0x21
	movw	%bx, PopupDosVector
	movw	%es, PopupDosVector + 2
	movw	$0x3300, %ax
	int	$0x21
	movb	%dl, KS(IntBreak)
	movw	$0x3301, %ax
	xorb	%dl, %dl
	int	$0x21
	movw	$ProgramVectorNumbers, %si
	movw	$ProgramVectors, %di
	movw	$PROGRAM_VECTORS, %cx
	call	SetVectorList
	movw	$0x253F, %ax
	pushw	%ds
	ldsw	KI(OverlayVector), %dx
	int	$0x21
	popw	%ds
	movw	$0x2521, %ax
	movw	$DosCallFilter, %dx
	int	$0x21
	movw	$0x2500, %ax			# a divide fault ends the pop-up as a
	movw	$dos_int00, %dx			# program end inside it does
	int	$0x21
	movb	$0x2F, %ah
	int	$0x21
	movw	%bx, KS(IntDTA)
	movw	%es, KS(IntDTA) + 2
	movb	$0x1A, %ah
	pushw	%ds
	ldsw	KS(ProgramDTA), %dx
	int	$0x21
	popw	%ds
	ret

# Runs only while the image is in memory: after the exchange that brings
# it in, before the one that takes it out.
	.globl	ExchangeVectorTable
ExchangeVectorTable:
	pushw	%ds
	cld
	cli
	xorw	%si, %si
	movw	%si, %ds
	pushw	%cs
	popw	%es
	movw	$VectorSnapshot, %di
	movw	$512, %cx
	call	ExchangeWords
	sti
	popw	%ds
	ret

# The disk and DOS vectors (INT 13h, 21h, 25h, 26h, 2Fh) stay as the
# interrupted program's table has them while the pop-up runs: a disk cache,
# SHARE or another hook loaded high after this program must see the
# pop-up's reads and writes, or its picture of the disk goes stale. That
# table leads nowhere into the region any more (SafeVectors); a vector that
# SafeVectors had to lead to the do-nothing handler keeps the image's own.
# LiveVectorsIn runs right after the exchange of the tables that brings the
# image's in, and keeps the image's values; LiveVectorsOut puts them back
# right before the tables go back.
	.globl	LiveVectorsIn, LiveVectorsOut
LiveVectorsIn:
	xorw	%dx, %dx
	jmp	1f
LiveVectorsOut:
	movw	$1, %dx
1:	pushw	%es
	xorw	%ax, %ax
	movw	%ax, %es
	movw	$LiveVectorNumbers, %si
	movw	$LiveVectorSave, %di
	movw	$5, %cx
2:	lodsb
	movzbw	%al, %bx
	shlw	$2, %bx
	testw	%dx, %dx
	jnz	3f
	movl	%es:(%bx), %eax
	movl	%eax, (%di)			# the image's own
	movl	VectorSnapshot(%bx), %eax	# the interrupted program's
	cmpw	$DoNothingHandler, %ax
	jne	4f
	pushl	%eax
	shrl	$16, %eax
	movw	%cs, %bp
	cmpw	%bp, %ax
	popl	%eax
	je	5f
	jmp	4f
3:	movl	(%di), %eax
4:	cli
	movl	%eax, %es:(%bx)
	sti
5:	addw	$4, %di
	loop	2b
	popw	%es
	ret
LiveVectorNumbers:
	.byte	0x13, 0x21, 0x25, 0x26, 0x2F
	.bss
LiveVectorSave:
	.space	4 * 5
	.text

# Puts the interrupted INT 21h vector back.
PopupLeave:
	movw	$0x2521, %ax
	pushw	%ds
	ldsw	PopupDosVector, %dx
	int	$0x21
	popw	%ds
	ret

# DS = CS, SI = list of CX vector numbers, DI = as many far pointers:
# installs them.
SetVectorList:
	lodsb
	movb	$0x25, %ah
	pushw	%ds
	ldsw	(%di), %dx
	int	$0x21
	popw	%ds
	addw	$4, %di
	loop	SetVectorList
	ret

# The program's own vectors that every pop-up puts back, as they were at
# start-up (kernel_init.cpp).
ProgramVectorNumbers:
	.byte	0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E
	.byte	0x02, 0x75

# INT 21h while a slot procedure runs: critical errors become failures.
DosCallFilter:
	movb	$0, %cs:KS(CritErrCode)
	pushfw
	lcallw	*%cs:PopupDosVector
	pushw	%bp
	movw	%sp, %bp
	jc	2f
	cmpb	$0, %cs:KS(CritErrCode)
	jne	1f
	andb	$0xFE, 6(%bp)
	popw	%bp
	iretw
2:	cmpb	$0, %cs:KS(CritErrCode)
	je	3f
1:	movzbw	%cs:KS(CritErrCode), %ax
	movb	$0, %cs:KS(CritErrCode)
3:	orb	$1, 6(%bp)
	popw	%bp
	iretw

	.bss
ProgramVectors:
	.space	4 * PROGRAM_VECTORS
PopupDosVector:
	.space	4
	.text

# void KernelAbandonPopup(): leaves a running slot procedure for good and
# continues the kernel at its resume point.
	.globl	KernelAbandonPopup
KernelAbandonPopup:
	cli
	movw	%cs:KI(PopupEntrySS), %ss
	movw	%cs:KI(PopupEntrySP), %sp
	sti
	ljmpw	*%cs:KI(ResumePoint)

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
