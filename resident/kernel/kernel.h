// The kernel's entries for the manager: start-up capture, services and the
// assembly routines of swappable.S.
#pragma once
#include <stdint.h>
#include "platform/platform.h"
#include "resident/kernel/kernel_data.h"

namespace zem {

// Start-up: publishes KernelData and KernelService and captures the machine
// state (DTA, PSP, vectors, DOS version, InDOS and critical-error flags).
void KernelInit();

// Selector 0 GoResident, 1 InitialSave, 2 SwapRegionStart, 3 GoResidentWhole.
FarPtr KernelService(uint8_t selector);
extern FarPtr KernelDataAddress;

typedef uint8_t (*InitialSaveEntry)();
typedef void (*GoResidentEntry)(uint8_t exitCode);
typedef void (*GoResidentWholeEntry)(uint16_t paragraphs, uint8_t exitCode);

// Far addresses within this program's one segment, turned back into calls.
inline uint16_t NearOf(FarPtr p) { return FarOff(p); }

}  // namespace zem

extern "C" {
// The program's own vectors that every pop-up puts back (swappable.S):
// their numbers, and the vectors as the program's start-up set them.
extern const uint8_t ProgramVectorNumbers[];
extern zem::FarP ProgramVectors[13];
uint8_t KernelInitialSave();
void KernelTakeSnapshot();
[[noreturn]] void KernelAbandonPopup();
void KernelRemovalCall(uint32_t entry);
// Far call of the XMS driver with AX, BX, DX, SI of a Regs block.
void XmsCall(uint32_t entry, void* regs);
}
