// TSRTEST [NAME]        installs a copy under the module name NAME (default
//                       TSRTEST) with ALT+TAB as hot key and goes resident.
// TSRTEST /U [NAME]     removes the installed copy NAME.
// TSRTEST /F NAME       tells whether NAME is installed and lists the chain.
// TSRTEST /M           shows the free EMS pages and XMS kilobytes.
// TSRTEST /S [NAME]     shows the store of the installed copy: "store 1" EMS,
//                       "store 2" XMS, "store 3" disk.
// TSRTEST /D X         installs TSRTEST with its swap files on drive X.
// The pop-up marks row 1 with "TSRPOP <count>", waits for a key and puts the
// screen and cursor back; the key Q ends the program inside the pop-up, Z
// divides by zero there, F
// first fills the swap files' drive with FILL.$$$ up to its last 2 KB.
#include "platform/dos/dos.h"
#include "resident/kernel/kernel_layout.h"
#include "resident/manager/manager.h"
#include "resident/manager/manager_sys.h"

namespace zem {

namespace {
uint16_t g_count;
uint16_t g_screen[2000];
char g_name[21];
uint8_t g_nameLen;
char g_image[] = "C:\\ZEMTSR1.$$$";
char g_temp[] = "C:\\ZEMTSR2.$$$";
char g_fill[] = "C:\\FILL.$$$";

void Write(const char* s) { DosWriteZ(s); }

void WriteNumber(uint32_t v) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  char out[12];
  int k = 0;
  while (n) out[k++] = digits[--n];
  out[k] = 0;
  Write(out);
}

uint16_t g_cursor;

void RestoreScreen() {
  FarWrite(MakeFar(0xB800, 0), g_screen, sizeof g_screen);
  Regs r = NewRegs();
  r.eax = 0x0200;
  r.edx = g_cursor;
  Intr(0x10, r);
}

// Fills the drive of the swap files up to its last 2 KB, less than either
// file needs.
void FillDrive() {
  Regs r = NewRegs();
  r.eax = 0x3600;
  r.edx = uint8_t((g_fill[0] | 0x20) - 'a' + 1);
  Intr(0x21, r);
  uint32_t left = uint32_t(r.ax()) * r.cx() * r.bx();
  uint16_t file;
  if (left <= 2048 || FileCreate(g_fill, 0, file) != 0) return;
  for (left -= 2048; left; ) {
    uint16_t step = left > 2048 ? 2048 : uint16_t(left), written;
    if (FileWrite(file, g_screen, step, written) != 0 || written != step) break;
    left -= step;
  }
  FileClose(file);
}

// Row 1: "TSRPOP <count> H<handle> M<mask> D<dta>": the handle of a file
// the pop-up opens and closes again unless it ends the program (Q), the
// interrupt controllers' masks (hex, master first) while the pop-up runs,
// and 1
// when the disk transfer address lies outside the PSP, else 0.
void Popup() {
  ++g_count;
  const FarPtr screen = MakeFar(0xB800, 0);
  FarRead(g_screen, screen, sizeof g_screen);
  Regs r = NewRegs();
  r.eax = 0x0300;
  Intr(0x10, r);
  g_cursor = r.dx();
  uint16_t file = 0;
  FileOpen("TSRTEST.COM", 0, file);
  char text[32] = "TSRPOP ";
  int n = 7;
  char digits[6];
  int d = 0;
  uint16_t v = g_count;
  do {
    digits[d++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  while (d) text[n++] = digits[--d];
  text[n++] = ' ';
  text[n++] = 'H';
  v = file;
  do {
    digits[d++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  while (d) text[n++] = digits[--d];
  uint16_t mask = uint16_t(InB(0x21) << 8 | InB(0xA1));
  text[n++] = ' ';
  text[n++] = 'M';
  for (int shift = 12; shift >= 0; shift -= 4) {
    uint8_t h = (mask >> shift) & 15;
    text[n++] = char(h < 10 ? '0' + h : 'A' + h - 10);
  }
  FarPtr dta = GetDta();
  text[n++] = ' ';
  text[n++] = 'D';
  text[n++] = FarSeg(dta) == PspSegment() && FarOff(dta) < 0x100 ? '0' : '1';
  for (int i = 0; i < n; ++i) {
    uint16_t cell = uint16_t(0x4F00 | uint8_t(text[i]));
    FarWrite(MakeFar(0xB800, uint16_t(2 * i)), &cell, 2);
  }
  r = NewRegs();
  r.eax = 0x0000;
  Intr(0x16, r);
  if ((r.al() | 0x20) == 'q') Halt(0);
  if ((r.al() | 0x20) == 'z') asm volatile("xorl %%ecx, %%ecx\n\tdivl %%ecx" ::: "eax", "ecx", "edx");
  if ((r.al() | 0x20) == 'f') FillDrive();
  FileClose(file);
  RestoreScreen();
}

// Next blank-separated word of the command tail.
uint8_t Word(const char* tail, uint8_t len, uint8_t& pos, char* out, uint8_t max) {
  while (pos < len && tail[pos] == ' ') ++pos;
  uint8_t n = 0;
  while (pos < len && tail[pos] != ' ') {
    char c = tail[pos++];
    if (n < max) out[n++] = c >= 'a' && c <= 'z' ? char(c - 32) : c;
  }
  out[n] = 0;
  return n;
}

void ListChain() {
  FarPtr p = FindChainHead();
  Write("chain:");
  for (int guard = 0; p && guard < 16; ++guard) {
    ModuleRecord rec;
    FarRead(&rec, p, sizeof rec);
    uint8_t name[21];
    FarRead(name, MakeFar(rec.Name.Seg, rec.Name.Off), 21);
    name[1 + (name[0] > 20 ? 20 : name[0])] = 0;
    Write(" ");
    Write(reinterpret_cast<char*>(name + 1));
    // The older record's newer link must lead back here.
    if (rec.Older.Seg || rec.Older.Off) {
      ModuleRecord older;
      FarRead(&older, MakeFar(rec.Older.Seg, rec.Older.Off), sizeof older);
      if (MakeFar(older.Newer.Seg, older.Newer.Off) != p) Write("(broken link)");
    }
    p = MakeFar(rec.Older.Seg, rec.Older.Off);
  }
  Write("\r\n");
}

}  // namespace

void ProgramMain() {
  ManagerStart();
  char tail[128];
  FarRead(tail, MakeFar(PspSegment(), 0x80), 128);
  uint8_t len = uint8_t(tail[0]) > 126 ? 126 : uint8_t(tail[0]);
  const char* t = tail + 1;
  uint8_t pos = 0;
  char word[21];
  Word(t, len, pos, word, 20);
  bool remove = word[0] == '/' && word[1] == 'U';
  bool find = word[0] == '/' && word[1] == 'F';
  bool store = word[0] == '/' && word[1] == 'S';
  if (word[0] == '/' && word[1] == 'D') {
    Word(t, len, pos, word, 20);
    g_image[0] = g_temp[0] = g_fill[0] = word[0];
    word[0] = 0;
  }
  if (word[0] == '/' && word[1] == 'M') {
    uint32_t ems = 0;
    if (Sys().EmsPresent()) {
      Regs r = NewRegs();
      r.eax = 0x4200;
      Intr(0x67, r);
      ems = r.bx();
    }
    uint16_t total = 0, largest = 0;
    if (Sys().XmsPresent()) Sys().XmsQueryFree(total, largest);
    Write("ems ");
    WriteNumber(ems);
    Write(" xms ");
    WriteNumber(total);
    Write("\r\n");
    return;
  }
  if (remove || find || store) Word(t, len, pos, word, 20);
  g_nameLen = word[0] ? StrLen(word) : 7;
  for (int i = 0; i <= g_nameLen; ++i) g_name[i] = word[0] ? word[i] : "TSRTEST"[i];
  StrRef name(g_name, g_nameLen);

  if (remove) {
    RestoreAllVectors();
    FarPtr record = FindModule(name);
    if (!record) {
      Write("not installed\r\n");
      return;
    }
    Write(CallRemovalEntry(record) == 1 ? "removed\r\n" : "refused\r\n");
    return;
  }
  if (store) {
    FarPtr record = FindModule(name);
    if (!record) {
      Write("not installed\r\n");
      return;
    }
    ModuleRecord rec;
    FarRead(&rec, record, sizeof rec);
    uint16_t flags;
    FarRead(&flags, MakeFar(rec.Owner.Seg, uint16_t(rec.Owner.Off + KD_KernelFlags)), 2);
    Write("store ");
    WriteNumber(flags & KF_EMS ? 1 : flags & KF_XMS ? 2 : 3);
    Write("\r\n");
    return;
  }
  if (find) {
    Write(IsModuleInstalled(name) ? "found\r\n" : "not found\r\n");
    ListChain();
    return;
  }
  if (IsModuleInstalled(name)) {
    Write("already installed\r\n");
    return;
  }
  if (!DefinePopup(kHotKeyAltTab, Popup, CurrentStackPosition())) {
    Write("no pop-up\r\n");
    return;
  }
  EnablePopups();
  RegisterModule(name, RemovalProcedure);
  SetPopupCleanup(RestoreScreen);
  StayResident(ProgramParagraphs(), 0, g_image, g_temp, true);
  Write("not resident\r\n");
}

}  // namespace zem
