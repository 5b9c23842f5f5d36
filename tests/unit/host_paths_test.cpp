// Host file names: DOS spellings of ZEM.CFG lines found on Linux, and the
// folders ZEM.CFG, syshelp.Hlp and a relative dictionary path are found in.
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "core/config.h"
#include "platform/posix/paths.h"
#include "platform/textfile.h"
#include "tests/unit/test_support.h"

namespace zem {
namespace {

using testing_support::ScratchDirTest;

TEST(HostSpelling, DosPathsBecomeHostPaths) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"ZEM.DIC   ", "ZEM.DIC"},
      {"ZEM.DIC \t", "ZEM.DIC"},
      {"\xEF\xBB\xBFZEM.DIC", "ZEM.DIC"},
      {".\\DICT\\ZEM.DIC", "./DICT/ZEM.DIC"},
      {"C:\\ZEM\\ZEM.DIC", "/ZEM/ZEM.DIC"},
      {"c:zem.dic", "zem.dic"},
      {"..\\a b\\x.dic", "../a b/x.dic"},
      {"W\x99RTER.DIC", "W\xC3\x96RTER.DIC"},       // CP437 as written on DOS
      {"W\xC3\xB6rter.dic", "W\xC3\xB6rter.dic"},   // UTF-8 as written on Linux
      {"/usr/share/zem/ZEM.DIC", "/usr/share/zem/ZEM.DIC"},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HostSpelling(c.In), c.Out) << c.In;
}

class HostPathsTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    saved_xdg_ = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    saved_home_ = getenv("HOME") ? getenv("HOME") : "";
    had_xdg_ = getenv("XDG_CONFIG_HOME") != nullptr;
    // The scratch folder holds home/ and work/; the test runs in work/.
    Make("home/.config/zem");
    Make("xdg/zem");
    Make("work");
    setenv("HOME", (dir_ + "/home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(chdir("work"), 0);
  }
  void TearDown() override {
    if (had_xdg_) setenv("XDG_CONFIG_HOME", saved_xdg_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", saved_home_.c_str(), 1);
    ScratchDirTest::TearDown();
  }
  void Make(const std::string& folders) {
    std::string cmd = "mkdir -p '" + dir_ + "/" + folders + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  void Put(const std::string& path, const std::string& bytes) {
    Make(path.substr(0, path.rfind('/')));
    WriteFile(dir_ + "/" + path, bytes);
  }
  // The first line of what FileOpen opens for name; "-" when it fails.
  static std::string FirstLine(const std::string& name) {
    TextFile f;
    if (f.Reset(name.c_str()) != 0) return "-";
    char line[80];
    uint8_t n = f.ReadLine(line, sizeof line);
    f.Close();
    return std::string(line, n);
  }
  // ReadConfiguration, then the first line of the dictionary it names;
  // "-" without a configuration.
  static std::string Dictionary() {
    ShortString<40> path;
    path.Len = 0;
    if (ReadConfiguration(path) != 0) return "-";
    return FirstLine(std::string(path.Text, path.Len));
  }
  std::string saved_xdg_, saved_home_;
  bool had_xdg_ = false;
};

TEST_F(HostPathsTest, PartsOfAPathAreFoundIgnoringCase) {
  Put("work/Dict/Sub/zem.dic", "deep\r\n");
  Put("work/W\xC3\xB6rter.dic", "umlaut\r\n");
  Put("work/A.TXT", "upper\r\n");
  Put("work/a.txt", "lower\r\n");
  const struct {
    const char* In;
    const char* Found;
  } cases[] = {
      {"dict/SUB/ZEM.DIC", "Dict/Sub/zem.dic"},
      {"./DICT/sub/Zem.Dic", "./Dict/Sub/zem.dic"},
      {"W\xC3\x96RTER.DIC", "W\xC3\xB6rter.dic"},
      {"a.txt", "a.txt"},        // as written wins
      {"A.txt", "A.TXT"},        // several: the first in byte order
      {"DICT/none/zem.dic", "Dict/none/zem.dic"},  // the rest stays as written
      {"missing", "missing"},
  };
  for (const auto& c : cases) EXPECT_EQ(FindIgnoringCase(c.In), c.Found) << c.In;
  EXPECT_EQ(FindIgnoringCase("SUB/ZEM.DIC", dir_ + "/work/Dict"), dir_ + "/work/Dict/Sub/zem.dic");
  // Through FileOpen: a ZEM.CFG line as a DOS user writes it.
  EXPECT_EQ(FirstLine(".\\DICT\\SUB\\ZEM.DIC  "), "deep");
  EXPECT_EQ(FirstLine("W\x99RTER.DIC"), "umlaut");
  EXPECT_EQ(FirstLine("\xEF\xBB\xBF" "dict\\sub\\zem.dic"), "deep");
  EXPECT_EQ(FirstLine(dir_ + "\\WORK\\DICT\\SUB\\ZEM.DIC"), "deep");
}

TEST_F(HostPathsTest, ConfigurationFoundInTheFoldersInOrder) {
  // Each case: where ZEM.CFG files stand (with the dictionary beside each),
  // XDG_CONFIG_HOME, and which dictionary is read.
  const struct {
    const char* Name;
    bool InWork, InXdg, InHome;
    const char* Xdg;  // nullptr: unset; "@" the scratch xdg/ folder
    const char* Expect;
  } cases[] = {
      {"current directory first", true, true, true, "@", "work"},
      {"then XDG_CONFIG_HOME/zem", false, true, true, "@", "xdg"},
      {"XDG_CONFIG_HOME unset: ~/.config/zem", false, true, true, nullptr, "home"},
      {"a relative XDG_CONFIG_HOME is ignored", false, true, true, "xdg", "home"},
      {"XDG_CONFIG_HOME set but without zem/ZEM.CFG", false, false, true, "@", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string cmd = "rm -rf '" + dir_ + "'/work/* '" + dir_ + "'/xdg/zem/* '" + dir_ +
                      "'/home/.config/zem/*";
    ASSERT_EQ(system(cmd.c_str()), 0);
    ResetDataFolder();
    struct {
      bool On;
      const char* Folder;
      const char* Word;
    } places[] = {{c.InWork, "work", "work"},
                  {c.InXdg, "xdg/zem", "xdg"},
                  {c.InHome, "home/.config/zem", "home"}};
    for (auto& p : places) {
      if (!p.On) continue;
      // lower case as written on DOS, found in any case; trailing blanks
      Put(std::string(p.Folder) + "/zem.cfg", "sub\\words.dic  \r\n");
      Put(std::string(p.Folder) + "/Sub/WORDS.DIC", std::string(p.Word) + "\r\n");
    }
    if (!c.Xdg) unsetenv("XDG_CONFIG_HOME");
    else if (std::string(c.Xdg) == "@") setenv("XDG_CONFIG_HOME", (dir_ + "/xdg").c_str(), 1);
    else setenv("XDG_CONFIG_HOME", c.Xdg, 1);
    EXPECT_EQ(Dictionary(), c.Expect);
  }
}

TEST_F(HostPathsTest, ByteOrderMarkIsNoPartOfThePath) {
  const struct {
    std::string Bytes, Path;
  } cases[] = {
      {"\xEF\xBB\xBFZEM.DIC\r\n", "ZEM.DIC"},
      {"\xEF\xBB\xBF" + std::string(45, 'p') + "\r\n", std::string(40, 'p')},
      {"ZEM.DIC\xEF\xBB\xBF\r\n", "ZEM.DIC\xEF\xBB\xBF"},  // only at the start
  };
  for (const auto& c : cases) {
    WriteFile("ZEM.CFG", c.Bytes);
    ShortString<40> path;
    path.Len = 0;
    ASSERT_EQ(ReadConfiguration(path), 0);
    EXPECT_EQ(std::string(path.Text, path.Len), c.Path);
  }
}

TEST_F(HostPathsTest, RelativePathsFollowTheConfigurationsFolder) {
  setenv("XDG_CONFIG_HOME", (dir_ + "/xdg").c_str(), 1);
  Put("xdg/zem/ZEM.CFG", "ZEM.DIC\r\n");
  Put("xdg/zem/ZEM.DIC", "beside the configuration\r\n");
  Put("work/ZEM.DIC", "current directory\r\n");
  Put("work/other.dic", "typed with F2\r\n");
  Put("xdg/zem/syshelp.Hlp", "#help\r\n");
  EXPECT_EQ(Dictionary(), "beside the configuration");
  EXPECT_EQ(ConfigurationFolder(), dir_ + "/xdg/zem");
  // a name only the current directory has is still found there
  EXPECT_EQ(FirstLine("other.dic"), "typed with F2");
  EXPECT_EQ(FirstLine("syshelp.Hlp"), "#help");  // found beside it too
  // a ZEM.CFG of the current directory puts relative names back there
  Put("work/ZEM.CFG", "ZEM.DIC\r\n");
  EXPECT_EQ(Dictionary(), "current directory");
  EXPECT_EQ(ConfigurationFolder(), "");
}

}  // namespace
}  // namespace zem
