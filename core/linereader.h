// Buffered reader for text files: hands a file out line by line (lines end
// at CR; the LF of a CR LF pair is dropped) or byte by byte, through one
// buffer lent by the caller. Every operation returns a status code: 0 ok,
// -1 end of file, DOS error codes, 12 buffer size 0, 100 seek past the end,
// 200 seek while not open.
//
// On the host the reader reads runs of whole blocks, about 256 KB at a
// time, into a store of its own and hands each block out where it lies:
// Buffer then points at the block inside the store instead of at the
// caller's buffer. Block numbers, positions, the Ctrl-Z rule, the LF
// dropped at a block start and every status are those of one read per
// block; only the number of reads and copies shrinks.
#pragma once
#include "core/readermemory.h"
#include "core/types.h"

namespace zem {

typedef ShortString<255> LineString;

class LineReader {
 public:
  uint16_t Handle;       // DOS file handle; 0 when not open
  ReaderMemory Buffer;   // the caller's buffer (far on DOS: core/readermemory.h)
  uint16_t Next;         // offset of the next unread byte in the buffer
  uint16_t BufferSize;   // 0 means not open
  uint16_t Remaining;    // unread bytes from Next on
  uint16_t BlockNumber;  // 1-based number of the file block in the buffer
  uint16_t Filled;       // bytes the last fill put into the buffer

  LineReader() {}  // leaves the fields alone: static instances start zeroed
  void Init() {}   // the constructor already set up the operations

  virtual void Close();
  virtual Status Seek(uint32_t position);
  virtual Status Open(StrRef name, uint16_t size, ReaderMemory buffer);
  virtual Status ReadLine(LineString& line);
  virtual Status ReadChar(uint8_t& c);
  virtual uint32_t GetPos();

  // Refills the buffer from the file; used by the reading operations and
  // by scans that consume whole blocks.
  Status Fill();

 private:
  // The next block of the file, n bytes, into the buffer (on the host
  // from the store).
  Status ReadBlock(uint16_t& n);

#ifndef ZEM_DOS
 public:
  ~LineReader();
  LineReader(const LineReader&) = delete;  // the store is the instance's own
  LineReader& operator=(const LineReader&) = delete;

 private:
  uint8_t* Store = nullptr;  // runs of blocks; taken at the first Open
  uint32_t StoreRun = 0;     // bytes one run reads: whole blocks; 0: no store
  uint32_t StoreFilled = 0;  // bytes the last run brought in
  uint32_t StoreNext = 0;    // store offset of the next block to hand out
#endif
};

#ifndef ZEM_DOS
// Host: false makes readers opened from now on read block by block into
// the caller's buffer (tests compare the two).
extern bool ReadInRuns;
#endif

}  // namespace zem
