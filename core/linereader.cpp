/*
 * Hands out lines, bytes and positions from one block window, described by Next, Remaining and
 * Filled. ReadLine and ReadChar call Fill once Remaining is 0, and Fill takes the next block from
 * ReadBlock and counts it in BlockNumber, from which Seek and GetPos work. On the host ReadBlock
 * moves Buffer through a larger store, so Buffer may change with each Fill.
 */
#include "core/linereader.h"
#include "core/readermemory.h"
#ifndef ZEM_DOS
#include <stdlib.h>

#include "platform/posix/runtime.h"
#endif

namespace zem {

namespace {
const uint8_t kCR = 0x0D, kLF = 0x0A, kCtrlZ = 0x1A;

// Appends one piece of a line; the first piece of a call starts the line
// afresh, and a leading LF (the rest of a CR LF pair) is dropped.
void AppendPiece(LineString& line, ReaderMemory b, uint16_t from, uint16_t n,
                 bool& first) {
  if (first) {
    line.Len = 0;
    first = false;
  }
  // ReadLine stops right after a CR, so its LF turns up here at the start of the next piece, even
  // when a block boundary parts the two.
  if (n && BufByte(b, from) == kLF) {
    ++from;
    --n;
  }
  // Text beyond 255 characters is lost, but the caller still steps over it: with Len 250 and n 20,
  // 5 bytes are copied and 15 dropped.
  uint16_t room = uint16_t(255 - line.Len);
  if (n > room) n = room;
  if (n) BufCopy(line.Text + line.Len, b, from, n);
  line.Len = uint8_t(line.Len + n);
}
}  // namespace

#ifndef ZEM_DOS
bool ReadInRuns = true;

namespace {
const uint32_t kStoreBytes = 256 * 1024;
}

LineReader::~LineReader() { free(Store); }

Status LineReader::ReadBlock(uint16_t& n) {
  if (StoreRun == 0) return BufRead(Handle, Buffer, BufferSize, n);
  if (StoreNext >= StoreFilled) {
    uint32_t got = 0;
    Status s = HostFileReadFull(Handle, Store, StoreRun, got);
    if (s != 0) return s;
    StoreFilled = got;
    StoreNext = 0;
  }
  uint32_t left = StoreFilled - StoreNext;
  n = uint16_t(left < BufferSize ? left : BufferSize);
  if (n == 0) return 0;
  Buffer = Store + StoreNext;
  StoreNext += n;
  return 0;
}
#else
inline Status LineReader::ReadBlock(uint16_t& n) {
  return BufRead(Handle, Buffer, BufferSize, n);
}
#endif

Status LineReader::Open(StrRef name, uint16_t size, ReaderMemory buffer) {
  Handle = 0;
  Buffer = 0;
  Next = BufferSize = Remaining = BlockNumber = Filled = 0;
#ifndef ZEM_DOS
  StoreRun = StoreFilled = StoreNext = 0;
#endif
  if (size == 0) return kInvalidAccess;
  char z[256];
  name.CopyZ(z);
  uint16_t h = 0;
  Status s = FileOpenOrdinary(z, h);
  if (s != 0) return s;
  Handle = h;
  BufferSize = size;
  Buffer = buffer;
#ifndef ZEM_DOS
  if (ReadInRuns) {
    if (!Store) Store = static_cast<uint8_t*>(aligned_alloc(4096, kStoreBytes));
    // Rounded down to whole blocks (size 1000 gives 262000), so a run never splits a block.
    // Without a store StoreRun stays 0 and ReadBlock fills the caller's buffer.
    if (Store) StoreRun = kStoreBytes / size * size;
  }
#endif
  return 0;
}

Status LineReader::Fill() {
  if (BufferSize == 0) return -1;
  uint16_t n = 0;
  Status s = ReadBlock(n);
  if (s != 0) return s;
  if (n == 0) return -1;
  Filled = n;
  ++BlockNumber;
  // A Ctrl-Z counts as the end mark only as the last byte of a short block; lowering Filled too
  // keeps Seek from landing on it.
  if (n < BufferSize && BufByte(Buffer, uint16_t(n - 1)) == kCtrlZ) {
    --n;
    --Filled;
    if (n == 0) return -1;
  }
  Next = 0;
  Remaining = n;
  return 0;
}

Status LineReader::ReadLine(LineString& line) {
  if (Remaining == 0) {
    Status s = Fill();
    if (s != 0) return s;
  }
  bool first = true;
  for (;;) {
    uint16_t at = BufFind(Buffer, Next, Remaining, kCR);
    if (at < Remaining) {
      AppendPiece(line, Buffer, Next, at, first);
      Next = uint16_t(Next + at + 1);
      Remaining = uint16_t(Remaining - at - 1);
      return 0;
    }
    AppendPiece(line, Buffer, Next, Remaining, first);
    Next = uint16_t(Next + Remaining);
    Remaining = 0;
    Status s = Fill();
    if (s != 0) {
      // A last line without CR is still returned, and the next call reports the end. After a final
      // CR LF only the LF is left, Len is 0 and the status goes out at once.
      if (line.Len == 0) return s;
      Remaining = 0;
      return 0;
    }
  }
}

Status LineReader::ReadChar(uint8_t& c) {
  if (Remaining == 0) {
    Status s = Fill();
    if (s != 0) return s;
  }
  c = BufByte(Buffer, Next);
  ++Next;
  --Remaining;
  return 0;
}

Status LineReader::Seek(uint32_t position) {
  if (BufferSize == 0) return kSeekWhileClosed;
  uint32_t block = position / BufferSize;
  uint16_t offset = uint16_t(position % BufferSize);
  if (!(BlockNumber == block + 1 && Filled != 0)) {
    // Fill adds the 1 that makes this 1-based: with size 512, position 1300 is block 2, offset
    // 276, and BlockNumber ends as 3.
    BlockNumber = uint16_t(block);
#ifndef ZEM_DOS
    StoreFilled = StoreNext = 0;  // the store no longer follows the file
#endif
    Status s = FileSeek(Handle, block * BufferSize);
    if (s != 0) return s;
    s = Fill();
    if (s != 0) return s;
  }
  if (Filled <= offset) return kReadFailed;
  Next = offset;
  Remaining = uint16_t(Filled - offset);
  return 0;
}

uint32_t LineReader::GetPos() {
  if (BlockNumber == 0) return 0;
  return uint32_t(BlockNumber - 1) * BufferSize + Next;
}

void LineReader::Close() {
  if (BufferSize == 0) return;
  uint16_t h = Handle;
  BufferSize = 0;
  Remaining = 0;
  Handle = 0;
  if (h > 4) FileClose(h);
}

}  // namespace zem
