# KEYHOLD.COM: an interrupted program that gives a resident copy no chance to
# start a pop-up other than the timer, and makes every keyboard interrupt
# meet a timer tick that is already due.
# It writes "HOLDING" and hooks INT 09h with a handler that, interrupts
# still disabled, waits until the interrupt controller holds a timer request
# (IRR bit 0, or about two seconds at most) and then jumps to the previous
# handler. Meanwhile it spins with interrupts enabled, calling neither DOS
# nor INT 16h, and takes keys out of the BIOS buffer itself until ESC; then
# it puts INT 09h back and ends with exit code 0.
# A keyboard handler that enables interrupts before the controller has been
# acknowledged takes that tick at once; when a pop-up request is pending
# then, the pop-up starts inside the keyboard interrupt and no key ever
# reaches it.
.code16
.text
.globl _start
_start:
    movw $msg, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x3509, %ax
    int $0x21
    movw %bx, old09
    movw %es, old09 + 2
    movw $0x2509, %ax
    movw $hold09, %dx
    int $0x21
    movw $0x40, %ax
    movw %ax, %es
1:  movw %es:0x1A, %bx
    cmpw %es:0x1C, %bx
    je 1b
    movw %es:(%bx), %ax
    addw $2, %bx
    cmpw %es:0x82, %bx
    jb 2f
    movw %es:0x80, %bx
2:  movw %bx, %es:0x1A
    cmpb $0x1B, %al
    jne 1b
    pushw %ds
    ldsw old09, %dx
    movw $0x2509, %ax
    int $0x21
    popw %ds
    movw $0x4C00, %ax
    int $0x21

hold09:
    pushw %ax
    pushl %ecx
    movl $0x100000, %ecx
1:  movb $0x0A, %al             # OCW3: read the request register
    outb %al, $0x20
    inb $0x20, %al
    testb $1, %al
    jnz 2f
    decl %ecx
    jnz 1b
2:  popl %ecx
    popw %ax
    ljmpw *%cs:old09

old09:
    .word 0, 0
msg:
    .ascii "HOLDING\r\n$"
