# SYNC.COM: a meeting point between a DOS batch file and the test harness.
#
#   SYNC <nonce>    publish a sync block in memory and wait until the
#                   harness releases it; the block carries the exit code of
#                   the program that ran before (DOS function 4Dh).  Ends
#                   with that code, so IF ERRORLEVEL after it still sees the
#                   program's code.  The nonce is 8 digits (never "C").
#   SYNC C<nonce>   calibration run: additionally writes a marker into the
#                   text screen and programs the CRT controller's cursor and
#                   start-address registers with two known value sets, one
#                   per release, so that the harness can find DOSBox's video
#                   memory and CRTC registers.  Sets video mode 3 afterwards
#                   (clears the screen).
#
# The program hooks no interrupt and stays in memory only while it waits.
# The signature is built at run time so that no copy of it lies in the file.
#
# Sync block (found by the harness as signature + nonce):
#   +0  8 bytes  "ZEMSYNC:"
#   +8  8 bytes  nonce from the command line
#   +16 byte     state: 1, 2 = waiting for release 1, 2
#   +17 byte     release: the harness writes the state value here
#   +18 word     AX of DOS function 4Dh (AL exit code, AH end kind)
#   +20 word     our PSP segment
.code16
.text
.globl _start
_start:
    cld
    movb $0x4d, %ah
    int $0x21
    movw %ax, block+18
    movw %cs, block+20

    movw $sigx, %si
    movw $block, %di
    movw $8, %cx
1:  lodsb
    xorb $0x55, %al
    stosb
    loop 1b

    movw $0x81, %si
2:  lodsb
    cmpb $' ', %al
    je 2b
    cmpb $'C', %al
    jne 3f
    movb $1, calib
    lodsb
3:  movw $8, %cx            # di = block+8
4:  stosb
    lodsb
    loop 4b

    cmpb $0, calib
    je 6f
    # marker on the screen: the 16 block bytes, attributes A0h..AFh
    pushw %es
    movw $0xB800, %ax
    movw %ax, %es
    xorw %di, %di
    movw $block, %si
    movb $0xA0, %ah
    movw $16, %cx
5:  lodsb
    stosw
    incb %ah
    loop 5b
    popw %es
    movw $0x3D4, %dx
    movw $0x050A, %ax
    outw %ax, %dx
    movw $0x0B0B, %ax
    outw %ax, %dx
    movw $0x070E, %ax
    outw %ax, %dx
    movw $0x3B0F, %ax
    outw %ax, %dx
    movw $0x010C, %ax
    outw %ax, %dx
    movw $0x230D, %ax
    outw %ax, %dx

6:  movb $1, block+16
7:  cmpb $1, block+17
    jne 7b

    cmpb $0, calib
    je 9f
    movw $0x3D4, %dx
    movw $0x060A, %ax
    outw %ax, %dx
    movw $0x0A0B, %ax
    outw %ax, %dx
    movw $0x050E, %ax
    outw %ax, %dx
    movw $0x220F, %ax
    outw %ax, %dx
    movw $0x000C, %ax
    outw %ax, %dx
    movw $0x450D, %ax
    outw %ax, %dx
    movb $2, block+16
8:  cmpb $2, block+17
    jne 8b
    movw $0x0003, %ax
    int $0x10

9:  xorw %ax, %ax           # wipe the signature
    movw $block, %di
    movw $8, %cx
    rep stosw
    movb block+18, %al
    movb $0x4c, %ah
    int $0x21

sigx:   .byte 'Z'^0x55, 'E'^0x55, 'M'^0x55, 'S'^0x55, 'Y'^0x55, 'N'^0x55, 'C'^0x55, ':'^0x55
calib:  .byte 0
        .balign 2
block:  .fill 22, 1, 0
