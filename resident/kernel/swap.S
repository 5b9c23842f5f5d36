# The resident part of the swap engine: the exchange of the swappable region
# with the EMS, XMS or disk store, the swap messages and the fatal stop.
#include "resident/kernel/kernel_asm.h"

	.code16
	.section .kernel.text, "ax", @progbits
	.globl	ExchangeImage, RestoreMessageRow, ShowSwapMessage
	.globl	DiskDelete, ClearAttributes, DiskChunks, EmsRestoreMap
	.globl	EmsTransfer, ImageNames, DiskFile, ShowMessageNow
	.globl	TextModeKept, FatalSwapError, RegionSegment, ExchangeWords, CrtcPort

# AX = segment where the swappable region begins (clobbers DX).
RegionSegment:
	movw	$SwapRegionStart, %ax
	shrw	$4, %ax
	movw	%cs, %dx
	addw	%dx, %ax
	ret

# DS = CS. Exchanges memory and store in two phases: while the first only
# reads memory (writing the exchange file, opening the image, the first EMS
# page, the XMS move out of memory), a failure undoes what it did and
# returns CF with SwapError set; a failure after memory has been overwritten
# is fatal.
ExchangeImage:
	TESTBITS	KF_EMS, KD(KernelFlags)
	jnz	EmsTransfer
#if ZEM_USE_XMS
	TESTBITS	KF_XMS, KD(KernelFlags)
	jz	DiskExchange

# XMS: L = SwapSize rounded up to even bytes move per direction; KF_IMAGE_B
# tells which half holds the image that is out of memory.
XmsExchange:
	movl	KD(SwapSize), %edx
	incl	%edx				# offset of half B
	TESTBITS	KF_IMAGE_B, KD(KernelFlags)
	jnz	1f
	call	XmsToStore			# memory -> B
	jc	3f
	xorl	%edx, %edx
	call	XmsFromStore			# A -> memory
	jc	FatalSwapError
	jmp	2f
1:	pushl	%edx
	xorl	%edx, %edx
	call	XmsToStore			# memory -> A
	popl	%edx
	jc	3f
	call	XmsFromStore			# B -> memory
	jc	FatalSwapError
2:	xorw	$KF_IMAGE_B, KD(KernelFlags)
	ret
3:	movw	$5, KS(SwapError)
	ret
#else
	jmp	DiskExchange
#endif

# EMS: exchanges the region with the pages of StoreHandle. CF on failure,
# only while nothing has been exchanged yet.
EmsTransfer:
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
1:	movl	KS(Remaining), %ecx
	cmpl	$16384, %ecx
	jbe	2f
	movl	$16384, %ecx
2:	subl	%ecx, KS(Remaining)
	pushw	%cx
	movw	$0x4400, %ax
	movw	KD(StoreHandle), %dx
	int	$0x67
	popw	%cx
	testb	%ah, %ah
	jnz	8f
	pushw	%ds
	movw	KD(PageFrame), %es
	xorw	%si, %si
	xorw	%di, %di
	movw	%bp, %ds
	cld
	shrw	$1, %cx
	jnc	3f
	movb	%es:(%di), %al			# the odd last byte first
	xchgb	%al, (%si)
	stosb
	incw	%si
3:	jcxz	6f
	call	ExchangeWords
6:	popw	%ds
	incw	%bx
	addw	$0x400, %bp
	cmpl	$0, KS(Remaining)
	jne	1b
	call	EmsRestoreMap
	clc
	ret
8:	testw	%bx, %bx
	jnz	FatalSwapError			# earlier pages are exchanged
	call	EmsRestoreMap
9:	movw	$4, KS(SwapError)
	stc
	ret
EmsRestoreMap:
	movb	$0x48, %ah
	movw	KD(StoreHandle), %dx
	int	$0x67
	ret

#if ZEM_USE_XMS
# EDX = offset in the XMS block. CF on failure.
	.globl	XmsToStore
XmsToStore:
	movw	$KD(XmsMove) + XM_SourceHandle, %di	# source: memory
	movw	$KD(XmsMove) + XM_DestHandle, %si	# destination: the block
	jmp	1f
XmsFromStore:
	movw	$KD(XmsMove) + XM_DestHandle, %di
	movw	$KD(XmsMove) + XM_SourceHandle, %si
1:	movw	$0, (%di)
	movw	$SwapRegionStart, 2(%di)
	movw	%cs, 4(%di)
	movw	KD(StoreHandle), %ax
	movw	%ax, (%si)
	movl	%edx, 2(%si)
	movl	KD(SwapSize), %eax
	incl	%eax
	andb	$0xFE, %al
	movl	%eax, KD(XmsMove)
	movw	$KD(XmsMove), %si
	movb	$0x0B, %ah
	lcallw	*KD(XmsEntry)
	pushw	%cs
	popw	%ds
	shrw	$1, %ax
	cmc
	ret
#endif

# Disk: both files exist at the region's full size from going resident on,
# and the exchange only overwrites them in place: it never creates,
# truncates or deletes a file, so it needs no disk space. The memory goes
# into the file that does not hold the image, then the image comes in from
# the other; then the names swap roles (KF_IMAGE_B flips). A failure before
# memory is overwritten leaves everything as it was; a failed read of the
# image puts the memory back from the file just written. Either way CF and
# SwapError = 5, with memory as before; fatal only when that fails too.
DiskExchange:
	call	ImageNames
	pushw	%dx
	movw	%di, %dx
	movw	$0x4000, %si
	call	DiskFile			# memory -> the other file
	popw	%dx
	jc	DiskFailed
	movw	$0x3F00, %si
	call	DiskFile			# the image -> memory
	jnc	DiskExchanged
	call	ImageNames
	movw	%di, %dx
	call	DiskFile			# memory back as it was
	jc	FatalSwapError
DiskFailed:
	movw	$5, KS(SwapError)
	stc
	ret
DiskExchanged:
	xorw	$KF_IMAGE_B, KD(KernelFlags)
	ret

# DX = the name that holds the image out of memory, DI = the other one.
ImageNames:
	movw	$KD(SwapFileName), %dx
	movw	$KD(SwapTempName), %di
	TESTBITS	KF_IMAGE_B, KD(KernelFlags)
	jz	1f
	xchgw	%dx, %di
1:	ret

# DX = name, SI = DOS function (3F00h read, 4000h write): the whole region
# through that file, opened for reading or for writing (never truncated),
# which must cover the region. CF on failure.
DiskFile:
	movw	%si, %ax
	shrw	$14, %ax			# access mode: 1 for the write
	movb	$0x3D, %ah
	int	$0x21
	jc	2f
	movw	%ax, KD(SwapFileHandle)
	movw	%ax, %bx
	movw	$0x4202, %ax
	xorw	%cx, %cx
	xorw	%dx, %dx
	int	$0x21
	jc	1f
	pushw	%dx
	pushw	%ax
	popl	%eax
	cmpl	KD(SwapSize), %eax
	jb	1f
	movw	$0x4200, %ax
	xorw	%dx, %dx
	int	$0x21
	jnc	DiskChunks
1:	movb	$0x3E, %ah
	int	$0x21
	stc
2:	ret

# DX = name (preserved).
DiskDelete:
	call	ClearAttributes
	movb	$0x41, %ah
	int	$0x21
	ret
ClearAttributes:
	movw	$0x4301, %ax
	xorw	%cx, %cx
	int	$0x21
	ret

# SI = DOS function (3F00h read, 4000h write) over the whole region in
# chunks of 32 KB on SwapFileHandle, then close the file. CF on failure,
# also for a short transfer.
DiskChunks:
	call	RegionSegment
	movw	%ax, %bp
	movl	KD(SwapSize), %eax
	movl	%eax, KS(Remaining)
1:	movl	KS(Remaining), %ecx
	cmpl	$0x8000, %ecx
	jbe	2f
	movl	$0x8000, %ecx
2:	subl	%ecx, KS(Remaining)
	movw	%si, %ax
	movw	KD(SwapFileHandle), %bx
	xorw	%dx, %dx
	pushw	%ds
	movw	%bp, %ds
	int	$0x21
	popw	%ds
	jc	3f
	cmpw	%cx, %ax
	jne	3f
	addw	$0x800, %bp
	cmpl	$0, KS(Remaining)
	jne	1b
	jmp	4f
3:	stc
4:	pushfw
	movb	$0x3E, %ah
	movw	KD(SwapFileHandle), %bx
	int	$0x21
	popfw
	ret

# ---- swap messages ------------------------------------------------------------
# SI = text. Shows it on row MessageRow after saving that row.
ShowSwapMessage:
	cmpb	$0, KD(ShowSwapMessages)
	jne	ShowMessageNow
	ret
ShowMessageNow:
	pushw	%bp
	movb	$0x0F, %ah
	int	$0x10
	cmpb	$80, %ah
	jbe	.LMessageColumns
	movb	$80, %ah
.LMessageColumns:
	movb	%ah, KS(LineColumns)
	movb	%al, KS(LineMode)
	movb	%bh, KS(LinePage)
	call	TextModeKept
	jne	.LMessageDone
	call	SaveCrtcCursor
	movb	$0x03, %ah
	int	$0x10
	movw	%dx, KS(LineCursor)
	movb	KD(MessageRow), %dh
	xorb	%dl, %dl
	movw	KS(LineSave), %di
	movzbw	KS(LineColumns), %cx
.LMessageSaveRow:
	movb	$0x02, %ah
	int	$0x10
	movb	$0x08, %ah
	int	$0x10
	movw	%ax, (%di)
	addw	$2, %di
	incb	%dl
	loop	.LMessageSaveRow
	xorb	%dl, %dl
	movb	$0x02, %ah
	int	$0x10
	movw	$0x0920, %ax
	movb	KD(MessageAttr), %bl
	movzbw	KS(LineColumns), %cx
	int	$0x10
	movb	$2, %dl
.LMessageText:
	lodsb
	testb	%al, %al
	jz	.LMessageCursor
	cmpb	KS(LineColumns), %dl
	jae	.LMessageCursor
	pushw	%ax
	movb	$0x02, %ah
	int	$0x10
	popw	%ax
	movb	$0x09, %ah
	movw	$1, %cx
	int	$0x10
	incb	%dl
	jmp	.LMessageText
.LMessageCursor:
	movb	$0x02, %ah
	movw	KS(LineCursor), %dx
	int	$0x10
	call	RestoreCrtcCursor
.LMessageDone:
	popw	%bp
	ret

RestoreMessageRow:
	cmpb	$0, KD(ShowSwapMessages)
	je	3f
	call	TextModeKept
	jne	3f
	pushw	%bp
	movb	KS(LinePage), %bh
	movb	KD(MessageRow), %dh
	xorb	%dl, %dl
	movw	KS(LineSave), %si
	movzbw	KS(LineColumns), %cx
1:	pushw	%cx
	movb	$0x02, %ah
	int	$0x10
	lodsw
	movb	%ah, %bl
	movb	$0x09, %ah
	movw	$1, %cx
	int	$0x10
	popw	%cx
	incb	%dl
	loop	1b
	movb	$0x02, %ah
	movw	KS(LineCursor), %dx
	int	$0x10
	call	RestoreCrtcCursor
	popw	%bp
3:	ret

# The cursor location the CRT controller shows. A program may have moved
# the cursor there without the BIOS; the BIOS cursor calls around the
# message set the controller from the BIOS variable instead.
SaveCrtcCursor:
	pushw	%ax
	pushw	%dx
	call	CrtcCursorHigh
	inb	%dx, %al
	movb	%al, %ah
	decw	%dx
	movb	$0x0F, %al
	outb	%al, %dx
	incw	%dx
	inb	%dx, %al
	movw	%ax, KS(LineCrtc)
	popw	%dx
	popw	%ax
	ret

RestoreCrtcCursor:
	pushw	%ax
	pushw	%dx
	call	CrtcCursorHigh
	movb	KS(LineCrtc) + 1, %al
	outb	%al, %dx
	decw	%dx
	movb	$0x0F, %al
	outb	%al, %dx
	incw	%dx
	movb	KS(LineCrtc), %al
	outb	%al, %dx
	popw	%dx
	popw	%ax
	ret

# DX = the CRT controller's data port, with register 0Eh (cursor location,
# high byte) selected. Clobbers AL.
CrtcCursorHigh:
	call	CrtcBase
	movb	$0x0E, %al
	outb	%al, %dx
	incw	%dx
	ret

# DX = the CRT controller's index port where it reads back (a VGA), else
# the diagnostic port 80h, where a read and a write do no harm.
CrtcPort:
	movw	$0x80, %dx
	TESTBITS	KF_VGA, %cs:KD(KernelFlags)
	jz	1f
# DX = the CRT controller's index port.
CrtcBase:
	pushw	%es
	movw	$BDA_SEG, %dx
	movw	%dx, %es
	movw	%es:BDA_CrtcPort, %dx
	popw	%es
1:	ret

# Exchanges CX (not 0) words between DS:SI and ES:DI.
ExchangeWords:
	movw	%es:(%di), %ax
	xchgw	%ax, (%si)
	stosw
	incw	%si
	incw	%si
	loop	ExchangeWords
	ret

# ZF when the kept video mode is a text mode (0-3 or 7). Sets BH = page.
TextModeKept:
	movb	KS(LinePage), %bh
	movb	KS(LineMode), %al
	andb	$0x7F, %al
	cmpb	$7, %al
	je	1f
	cmpb	$3, %al
	ja	1f
	cmpb	%al, %al
1:	ret

FatalSwapError:
	pushw	%cs
	popw	%ds
	subw	$LINE_SAVE_SIZE, %sp
	movw	%sp, KS(LineSave)
	movw	$KD(MsgFatal), %si
	call	ShowMessageNow
	sti
1:	jmp	1b
