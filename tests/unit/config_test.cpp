/*
 * Checks how the dictionary path is taken from the first line of ZEM.CFG and what the screen shows
 * when that file cannot be read. The tests share state through a global: SetUp seeds the path in
 * Lookup with a marker, Read passes that same field to the reader, and Path copies it out for
 * comparison. For the failure cases a profile is selected first, then a read must fail, then the
 * message is drawn and compared with the test console, since the text differs between the two
 * profiles.
 */
#include <sys/stat.h>

#include "core/config.h"
#include "lookup/profile.h"
#include "lookup/state.h"
#include "resident/frontend/profile.h"
#include "standalone/profile.h"
#include "platform/testcon/testcon.h"
#include "tests/unit/screen_expect.h"
#include "tests/unit/test_support.h"

namespace zem {
namespace {

using testcon::ScreenRegion;
using testcon::TestConsole;
using testing_support::ScratchDirTest;

class ConfigTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    con_.Install();
    // A marker no input file contains: finding it again after a failed read shows that the failure
    // left the path alone.
    Lookup.DefaultDictionaryPath.Assign("old");
  }
  std::string Path() const {
    return std::string(Lookup.DefaultDictionaryPath.Text,
                       Lookup.DefaultDictionaryPath.Len);
  }
  Status Read() { return ReadConfiguration(Lookup.DefaultDictionaryPath); }
  // Reads ZEM.CFG as the front ends do at start, expecting the failure
  // and the front end's message; the programs then end with exit code 0
  // (checked on the real programs in the DOSBox and terminal tests).
  void ExpectMissingMessage(const LookupProfile& profile) {
    UseProfile(profile);
    EXPECT_NE(Read(), 0) << "ZEM.CFG was read";
    ShowMissingConfiguration();
  }
  TestConsole con_;
};

TEST_F(ConfigTest, FirstLineIsTheDictionaryPath) {
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Path;
  } cases[] = {
      {"plain", "C:\\DICT\\ZEM.DIC\r\nignored\r\n", "C:\\DICT\\ZEM.DIC"},
      {"blanks kept", "  a b \r\n", "  a b "},
      {"60 characters cut to 40", std::string(60, 'p') + "\r\n", std::string(40, 'p')},
      {"empty first line", "\r\nZEM.DIC\r\n", ""},
      {"empty file", "", ""},
      {"no line end", "ZEM.DIC", "ZEM.DIC"},
  };
  // All rows run in one fixture, so each starts with the path of the row before. After the
  // 60-character row the path holds 40 times "p", and "empty first line" passes only if the reader
  // really empties it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile("ZEM.CFG", c.Bytes);
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Path(), c.Path);
  }
}

TEST_F(ConfigTest, MissingFileShowsTheStandaloneMessage) {
  // Dirt for the whole screen, so that the blanks expected around and below the box prove that
  // they were written.
  con_.Fill('#', 0x1E);
  con_.SetTextAttr(0x0F);
  ExpectMissingMessage(StandaloneProfile);
  EXPECT_TRUE(testcon::ScreenMatches(con_, ScreenRegion{1, 1, {
      "╔═══════════════════════════════════════════════════╗                           ",
      "║ Die Datei ZEM.CFG konnte nicht gefunden werden !! ║                           ",
      "║      Tip : Schauen Sie in HANDBUCH.TXT nach !     ║                           ",
      "╚═══════════════════════════════════════════════════╝                           ",
      "                                                                                ",
  }, {std::string(80, 'w'), std::string(80, 'w'), std::string(80, 'w'),
      std::string(80, 'w'), std::string(80, 'w')}, {{'w', 0x0F}}}));
  // The box takes rows 1 to 4, so the cursor waits at the start of the first row below it.
  EXPECT_EQ(con_.CursorRow(), 5);
  EXPECT_EQ(con_.CursorColumn(), 1);
  EXPECT_EQ(Path(), "old");
}

TEST_F(ConfigTest, MissingFileShowsTheResidentMessage) {
  mkdir("ZEM.CFG", 0755);  // a directory cannot be read as the file
  ExpectMissingMessage(ResidentProfile);
  EXPECT_TRUE(testcon::ScreenMatches(con_, ScreenRegion{1, 1, {
      "╔════════════════════════════════════════════════════╗ ",
      "║  Die Datei ZEM.CFG konnte nicht gefunden und somit ║ ",
      "║      das Programm nicht initialisiert werden.      ║ ",
      "║          Tip : Schauen Sie ins Handbuch!           ║ ",
      "╚════════════════════════════════════════════════════╝ ",
  }}));
}

TEST_F(ConfigTest, FileIsLookedUpInTheCurrentDirectoryOnly) {
  mkdir("sub", 0755);
  WriteFile("sub/ZEM.CFG", "X\r\n");
  // The file one level down is readable, and its "X" would replace the marker if the reader
  // searched subdirectories.
  EXPECT_NE(Read(), 0);
  EXPECT_EQ(Path(), "old");
}

}  // namespace
}  // namespace zem
