# The resident kernel: what stays in conventional memory between pop-ups.
# Handlers run in interrupt context with no data segment of their own; all
# kernel variables are reached through CS (the program's segment). Routines
# that are needed only while the whole image is in memory (the initial save)
# come after the resident part, in the swappable region.
#include "resident/kernel/kernel_layout.h"

#define KD(f) (Kd + KD_##f)
#define KS(f) (Ks + KS_##f)
#define CHAINV(h) (Ks + KS_ChainVectors + 4 * (h))
#define HOOKRET(h) (Ks + KS_HookReturn + 4 * (h))

	.code16

# ---- private state, stack and KernelData -----------------------------------
	.section .kernel.head, "awx", @progbits
	.globl	Ks, Kd
Ks:
	.org	KS_KernelStackTop
	.word	Ks + KS_KernelStack + 256
	.org	KS_CritErrKnown
	.byte	1
	.org	KS_FailAllowed
	.byte	1
	.org	KS_SIZE
Kd:
	.org	KS_SIZE + KD_ShowSwapMessages
	.byte	1, 0x70, 24
	.org	KS_SIZE + KD_HandlerTable
	.word	Int05Handler, TimerHandler, KeyboardHandler, Int13Handler
	.word	KeyServiceHandler, Int25Handler, Int26Handler, IdleHandler
	.word	Int10Handler, Int14Handler, Int17Handler, DoNothingHandler
	.word	RemovalEntry
	.org	KS_SIZE + KD_SwapFileAttr
	.word	6
	.org	KS_SIZE + KD_RequestLifetime
	.word	36
	.org	KS_SIZE + KD_MsgSwapIn
	.asciz	"Swapping in..."
	.asciz	"Swapping out..."
	.asciz	"Fatal error swapping between file and memory. Restart with <Ctrl>,<Alt><Del>."
	.org	KS_SIZE + KD_SIZE

# ---- handlers ---------------------------------------------------------------
	.section .kernel.text, "ax", @progbits

# Chaining scheme of the busy-bit handlers: the previous handler is far-called
# with the caller's flags still on the stack, so its IRET, RETF 2 or RETF
# (INT 25h/26h) all behave as for the caller's own INT; its flags go back to
# the caller.
# The plain busy-bit handlers share BusyEnter and BusyLeave; each passes
# 4 x its hook index.
.macro	PLAIN h
	cli
	pushw	$(4 * \h)
	call	BusyEnter
	lcallw	*%cs:CHAINV(\h)
	pushfw
	pushw	$(4 * \h)
	jmp	BusyLeave
.endm

Int05Handler:	PLAIN	H_05
Int10Handler:	PLAIN	H_10
Int13Handler:	PLAIN	H_13
Int14Handler:	PLAIN	H_14
Int17Handler:	PLAIN	H_17
Int25Handler:	PLAIN	H_25
Int26Handler:	PLAIN	H_26

# Stack: near return, 4h, caller's IP, CS, flags; interrupts disabled. Sets
# the busy bit, keeps the caller's return address and returns with only the
# caller's flags left, for the far call of the previous handler. When the bit
# is already set it goes straight on to the previous handler instead.
BusyEnter:
	pushw	%bp
	movw	%sp, %bp
	pushw	%bx
	pushw	%ax
	pushw	%cx
	movw	4(%bp), %bx
	call	BusyBit
	testw	%ax, %cs:KS(BusyBits)
	jnz	1f
	orw	%ax, %cs:KS(BusyBits)
	movw	6(%bp), %ax
	movw	%ax, %cs:HOOKRET(0)(%bx)
	movw	8(%bp), %ax
	movw	%ax, %cs:HOOKRET(0) + 2(%bx)
	movw	2(%bp), %ax
	movw	%ax, 8(%bp)
	popw	%cx
	popw	%ax
	popw	%bx
	popw	%bp
	addw	$6, %sp
	ret
1:	movw	%cs:CHAINV(0)(%bx), %ax
	movw	%ax, 2(%bp)
	movw	%cs:CHAINV(0) + 2(%bx), %ax
	movw	%ax, 4(%bp)
	popw	%cx
	popw	%ax
	popw	%bx
	popw	%bp
	lretw

# Stack: 4h, the flags the previous handler left. Puts the caller's return
# address back, clears the busy bit and returns to the caller.
BusyLeave:
	cli
	subw	$2, %sp
	pushw	%bp
	movw	%sp, %bp
	pushw	%bx
	pushw	%ax
	pushw	%cx
	movw	4(%bp), %bx
	movw	%cs:HOOKRET(0)(%bx), %ax
	movw	%ax, 2(%bp)
	movw	%cs:HOOKRET(0) + 2(%bx), %ax
	movw	%ax, 4(%bp)
	call	BusyBit
	notw	%ax
	andw	%ax, %cs:KS(BusyBits)
	popw	%cx
	popw	%ax
	popw	%bx
	popw	%bp
	iretw

# AX = 1 << (BX / 4); clobbers CL.
BusyBit:
	movb	%bl, %cl
	shrb	$2, %cl
	movw	$1, %ax
	shlw	%cl, %ax
	ret

DoNothingHandler:
	iretw

# C++ decision routines (kernel_logic.cpp) take their arguments in EAX/EDX,
# reach KernelData through DS and use no stack memory of their own.
.macro	SAVE_C
	pushl	%eax
	pushl	%ecx
	pushl	%edx
	pushw	%ds
	pushw	%bx
.endm
.macro	RESTORE_C
	popw	%bx
	popw	%ds
	popl	%edx
	popl	%ecx
	popl	%eax
.endm

# INT 09h: hot-key watch. Interrupts stay disabled until the interrupt
# controller has been acknowledged: by the previous handler, which runs under
# busy bit 0004h, or by the end-of-interrupt below for a consumed hot key. A
# timer tick taken any earlier could start a pending pop-up from inside this
# handler, and the pop-up would then wait for keys with the keyboard's
# interrupt still in service at the controller, that is, for ever.
KeyboardHandler:
	SAVE_C
	xorw	%ax, %ax
	movw	%ax, %ds
	movzbl	0x417, %edx			# BIOS shift flags
	inb	$0x60, %al
	movzbl	%al, %eax
	pushw	%cs
	popw	%ds
	calll	KernelHotKey
	testb	%al, %al
	RESTORE_C
	jnz	1f
	PLAIN	H_09
1:	pushw	%ax
	inb	$0x61, %al
	orb	$0x80, %al
	outb	%al, $0x61
	jmp	2f
2:	jmp	3f
3:	andb	$0x7F, %al
	outb	%al, $0x61
	jmp	4f
4:	jmp	5f
5:	movb	$0x20, %al
	outb	%al, $0x20
	popw	%ax
	iretw

# One tick of a pending request's life; preserves all registers.
CountDown:
	SAVE_C
	pushw	%cs
	popw	%ds
	calll	KernelCountDown
	RESTORE_C
	sti
	ret

# INT 08h.
TimerHandler:
	cmpw	$0, %cs:KD(RequestTicks)
	je	2f
	testw	$BB_08, %cs:KS(BusyBits)
	jz	3f
	call	CountDown
2:	cli
	ljmpw	*%cs:CHAINV(H_08)
3:	orw	$BB_08, %cs:KS(BusyBits)
	sti
	popw	%cs:HOOKRET(H_08)
	popw	%cs:HOOKRET(H_08) + 2
	cli
	lcallw	*%cs:CHAINV(H_08)
	sti
	pushfw
	pushw	%cs:HOOKRET(H_08) + 2
	pushw	%cs:HOOKRET(H_08)
	cli
	andw	$~BB_08, %cs:KS(BusyBits)
	cmpw	$0, %cs:KD(RequestTicks)
	je	4f
	cmpw	$0, %cs:KS(BusyBits)
	je	TryPopup
	call	CountDown
4:	iretw

# Entered like an interrupt handler (caller's IP, CS, flags on the stack).
TryPopup:
	cli
	SAVE_C
	pushw	%cs
	popw	%ds
	calll	KernelClaimRequest
	testb	%al, %al
	jz	1f
	sti
	ldsw	%cs:KD(InDosPtr), %bx
	movb	(%bx), %al
	ldsw	%cs:KD(CritErrPtr), %bx
	orb	(%bx), %al
	jz	2f
	movb	$1, %cs:KD(HotKeysEnabled)
1:	RESTORE_C
	iretw
2:	RESTORE_C
LaunchPopup:
	movw	$0, %cs:KD(RequestTicks)
	sti
	pushfw
	pushal
	pushw	%ds
	pushw	%es
	pushw	%fs
	pushw	%gs
	movzbw	%cs:KD(RequestedSlot), %bx
	call	SelectSlot
	call	RunPopup
	movw	%cs:KD(CurrentSlotIndex), %bx
	movb	$0, %cs:KD(SlotBusy)(%bx)
	popw	%gs
	popw	%fs
	popw	%es
	popw	%ds
	popal
	popfw
	movb	$1, %cs:KD(HotKeysEnabled)
	iretw

# BX = slot number 1..8.
SelectSlot:
	decw	%bx
	movw	%bx, %cs:KD(CurrentSlotIndex)
	shlw	$2, %bx
	movw	%bx, %cs:KD(CurrentSlotOffset)
	movl	%cs:KD(PopupProc)(%bx), %ebx
	movl	%ebx, %cs:KD(CurrentProc)
	ret

# INT 28h.
IdleHandler:
	cli
	cmpw	$0, %cs:KD(RequestTicks)
	je	3f
	testw	$BB_28, %cs:KS(BusyBits)
	jnz	3f
	sti
	SAVE_C
	ldsw	%cs:KD(InDosPtr), %bx
	movzbl	(%bx), %eax
	ldsw	%cs:KD(CritErrPtr), %bx
	movzbl	(%bx), %edx
	pushw	%cs
	popw	%ds
	calll	KernelIdleMayTry
	testb	%al, %al
	RESTORE_C
	jz	3f
	orw	$BB_28, %cs:KS(BusyBits)
	popw	%cs:HOOKRET(H_28)
	popw	%cs:HOOKRET(H_28) + 2
	lcallw	*%cs:CHAINV(H_28)
	pushfw
	pushw	%cs:HOOKRET(H_28) + 2
	pushw	%cs:HOOKRET(H_28)
	sti
	cmpw	$0, %cs:KD(RequestTicks)
	je	1f
	testw	$BB_POPUP, %cs:KS(BusyBits)
	jnz	1f
	movb	$0, %cs:KD(HotKeysEnabled)
	andw	$~BB_28, %cs:KS(BusyBits)
	jmp	LaunchPopup
1:	andw	$~BB_28, %cs:KS(BusyBits)
	iretw
3:	ljmpw	*%cs:CHAINV(H_28)

# INT 16h: chain queries, and launch chances while programs wait for keys.
KeyServiceHandler:
	cmpw	$CHAIN_HEAD_QUERY, %ax
	je	8f
	cmpw	$CHAIN_AREA_QUERY, %ax
	je	9f
	sti
	testw	$BB_16, %cs:KS(BusyBits)
	jnz	KeyServicePrev
	cmpb	$0x00, %ah
	je	1f
	cmpb	$0x10, %ah
	jne	4f
	cmpb	$1, %cs:KS(EnhancedKeyboard)
	jne	4f
1:	pushw	%ax				# the wait function
2:	sti
	popw	%ax
	pushw	%ax
	incb	%ah				# 00h -> 01h, 10h -> 11h
	orw	$BB_16, %cs:KS(BusyBits)
	pushfw
	lcallw	*%cs:CHAINV(H_16)
	pushfw					# ZF set: no key yet
	andw	$~BB_16, %cs:KS(BusyBits)
	cmpw	$0, %cs:KS(BusyBits)
	jne	3f
	pushfw
	pushw	%cs
	call	TryPopup
3:	popfw
	jz	2b
	popw	%ax
4:	cli
	orw	$BB_16, %cs:KS(BusyBits)
	popw	%cs:HOOKRET(H_16)
	popw	%cs:HOOKRET(H_16) + 2
	lcallw	*%cs:CHAINV(H_16)
	pushfw
	cli
	pushw	%cs:HOOKRET(H_16) + 2
	pushw	%cs:HOOKRET(H_16)
	andw	$~BB_16, %cs:KS(BusyBits)
	cmpw	$0, %cs:KS(BusyBits)
	je	TryPopup
	iretw
8:	cmpb	$1, %cs:KD(ModuleLinked)
	jne	KeyServicePrev
	movw	$CHAIN_HEAD_REPLY, %ax
	pushw	%cs
	popw	%es
	movw	$KD(Module), %di
	movl	$0, %cs:KD(Module) + MR_Newer
	iretw
9:	cmpb	$1, %cs:KD(ModuleLinked)
	jne	KeyServicePrev
	movw	$CHAIN_AREA_REPLY, %ax
	pushw	%ds
	pushw	$0x40
	popw	%ds
	movw	$KD(Module), 0xF0
	movw	%cs, 0xF2
	popw	%ds
	movl	$0, %cs:KD(Module) + MR_Newer
	iretw
KeyServicePrev:
	cli
	ljmpw	*%cs:CHAINV(H_16)

# ---- pop-up body --------------------------------------------------------------
# RunPopup: runs CurrentProc in the resident program's context. Called on the
# interrupted stack with all registers saved by the caller.
RunPopup:
	cmpb	$1, %cs:KS(NetLoggedInAtStart)
	je	1f
	call	NetLoginProbe
	jnc	1f
	ret
1:	orw	$BB_POPUP, %cs:KS(BusyBits)
	movb	$1, %cs:KD(InPopup)
	cli
	movw	%ss, %cs:KS(IntSS)
	movw	%sp, %cs:KS(IntSP)
	movw	%cs, %ax
	movw	%ax, %ss
	movw	%cs:KS(KernelStackTop), %sp
	sti
	movw	%ax, %ds
	call	Dos2CritOn
	movb	$0x51, %ah
	int	$0x21
	movw	%bx, KS(IntPSP)
	movw	KS(ProgramPSP), %bx
	movb	$0x50, %ah
	int	$0x21
	call	Dos2CritOff
	testw	$(KF_EMS | KF_XMS), KD(KernelFlags)
	jnz	2f
	cmpb	$0, KD(SwapActive)
	je	2f
	movw	$0, KS(SwapError)
	movw	$0x4300, %ax
	movw	$KD(SwapFileName), %dx
	int	$0x21
	jnc	2f
	movw	%ax, KS(SwapError)
	movb	$0x40, %ah
	movw	$1, %bx
	movw	%bx, %cx
	movw	$BellChar, %dx
	int	$0x21
	jmp	7f
2:	call	SwapIn				# returns on the slot's stack
	pushw	%cs
	popw	%ds
	movw	$0x3521, %ax
	int	$0x21
	movw	%bx, KS(PopupDosVector)
	movw	%es, KS(PopupDosVector) + 2
	movw	$0x3300, %ax
	int	$0x21
	movb	%dl, KS(IntBreak)
	movw	$0x3301, %ax
	xorb	%dl, %dl
	int	$0x21
	movw	$ProgramVectorNumbers, %si
	movw	$KS(ProgramVectors), %di
	movw	$13, %cx
3:	lodsb
	movb	$0x25, %ah
	pushw	%ds
	ldsw	(%di), %dx
	int	$0x21
	popw	%ds
	addw	$4, %di
	loop	3b
	movw	$0x253F, %ax
	pushw	%ds
	ldsw	KD(OverlayVector), %dx
	int	$0x21
	popw	%ds
	movw	$0x2521, %ax
	movw	$DosCallFilter, %dx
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
	movw	%ss, KD(PopupEntrySS)
	movw	%sp, KD(PopupEntrySP)
	movw	$PopupResume, KD(ResumePoint)
	movw	%cs, KD(ResumePoint) + 2
	testb	$KF_MOUSE, KD(KernelFlags)
	jz	4f
	movw	$2, %ax
	int	$0x33
4:	xorw	%bp, %bp
	movw	%cs:KS(ProgramDS), %ds
	lcallw	*%cs:KD(CurrentProc)
PopupResume:
	pushw	%cs
	popw	%ds
	movw	$0x2521, %ax
	ldsw	KS(PopupDosVector), %dx
	int	$0x21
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
	jz	5f
	movw	$1, %ax
	int	$0x33
5:	movb	$0x1A, %ah
	pushw	%ds
	ldsw	KS(IntDTA), %dx
	int	$0x21
	popw	%ds
	movw	$0x3301, %ax
	movb	KS(IntBreak), %dl
	int	$0x21
7:	call	Dos2CritOn
	movw	KS(IntPSP), %bx
	movb	$0x50, %ah
	int	$0x21
	call	Dos2CritOff
	cli
	movw	KS(IntSS), %ss
	movw	KS(IntSP), %sp
	sti
	movb	$0, %cs:KD(InPopup)
	andw	$~BB_POPUP, %cs:KS(BusyBits)
	cmpb	$0, %cs:KD(RemovalRequested)
	je	6f
	call	FreeResident
6:	ret

ProgramVectorNumbers:
	.byte	0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E
	.byte	0x02, 0x75
BellChar:
	.byte	7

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
	jne	7f
	cmpb	$0, KS(ImageInMemory)
	jne	6f
	testb	$KF_MOUSE, KD(KernelFlags)
	jz	1f
	movw	$0x14, %ax
	xorw	%cx, %cx
	xorw	%dx, %dx
	movw	%dx, %es
	int	$0x33
	movw	%dx, %cs:KD(SavedMouseHandler)
	movw	%es, %cs:KD(SavedMouseHandler) + 2
	movw	%cx, %cs:KD(SavedMouseHandler) + 4
1:	movw	$KD(MsgSwapIn), %si
	call	ShowSwapMessage
	testb	$KF_HOOKED, KD(KernelFlags)
	jz	2f
	call	SaveComPorts
2:	movb	$0xFF, KS(ImageInMemory)
	call	PatchMcb
	call	ExchangeVectorTable
	call	SetKernelBreakHandlers
	movw	%sp, KS(KernelStackTop)
	call	ExchangeImage
	call	RestoreMessageRow
3:	movw	KD(CurrentSlotOffset), %bx
	cli
	movw	KD(PopupStack) + 2(%bx), %ss
	movw	KD(PopupStack)(%bx), %sp
	sti
6:	jmpw	*%cs:KS(ReturnScratch)
# The image was never swapped out: only the break handlers change. When the
# program itself was interrupted (still in the foreground), the pop-up runs
# on below the interrupted stack position rather than over it.
7:	movw	$LightVectors, %si
	movw	$KS(LightSave), %di
	movw	$4, %cx
8:	lodsb
	movb	$0x35, %ah
	int	$0x21
	movw	%bx, (%di)
	movw	%es, 2(%di)
	addw	$4, %di
	loop	8b
	call	SetKernelBreakHandlers
	movw	%sp, KS(KernelStackTop)
	movw	KS(IntSS), %ax
	movw	%cs, %dx
	cmpw	%ax, %dx
	jne	3b
	cli
	movw	%ax, %ss
	movw	KS(IntSP), %sp
	sti
	jmp	6b

SwapOut:
	cmpb	$1, KD(SwapActive)
	jne	4f
	cmpb	$0, KS(ImageInMemory)
	je	3f
	movw	$KD(MsgSwapOut), %si
	call	ShowSwapMessage
	call	SetKernelBreakHandlers
	call	ExchangeImage
	call	ExchangeVectorTable
	call	RestoreMcb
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
4:	movw	$LightVectors, %si
	movw	$KS(LightSave), %di
	movw	$4, %cx
5:	lodsb
	movb	$0x25, %ah
	pushw	%ds
	ldsw	(%di), %dx
	int	$0x21
	popw	%ds
	addw	$4, %di
	loop	5b
	ret

LightVectors:
	.byte	0x1B, 0x23, 0x24, 0x3F

ExchangeVectorTable:
	pushw	%ds
	cld
	cli
	xorw	%si, %si
	movw	%si, %ds
	pushw	%cs
	popw	%es
	movw	$KD(VectorSnapshot), %di
	movw	$512, %cx
1:	movw	%es:(%di), %ax
	xchgw	%ax, (%si)
	stosw
	incw	%si
	incw	%si
	loop	1b
	sti
	popw	%ds
	ret

PatchMcb:
	movw	KS(ProgramPSP), %es
	movw	%es, %ax
	decw	%ax
	movw	%ax, %es
	movb	%es:0, %al
	movb	%al, KS(McbType)
	movw	%es:3, %ax
	movw	%ax, KS(McbSize)
	movb	$0x5A, %es:0
	movw	KD(ProgramParas), %ax
	movw	%ax, %es:3
	ret

RestoreMcb:
	movw	KS(ProgramPSP), %es
	movw	%es, %ax
	decw	%ax
	movw	%ax, %es
	movb	KS(McbType), %al
	movb	%al, %es:0
	movw	KS(McbSize), %ax
	movw	%ax, %es:3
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
	pushw	$0x40
	popw	%es
	movw	%es:(%si), %dx
	popw	%es
	testw	%dx, %dx
	ret

SetKernelBreakHandlers:
	movw	$0x251B, %ax
	movw	$DoNothingHandler, %dx
	int	$0x21
	movb	$0x23, %al
	int	$0x21
	movw	$0x2524, %ax
	movw	$CriticalErrorHandler, %dx
	int	$0x21
	ret

CriticalErrorHandler:
	movw	%di, %ax
	andb	$0x1F, %al
	addb	$150, %al
	movb	%al, %cs:KS(CritErrCode)
	movb	$3, %al
	cmpb	$1, %cs:KS(FailAllowed)
	je	1f
	xorb	%al, %al
1:	iretw

# INT 21h while a slot procedure runs: critical errors become failures.
DosCallFilter:
	movb	$0, %cs:KS(CritErrCode)
	pushfw
	lcallw	*%cs:KS(PopupDosVector)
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

# ---- swap engine (resident part) ----------------------------------------------
# AX = segment where the swappable region begins (clobbers DX).
RegionSegment:
	movw	$SwapRegionStart, %ax
	shrw	$4, %ax
	movw	%cs, %dx
	addw	%dx, %ax
	ret

# DS = CS. Returns only on success.
ExchangeImage:
	testw	$KF_EMS, KD(KernelFlags)
	jz	1f
	call	EmsTransfer
	jmp	2f
1:	testw	$KF_XMS, KD(KernelFlags)
	jz	DiskExchange
	call	XmsExchange
2:	jc	FatalSwapError
	ret

# EMS: exchanges the region with the pages of StoreHandle (or, with CopyOnly,
# copies the region into them). CF on failure.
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
	jnz	9f
	pushw	%ds
	movw	KD(PageFrame), %es
	xorw	%si, %si
	xorw	%di, %di
	cmpb	$0, CopyOnly
	movw	%bp, %ds
	cld
	jne	5f
	shrw	$1, %cx
	jnc	3f
	movb	%es:(%di), %al			# the odd last byte first
	xchgb	%al, (%si)
	stosb
	incw	%si
3:	jcxz	6f
4:	movw	%es:(%di), %ax
	xchgw	%ax, (%si)
	stosw
	incw	%si
	incw	%si
	loop	4b
	jmp	6f
5:	rep	movsb
6:	popw	%ds
	incw	%bx
	addw	$0x400, %bp
	cmpl	$0, KS(Remaining)
	jne	1b
	movb	$0x48, %ah
	movw	KD(StoreHandle), %dx
	int	$0x67
	clc
	ret
9:	stc
	ret
CopyOnly:
	.byte	0

# XMS: L = SwapSize rounded up to even bytes move per direction; bit 14 of
# KernelFlags tells which half holds the image that is out of memory.
XmsExchange:
	movl	KD(SwapSize), %edx
	incl	%edx				# offset of half B
	testw	$KF_XMS_HALF_B, KD(KernelFlags)
	jnz	1f
	call	XmsToStore			# memory -> B
	jc	2f
	xorl	%edx, %edx
	call	XmsFromStore			# A -> memory
	jc	2f
	orw	$KF_XMS_HALF_B, KD(KernelFlags)
	ret
1:	pushl	%edx
	xorl	%edx, %edx
	call	XmsToStore			# memory -> A
	popl	%edx
	jc	2f
	call	XmsFromStore			# B -> memory
	jc	2f
	andw	$~KF_XMS_HALF_B, KD(KernelFlags)
2:	ret

# EDX = offset in the XMS block. CF on failure.
XmsToStore:
	movw	$KD(XmsMove) + 4, %di		# source: memory
	movw	$KD(XmsMove) + 10, %si		# destination: the block
	jmp	1f
XmsFromStore:
	movw	$KD(XmsMove) + 10, %di
	movw	$KD(XmsMove) + 4, %si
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

# Disk: the memory goes to SwapTempName, SwapFileName comes in, and the temp
# file takes the image file's name.
DiskExchange:
	movw	$0, KS(SwapError)
	movw	$KD(SwapTempName), %dx
	call	DiskCreate
	jc	1f
	movw	$0x4000, %si
	call	DiskChunks
	jc	1f
	movw	$0x3D00, %ax
	movw	$KD(SwapFileName), %dx
	int	$0x21
	jc	1f
	movw	%ax, KD(SwapFileHandle)
	movw	$0x3F00, %si
	call	DiskChunks
	jc	1f
	movw	$KD(SwapFileName), %dx
	call	DiskDelete
	movw	$KD(SwapTempName), %dx
	call	ClearAttributes
	movb	$0x56, %ah
	pushw	%cs
	popw	%es
	movw	$KD(SwapFileName), %di
	int	$0x21
	movw	$0x4301, %ax
	movw	KD(SwapFileAttr), %cx
	movw	$KD(SwapFileName), %dx
	int	$0x21
	ret
1:	movw	$5, KS(SwapError)
	jmp	FatalSwapError

# DX = name: create it with SwapFileAttr, handle into SwapFileHandle; CF.
DiskCreate:
	movb	$0x3C, %ah
	movw	KD(SwapFileAttr), %cx
	int	$0x21
	jc	1f
	movw	%ax, KD(SwapFileHandle)
1:	ret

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
	je	FatalReturn
ShowMessageNow:
	pushw	%bp
	movb	$0x0F, %ah
	int	$0x10
	cmpb	$80, %ah
	jbe	1f
	movb	$80, %ah
1:	movb	%ah, KS(LineColumns)
	movb	%al, KS(LineMode)
	movb	%bh, KS(LinePage)
	call	TextModeKept
	jne	5f
	call	SaveCrtcCursor
	movb	$0x03, %ah
	int	$0x10
	movw	%dx, KS(LineCursor)
	movb	KD(MessageRow), %dh
	xorb	%dl, %dl
	movw	$KS(LineCells), %di
	movzbw	KS(LineColumns), %cx
2:	movb	$0x02, %ah
	int	$0x10
	movb	$0x08, %ah
	int	$0x10
	movw	%ax, (%di)
	addw	$2, %di
	incb	%dl
	loop	2b
	xorb	%dl, %dl
	movb	$0x02, %ah
	int	$0x10
	movw	$0x0920, %ax
	movb	KD(MessageAttr), %bl
	movzbw	KS(LineColumns), %cx
	int	$0x10
	movb	$2, %dl
3:	lodsb
	testb	%al, %al
	jz	4f
	cmpb	KS(LineColumns), %dl
	jae	4f
	pushw	%ax
	movb	$0x02, %ah
	int	$0x10
	popw	%ax
	movb	$0x09, %ah
	movw	$1, %cx
	int	$0x10
	incb	%dl
	jmp	3b
4:	movb	$0x02, %ah
	movw	KS(LineCursor), %dx
	int	$0x10
	call	RestoreCrtcCursor
5:	popw	%bp
FatalReturn:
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
	movw	$KS(LineCells), %si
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
	pushw	%es
	pushw	%ax
	pushw	%dx
	movw	$0x40, %ax
	movw	%ax, %es
	movw	%es:0x63, %dx
	movb	$0x0E, %al
	outb	%al, %dx
	incw	%dx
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
	popw	%es
	ret

RestoreCrtcCursor:
	pushw	%es
	pushw	%ax
	pushw	%dx
	movw	$0x40, %ax
	movw	%ax, %es
	movw	%es:0x63, %dx
	movb	$0x0E, %al
	outb	%al, %dx
	incw	%dx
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
	popw	%es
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
	movw	$KD(MsgFatal), %si
	call	ShowMessageNow
	sti
1:	jmp	1b

# ---- removal ------------------------------------------------------------------
FreeResident:
	pushw	%cs
	popw	%ds
	movw	KS(ProgramPSP), %es
	movw	%es:0x2C, %ax
	testw	%ax, %ax
	jz	1f
	movw	%ax, %es
	movb	$0x49, %ah
	int	$0x21
1:	cmpb	$0, KD(SwapActive)
	je	4f
	movw	KD(StoreHandle), %dx
	testw	$KF_EMS, KD(KernelFlags)
	jz	2f
	movb	$0x45, %ah
	int	$0x67
	jmp	4f
2:	testw	$KF_XMS, KD(KernelFlags)
	jz	3f
	movb	$0x0A, %ah
	lcallw	*%cs:KD(XmsEntry)
	jmp	4f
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

# ---- swappable part -----------------------------------------------------------
	.text

# uint8_t KernelInitialSave(): copies the region into the chosen store; 1 on
# success. Always takes the vector snapshot.
	.globl	KernelInitialSave
KernelInitialSave:
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	pushl	%ebp
	pushw	%ds
	pushw	%es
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
	pushw	%ax
	call	TakeVectorSnapshot
	popw	%ax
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
	movw	$KD(VectorSnapshot), %di
	xorw	%si, %si
	movw	%si, %ds
	movw	$512, %cx
	cli
	rep	movsw
	sti
	ret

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
