// DOS run-time: start-up after the entry block, DOS call wrappers, far
// memory, program end with the exit-procedure chain and run-time errors.
#include "platform/dos/dos.h"
#include "platform/heap.h"
#include "platform/dos/dosconsole.h"

extern "C" void farcopy(uint32_t dst, uint32_t src, uint32_t count);
extern "C" void (*__init_array_start[])();
extern "C" void (*__init_array_end[])();

namespace zem {

ExitProcedure ExitProc = nullptr;
uint8_t ExitCode = 0;
FarPtr ErrorAddr = 0;

extern "C" void dos_int00();
extern "C" void dos_int23();
extern "C" void dos_int24();

namespace {
uint16_t g_psp;
// Divide error, Ctrl-Break and critical error end the run through the
// exit procedures; the vectors found at start-up go back at every end.
const uint8_t kRuntimeVectors[3] = {0x00, 0x23, 0x24};
FarPtr g_startVectors[3];
bool g_runtimeHooked = false;

void HookRuntimeVectors() {
  void (*const handlers[3])() = {dos_int00, dos_int23, dos_int24};
  for (int i = 0; i < 3; ++i) {
    g_startVectors[i] = GetVector(kRuntimeVectors[i]);
    SetVector(kRuntimeVectors[i], CodeAddress(reinterpret_cast<void*>(handlers[i])));
  }
  g_runtimeHooked = true;
}
// The heap holds the screen image stack (25 images of 4000 bytes) and the
// pop-up's screen buffer; more is not needed.
const uint16_t kHeapParagraphs = 0x2000;
}  // namespace

Regs NewRegs() {
  Regs r = {};
  r.ds = r.es = DataSegment();
  return r;
}

void Intr(uint8_t n, Regs& r) {
  // Staying resident (31h) leaves the run-time's handlers behind in memory
  // that is freed or swapped out: they go first.
  if (n == 0x21 && (r.eax & 0xFF00) == 0x3100) UnhookRuntimeVectors();
  intcall(n, &r, &r);
}

uint16_t DataSegment() {
  uint16_t s;
  asm volatile("movw %%ds, %0" : "=r"(s));
  return s;
}

uint16_t PspSegment() { return g_psp; }

uint8_t CommandTail(char* out, uint8_t capacity) {
  uint8_t n = PeekB(g_psp, 0x80);
  if (n > 126) n = 126;
  if (n > capacity) n = capacity;
  for (uint8_t i = 0; i < n; ++i) out[i] = char(PeekB(g_psp, uint16_t(0x81 + i)));
  return n;
}

size_t StrLen(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

static inline uint16_t Near(const void* p) {
  return uint16_t(reinterpret_cast<uintptr_t>(p));
}

static Status DosCall(Regs& r) {
  Intr(0x21, r);
  return r.carry() ? Status(r.ax()) : Status(0);
}

// ---- file handles -------------------------------------------------------
Status FileOpen(const char* name, uint8_t access, uint16_t& handle) {
  Regs r = NewRegs();
  r.eax = 0x3D00 | access;
  r.edx = Near(name);
  Status s = DosCall(r);
  if (s == 0) handle = r.ax();
  return s;
}

Status FileCreate(const char* name, uint16_t attributes, uint16_t& handle) {
  Regs r = NewRegs();
  r.eax = 0x3C00;
  r.ecx = attributes;
  r.edx = Near(name);
  Status s = DosCall(r);
  if (s == 0) handle = r.ax();
  return s;
}

Status FileRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& got) {
  Regs r = NewRegs();
  r.eax = 0x3F00;
  r.ebx = handle;
  r.ecx = count;
  r.edx = Near(buffer);
  Status s = DosCall(r);
  got = s == 0 ? r.ax() : 0;
  return s;
}

Status FileReadFar(uint16_t handle, FarPtr buffer, uint16_t count, uint16_t& got) {
  Regs r = NewRegs();
  r.eax = 0x3F00;
  r.ebx = handle;
  r.ecx = count;
  r.ds = FarSeg(buffer);
  r.edx = FarOff(buffer);
  Intr(0x21, r);
  if (r.carry()) {
    got = 0;
    return Status(r.ax());
  }
  got = r.ax();
  return 0;
}

Status FileWrite(uint16_t handle, const void* buffer, uint16_t count,
                 uint16_t& written) {
  Regs r = NewRegs();
  r.eax = 0x4000;
  r.ebx = handle;
  r.ecx = count;
  r.edx = Near(buffer);
  Status s = DosCall(r);
  written = s == 0 ? r.ax() : 0;
  return s;
}

Status FileSeek(uint16_t handle, uint32_t position) {
  Regs r = NewRegs();
  r.eax = 0x4200;
  r.ebx = handle;
  r.ecx = position >> 16;
  r.edx = position & 0xFFFF;
  return DosCall(r);
}

Status FileClose(uint16_t handle) {
  Regs r = NewRegs();
  r.eax = 0x3E00;
  r.ebx = handle;
  return DosCall(r);
}

Status FileDelete(const char* name) {
  Regs r = NewRegs();
  r.eax = 0x4100;
  r.edx = Near(name);
  return DosCall(r);
}

Status FileSetAttributes(const char* name, uint16_t attributes) {
  Regs r = NewRegs();
  r.eax = 0x4301;
  r.ecx = attributes;
  r.edx = Near(name);
  return DosCall(r);
}

// ---- far memory ---------------------------------------------------------
void FarRead(void* dst, FarPtr src, uint16_t count) {
  farcopy(MakeFar(DataSegment(), Near(dst)), src, count);
}
void FarWrite(FarPtr dst, const void* src, uint16_t count) {
  farcopy(dst, MakeFar(DataSegment(), Near(src)), count);
}
void FarCopy(FarPtr dst, FarPtr src, uint16_t count) { farcopy(dst, src, count); }

// ---- other DOS services -------------------------------------------------
FarPtr GetVector(uint8_t n) {
  Regs r = NewRegs();
  r.eax = 0x3500 | n;
  Intr(0x21, r);
  return MakeFar(r.es, r.bx());
}

void SetVector(uint8_t n, FarPtr handler) {
  Regs r = NewRegs();
  r.eax = 0x2500 | n;
  r.ds = FarSeg(handler);
  r.edx = FarOff(handler);
  Intr(0x21, r);
}

FarPtr GetDta() {
  Regs r = NewRegs();
  r.eax = 0x2F00;
  Intr(0x21, r);
  return MakeFar(r.es, r.bx());
}

void SetDta(FarPtr dta) {
  Regs r = NewRegs();
  r.eax = 0x1A00;
  r.ds = FarSeg(dta);
  r.edx = FarOff(dta);
  Intr(0x21, r);
}

uint16_t GetPsp() {
  Regs r = NewRegs();
  r.eax = 0x6200;
  Intr(0x21, r);
  return r.bx();
}

void SetPsp(uint16_t psp) {
  Regs r = NewRegs();
  r.eax = 0x5000;
  r.ebx = psp;
  Intr(0x21, r);
}

uint8_t GetBreak() {
  Regs r = NewRegs();
  r.eax = 0x3300;
  Intr(0x21, r);
  return uint8_t(r.dx());
}

void SetBreak(uint8_t on) {
  Regs r = NewRegs();
  r.eax = 0x3301;
  r.edx = on ? 1 : 0;
  Intr(0x21, r);
}

uint16_t DosVersion() {
  Regs r = NewRegs();
  r.eax = 0x3000;
  Intr(0x21, r);
  return r.ax();
}

FarPtr InDosFlagAddress() {
  Regs r = NewRegs();
  r.eax = 0x3400;
  Intr(0x21, r);
  return MakeFar(r.es, r.bx());
}

Status DosAllocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest) {
  Regs r = NewRegs();
  r.eax = 0x4800;
  r.ebx = paragraphs;
  Status s = DosCall(r);
  if (s == 0) segment = r.ax(); else largest = r.bx();
  return s;
}

Status DosFree(uint16_t segment) {
  Regs r = NewRegs();
  r.eax = 0x4900;
  r.es = segment;
  return DosCall(r);
}

Status DosResize(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
  Regs r = NewRegs();
  r.eax = 0x4A00;
  r.es = segment;
  r.ebx = paragraphs;
  Status s = DosCall(r);
  if (s != 0) largest = r.bx();
  return s;
}

Status IoctlGetInfo(uint16_t handle, uint16_t& info) {
  Regs r = NewRegs();
  r.eax = 0x4400;
  r.ebx = handle;
  Status s = DosCall(r);
  if (s == 0) info = r.dx();
  return s;
}

Status TrueName(const char* name, char* out) {
  Regs r = NewRegs();
  r.eax = 0x6000;
  r.esi = Near(name);
  r.edi = Near(out);
  return DosCall(r);
}

namespace {

// The handle is a character device (or cannot even be asked).
bool IsDevice(uint16_t handle) {
  uint16_t info = 0;
  return IoctlGetInfo(handle, info) != 0 || (info & 0x80) != 0;
}

bool SameTextIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// Static: the pop-up runs on the program's own small stack.
char g_true_name[128], g_other_name[128];

}  // namespace

Status FileOpenOrdinary(const char* name, uint16_t& handle) {
  Status s = FileOpen(name, 0, handle);
  if (s != 0) return s;
  if (IsDevice(handle)) {
    FileClose(handle);
    handle = 0;
    return kAccessDenied;
  }
  return 0;
}

Status FileCreateOrdinary(const char* name, const char* const* in_use,
                          uint8_t count, uint16_t& handle) {
  // The name must open nothing yet (a new file) or an ordinary file.
  uint16_t probe = 0;
  Status s = FileOpenOrdinary(name, probe);
  if (s == 0) FileClose(probe);
  else if (s != 2) return s;
  if (TrueName(name, g_true_name) != 0) return kAccessDenied;
  for (uint8_t i = 0; i < count; ++i)
    if (in_use[i][0] != 0 && TrueName(in_use[i], g_other_name) == 0 &&
        SameTextIgnoringCase(g_true_name, g_other_name))
      return kAccessDenied;
  return FileCreate(name, 0, handle);
}

namespace {

// The program's full path, read at start: a resident program frees its
// environment block before it stays, and the name is wanted in pop-ups.
char g_program_name[128];

void ReadProgramName() {
  // DOS 3 and later: the environment strings end with an empty one, then a
  // word count and the program's full path.
  const uint16_t env = PeekW(g_psp, 0x2C);
  if (env == 0 || uint8_t(DosVersion()) < 3) return;
  uint16_t i = 0;  // the zero byte of the empty string
  if (PeekB(env, 0) != 0) {
    while (PeekB(env, i) != 0 || PeekB(env, uint16_t(i + 1)) != 0)
      if (++i >= 0x7FFF) return;
    ++i;
  }
  i = uint16_t(i + 3);
  uint8_t n = 0;
  for (char c; n + 1u < sizeof g_program_name &&
               (c = char(PeekB(env, uint16_t(i + n)))) != 0;)
    g_program_name[n++] = c;
  g_program_name[n] = 0;
}

}  // namespace

uint8_t ProgramFileName(char* out, uint8_t capacity) {
  if (capacity == 0) return 0;
  uint8_t n = 0;
  for (; n + 1 < capacity && g_program_name[n] != 0; ++n) out[n] = g_program_name[n];
  out[n] = 0;
  return n;
}

bool DiskFree(uint8_t drive, uint32_t& bytes) {
  Regs r = NewRegs();
  r.eax = 0x3600;
  r.edx = drive;
  Intr(0x21, r);
  if (r.ax() == 0xFFFF) return false;
  // Sectors per cluster x bytes per sector x free clusters; more than 4 GB
  // free reads as 4 GB.
  uint32_t cluster = uint32_t(r.ax()) * r.cx();
  bytes = r.bx() && cluster > 0xFFFFFFFFu / r.bx() ? 0xFFFFFFFFu : cluster * r.bx();
  return true;
}

void DosWriteZ(const char* text) {
  uint16_t written;
  FileWrite(1, text, uint16_t(StrLen(text)), written);
}

void DosTerminate(uint8_t code) {
  Regs r = NewRegs();
  r.eax = 0x4C00 | code;
  Intr(0x21, r);
  for (;;) {
  }
}

FarPtr RuntimeStartVector(uint8_t n) {
  for (int i = 0; i < 3; ++i)
    if (g_runtimeHooked && kRuntimeVectors[i] == n) return g_startVectors[i];
  return GetVector(n);
}

void UnhookRuntimeVectors() {
  if (!g_runtimeHooked) return;
  g_runtimeHooked = false;
  for (int i = 0; i < 3; ++i) SetVector(kRuntimeVectors[i], g_startVectors[i]);
}

// ---- program end --------------------------------------------------------
static void RunExitChain() {
  while (ExitProc) {
    ExitProcedure p = ExitProc;
    ExitProc = nullptr;
    p();
  }
}

static void AppendHex(char*& out, uint16_t v) {
  for (int shift = 12; shift >= 0; shift -= 4) {
    uint8_t d = (v >> shift) & 15;
    *out++ = char(d < 10 ? '0' + d : 'A' + d - 10);
  }
}

void Halt(uint8_t code) {
  ExitCode = code;
  RunExitChain();
  if (ErrorAddr) {
    char text[48] = "Runtime error ";
    char* out = text + 14;
    char digits[4];
    int n = 0;
    uint8_t v = ExitCode;
    do {
      digits[n++] = char('0' + v % 10);
      v /= 10;
    } while (v);
    while (n) *out++ = digits[--n];
    const char* at = " at ";
    while (*at) *out++ = *at++;
    AppendHex(out, FarSeg(ErrorAddr));
    *out++ = ':';
    AppendHex(out, FarOff(ErrorAddr));
    *out++ = '.';
    *out++ = '\r';
    *out++ = '\n';
    *out = 0;
    // A failing report ends through DOS alone: nothing is left to run.
    UnhookRuntimeVectors();
    DosSyncCursor();
    DosWriteZ(text);
  }
  UnhookRuntimeVectors();
  DosTerminate(ExitCode);
}

void RunError(uint8_t code, FarPtr address) {
  ErrorAddr = address ? address : MakeFar(CodeSegment(), 0);
  Halt(code);
}

FarPtr CodeAddress(void* near_address) {
  return MakeFar(CodeSegment(), Near(near_address));
}

}  // namespace zem

using namespace zem;

// Entered from the handlers in entry.S on the program's own fresh stack:
// Ctrl-Break ends with exit code 255, a divide error (200) and a critical
// error (150 and up) with a run-time error report.
extern "C" void dos_abort(uint32_t code, uint32_t address) {
  if (code == 255) Halt(255);
  RunError(uint8_t(code), address);
}

extern "C" void dos_start() {
  g_psp = CodeSegment();
  uint16_t image = uint16_t((Near(__image_end) + 15u) >> 4);
  uint16_t want = uint16_t(image + kHeapParagraphs);
  uint16_t largest = 0, unused = 0;
  if (DosResize(g_psp, want, largest) != 0) {
    want = largest;
    DosResize(g_psp, want, unused);
  }
  HeapInit(uint16_t(g_psp + image), uint16_t(g_psp + want));
  HookRuntimeVectors();
  ReadProgramName();
  for (void (**c)() = __init_array_start; c != __init_array_end; ++c) (*c)();
  DosConsoleStart();
  ProgramMain();
  Halt(0);
}
