# The pop-up body: RunPopup and what it switches around the slot procedure
# (PSP, DTA, Ctrl-Break, vector table, memory control block, serial ports,
# mouse, break and critical-error handlers, the DOS-call filter).
#include "resident/kernel/kernel_asm.h"

	.code16
	.section .kernel.text, "ax", @progbits
	.globl	RunPopup, BreakVectors

# RunPopup: runs the slot's procedure in the resident program's context. Called on the
# interrupted stack with all registers saved by the caller. In order: the
# CRT controller's index and the break handlers kept; the network check;
# onto the kernel stack; the interrupted extended error and PSP kept; the
# refusals (a graphics screen, a foreign block in the region, a missing
# image file) ring a tone and skip to the way back; SwapIn, the slot
# procedure on its stack (ResumePoint = PopupResume), SwapOut; the way
# back: DTA, Ctrl-Break, extended error, PSP, break handlers, stack, CRT
# controller index; at last FreeResident after a removal.
RunPopup:
	pushw	%cs
	popw	%ds
	call	CrtcPort			# a VGA's CRT controller index as the
	inb	%dx, %al			# interrupted program left it
	movb	%al, KS(CrtcIndex)
	xorw	%dx, %dx
	call	BreakVectors			# before the first DOS call
	cmpb	$1, KS(NetLoggedInAtStart)
	je	.LPopupNetChecked
	call	NetLoginProbe
	jnc	.LPopupNetChecked
	movw	$1, %dx
	jmp	BreakVectors
.LPopupNetChecked:
	SETBITS	BB_POPUP, %cs:KS(BusyBits)
	movb	$1, %cs:KD(InPopup)
	cli
	movw	%ss, %cs:KS(IntSS)
	movw	%sp, %cs:KS(IntSP)
	movw	%cs, %ax
	movw	%ax, %ss
	movw	%cs:KS(KernelStackTop), %sp
	sti
	movw	%ax, %ds
	movw	$0, KS(SwapError)
	call	ExtendedErrorDos
	jb	.LPopupErrorKept
	pushw	%es				# the interrupted program's
	movb	$0x59, %ah			# extended error information
	xorw	%bx, %bx
	int	$0x21
	movw	%ax, %cs:KS(ErrorInfo)
	movw	%bx, %cs:KS(ErrorInfo) + 2
	movw	%cx, %cs:KS(ErrorInfo) + 4
	movw	%di, %cs:KS(ErrorInfo) + 10
	movw	%es, %cs:KS(ErrorInfo) + 12
	movw	%es, %cs:KS(ErrorInfo) + 14
	popw	%es
	pushw	%cs
	popw	%ds
.LPopupErrorKept:
	call	Dos2CritOn
	movb	$0x51, %ah
	int	$0x21
	movw	%bx, KS(IntPSP)
	movw	KS(ProgramPSP), %bx
	movb	$0x50, %ah
	int	$0x21
	call	Dos2CritOff
	movb	KD(RequestedSlot), %al		# a hot key, not the removal run:
	cmpb	KD(UnloadSlot), %al
	je	.LPopupCheckStore
	pushw	%bp				# over a graphics screen the pop-up
	movb	$0x0F, %ah			# would only sound its tone
	int	$0x10
	popw	%bp
	movb	%al, KS(LineMode)
	call	TextModeKept
	movw	$GraphicsTone, %bx
	jne	.LPopupTone
.LPopupCheckStore:
	cmpb	$0, KD(SwapActive)
	je	.LPopupSwapIn
	call	ForeignBlocks
	jc	.LPopupRefused
	call	DmaInRegion
	jc	.LPopupRefused
	TESTBITS	(KF_EMS|KF_XMS), KD(KernelFlags)
	jnz	.LPopupSwapIn
	call	ImageNames
	movw	$0x4300, %ax
	int	$0x21
	jnc	.LPopupSwapIn
	movw	%ax, KS(SwapError)
.LPopupRefused:
	movw	$Bell, %bx			# the pop-up is refused
.LPopupTone:
	call	Tone
	jmp	.LPopupLeaveDos
.LPopupSwapIn:
	call	SwapIn				# returns on the slot's stack
	jc	.LPopupRefused
	pushw	%cs
	popw	%ds
	call	PopupEnter
	movw	%ss, KI(PopupEntrySS)
	movw	%sp, KI(PopupEntrySP)
	movw	$PopupResume, KI(ResumePoint)
	movw	%cs, KI(ResumePoint) + 2
	testb	$KF_MOUSE, KD(KernelFlags)
	jz	.LPopupCallSlot
	movw	$2, %ax
	int	$0x33
.LPopupCallSlot:
	xorw	%bp, %bp
	movw	KD(CurrentSlotOffset), %bx
	movw	KS(ProgramDS), %ds
	lcallw	*%cs:KI(PopupProc)(%bx)
PopupResume:
	pushw	%cs
	popw	%ds
	call	PopupLeave
	movw	%cs, %ax
	movw	%ax, %ds
	cli
	movw	%ax, %ss
	movw	KS(KernelStackTop), %sp
	sti
	call	SwapOut
	pushw	%cs
	popw	%ds
	testb	$KF_MOUSE, KD(KernelFlags)
	jz	.LPopupMouseShown
	movw	$1, %ax
	int	$0x33
.LPopupMouseShown:
	movb	$0x1A, %ah
	pushw	%ds
	ldsw	KS(IntDTA), %dx
	int	$0x21
	popw	%ds
	movw	$0x3301, %ax
	movb	KS(IntBreak), %dl
	int	$0x21
.LPopupLeaveDos:
	call	ExtendedErrorDos
	jb	.LPopupErrorBack
	movw	$0x5D0A, %ax			# back as it was
	movw	$KS(ErrorInfo), %dx
	int	$0x21
.LPopupErrorBack:
	call	Dos2CritOn
	movw	KS(IntPSP), %bx
	movb	$0x50, %ah
	int	$0x21
	call	Dos2CritOff
	movw	$1, %dx
	call	BreakVectors
	cli
	movw	KS(IntSS), %ss
	movw	KS(IntSP), %sp
	sti
	movb	$0, KD(InPopup)
	CLEARBITS	BB_POPUP, KS(BusyBits)
	call	CrtcPort
	movb	KS(CrtcIndex), %al
	outb	%al, %dx
	cmpb	$0, KD(RemovalRequested)
	je	.LPopupEnd
	call	FreeResident
.LPopupEnd:
	ret


# BX = a tone: timer divisor, length in ticks. Sounds it on the speaker
# through the timer chip, never through a DOS handle, while fewer than that
# many BIOS ticks have passed (and for a bounded number of rounds, should
# the timer stand still). Then port 61h and timer channel 2 are as the
# interrupted program had them: channel 2 in the speaker's square-wave mode
# with the count it reloads, found beforehand as the largest count it runs
# through with its gate on (and the speaker off).
Tone:
	inb	$0x61, %al
	pushw	%ax				# port 61h
	andb	$0xFC, %al
	incw	%ax
	outb	%al, $0x61
	xorw	%dx, %dx
	movw	$0x2000, %cx			# half a period of the slowest count
1:	movb	$0x80, %al			# latch channel 2
	outb	%al, $0x43
	inb	$0x42, %al
	movb	%al, %ah
	inb	$0x42, %al
	xchgb	%al, %ah
	cmpw	%dx, %ax
	jbe	2f
	movw	%ax, %dx
2:	loop	1b
	pushw	%dx				# the count channel 2 reloads
	movw	(%bx), %ax
	call	SetChannel2
	inb	$0x61, %al
	orb	$3, %al
	outb	%al, $0x61
	xorw	%ax, %ax
	movw	%ax, %es
	movw	%es:BDA_SEG * 16 + BDA_Ticks, %dx
	movl	$0x1000000, %ecx
3:	movw	%es:BDA_SEG * 16 + BDA_Ticks, %ax
	subw	%dx, %ax
	cmpw	2(%bx), %ax
	jae	4f
	addr32	loop	3b
4:	popw	%ax
	call	SetChannel2
	popw	%ax
	outb	%al, $0x61
	ret
# AX = count: timer channel 2 in square-wave mode with that count.
SetChannel2:
	pushw	%ax
	movb	$0xB6, %al
	outb	%al, $0x43
	popw	%ax
	outb	%al, $0x42
	movb	%ah, %al
	outb	%al, $0x42
	ret
Bell:
	.word	1193180 / 900, 3
GraphicsTone:					# the pop-up's own over graphics
	.word	1193180 / 100, 4

# DX = 0: keeps the interrupted program's vectors of INT 1Bh, 23h, 24h and
# 3Fh in LightSave and installs the kernel's break handlers; DX = 1: puts
# them back. From before the pop-up's first DOS call to after its last, a
# pending Ctrl-C or a critical error must not reach the interrupted
# program's handlers while the copy's PSP is current. The table is written
# directly, with interrupts disabled.
BreakVectors:
	pushw	%es
	xorw	%ax, %ax
	movw	%ax, %es
	movw	$LightVectors, %si
	movw	$KS(LightSave), %di
	movw	$4, %cx
	cli
1:	lodsb
	movzbw	%al, %bx
	shlw	$2, %bx
	movl	%es:(%bx), %eax
	testw	%dx, %dx
	jz	2f
	movl	(%di), %eax
	movl	%eax, %es:(%bx)
2:	movl	%eax, (%di)
	addw	$4, %di
	loop	1b
	sti
	popw	%es
	testw	%dx, %dx
	jz	SetKernelBreakHandlers
	ret

# INT 1Bh and 23h to the do-nothing handler, INT 24h to the critical-error
# handler, written directly into the live table.
SetKernelBreakHandlers:
	pushw	%es
	xorw	%ax, %ax
	movw	%ax, %es
	movw	%cs, %ax
	shll	$16, %eax
	movw	$DoNothingHandler, %ax
	cli
	movl	%eax, %es:4 * 0x1B
	movl	%eax, %es:4 * 0x23
	movw	$CriticalErrorHandler, %ax
	movl	%eax, %es:4 * 0x24
	sti
	popw	%es
	ret
LightVectors:
	.byte	0x1B, 0x23, 0x24, 0x3F

# CF when the region to be swapped holds a memory block of a program that
# is neither the interrupted one nor one of its parents: a resident program
# or driver loaded after this one, which DOS or the BIOS may still call
# while it is swapped out.
ForeignBlocks:
	call	RegionSegment
	movl	KD(SwapSize), %edx
	addl	$15, %edx
	shrl	$4, %edx
	addw	%ax, %dx			# DX = the first segment past it
	movw	KS(ProgramPSP), %ax
	decw	%ax				# this program's block first
1:	movw	%ax, %es
	cmpb	$MCB_LAST, %es:MCB_Type
	je	5f
	addw	%es:MCB_Size, %ax
	incw	%ax
	cmpw	%dx, %ax
	jae	5f
	movw	%ax, %es
	movw	%es:MCB_Owner, %bx
	cmpw	$8, %bx				# free, or DOS's own
	jbe	1b
	cmpw	KS(ProgramPSP), %bx
	je	1b
	movw	KS(IntPSP), %cx
	movw	$16, %si
2:	cmpw	%cx, %bx
	je	1b
	movw	%cx, %fs
	movw	%fs:PSP_Parent, %di
	cmpw	%di, %cx
	je	6f				# the root shell
	movw	%di, %cx
	decw	%si
	jnz	2b
6:	stc
	ret
5:	clc
	ret

# EBP, EDI: the linear bounds of the region being exchanged (clobbers AX,
# DX).
RegionBounds:
	call	RegionSegment
	movzwl	%ax, %ebp
	shll	$4, %ebp
	movl	KD(SwapSize), %edi
	addl	%ebp, %edi
	ret

# CF when a DMA channel runs through the region being exchanged (a sound
# card's auto-initialising transfer, say): the memory would be swapped out
# under it. The controllers' mode and mask registers do not read back, so
# a running channel is told by its address moving within about 2 ms (2,000
# port reads): the sum of the channel addresses that lie in the region
# changes. A channel that stands cannot move while the pop-up runs with the
# device interrupts masked; one that runs elsewhere does no harm.
DmaInRegion:
	call	RegionBounds
	call	DmaSum
	pushl	%ebx
	movw	$2000, %cx
1:	inb	$0x61, %al
	loop	1b
	call	DmaSum
	popl	%eax
	subl	%ebx, %eax
	negl	%eax				# CF: the sums differ
	ret

# EBX = the sum of the addresses of DMA channels 0-3 and 5-7 (words, from
# 0C0h on) that lie within EBP..EDI.
DmaSum:
	xorl	%ebx, %ebx
	movw	$DmaChannels, %si
	movw	$7, %cx
1:	lodsw
	pushw	%cx
	movw	%ax, %cx			# CL = address port, CH = page port
	movw	$0x0C, %dx
	testb	%cl, %cl
	jns	2f
	movb	$0xD8, %dl			# the second controller
2:	outb	%al, %dx			# the flip-flop to the low byte
	movb	%cl, %dl
	inb	%dx, %al
	movb	%al, %ah
	inb	%dx, %al
	xchgb	%al, %ah
	movzwl	%ax, %eax
	movb	%ch, %dl
	pushl	%eax
	inb	%dx, %al			# the page
	movzbl	%al, %edx
	popl	%eax
	testb	%cl, %cl
	jns	3f
	andb	$0xFE, %dl			# a word channel counts words
	shll	$1, %eax
3:	shll	$16, %edx
	addl	%edx, %eax
	cmpl	%ebp, %eax
	jb	4f
	cmpl	%edi, %eax
	jae	4f
	addl	%eax, %ebx
4:	popw	%cx
	loop	1b
	ret
DmaChannels:					# address port, page port
	.byte	0x00, 0x87, 0x02, 0x83, 0x04, 0x81, 0x06, 0x82
	.byte	0xC4, 0x8B, 0xC8, 0x89, 0xCC, 0x8A

# CF (below) when DOS is older than 3.10, which keeps no extended error
# information to put back.
ExtendedErrorDos:
	cmpw	$0x030A, KD(DosVersion)
	ret

# On DOS 2.x the PSP calls are made with the critical-error flag set.
Dos2CritOn:
	movb	$0xFF, %al
	jmp	1f
Dos2CritOff:
	movb	$0, %al
1:	cmpb	$0, %cs:KS(FailAllowed)
	jne	2f
	pushw	%ds
	pushw	%bx
	ldsw	%cs:KD(CritErrPtr), %bx
	movb	%al, (%bx)
	popw	%bx
	popw	%ds
2:	ret

# CF set when a user is logged in to a NetWare server.
NetLoginProbe:
	pushw	%cs
	popw	%ds
	pushw	%cs
	popw	%es
	movl	$0, NetReply + 3
	movw	$NetRequest, %si
	movw	$NetReply, %di
	movb	$0xE3, %ah
	int	$0x21
	testb	%al, %al
	jnz	1f
	cmpl	$0, %cs:NetReply + 3
	je	1f
	stc
	ret
1:	clc
	ret
NetRequest:
	.word	1
	.byte	0x46
NetReply:
	.word	5
	.byte	0
	.long	0

# SwapIn and SwapOut: DS = CS on entry.
SwapIn:
	popw	KS(ReturnScratch)
	cmpb	$1, KD(SwapActive)
	jne	.LSwapInLight
	cmpb	$0, KS(ImageInMemory)
	jne	.LSwapInDone
	testb	$KF_MOUSE, KD(KernelFlags)
	jz	.LSwapInMouseAway
	movw	$0x14, %ax
	xorw	%cx, %cx
	xorw	%dx, %dx
	movw	%dx, %es
	int	$0x33
	movw	%dx, KD(SavedMouseHandler)
	movw	%es, KD(SavedMouseHandler) + 2
	movw	%cx, KD(SavedMouseHandler) + 4
.LSwapInMouseAway:
	movw	%sp, KS(KernelStackTop)		# where RunPopup's stack stands
	subw	$LINE_SAVE_SIZE, %sp		# the message row, until the pop-up
	movw	%sp, KS(LineSave)		# switches stacks or gives up
	movw	$KD(MsgSwapIn), %si
	call	ShowSwapMessage
	testb	$KF_HOOKED, KD(KernelFlags)
	jz	.LSwapInComSaved
	call	SaveComPorts
.LSwapInComSaved:
	movb	$0xFF, KS(ImageInMemory)
	call	ExchangeMcb
	call	SafeVectors
	jc	.LSwapInUndo
	call	ExchangeImage
	jc	.LSwapInUndo
	call	ExchangeVectorTable
	call	LiveVectorsIn
	call	SetKernelBreakHandlers
	call	RestoreMessageRow
.LSwapInSlotStack:
	movw	KD(CurrentSlotOffset), %bx
	cli
	movw	KI(PopupStack) + 2(%bx), %ss
	movw	KI(PopupStack)(%bx), %sp
	sti
.LSwapInDone:
	clc
	jmpw	*%cs:KS(ReturnScratch)
.LSwapInUndo:
	call	SwapUndo			# nothing of memory was overwritten
	stc
	jmpw	*%cs:KS(ReturnScratch)
# The image was never swapped out: the break handlers are in place
# already. When the program itself was interrupted (still in the
# foreground), the pop-up runs on below the interrupted stack position
# rather than over it.
.LSwapInLight:
	movw	%sp, KS(KernelStackTop)
	movw	KS(IntSS), %ax
	movw	%cs, %dx
	cmpw	%ax, %dx
	jne	.LSwapInSlotStack
	cli
	movw	%ax, %ss
	movw	KS(IntSP), %sp
	sti
	jmp	.LSwapInDone

SwapOut:
	cmpb	$1, KD(SwapActive)
	jne	1f
	cmpb	$0, KS(ImageInMemory)
	je	1f
	subw	$LINE_SAVE_SIZE, %sp		# the message row
	movw	%sp, KS(LineSave)
	movw	$KD(MsgSwapOut), %si
	call	ShowSwapMessage
	call	SetKernelBreakHandlers
	call	LiveVectorsOut
	call	ExchangeVectorTable
	call	ExchangeImage
	jnc	2f
	call	RetireCopy
2:	call	SwapUndo
	addw	$LINE_SAVE_SIZE, %sp
1:	ret

# The image could not go out to its file: it is still in memory, and the
# interrupted program's memory is whole in the image file (DiskExchange).
# That memory comes back, and the copy retires for good: its message stays
# on the screen, its hot keys are gone (they reach the programs again) and
# so are its files, so that a removal run frees it without the image. With
# EMS the interrupted program's memory is out of reach: fatal.
RetireCopy:
	TESTBITS	(KF_EMS|KF_XMS), KD(KernelFlags)
	jnz	FatalSwapError
	movw	$RetireMessage, %si		# in the image, shown while it is here
	call	ShowMessageNow
	movb	$0, KD(ShowSwapMessages)
	call	ImageNames
	movw	$0x3F00, %si
	call	DiskFile
	jc	FatalSwapError
	pushw	%cs
	popw	%es
	movw	$KD(HotKeys), %di
	movw	$(KD_VectorHook - KD_HotKeys) / 2, %cx
	xorw	%ax, %ax
	cld
	rep	stosw
	movw	$KD(SwapFileName), %dx
	call	DiskDelete
	movw	$KD(SwapTempName), %dx
	jmp	DiskDelete
# Undoes what SwapIn did around the exchange.
SwapUndo:
	call	RestoreRegionVectors
	call	ExchangeMcb
	testb	$KF_HOOKED, KD(KernelFlags)
	jz	1f
	call	RestoreComPorts
1:	call	RestoreMessageRow
	movb	$0, KS(ImageInMemory)
	testb	$KF_MOUSE, KD(KernelFlags)
	jz	3f
	movw	$0x14, %ax
	movw	KD(SavedMouseHandler) + 4, %cx
	movw	KD(SavedMouseHandler), %dx
	movw	KD(SavedMouseHandler) + 2, %es
	int	$0x33
3:	ret

# Before the exchange brings the image in, every device interrupt but the
# timer's, the keyboard's, the cascade and the disks' (IRQ 0, 1, 2, 6, 14,
# 15) is masked at the interrupt controllers until the exchange back is
# over (the masks are kept in IrqMasks): a driver's interrupt must not call
# into the memory that is swapped out, whatever its vector. Every vector
# that leads into the region being exchanged (to a program loaded after
# this one, or to the interrupted program itself) is kept in RegionVectors
# and leads meanwhile to the kernel's own handler where the kernel hooks
# that interrupt, else to the do-nothing handler. CF: the pop-up cannot go
# on (DOS itself leads into the region, or too many vectors do), and
# nothing is changed.
SafeVectors:
	inb	$0x21, %al
	movb	%al, KS(IrqMasks)
	orb	$0xB8, %al
	outb	%al, $0x21
	TESTBITS	KF_SLAVE_PIC, KD(KernelFlags)
	jz	.LSafeMasked
	inb	$0xA1, %al
	movb	%al, KS(IrqMasks) + 1
	orb	$0x3F, %al
	outb	%al, $0xA1
.LSafeMasked:
	movb	$0, KS(RegionVectorCount)
	call	RegionBounds
	pushw	%es
	xorw	%bx, %bx			# BX = 4 x vector
	movw	%bx, %es
.LSafeNextVector:
	movzwl	%es:2(%bx), %eax
	shll	$4, %eax
	movzwl	%es:(%bx), %edx
	addl	%edx, %eax
	cmpl	%ebp, %eax
	jb	.LSafeKeep
	cmpl	%edi, %eax
	jae	.LSafeKeep
	cmpw	$4 * 0x21, %bx
	je	.LSafeRefused
	movzbw	KS(RegionVectorCount), %si
	cmpw	$(KS_RegionVectorCount - KS_RegionVectors) / RV_SIZE, %si
	jae	.LSafeRefused
	incb	KS(RegionVectorCount)
	movw	%si, %ax
	shlw	$2, %si
	addw	%ax, %si
	addw	$KS(RegionVectors), %si
	movl	%es:(%bx), %eax
	movl	%eax, RV_Handler(%si)
	movw	%bx, %ax
	shrw	$2, %ax
	movb	%al, RV_Vector(%si)
	call	SafeHandler
	cli
	movl	%eax, %es:(%bx)
	sti
.LSafeKeep:
	addw	$4, %bx
	cmpw	$1024, %bx
	jb	.LSafeNextVector
	popw	%es
	clc
	ret
.LSafeRefused:
	popw	%es
	call	RestoreRegionVectors
	stc
	ret

# AL = vector: EAX = where it leads while its own handler is swapped out.
SafeHandler:
	movw	$KD(VectorHook), %si
	movw	$(KD_RequestTicks - KD_VectorHook) / VH_SIZE, %cx
1:	cmpb	$0, VH_Active(%si)
	je	2f
	cmpb	%al, VH_Vector(%si)
	jne	2f
	movl	VH_Handler(%si), %eax
	ret
2:	addw	$VH_SIZE, %si
	loop	1b
	movw	%cs, %ax
	shll	$16, %eax
	movw	$DoNothingHandler, %ax
	ret

# Puts back the vectors SafeVectors changed and the interrupt masks.
RestoreRegionVectors:
	pushw	%es
	xorw	%ax, %ax
	movw	%ax, %es
	movw	$KS(RegionVectors), %si
	movzbw	KS(RegionVectorCount), %cx
	jcxz	2f
1:	movzbw	RV_Vector(%si), %bx
	shlw	$2, %bx
	movl	RV_Handler(%si), %eax
	cli
	movl	%eax, %es:(%bx)
	sti
	addw	$RV_SIZE, %si
	loop	1b
2:	movb	$0, KS(RegionVectorCount)
	movb	KS(IrqMasks), %al
	outb	%al, $0x21
	TESTBITS	KF_SLAVE_PIC, KD(KernelFlags)
	jz	3f
	movb	KS(IrqMasks) + 1, %al
	outb	%al, $0xA1
3:	popw	%es
	ret

# The program's memory control block and McbSave exchange their type byte
# and size: the first exchange of a pop-up makes the program's block the
# last one, covering its whole image (McbSave holds 'Z' and ProgramParas
# from going resident on), the second puts the block back as it was.
ExchangeMcb:
	movw	KS(ProgramPSP), %ax
	decw	%ax
	movw	%ax, %es
	movb	KS(McbType), %al
	xchgb	%al, %es:MCB_Type
	movb	%al, KS(McbType)
	movw	KS(McbSize), %ax
	xchgw	%ax, %es:MCB_Size
	movw	%ax, KS(McbSize)
	ret

# Serial ports: SI = 2 x port index in the loops.
SaveComPorts:
	xorw	%si, %si
1:	call	ComBase
	jz	2f
	cmpb	$0xFF, KD(ComPortSave) + 1(%si)
	je	2f
	incw	%dx
	inb	%dx, %al
	movb	%al, KD(ComPortSave)(%si)
	testb	%al, %al
	jz	2f
	xorb	%al, %al
	outb	%al, %dx
	decw	%dx
	inb	%dx, %al			# receive buffer
	addw	$2, %dx
	inb	%dx, %al			# interrupt identification
	addw	$3, %dx
	inb	%dx, %al			# line status
	incw	%dx
	inb	%dx, %al			# modem status
2:	addw	$2, %si
	cmpw	$8, %si
	jb	1b
	ret

RestoreComPorts:
	xorw	%si, %si
1:	movb	KD(ComPortSave)(%si), %al
	testb	%al, %al
	jz	2f
	call	ComBase
	jz	2f
	incw	%dx
	outb	%al, %dx
2:	addw	$2, %si
	cmpw	$8, %si
	jb	1b
	ret

# DX = base address of the port SI/2 from the BIOS data area; ZF when none.
ComBase:
	pushw	%es
	pushw	$BDA_SEG
	popw	%es
	movw	%es:BDA_ComBase(%si), %dx
	popw	%es
	testw	%dx, %dx
	ret

# INT 24h: notes the error and answers with what DOS allows (AH).
CriticalErrorHandler:
	pushl	%ecx
	pushl	%edx
	pushw	%ds
	pushw	%ax
	movw	%di, %ax
	andb	$0x1F, %al
	addb	$150, %al
	movb	%al, %cs:KS(CritErrCode)
	popw	%ax
	movzbl	%ah, %eax
	pushw	%cs
	popw	%ds
	calll	KernelCriticalAnswer
	popw	%ds
	popl	%edx
	popl	%ecx
	iretw
