# Start-up block and software-interrupt wrapper of the DOS programs.
# The generated C++ code addresses memory through 32-bit registers and
# assumes DS = ES = SS, so the start-up sets all three and zero-extends ESP.
	.code16

	.section .startup, "ax"
	.globl _start
_start:
	cld
	callw	cpu_check			# 8086 code up to its return
	# A .COM gets the largest free block; the image with its stack must fit.
	movw	$__image_end + 15, %ax
	shrw	$4, %ax
	movw	%cs, %bx
	addw	%bx, %ax
	cmpw	0x0002, %ax			# PSP: first segment past our block
	ja	no_memory
	movw	%cs, %ax
	movw	%ax, %ds
	movw	%ax, %es
	cli
	movw	%ax, %ss
	movl	$__stack_top, %esp
	sti
	# BSS and stack start zeroed.
	movw	$__bss_start, %di
	movw	$__stack_top, %cx
	subw	%di, %cx
	xorb	%al, %al
	rep	stosb
	xorl	%ebp, %ebp
	calll	dos_start
1:	jmp	1b

no_memory:
	movw	$no_memory_text, %dx
	movb	$0x09, %ah
	int	$0x21
	movw	$0x4C08, %ax
	int	$0x21
no_memory_text:
	.ascii	"Not enough memory\r\n$"

	.text
# Processor check, in 8086 code (outside the start-up block, which stays
# resident): FLAGS bits 12-15 cannot be cleared on an 8086/80186, bits 12-14
# cannot be set on an 80286 in real mode. Returns on a 386 or later.
cpu_check:
	pushfw
	popw	%bx				# the flags as they were
	movw	%bx, %ax
	andw	$0x0FFF, %ax
	pushw	%ax
	popfw
	pushfw
	popw	%ax
	andw	$0xF000, %ax
	cmpw	$0xF000, %ax
	je	no_386
	movw	%bx, %ax
	orw	$0x7000, %ax
	pushw	%ax
	popfw
	pushfw
	popw	%ax
	pushw	%bx
	popfw
	testw	$0x7000, %ax
	jz	no_386
#if defined(ZEM_FAIL_CPU_CHECK)
	jmp	no_386
#else
	retw
#endif

no_386:
	movw	$no_386_text, %dx
	movb	$0x09, %ah
	int	$0x21
	movw	$0x4C01, %ax
	int	$0x21
no_386_text:
	.ascii	"Dieses Programm ben\224tigt einen 80386 oder neueren Prozessor.\r\n$"

# Ends of the run that DOS or the processor start: a divide error (INT 00h),
# Ctrl-Break (INT 23h) and a critical error that cannot be answered with
# Fail (INT 24h). Each takes the address it came from, switches to the
# program's own segments and a fresh stack and ends the program through
# dos_abort(code, address), which runs the exit procedures.
	.globl	dos_int00
dos_int00:
	popw	%ax				# the failing instruction
	popw	%dx
	movw	$200, %cx
	jmp	abort_run

	.globl	dos_int23
dos_int23:
	xorw	%ax, %ax
	xorw	%dx, %dx
	movw	$255, %cx
	jmp	abort_run

# Fail (3) where the caller allows it (AH bit 3), otherwise the end of the
# run with the error number 150 + the DOS error code in DI.
	.globl	dos_int24
dos_int24:
	testb	$0x08, %ah
	jz	1f
	movb	$3, %al
	iretw
1:	movw	%sp, %bp
	movw	24(%bp), %ax			# return address of the INT 21h call
	movw	26(%bp), %dx
	movw	%di, %cx
	andw	$0x1F, %cx
	addw	$150, %cx

abort_run:
	movw	%cs, %bx
	movw	%bx, %ds
	movw	%bx, %es
	cli
	movw	%bx, %ss
	movl	$__stack_top, %esp
	sti
	cld
	shll	$16, %edx
	movw	%ax, %dx
	pushl	%edx
	movzwl	%cx, %ecx
	pushl	%ecx
	xorl	%ebp, %ebp
	calll	dos_abort
2:	jmp	2b

# void intcall(uint32_t n, const Regs* in, Regs* out)
# Regs: eax ebx ecx edx esi edi ebp (0..24), ds 28, es 30, flags 32.
	.globl	intcall
intcall:
	pushl	%ebp
	movl	%esp, %ebp
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	pushw	%ds
	pushw	%es
	pushl	16(%ebp)			# out
	pushl	%ebp				# our frame
	movzbl	8(%ebp), %ebx
	leal	int_table(%ebx,%ebx,2), %ebx
	pushw	%bx				# stub address
	movl	12(%ebp), %esi
	movl	0(%esi), %eax
	movl	4(%esi), %ebx
	movl	8(%esi), %ecx
	movl	12(%esi), %edx
	movl	20(%esi), %edi
	movl	24(%esi), %ebp
	movw	30(%esi), %es
	pushw	28(%esi)
	movl	16(%esi), %esi
	popw	%ds
	stc
	addr32 callw	*%ss:(%esp)
	# Stack: stub(2) frame(4) out(4) ...
	pushl	%ebp
	pushl	%esi
	pushw	%ds
	pushfw
	pushw	%ss
	popw	%ds
	movl	18(%esp), %esi			# out: 2+2+4+4+2+4
	movl	%eax, 0(%esi)
	movl	%ebx, 4(%esi)
	movl	%ecx, 8(%esi)
	movl	%edx, 12(%esi)
	movl	%edi, 20(%esi)
	movw	%es, 30(%esi)
	popw	%ax
	movw	%ax, 32(%esi)			# flags
	popw	%ax
	movw	%ax, 28(%esi)			# ds
	popl	%eax
	movl	%eax, 16(%esi)			# esi
	popl	%eax
	movl	%eax, 24(%esi)			# ebp
	addl	$2, %esp			# stub
	popl	%ebp
	addl	$4, %esp			# out
	popw	%es
	popw	%ds
	popl	%edi
	popl	%esi
	popl	%ebx
	popl	%ebp
	retl

# One stub per interrupt number: INT n, RET (no self-modifying code).
int_table:
	.set	n, 0
	.rept	256
	.byte	0xCD, n, 0xC3
	.set	n, n + 1
	.endr

# void farcopy(uint32_t dst, uint32_t src, uint32_t count)
# Far pointers: offset in the low word, segment in the high word.
	.globl	farcopy
farcopy:
	pushl	%ebp
	movl	%esp, %ebp
	pushl	%esi
	pushl	%edi
	pushw	%ds
	pushw	%es
	movzwl	8(%ebp), %edi
	movw	10(%ebp), %es
	movzwl	12(%ebp), %esi
	movzwl	16(%ebp), %ecx
	movw	14(%ebp), %ds
	cld
	shrw	$1, %cx
	rep	movsw
	adcw	%cx, %cx
	rep	movsb
	popw	%es
	popw	%ds
	popl	%edi
	popl	%esi
	popl	%ebp
	retl
