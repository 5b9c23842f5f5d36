/*
 * Allocates read buffers and fills them from a file handle, with far reads under ZEM_DOS and
 * malloc elsewhere.
 */
#include "core/readermemory.h"

#ifndef ZEM_DOS
#include <stdlib.h>
#endif

namespace zem {

#ifdef ZEM_DOS

ReaderMemory AllocateReaderMemory(uint16_t size) { return HeapAlloc(size); }

Status BufRead(uint16_t handle, ReaderMemory b, uint16_t count, uint16_t& got) {
  return FileReadFar(handle, b, count, got);
}

#else

ReaderMemory AllocateReaderMemory(uint16_t size) {
  // malloc(0) may return null just as a failure does, so size 0 asks for one byte.
  return static_cast<uint8_t*>(malloc(size ? size : 1));
}

Status BufRead(uint16_t handle, ReaderMemory b, uint16_t count, uint16_t& got) {
  return FileRead(handle, b, count, got);
}

#endif

}  // namespace zem
