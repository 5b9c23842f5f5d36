// Host-only parts of the run-time.
#pragma once
#include <stdint.h>
#include "platform/platform.h"

namespace zem {
// Called by Halt before the program ends (the terminal restores itself).
extern void (*HostBeforeExit)();
// Where writes to standard output (handle 1) go while a full-screen console
// owns the terminal, as DOS sends them to the screen; null: to the real
// standard output.
extern void (*HostStdoutWriter)(const char* bytes, uint16_t count);
// Ends the process; tests replace it with one that throws.
extern void (*HostTerminate)(uint8_t code);
// The emulated megabyte behind far pointers on the host.
uint8_t* HostMemory(uint32_t linear);
// Records argv as a DOS command tail.
void SetHostCommandLine(int argc, char** argv);
// Resets the heap and the exit chain to their start state (tests).
void HostResetRuntime();

// The local time of day, as the DOS clock gives it (seconds 0-59).
void HostTimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds,
                   uint8_t& hundredths);
// Reads from a file handle until count bytes are in or the file ends (got
// less than count: the end was reached, or an error after got bytes, which
// the next read reports). Errors as DOS codes, as FileRead.
Status HostFileReadFull(uint16_t handle, void* buffer, uint32_t count,
                        uint32_t& got);
}  // namespace zem
