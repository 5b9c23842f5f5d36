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
