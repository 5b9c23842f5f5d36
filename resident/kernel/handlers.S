# The resident kernel's interrupt handlers: the busy-bit handlers and their
# chaining, the hot-key watch (INT 09h), the launch chances on the timer
# (INT 08h), the DOS idle call (INT 28h) and the keyboard services (INT 16h),
# which also answer the module chain queries.
#include "resident/kernel/kernel_asm.h"

	.code16
	.globl	Int05Handler, TimerHandler, KeyboardHandler, Int13Handler
	.globl	KeyServiceHandler, Int25Handler, Int26Handler, IdleHandler
	.globl	Int10Handler, Int14Handler, Int17Handler, DoNothingHandler
	.globl	SelectSlot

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

# Interrupts disabled. Sets the busy bit, keeps the caller's return address
# and returns with only the caller's flags left, for the far call of the
# previous handler. When the bit is already set it goes straight on to the
# previous handler instead. The stack after its first two instructions:
#
#   BP+10  caller's flags          stays: the previous handler's frame
#   BP+8   caller's CS             kept in the return cell; gets the near return
#   BP+6   caller's IP             kept in the return cell
#   BP+4   4 x hook index (h)      pushed by the handler
#   BP+2   near return             into the handler
#   BP+0   BP
#   BP-2   BX, BP-4 AX, BP-6 CX
#
# Bit free: BP+8 := the near return, and RET from there leaves BP+10 on top.
# Bit set: BP+2/BP+4 := the previous handler, and RETF from there
# jumps to it with the caller's own frame (BP+6..BP+10) in place.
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

# The handlers lie between BusyEnter and BusyLeave, within short reach.
Int05Handler:	PLAIN	H_05
Int10Handler:	PLAIN	H_10
Int13Handler:	PLAIN	H_13
Int14Handler:	PLAIN	H_14
Int17Handler:	PLAIN	H_17
Int25Handler:	PLAIN	H_25
Int26Handler:	PLAIN	H_26

# Entered by a jump with 4 x hook index (h) on top and below it the flags
# the previous handler left. Puts the caller's return address back, clears
# the busy bit and returns to the caller. The stack after SUB and PUSH BP:
#
#   BP+6   flags of the previous handler   stays: the caller's FLAGS
#   BP+4   4 x hook index (h)      read; then the caller's CS from its cell
#   BP+2   room made by SUB        the caller's IP from its cell
#   BP+0   BP
#   BP-2   BX, BP-4 AX, BP-6 CX
#
# IRET from BP+2 then returns to the caller with those flags.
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
	movzbl	BDA_SEG * 16 + BDA_ShiftFlags, %edx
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
	TESTBITS	BB_08, %cs:KS(BusyBits)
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
	call	CountDown			# ages only while a service is busy:
4:	iretw					# a busy DOS lets it wait

# Entered like an interrupt handler (caller's IP, CS, flags on the stack).
TryPopup:
	cli
	SAVE_C
	call	InService
	pushw	%cs
	popw	%ds
	calll	KernelClaimRequest
	decb	%al				# ZF: claimed
	jnz	1f
	sti
	ldsw	%cs:KD(InDosPtr), %bx
	movb	(%bx), %al
	ldsw	%cs:KD(CritErrPtr), %bx
	orb	(%bx), %al			# ZF: DOS is free
	jz	1f
	movb	$1, %cs:KD(HotKeysEnabled)
1:	RESTORE_C				# keeps the flags
	jz	LaunchPopup
	iretw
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

# EAX = the in-service registers of the interrupt controllers, the master's
# in AL, the slave's in AH; a bit set there is a hardware interrupt whose
# handler has not finished. Called with interrupts disabled.
InService:
	xorw	%ax, %ax
	TESTBITS	KF_SLAVE_PIC, %cs:KD(KernelFlags)
	jz	2f				# no second controller: A0h is not one
	movb	$0x0B, %al			# OCW3: read the in-service register
	outb	%al, $0xA0
	jmp	1f
1:	inb	$0xA0, %al
	movb	%al, %ah
	movb	$0x0A, %al			# back to the request register
	outb	%al, $0xA0
2:	movb	$0x0B, %al
	outb	%al, $0x20
	jmp	3f
3:	inb	$0x20, %al
	pushw	%ax
	movb	$0x0A, %al
	outb	%al, $0x20
	popw	%ax
	movzwl	%ax, %eax
	ret

# BX = slot number 1..8.
SelectSlot:
	decw	%bx
	movw	%bx, %cs:KD(CurrentSlotIndex)
	shlw	$2, %bx
	movw	%bx, %cs:KD(CurrentSlotOffset)
	ret

# INT 28h.
IdleHandler:
	cli
	cmpw	$0, %cs:KD(RequestTicks)
	je	3f
	TESTBITS	BB_28, %cs:KS(BusyBits)
	jz	4f
3:	ljmpw	*%cs:CHAINV(H_28)
4:	sti
	SAVE_C
	ldsw	%cs:KD(InDosPtr), %bx
	movzbl	(%bx), %eax
	ldsw	%cs:KD(CritErrPtr), %bx
	movzbl	(%bx), %edx
	cli
	pushl	%eax
	call	InService
	movl	%eax, %ecx
	popl	%eax
	sti
	pushw	%cs
	popw	%ds
	calll	KernelIdleMayTry
	testb	%al, %al
	RESTORE_C
	jz	3b
	SETBITS	BB_28, %cs:KS(BusyBits)
	popw	%cs:HOOKRET(H_28)
	popw	%cs:HOOKRET(H_28) + 2
	lcallw	*%cs:CHAINV(H_28)
	pushfw
	pushw	%cs:HOOKRET(H_28) + 2
	pushw	%cs:HOOKRET(H_28)
	sti
	cmpw	$0, %cs:KD(RequestTicks)
	je	1f
	TESTBITS	BB_POPUP, %cs:KS(BusyBits)
	jnz	1f
	movb	$0, %cs:KD(HotKeysEnabled)
	CLEARBITS	BB_28, %cs:KS(BusyBits)
	jmp	LaunchPopup
1:	CLEARBITS	BB_28, %cs:KS(BusyBits)
	iretw

# INT 16h: the chain queries' answers (placed within short reach of the
# handler), then the handler, which also gives launch chances while programs
# wait for keys.
KeyServiceHead:
	cmpb	$1, %cs:KD(ModuleLinked)
	jne	KeyServicePrev
	movw	$CHAIN_HEAD_REPLY, %ax
	pushw	%cs
	popw	%es
	movw	$KD(Module), %di
	jmp	7f
KeyServiceArea:
	cmpb	$1, %cs:KD(ModuleLinked)
	jne	KeyServicePrev
	movw	$CHAIN_AREA_REPLY, %ax
	pushw	%ds
	pushw	$BDA_SEG
	popw	%ds
	movw	$KD(Module), BDA_InterApp
	movw	%cs, BDA_InterApp + 2
	popw	%ds
7:	movl	$0, %cs:KD(Module) + MR_Newer	# the newest module has none
	iretw
KeyServicePrev:
	cli
	ljmpw	*%cs:CHAINV(H_16)
KeyServiceHandler:
	cmpw	$CHAIN_HEAD_QUERY, %ax
	je	KeyServiceHead
	cmpw	$CHAIN_AREA_QUERY, %ax
	je	KeyServiceArea
	sti
	TESTBITS	BB_16, %cs:KS(BusyBits)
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

