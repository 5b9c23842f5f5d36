/* Included first by every assembly file of the resident kernel. Handlers
   run in interrupt context with no data segment of their own; all kernel
   variables are reached through CS (the program's segment). */
#include "resident/kernel/kernel_layout.h"

#define KD(f) (Kd + KD_##f)
#define KS(f) (Ks + KS_##f)
#define KI(f) (Ki + KI_##f)
#define CHAINV(h) (Ks + KS_ChainVectors + 4 * (h))
#define HOOKRET(h) (Ks + KS_HookReturn + 4 * (h))

/* The XMS store is a build setting of the manager (stores.cpp); without it
   the kernel carries no XMS exchange. */
#ifndef ZEM_USE_XMS
#define ZEM_USE_XMS 0
#endif

#if defined(__ASSEMBLER__)
/* Tests bits of a flag word with the shorter byte form where they all lie
   in one of its bytes. */
.macro	TESTBITS mask, mem
.if ((\mask) & 0xFF00) == 0
	testb	$(\mask), \mem
.elseif ((\mask) & 0x00FF) == 0
	testb	$((\mask) >> 8), \mem + 1
.else
	testw	$(\mask), \mem
.endif
.endm
/* The same for setting and clearing bits of the high byte. */
.macro	SETBITS mask, mem
.if ((\mask) & 0x00FF) == 0
	orb	$((\mask) >> 8), \mem + 1
.else
	orw	$(\mask), \mem
.endif
.endm
.macro	CLEARBITS mask, mem
.if ((\mask) & 0x00FF) == 0
	andb	$~((\mask) >> 8), \mem + 1
.else
	andw	$~(\mask), \mem
.endif
.endm
#endif
