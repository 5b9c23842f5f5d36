// Decisions of the resident kernel's handlers. The handlers in handlers.S call
// these with DS = the kernel's segment; the unit tests call them on the host.
#pragma once
#include <stdint.h>
#include "resident/kernel/kernel_data.h"

#if defined(ZEM_DOS)
// Arguments in EAX, EDX, ECX; the routines touch no stack memory besides their
// return address, so they run on whatever stack was interrupted.
#define ZEM_KERNEL_CALL extern "C" __attribute__((regparm(3), section(".kernel.text")))
#else
#define ZEM_KERNEL_CALL extern "C"
#endif

namespace zem {

// Keyboard interrupt: is the key event (raw scan code from port 60h, BIOS
// shift-flag byte) a hot key? For a hot key, a request is recorded when pop-ups
// are enabled, the slot is idle and no request is pending; the key is
// consumed either way. Called with interrupts disabled and leaves them so.
ZEM_KERNEL_CALL bool KernelHotKey(uint32_t scan, uint32_t shiftFlags);

// One ageing tick of the pending request; at its end the request expires.
ZEM_KERNEL_CALL void KernelCountDown();

// Called with interrupts disabled: claims the pending request for a launch
// when pop-ups are enabled, no hooked service is busy and no hardware
// interrupt is in service (inService: the in-service registers of the
// interrupt controllers, master in the low byte, slave in the next).
ZEM_KERNEL_CALL bool KernelClaimRequest(uint32_t inService);

// DOS idle call: may a launch be tried, given the InDOS and critical-error
// flag bytes and the in-service registers?
ZEM_KERNEL_CALL bool KernelIdleMayTry(uint32_t inDos, uint32_t critErr, uint32_t inService);

// Critical error during a pop-up: the answer (0 Ignore, 1 Retry, 3 Fail)
// for the actions DOS allows (bits of AH: 08h Fail, 10h Retry, 20h Ignore).
// Never Abort, which would end the copy's own process.
ZEM_KERNEL_CALL uint32_t KernelCriticalAnswer(uint32_t allowed);

// Machine facts the kernel keeps in KernelFlags at start-up. A second
// interrupt controller: bit 6 of feature byte 1 of the BIOS configuration
// table (INT 15h/C0h); a BIOS without that call has one on an AT (model
// byte FCh). A VGA: the display combination call (INT 10h/1A00h) answers
// 1Ah with a VGA as the active display.
bool SecondPicPresent(bool configCallFailed, uint8_t featureByte1, uint8_t model);
bool VgaActive(uint8_t al, uint8_t activeDisplay);

// Where the DOS critical-error flag lies, by DOS version (major * 256 +
// minor) and the InDOS flag address.
struct CritErrLocation {
  FarP Ptr;
  uint8_t Known;
  uint8_t FailAllowed;
};
CritErrLocation LocateCritErrFlag(uint16_t version, FarP inDos);

}  // namespace zem
