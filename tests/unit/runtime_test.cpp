/*
 * Checks the runtime layer the program stands on: a paragraph-based heap, the chain of exit
 * procedures, and text files with DOS-style status codes. The heap tests call HeapInit first, so
 * their addresses and sizes are exact. Halt and run-time errors surface here as a thrown
 * ProgramEnded, which lets a test inspect the exit code and carry on. The file tests use relative
 * names for their scratch files.
 */
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "platform/heap.h"
#include "platform/textfile.h"
#include "tests/unit/test_support.h"

namespace zem {
namespace {

using testing_support::ProgramEnded;
using testing_support::ScratchDirTest;

class RuntimeTest : public ScratchDirTest {};

TEST_F(RuntimeTest, HeapReusesAndMergesBlocks) {
  HeapInit(0x2000, 0x2000 + 1000);  // 16,000 bytes
  EXPECT_EQ(HeapLargestFree(), 16000u);
  FarPtr a = HeapAlloc(4000), b = HeapAlloc(4000), c = HeapAlloc(4000);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(FarSeg(b) - FarSeg(a), 250);  // 4000 bytes = 250 paragraphs
  EXPECT_EQ(HeapLargestFree(), 4000u);
  // One byte more than the 250 free paragraphs hold needs a 251st, so the request yields 0 and
  // leaves the heap as it was.
  EXPECT_EQ(HeapAlloc(4001), 0u);
  HeapFree(a, 4000);
  HeapFree(b, 4000);  // merges with a
  EXPECT_EQ(HeapLargestFree(), 8000u);
  // Only the merged block can hold 8000 bytes, as the space above c is still 4000; getting a's
  // address back proves the merge.
  EXPECT_EQ(HeapAlloc(8000), a);
  HeapFree(a, 8000);
  HeapFree(c, 4000);  // top block: everything is free again
  EXPECT_EQ(HeapPtrSegment(), 0x2000);
  EXPECT_EQ(HeapLargestFree(), 16000u);
}

TEST_F(RuntimeTest, HeapEndCanBeLoweredToThePointer) {
  HeapInit(0x2000, 0x3000);
  FarPtr a = HeapAlloc(100);  // 7 paragraphs
  ASSERT_NE(a, 0u);
  // The 100 bytes occupy 7 paragraphs, so the requested end is raised to 0x2000 + 7 = 0x2007.
  SetHeapEnd(0x2000);  // never below the used part
  EXPECT_EQ(HeapEndSegment(), 0x2007);
  EXPECT_EQ(HeapLargestFree(), 0u);
  HeapFree(a, 100);
  EXPECT_EQ(HeapLargestFree(), 112u);  // only space freed inside
}

std::vector<int> g_order;
ExitProcedure g_saved_head;
void Older() { g_order.push_back(1); }
void Newer() {
  g_order.push_back(2);
  ExitProc = g_saved_head;  // puts the previous head back
}

TEST_F(RuntimeTest, ExitChainRunsNewestFirst) {
  g_order.clear();
  ExitProc = Older;
  // Newer restores this head while it runs; without that link Older would never be reached.
  g_saved_head = ExitProc;
  ExitProc = Newer;
  try {
    Halt(7);
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.Code, 7);
  }
  EXPECT_EQ(g_order, (std::vector<int>{2, 1}));
  EXPECT_EQ(ExitProc, nullptr);
}

TEST_F(RuntimeTest, TextFileWriteFailureIsARunTimeError) {
  TextFile f;
  ASSERT_EQ(f.Rewrite("/dev/full"), 0);
  // Three bytes stay in the file's buffer, so the device's refusal shows only when Close writes
  // them out.
  f.WriteLine("hit", 3);
  testing::internal::CaptureStdout();
  try {
    f.Close();
    // Ends the capture before FAIL leaves the test, since the handler that otherwise ends it is
    // not reached.
    testing::internal::GetCapturedStdout();
    FAIL() << "close on a full disk returned";
  } catch (const ProgramEnded& e) {
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_EQ(e.Code, 101);
    EXPECT_TRUE(e.RunError);
    EXPECT_EQ(report.rfind("Runtime error 101 at ", 0), 0u) << report;
  }
}

TEST_F(RuntimeTest, TextFileRoundTripAndOpenErrors) {
  TextFile f;
  ASSERT_EQ(f.Rewrite("out.txt"), 0);
  f.WriteLine("eins", 4);
  f.WriteZ("zwei");
  f.Close();
  EXPECT_EQ(ReadFile("out.txt"), "eins\r\nzwei");
  ASSERT_EQ(f.Reset("out.txt"), 0);
  char buf[3];
  EXPECT_EQ(f.ReadLine(buf, 3), 3);  // "ein", rest of the line skipped
  EXPECT_EQ(std::string(buf, 3), "ein");
  // "zwei" has no line end, yet its fourth character must be skipped too for AtEnd to hold.
  EXPECT_EQ(f.ReadLine(buf, 3), 3);
  EXPECT_TRUE(f.AtEnd());
  f.Close();
  EXPECT_EQ(f.Reset("missing"), 2);
  EXPECT_EQ(f.Rewrite("no/such/dir/x"), 3);
  EXPECT_FALSE(f.IsOpen());
}

// The handles (file descriptors) open in this process, up to 63.
std::vector<int> OpenHandles() {
  std::vector<int> open;
  for (int fd = 0; fd < 64; ++fd)
    if (fcntl(fd, F_GETFD) != -1) open.push_back(fd);
  return open;
}

TEST_F(RuntimeTest, TextFileCloseClosesOnlyItsOwnHandle) {
  // Handles 0-4 are DOS's standard handles (3 AUX, 4 PRN); make sure all
  // five are open, so that closing one of them would show.
  std::vector<int> borrowed;
  for (int fd = 0; fd <= 4; ++fd)
    if (fcntl(fd, F_GETFD) == -1) {
      int null = open("/dev/null", O_RDWR);
      ASSERT_GE(null, 0);
      if (null != fd) {
        ASSERT_EQ(dup2(null, fd), fd);
        close(null);
      }
      borrowed.push_back(fd);
    }
  // Taken after the gaps are filled, so the borrowed handles count as already open.
  const std::vector<int> before = OpenHandles();
  WriteFile("in.txt", "Zeile\r\n");
  struct Case {
    const char* What;
    bool Output;
    const char* Name;
  } const kCases[] = {
      {"file written", true, "out.txt"},
      {"file read", false, "in.txt"},
      {"standard output", true, ""},
      {"standard input", false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.What);
    TextFile f;
    ASSERT_EQ(c.Output ? f.Rewrite(c.Name) : f.Reset(c.Name), 0);
    EXPECT_EQ(OpenHandles().size(), before.size() + (c.Name[0] ? 1 : 0));
    f.Close();
    // Comparing the handle numbers, not just their count, also catches one handle closed in place
    // of another.
    EXPECT_EQ(OpenHandles(), before);
  }
  for (int fd : borrowed) close(fd);
}

}  // namespace
}  // namespace zem
