#include <fcntl.h>
#include <sys/stat.h>

#include <utility>
#include <vector>

#include "core/linereader.h"
#include "tests/unit/test_support.h"

namespace zem {
namespace {

using testing_support::ScratchDirTest;

typedef std::vector<std::pair<int, std::string>> Reads;

class LineReaderTest : public ScratchDirTest {
 protected:
  // Opens name with a buffer of size bytes and reads lines until a status
  // other than 0 (at most limit calls), recording each status and line.
  Reads ReadAll(const std::string& name, uint16_t size, int limit = 1000) {
    buffer_.assign(size ? size : 1, 0);
    reader_.Init();
    Status s = reader_.Open(StrRef(name.c_str()), size, buffer_.data());
    EXPECT_EQ(s, 0);
    Reads out;
    LineString line;
    line.Assign("sentinel");
    for (int i = 0; i < limit; ++i) {
      s = reader_.ReadLine(line);
      out.emplace_back(s, std::string(line.Text, line.Len));
      if (s != 0) break;
    }
    return out;
  }
  std::vector<uint8_t> buffer_;
  LineReader reader_;
};

struct ReadCase {
  const char* Name;
  std::string Bytes;
  uint16_t BufferSize;
  Reads Expected;
};

TEST_F(LineReaderTest, LinesAndStatusCodes) {
  const std::string l300(300, 'x');
  std::string lf_only = "one\ntwo\nthree\n";
  const ReadCase cases[] = {
      {"crlf", "a\r\nb\r\n", 64, {{0, "a"}, {0, "b"}, {-1, ""}}},
      {"no final line end", "a\r\nb", 64, {{0, "a"}, {0, "b"}, {-1, "b"}}},
      {"empty file", "", 64, {{-1, "sentinel"}}},
      {"lone CR ends a line", "a\rb\r", 64, {{0, "a"}, {0, "b"}, {-1, "b"}}},
      {"empty lines", "\r\n\r\nx\r\n", 64, {{0, ""}, {0, ""}, {0, "x"}, {-1, ""}}},
      {"ctrl-z at end dropped", "a\r\nb\x1a", 64, {{0, "a"}, {0, "b"}, {-1, "b"}}},
      {"only ctrl-z", "\x1a", 64, {{-1, "sentinel"}}},
      {"ctrl-z inside is data", "a\x1a" "b\r\n", 64, {{0, "a\x1a" "b"}, {-1, ""}}},
      // CR is the last byte of the first 4-byte block, LF the first of the next.
      {"CR LF across blocks", "abc\r\nde\r\n", 4, {{0, "abc"}, {0, "de"}, {-1, ""}}},
      {"line spans blocks", "abcdefghij\r\n", 4, {{0, "abcdefghij"}, {-1, ""}}},
      {"300 characters cut to 255", l300 + "\r\nnext\r\n", 64,
       {{0, std::string(255, 'x')}, {0, "next"}, {-1, ""}}},
      {"10,000 characters over many blocks", std::string(10000, 'y') + "\r\nz\r\n", 64,
       {{0, std::string(255, 'y')}, {0, "z"}, {-1, ""}}},
      {"LF-only file is one line", lf_only, 64, {{0, lf_only}, {-1, lf_only}}},
      // Only an LF that starts a block is dropped.
      {"LF-only across blocks", "abc\nde\nf", 3, {{0, "abcdef"}, {-1, "abcdef"}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile("dict.txt", c.Bytes);
    EXPECT_EQ(ReadAll("dict.txt", c.BufferSize), c.Expected);
    reader_.Close();
  }
}

TEST_F(LineReaderTest, CtrlZIsDroppedOnlyFromAShortLastRead) {
  // The file fills the buffer exactly, so its trailing 1Ah is data.
  WriteFile("full.txt", "ab\r\n\x1a\x1a");
  EXPECT_EQ(ReadAll("full.txt", 3), (Reads{{0, "ab"}, {0, "\x1a\x1a"}, {-1, "\x1a\x1a"}}));
}

TEST_F(LineReaderTest, OpenFailures) {
  uint8_t buf[16];
  mkdir("adir", 0755);
  WriteFile("locked", "x");
  chmod("locked", 0);
  struct Case {
    const char* Name;
    uint16_t Size;
    Status Expected;
  } cases[] = {
      {"missing", 16, 2},
      {"nodir/missing", 16, 3},
      {"adir", 16, 5},
      {"dict", 0, 12},
  };
  WriteFile("dict", "x\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LineReader r;
    r.Init();
    EXPECT_EQ(r.Open(StrRef(c.Name), c.Size, buf), c.Expected);
    EXPECT_EQ(r.BufferSize, 0);
    LineString line;
    line.Assign("keep");
    EXPECT_EQ(r.ReadLine(line), -1);  // not open: reads nothing
    EXPECT_EQ(std::string(line.Text, line.Len), "keep");
    uint8_t ch = 0;
    EXPECT_EQ(r.ReadChar(ch), -1);
    EXPECT_EQ(r.Seek(0), 200);
  }
  if (geteuid() != 0) {  // root reads everything
    LineReader r;
    r.Init();
    EXPECT_EQ(r.Open(StrRef("locked"), 16, buf), 5);
  }
}

TEST_F(LineReaderTest, ReadCharSeekAndGetPos) {
  WriteFile("f", "0123456789AB");  // 12 bytes, blocks of 5: 01234 56789 AB
  uint8_t buf[5];
  LineReader r;
  r.Init();
  ASSERT_EQ(r.Open(StrRef("f"), 5, buf), 0);
  EXPECT_EQ(r.GetPos(), 0u);
  uint8_t c = 0;
  ASSERT_EQ(r.ReadChar(c), 0);
  EXPECT_EQ(c, '0');
  EXPECT_EQ(r.GetPos(), 1u);
  ASSERT_EQ(r.Seek(7), 0);
  ASSERT_EQ(r.ReadChar(c), 0);
  EXPECT_EQ(c, '7');
  EXPECT_EQ(r.GetPos(), 8u);
  ASSERT_EQ(r.Seek(3), 0);  // back into block 1
  ASSERT_EQ(r.ReadChar(c), 0);
  EXPECT_EQ(c, '3');
  EXPECT_EQ(r.Seek(11), 0);
  EXPECT_EQ(r.Seek(12), 100);  // inside the last block, past its data
  EXPECT_EQ(r.Seek(14), 100);
  EXPECT_EQ(r.Seek(15), -1);   // a block wholly behind the end
  ASSERT_EQ(r.Seek(11), 0);
  ASSERT_EQ(r.ReadChar(c), 0);
  EXPECT_EQ(c, 'B');
  EXPECT_EQ(r.ReadChar(c), -1);
  EXPECT_EQ(r.ReadChar(c), -1);  // end of file stays
  r.Close();
  EXPECT_EQ(r.BufferSize, 0);
  EXPECT_EQ(r.Handle, 0);
  r.Close();  // second close does nothing
  EXPECT_EQ(r.Seek(0), 200);
}

TEST_F(LineReaderTest, CloseNeverClosesStandardHandles) {
  uint8_t buf[8];
  WriteFile("f", "x\r\n");
  LineReader r;
  r.Init();
  ASSERT_EQ(r.Open(StrRef("f"), 8, buf), 0);
  uint16_t real = r.Handle;
  EXPECT_GT(real, 4);
  r.Handle = 1;  // as if the file were standard output
  r.Close();
  EXPECT_NE(fcntl(1, F_GETFD), -1);
  EXPECT_EQ(r.Handle, 0);
  close(real);
}

TEST_F(LineReaderTest, EndOfFileRepeats) {
  WriteFile("f", "x\r\n");
  Reads got = ReadAll("f", 64);
  LineString line;
  line.Len = 0;
  EXPECT_EQ(reader_.ReadLine(line), -1);
  EXPECT_EQ(reader_.ReadLine(line), -1);
  EXPECT_EQ(got.back().first, -1);
}

}  // namespace
}  // namespace zem
