// Run-time services shared by both targets: DOS-style file handles, far
// memory, the heap of far blocks, the exit-procedure chain and program end.
// platform/dos implements them on DOS calls, platform/posix on POSIX.
#pragma once
#include <stdint.h>
#include <stddef.h>

namespace zem {

typedef int16_t Status;  // 0 ok, -1 end of file, > 0 DOS error code

// The error codes a Status holds: DOS's own (2-12) and the run-time's
// (100 on).
enum DosError : Status {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidAccess = 12,  // also: a reader buffer of size 0
  kReadFailed = 100,    // a read error, or a read (or seek) past the end
  kWriteFailed = 101,
  kFileNotAssigned = 102,
  kFileNotOpen = 103,
  kNotOpenForInput = 104,
  kNotOpenForOutput = 105,
  kSeekWhileClosed = 200,
};

// ---- File handles (DOS functions 3Ch, 3Dh, 3Eh, 3Fh, 40h, 42h) ----------
// Names are zero-terminated. Errors come back as DOS codes (2 file not
// found, 3 path not found, 4 too many open files, 5 access denied,
// 6 invalid handle, 12 invalid access code).
Status FileOpen(const char* name, uint8_t access, uint16_t& handle);
Status FileCreate(const char* name, uint16_t attributes, uint16_t& handle);
Status FileRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& got);
Status FileWrite(uint16_t handle, const void* buffer, uint16_t count,
                 uint16_t& written);
Status FileSeek(uint16_t handle, uint32_t position);
Status FileClose(uint16_t handle);
Status FileDelete(const char* name);

// ---- Ordinary files ------------------------------------------------------
// Opens name for reading only when it is an ordinary file; a device, a
// FIFO or a directory is refused with 5 (access denied) without reading
// from it or waiting for it (DOS: the device bit of IOCTL 4400h).
Status FileOpenOrdinary(const char* name, uint16_t& handle);
// Creates name anew for writing, or empties it when it is an existing
// ordinary file. Refused with 5, with nothing created or changed: a name
// that opens a device, a symbolic link, a FIFO or anything else than an
// ordinary file, and a name that resolves to the same file as one of the
// count names in in_use (DOS: the true names of function 60h, compared
// case-insensitively; host: device and inode). The name is code page 437
// text; the host names the file with its UTF-8 form.
Status FileCreateOrdinary(const char* name, const char* const* in_use,
                          uint8_t count, uint16_t& handle);
// The path of the program's own file (DOS: after the environment strings;
// host: /proc/self/exe), zero-terminated; returns its length, 0 when it
// is not known.
uint8_t ProgramFileName(char* out, uint8_t capacity);

// ---- Far memory ----------------------------------------------------------
// A far address: offset in the low word, segment in the high word; linear
// address = segment * 16 + offset. On the host these address an emulated
// megabyte of memory.
typedef uint32_t FarPtr;
inline FarPtr MakeFar(uint16_t segment, uint16_t offset) {
  return (uint32_t(segment) << 16) | offset;
}
inline uint16_t FarSeg(FarPtr p) { return uint16_t(p >> 16); }
inline uint16_t FarOff(FarPtr p) { return uint16_t(p); }

void FarRead(void* dst, FarPtr src, uint16_t count);
void FarWrite(FarPtr dst, const void* src, uint16_t count);
void FarCopy(FarPtr dst, FarPtr src, uint16_t count);
// The segment of a near object (DS on DOS; on the host the object is first
// copied through these helpers, so only far blocks have real segments).
uint16_t DataSegment();

// ---- Heap of far blocks --------------------------------------------------
// Paragraph-granular blocks between HeapOrg and HeapEnd; HeapPtr is the top
// of the used part. Sizes are rounded up to whole paragraphs.
FarPtr HeapAlloc(uint32_t size);  // 0 when no block of that size is free
void HeapFree(FarPtr block, uint32_t size);
uint32_t HeapLargestFree();  // bytes of the largest block that can be taken
uint16_t HeapOrgSegment();
uint16_t HeapPtrSegment();
uint16_t HeapEndSegment();
void SetHeapEnd(uint16_t segment);  // never below HeapPtr

// ---- Program -------------------------------------------------------------
uint16_t PspSegment();

// Exit procedures: ExitProc is the head of the chain. At program end the
// run-time repeatedly takes the head, clears ExitProc and calls it; a
// procedure that installed itself keeps the previous head and puts it back
// into ExitProc when it runs, so the chain runs newest first.
typedef void (*ExitProcedure)();
extern ExitProcedure ExitProc;
extern uint8_t ExitCode;
extern FarPtr ErrorAddr;  // code address of a run-time error, 0 otherwise

[[noreturn]] void Halt(uint8_t code);
// Run-time error report "Runtime error N at SSSS:OOOO." and exit code N.
[[noreturn]] void RunError(uint8_t code, FarPtr address);
#define ZEM_RUN_ERROR(code)                                                  \
  ::zem::RunError((code), ::zem::CodeAddress(__builtin_return_address(0)))
FarPtr CodeAddress(void* near_address);

// The command tail as DOS keeps it (PSP offset 80h): the text after the
// program name, with its leading blank. Returns the length.
uint8_t CommandTail(char* out, uint8_t capacity);

// The program's main procedure; each program defines it.
void ProgramMain();

// ---- Small string helpers (no C library on DOS) --------------------------
size_t StrLen(const char* s);

}  // namespace zem
