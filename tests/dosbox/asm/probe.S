# PROBE.COM: the harness's own test program.
# Fills the screen with a pattern of all 256 characters (cell i: character
# i mod 256, attribute (i mod 256 + i div 256) xor 5Ah), puts the cursor at
# row 6 column 11 with shape 3..7 through the BIOS, then reads keys (INT 16h)
# until ESC: each key's AX goes into KEYS.OUT and its character onto row 25.
# Exit code: the number of keys read.
.code16
.text
.globl _start
_start:
    cld
    movw $0xB800, %ax
    movw %ax, %es
    xorw %di, %di
    xorw %cx, %cx
1:  movb %cl, %al
    movb %cl, %ah
    addb %ch, %ah
    xorb $0x5A, %ah
    stosw
    incw %cx
    cmpw $2000, %cx
    jne 1b
    movb $0x02, %ah
    xorb %bh, %bh
    movw $0x050A, %dx
    int $0x10
    movb $0x01, %ah
    movw $0x0307, %cx
    int $0x10
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $name, %dx
    int $0x21
    movw %ax, handle
2:  xorb %ah, %ah
    int $0x16
    movw %ax, key
    movb $0x40, %ah
    movw handle, %bx
    movw $2, %cx
    movw $key, %dx
    int $0x21
    incb count
    movw $24*80, %di
    movb count, %al
    xorb %ah, %ah
    addw %ax, %di
    shlw $1, %di
    movb key, %al
    movb $0x4E, %ah
    stosw
    cmpb $27, key
    jne 2b
    movb $0x3E, %ah
    movw handle, %bx
    int $0x21
    movb count, %al
    movb $0x4C, %ah
    int $0x21

name:   .asciz "KEYS.OUT"
count:  .byte 0
        .balign 2
handle: .word 0
key:    .word 0
