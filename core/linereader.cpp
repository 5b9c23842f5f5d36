#include "core/linereader.h"
#include "core/readermemory.h"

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
  if (n && BufByte(b, from) == kLF) {
    ++from;
    --n;
  }
  uint16_t room = uint16_t(255 - line.Len);
  if (n > room) n = room;
  if (n) BufCopy(line.Text + line.Len, b, from, n);
  line.Len = uint8_t(line.Len + n);
}
}  // namespace

Status LineReader::Open(StrRef name, uint16_t size, ReaderMemory buffer) {
  Handle = 0;
  Buffer = 0;
  Next = BufferSize = Remaining = BlockNumber = Filled = 0;
  if (size == 0) return 12;
  char z[256];
  for (uint8_t i = 0; i < name.Len; ++i) z[i] = name.Ptr[i];
  z[name.Len] = 0;
  uint16_t h = 0;
  Status s = FileOpenOrdinary(z, h);
  if (s != 0) return s;
  Handle = h;
  BufferSize = size;
  Buffer = buffer;
  return 0;
}

Status LineReader::Fill() {
  if (BufferSize == 0) return -1;
  uint16_t n = 0;
  Status s = BufRead(Handle, Buffer, BufferSize, n);
  if (s != 0) return s;
  if (n == 0) return -1;
  Filled = n;
  ++BlockNumber;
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
  if (BufferSize == 0) return 200;
  uint32_t block = position / BufferSize;
  uint16_t offset = uint16_t(position % BufferSize);
  if (!(BlockNumber == block + 1 && Filled != 0)) {
    BlockNumber = uint16_t(block);
    Status s = FileSeek(Handle, block * BufferSize);
    if (s != 0) return s;
    s = Fill();
    if (s != 0) return s;
  }
  if (Filled <= offset) return 100;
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
