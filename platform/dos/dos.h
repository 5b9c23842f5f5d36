// DOS-only helpers: the software-interrupt wrapper, DOS and BIOS calls the
// run-time needs, far memory and port access. Only for code that runs on
// DOS (platform/dos, resident/kernel, resident/manager).
#pragma once
#include <stdint.h>
#include "platform/platform.h"

namespace zem {

// Register block for Intr. The layout is shared with intcall in entry.S.
struct Regs {
  uint32_t eax, ebx, ecx, edx, esi, edi, ebp;  // offsets 0..24
  uint16_t ds, es;                             // 28, 30
  uint16_t flags;                              // 32 (out only)
  uint16_t ax() const { return uint16_t(eax); }
  uint8_t al() const { return uint8_t(eax); }
  uint8_t ah() const { return uint8_t(eax >> 8); }
  uint16_t bx() const { return uint16_t(ebx); }
  uint16_t cx() const { return uint16_t(ecx); }
  uint16_t dx() const { return uint16_t(edx); }
  bool carry() const { return flags & 1; }
  bool zero() const { return flags & 0x40; }
};
static_assert(sizeof(Regs) == 36, "Regs layout is shared with entry.S");

// Calls software interrupt n with the registers of in (DS and ES included;
// zero segment values are replaced by the program's data segment) and
// returns all registers and the flags in out. The carry flag is set on
// entry, so a service that does nothing reads as a failure.
extern "C" void intcall(uint32_t n, const Regs* in, Regs* out);
void Intr(uint8_t n, Regs& r);  // in and out in one block
Regs NewRegs();                 // zeroed, DS = ES = data segment

// Far memory and ports.
inline uint8_t PeekB(uint16_t seg, uint16_t off) {
  uint8_t v;
  asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(v) : "r"(seg), "r"(uint32_t(off)) : "memory");
  return v;
}
inline uint16_t PeekW(uint16_t seg, uint16_t off) {
  uint16_t v;
  asm volatile("movw %1, %%fs\n\tmovw %%fs:(%2), %0"
               : "=r"(v) : "r"(seg), "r"(uint32_t(off)) : "memory");
  return v;
}
inline void PokeB(uint16_t seg, uint16_t off, uint8_t v) {
  asm volatile("movw %0, %%fs\n\tmovb %2, %%fs:(%1)"
               :: "r"(seg), "r"(uint32_t(off)), "q"(v) : "memory");
}
inline void PokeW(uint16_t seg, uint16_t off, uint16_t v) {
  asm volatile("movw %0, %%fs\n\tmovw %2, %%fs:(%1)"
               :: "r"(seg), "r"(uint32_t(off)), "r"(v) : "memory");
}
inline uint8_t InB(uint16_t port) {
  uint8_t v;
  asm volatile("inb %1, %0" : "=a"(v) : "Nd"(port));
  return v;
}
inline void OutB(uint16_t port, uint8_t v) {
  asm volatile("outb %0, %1" :: "a"(v), "Nd"(port));
}
inline uint16_t CodeSegment() {
  uint16_t s;
  asm volatile("movw %%cs, %0" : "=r"(s));
  return s;
}

// DOS services beyond the file handles of platform.h.
FarPtr GetVector(uint8_t n);               // 35h
void SetVector(uint8_t n, FarPtr handler); // 25h
FarPtr GetDta();                           // 2Fh
void SetDta(FarPtr dta);                   // 1Ah
uint16_t GetPsp();                         // 62h
void SetPsp(uint16_t psp);                 // 50h
uint8_t GetBreak();                        // 3300h
void SetBreak(uint8_t on);                 // 3301h
uint16_t DosVersion();                     // 30h: major in low byte
FarPtr InDosFlagAddress();                 // 34h
// Memory blocks (48h, 49h, 4Ah): status 0 or DOS error; on failure of
// allocate/resize, largest receives the largest possible size.
Status DosAllocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest);
Status DosFree(uint16_t segment);
Status DosResize(uint16_t segment, uint16_t paragraphs, uint16_t& largest);
// Reads up to count bytes from the file into a far buffer (3Fh).
Status FileReadFar(uint16_t handle, FarPtr buffer, uint16_t count, uint16_t& got);
// IOCTL get device information (4400h).
Status IoctlGetInfo(uint16_t handle, uint16_t& info);
// The canonical full name of a file or device name (60h, "truename")
// into out, which holds 128 bytes.
Status TrueName(const char* name, char* out);
// Free disk space in bytes on drive (0 = default, 1 = A, ...) (36h);
// returns false for an invalid drive.
bool DiskFree(uint8_t drive, uint32_t& bytes);
Status FileSetAttributes(const char* name, uint16_t attributes);  // 4301h
// Writes a zero-terminated text to standard output through DOS (40h).
void DosWriteZ(const char* text);
// Ends the process (4Ch) without running exit procedures.
[[noreturn]] void DosTerminate(uint8_t code);
// The run-time takes over interrupts 00h, 23h and 24h for the whole run
// (a divide error, Ctrl-Break and a critical error without Fail end the
// program through its exit procedures; otherwise DOS gets Fail). They are
// put back at every program end and before going resident (31h through
// Intr). RuntimeStartVector(n) is vector n as it was before the run-time
// took it over; UnhookRuntimeVectors puts all three back at once.
FarPtr RuntimeStartVector(uint8_t n);
void UnhookRuntimeVectors();

// Linker-provided boundaries of the image (all offsets in the program's
// segment). SwapRegionStart is paragraph-aligned.
extern "C" char __kernel_start[], __kernel_end[], SwapRegionStart[];
extern "C" char __bss_start[], __stack_top[], __image_end[];

}  // namespace zem
