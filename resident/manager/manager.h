// The resident manager: install-time services of a memory-resident program
// built on the kernel of resident/kernel. Pop-up definitions and the chain of
// installed modules, going resident with a swap store, the interrupt hooks,
// release and removal.
#pragma once
#include <stdint.h>
#include "core/types.h"
#include "platform/platform.h"
#include "resident/kernel/kernel_data.h"

namespace zem {

typedef void (*PopupProcedure)();

// ---- start-up ----------------------------------------------------------------
// The manager's start steps, in this order: XMS driver look-up, ManagerExit
// at the head of the exit chain, KernelInit, LinkKernel (which hooks the
// kernel's interrupts). Run once, first thing in the main procedure.
void ManagerStart();

// The kernel's shared block of this program.
inline KernelData& Kernel() { return Kd; }

// ---- pop-up definitions and module chain --------------------------------------
// The hot-key word: scan code in the low byte, shift state in the high byte
// (01h right Shift, 02h left Shift, 04h Ctrl, 08h Alt). ALT+TAB is 080Fh.
const uint16_t kHotKeyAltTab = 0x080F;

// The caller's stack position (SS:SP), for the stack a pop-up runs on.
FarPtr CurrentStackPosition();

bool DefinePopupSlot(uint8_t& slot, PopupProcedure procedure, FarPtr stack);
bool DefinePopup(uint16_t hotKey, PopupProcedure procedure, FarPtr stack);
void SetRemovalProcedure(PopupProcedure procedure);  // nullptr: not removable
void RegisterModule(StrRef name, PopupProcedure removalProcedure);
void UnregisterModule();
// Far pointers to ModuleRecords of installed copies (this program's own
// record once it is registered), or 0.
FarPtr FindChainHead();
FarPtr FindModule(StrRef name);
bool IsModuleInstalled(StrRef name);
void EnablePopups();
void DisablePopups();

// Far-calls the RemovalEntry of the copy whose ModuleRecord is at record
// (nothing when its entry is nil) and returns that copy's RemovalResult,
// read at once: 1 = the copy has been removed. Returns 0 when the record has
// no entry.
uint32_t CallRemovalEntry(FarPtr record);

// ---- going resident -------------------------------------------------------------
uint16_t ProgramParagraphs();  // PSP up to and including the heap pointer's paragraph
uint16_t BlockParagraphs();    // size of the program's memory block
// Returns only on failure (the caller reports it). With swap, the kernel keeps
// only the PSP, the start-up block and itself in memory.
void StayResident(uint16_t paragraphs, uint8_t exitCode, StrRef file1,
                  StrRef file2, bool swap);

// ---- hooks and removal ------------------------------------------------------------
bool HookVector(uint8_t vector, uint8_t hookNumber, FarPtr handler);
void UnhookVector(uint8_t hookNumber);
void RestoreAllVectors();
void PatchVectorCopy();
bool VectorsIntact();
bool ReleaseResident();
// The removal slot's procedure: RemovalResult := 1 when released, else 0.
void RemovalProcedure();
// A program end inside a pop-up whose copy cannot be released leaves the
// pop-up for good: procedure (nullptr: none) then puts back the screen and
// cursor the pop-up took over; the files the pop-up left open are closed.
void SetPopupCleanup(PopupProcedure procedure);

}  // namespace zem
