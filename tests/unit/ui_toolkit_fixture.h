// Fixture for toolkit tests: a fresh scratch directory and run-time, the
// in-memory console installed, and the toolkit started as a program starts
// it (no help file unless the test writes one and restarts the help step).
#pragma once
#include <string>
#include <vector>

#include "platform/testcon/testcon.h"
#include "tests/unit/screen_expect.h"
#include "tests/unit/test_support.h"
#include "ui/toolkit.h"

namespace zem {
namespace uitest {

using testcon::Attr;
using testcon::ScreenCells;
using testcon::ScreenRegion;
using testcon::TestConsole;
using testing_support::ProgramEnded;

// Console input for one special key: 0, then the scan code.
inline std::string Special(uint8_t scan) { return std::string(1, '\0') + char(scan); }
const std::string kEnter = "\r", kEsc = "\x1B", kBackspace = "\b",
                  kCtrlT = "\x14", kCtrlY = "\x19";
const std::string kHome = Special(71), kUp = Special(72), kPgUp = Special(73),
                  kLeft = Special(75), kRight = Special(77), kEnd = Special(79),
                  kDown = Special(80), kPgDn = Special(81), kIns = Special(82),
                  kDel = Special(83), kF1 = Special(59), kF2 = Special(60),
                  kAltH = Special(35), kShiftTab = Special(15),
                  kCtrlPgUp = Special(132), kCtrlHome = Special(119);

class ToolkitTest : public testing_support::ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    con.Install();
    ToolkitStart();
    SetFieldHelp(ShowFieldHelp);  // as zem offers it
  }
  void TearDown() override {
    WindowsStart();  // gives back the screen images of this test
    if (HelpFile.IsOpen()) HelpFile.Close();
    ScratchDirTest::TearDown();
  }
  // Restarts the help step, e.g. after writing a help file.
  void RestartHelp() {
    WindowsStart();
    HelpStart();
  }
  void Type(const std::string& keys) { con.PushText(keys); }
  // The snapshot taken when the program asked for its n-th key (from 0).
  const ScreenCells& AtKey(size_t n) {
    EXPECT_LT(n, con.KeySnapshots.size());
    return con.KeySnapshots.at(n < con.KeySnapshots.size() ? n : 0);
  }
  int Tones() const { return con.ToneCount(); }

  TestConsole con;
};

}  // namespace uitest
}  // namespace zem
