# Start-up block and software-interrupt wrapper of the DOS programs.
# The generated C++ code addresses memory through 32-bit registers and
# assumes DS = ES = SS, so the start-up sets all three and zero-extends ESP.
	.code16

	.section .startup, "ax"
	.globl _start
_start:
	cld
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
