// The in-memory console itself: window model, scrolling, keys, and the
// expectation helper's matching and its failure report.
#include "platform/testcon/testcon.h"
#include "tests/unit/screen_expect.h"

namespace zem {
namespace testcon {
namespace {

// Drives the in-memory console directly, with no toolkit above it. Each test makes its own
// TestConsole, writes, scripts keys or sets the clock, then reads back cells, cursor and recorded
// sounds. EXPECT_SCREEN compares a region given as corner, text rows, letter rows and a key from
// letter to attribute; the last test checks that comparison itself.
TEST(TestConsole, WritesWrapAndScrollInsideTheWindow) {
  TestConsole con;
  con.SetTextWindow(10, 5, 12, 6);
  con.SetTextAttr(0x1F);
  con.WriteText("abcdefgh", 8);  // 3 x 2 window: scrolls once
  EXPECT_SCREEN(con, {10, 5, {"def", "gh "}, {"www", "www"}, {{'w', 0x1F}}});
  EXPECT_EQ(con.WhereX(), 3);
  EXPECT_EQ(con.WhereY(), 2);
  EXPECT_EQ(con.Char(9, 5), ' ');
  EXPECT_EQ(con.Char(13, 5), ' ');
}

TEST(TestConsole, GotoOutsideTheWindowAndInvalidWindowsAreIgnored) {
  TestConsole con;
  con.SetTextWindow(10, 5, 20, 8);
  // The window is 11 columns by 4 rows, so this is the last move that counts: 12, 5 and 0 below
  // each miss it.
  con.GotoXY(3, 2);
  con.GotoXY(12, 1);
  con.GotoXY(1, 5);
  con.GotoXY(0, 1);
  EXPECT_EQ(con.WhereX(), 3);
  EXPECT_EQ(con.WhereY(), 2);
  con.SetTextWindow(5, 1, 4, 3);
  con.SetTextWindow(1, 1, 81, 3);
  con.SetTextWindow(1, 0, 80, 3);
  EXPECT_EQ(con.WindowLeft(), 10);
  EXPECT_EQ(con.WindowBottom(), 8);
  EXPECT_EQ(con.CursorColumn(), 12);
}

TEST(TestConsole, ControlBytesActAsOnTheDosConsole) {
  TestConsole con;
  con.SetTextWindow(5, 1, 20, 3);
  // X overwrites b after the backspace and Y overwrites a after the return. The line feed keeps
  // the column, so Z lands in column 2.
  con.WriteText("ab\bX\rY\nZ\a", 9);
  EXPECT_SCREEN(con, {5, 1, {"YX  ", " Z"}});
  ASSERT_EQ(con.Sounds.size(), 1u);
  EXPECT_EQ(con.Sounds[0].What, SoundEvent::kBell);
}

TEST(TestConsole, KeyScriptRunsOutWithAnException) {
  TestConsole con;
  con.PushText("a");
  con.PushSpecial(scan::kF1);
  EXPECT_EQ(con.ReadKey(), 'a');
  EXPECT_EQ(con.ReadKey(), 0);
  EXPECT_TRUE(con.KeyPressed());
  EXPECT_EQ(con.ReadKey(), scan::kF1);
  EXPECT_THROW(con.ReadKey(), KeyScriptExhausted);
  // A polling loop with no keys left must end by exception, or a test would hang.
  EXPECT_THROW(while (!con.KeyPressed()) {}, KeyScriptExhausted);
}

TEST(TestConsole, WaitsAdvanceTheClock) {
  TestConsole con;
  con.SetTime(23, 59, 59, 90);
  con.Wait(200);
  uint8_t h, m, s, hs;
  con.TimeOfDay(h, m, s, hs);
  // 23:59:59.90 plus 200 ms passes midnight to 0:00:00.10; one sum checks all four fields.
  EXPECT_EQ(h * 1000000 + m * 10000 + s * 100 + hs, 10);
}

TEST(ScreenExpect, ReportsTheDifferingCells) {
  TestConsole con;
  con.Put(1, 1, "\xC9\xCD\xBB", 0x4F);
  EXPECT_SCREEN(con, {1, 1, {"╔═╗"}, {"rrr"}, {{'r', Attr(15, 4)}}});
  EXPECT_SCREEN(con, {1, 1, {"\xC9\xCD\xBB"}});
  ::testing::AssertionResult r =
      ScreenMatches(con, {1, 1, {"╔x╗"}, {"r.b"}, {{'r', 0x4F}, {'b', 0x1F}}});
  ASSERT_FALSE(r);
  std::string msg = r.message();
  EXPECT_NE(msg.find("2 cell(s) differ"), std::string::npos) << msg;
  EXPECT_NE(msg.find("column 2, row 1: want 'x' any, got '═' 4F"),
            std::string::npos) << msg;
  EXPECT_NE(msg.find("column 3, row 1: want '╗' 1F, got '╗' 4F"),
            std::string::npos) << msg;
}

}  // namespace
}  // namespace testcon
}  // namespace zem
