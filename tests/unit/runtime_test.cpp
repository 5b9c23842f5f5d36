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
  EXPECT_EQ(HeapAlloc(4001), 0u);
  HeapFree(a, 4000);
  HeapFree(b, 4000);  // merges with a
  EXPECT_EQ(HeapLargestFree(), 8000u);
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
  f.WriteLine("hit", 3);
  testing::internal::CaptureStdout();
  try {
    f.Close();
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
  EXPECT_EQ(f.ReadLine(buf, 3), 3);
  EXPECT_TRUE(f.AtEnd());
  f.Close();
  EXPECT_EQ(f.Reset("missing"), 2);
  EXPECT_EQ(f.Rewrite("no/such/dir/x"), 3);
  EXPECT_FALSE(f.IsOpen());
}

}  // namespace
}  // namespace zem
