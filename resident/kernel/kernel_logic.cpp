#include "resident/kernel/kernel_logic.h"

namespace zem {

#if defined(ZEM_DOS)
static inline void DisableInterrupts() { asm volatile("cli" ::: "memory"); }
#else
static inline void DisableInterrupts() {}
#endif

ZEM_KERNEL_CALL bool KernelHotKey(uint32_t scan, uint32_t shiftFlags) {
  // The list holds scan codes 1..88 only: every key release (80h and up) and
  // the E0h prefix pass.
  if (scan == 0) return false;
  uint8_t slot = 0;
  while (Kd.HotKeys[slot].Scan != scan)
    if (++slot == kHotKeysMax) return false;
  if (Kd.HotKeys[slot++].Shift != (shiftFlags & 0x0F)) return false;
  // Interrupts stay disabled on return: the keyboard handler acknowledges the
  // key and the interrupt controller before anything may start the request.
  DisableInterrupts();
  if (Kd.HotKeysEnabled == 1 && Kd.SlotBusy[slot - 1] == 0 &&
      Kd.RequestTicks == 0) {
    Kd.SlotBusy[slot - 1] = 1;
    Kd.RequestedSlot = slot;
    Kd.RequestTicks = Kd.RequestLifetime;
  }
  return true;
}

ZEM_KERNEL_CALL void KernelCountDown() {
  DisableInterrupts();
  if (Kd.RequestTicks != 0 && --Kd.RequestTicks == 0) {
    uint8_t slot = Kd.RequestedSlot;
    if (slot >= 1 && slot <= 8) Kd.SlotBusy[slot - 1] = 0;
  }
}

ZEM_KERNEL_CALL bool KernelClaimRequest(uint32_t inService) {
  // A pop-up started inside a hardware interrupt's handler, before its
  // end-of-interrupt, would wait for keys and ticks that never come.
  if (Kd.HotKeysEnabled == 0 || Kd.RequestTicks == 0 || Ks.BusyBits != 0 ||
      (inService & 0xFFFF) != 0)
    return false;
  Kd.HotKeysEnabled = 0;
  return true;
}

ZEM_KERNEL_CALL bool KernelIdleMayTry(uint32_t inDos, uint32_t critErr,
                                      uint32_t inService) {
  if ((inDos & 0xFF) >= 2 || (inService & 0xFFFF) != 0) return false;
  if (Ks.CritErrKnown == 1 && (critErr & 0xFF) != 0) return false;
  return true;
}

ZEM_KERNEL_CALL uint32_t KernelCriticalAnswer(uint32_t allowed) {
  if (Ks.FailAllowed != 1) return 0;  // DOS 2: no Fail, and no bits to read
  if (allowed & 0x08) return 3;
  if (allowed & 0x20) return 0;
  if (allowed & 0x10) return 1;
  return 3;
}

bool SecondPicPresent(bool configCallFailed, uint8_t featureByte1, uint8_t model) {
  return configCallFailed ? model == 0xFC : (featureByte1 & 0x40) != 0;
}

bool VgaActive(uint8_t al, uint8_t activeDisplay) {
  return al == 0x1A && (activeDisplay == 7 || activeDisplay == 8);
}

CritErrLocation LocateCritErrFlag(uint16_t version, FarP inDos) {
  CritErrLocation r = {{0, 0}, 1, 1};
  if (version < 0x0200) return r;  // not set
  r.Ptr = inDos;
  if (version < 0x0300) {
    r.Ptr.Off = uint16_t(inDos.Off + 1);
    r.FailAllowed = 0;
  } else if (version == 0x0300) {
    r.Ptr.Off = inDos.Off == 0x019C ? uint16_t(inDos.Off - 1)
                                    : uint16_t(inDos.Off - 0x01AA);
  } else {
    // Every later version, FreeDOS included, keeps it in the byte before
    // InDOS.
    r.Ptr.Off = uint16_t(inDos.Off - 1);
  }
  return r;
}

}  // namespace zem
