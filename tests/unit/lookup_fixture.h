// Fixture of the windowed search pass: the look-up screen's output and info
// windows open, the reader ready, the look-up state fresh and zem's profile.
#pragma once
#include "lookup/searchpass.h"
#include "lookup/state.h"
#include "standalone/profile.h"
#include "tests/unit/ui_toolkit_fixture.h"

namespace zem {
namespace uitest {

class LookupPassTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    OpenWindow(WindowSpec{2, 1, 4, 80, 21, kFrameKindDouble, 15, 1,
                          "[ Ausgabefenster ]", ""});
    OpenWindow(WindowSpec{3, 1, 22, 80, 24, kFrameKindDouble, 15, 4,
                          "[ Hinweise / Informationen ]", ""});
    LookupReader.Init();
    Lookup = LookupState();
    // The pass of the DOS programs, first hits in file order; the host's
    // ranked pass has tests of its own.
    Lookup.FileOrder = true;
    UseProfile(StandaloneProfile);
  }
  void TearDown() override {
    LookupReader.Close();
    ToolkitTest::TearDown();
  }
};

}  // namespace uitest
}  // namespace zem
