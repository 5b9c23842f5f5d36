// The hit file of the "Dat" mode is always an ordinary file directly in the
// current directory and never one of the files the program uses: every
// other name ends the program with the framed box and touches no file.
// Devices and FIFOs are never read as dictionary, ZEM.CFG or help file.
#include <dirent.h>
#include <string.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "core/config.h"
#include "lookup/hitfile.h"
#include "lookup/searchpass.h"
#include "lookup/state.h"
#include "platform/posix/paths.h"
#include "standalone/profile.h"
#include "tests/unit/lookup_fixture.h"

namespace zem {
namespace {

using uitest::ProgramEnded;

const char kFileMessage[] = "Die gefundenen Begriffe wurden in eine Datei geschrieben !!";

// What a directory holds: per name the kind, size, inode and time of
// last change, as lstat sees them (links are not followed). The parent
// is left out: other tests change it meanwhile.
std::map<std::string, std::string> Listing() {
  std::map<std::string, std::string> out;
  DIR* d = opendir(".");
  while (struct dirent* e = d ? readdir(d) : nullptr) {
    struct stat st;
    if (strcmp(e->d_name, "..") == 0 || lstat(e->d_name, &st) != 0) continue;
    out[e->d_name] = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) +
                     " " + std::to_string(st.st_ino) + " " +
                     std::to_string(st.st_mtim.tv_sec) + "." +
                     std::to_string(st.st_mtim.tv_nsec);
  }
  if (d) closedir(d);
  return out;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}

class HitFileTest : public uitest::LookupPassTest {
 protected:
  void SetUp() override {
    LookupPassTest::SetUp();
    // The last line's UTF-8 form is longer than the text file's buffer.
    WriteFile("dict.txt", std::string("Haus=house\r\nGr\x94\xe1" "e=size\r\nanderes\r\n") +
                              "Esc\x1b[2J=x\r\nUmlaute=" + Repeat("\x84", 70) + "\r\n");
    WriteFile("ZEM.CFG", "dict.txt\r\n");
    WriteFile("victim", "wertvoll\r\n");
  }
  void TearDown() override {
    HelpFileName.Clear();
    LookupPassTest::TearDown();
  }
  // One pass in "All" mode into the hit file; true when it ended the
  // program (with exit code 0 and the box).
  bool Refused(const std::string& word, const char* dictionary = "dict.txt") {
    Lookup.SearchWord.Assign(StrRef(word.data(), word.size()));
    Lookup.HitsToFile = true;
    try {
      SearchPass(dictionary);
    } catch (const ProgramEnded& e) {
      EXPECT_EQ(e.Code, 0);
      EXPECT_EQ(con.RowText(6, 3, 46), " Die Datei konnte nicht geschrieben werden !! ");
      return true;
    }
    return false;
  }
};

TEST_F(HitFileTest, NamesThatAreNoOrdinaryFileOfItsOwnAreRefused) {
  mkdir("ordner", 0755);
  ASSERT_EQ(mkfifo("rohr", 0644), 0);
  ASSERT_EQ(symlink("victim", "about"), 0);
  ASSERT_EQ(symlink("nirgends", "lost"), 0);  // a dangling link
  ASSERT_EQ(link("dict.txt", "zweit"), 0);     // the dictionary once more
  WriteFile("hilfe", "#Thema\r\n");
  HelpFileName.Assign("hilfe");
  struct Case {
    std::string Word;
    const char* Dictionary;
    void (*Prepare)();
  };
  std::vector<Case> cases;
  for (const char* w : {
           "Haus/", "a\\b", "C:X", "Wort*", "Wort?", "to go", "a\x01z", "tab\tx",
           "ting=", "a+b", "a;b", "a,b", "a<b", "a|b", "a[1]", "\"x\"",
           ".", "..", ".profil", "a.b.c",
           "dict.txt", "ZEM.CFG", "zweit", "hilfe", "about", "lost", "rohr", "ordner"})
    cases.push_back({w, "dict.txt", nullptr});
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = 0;
    if (link(self, "selbst") == 0)  // same file system
      cases.push_back({"selbst", "dict.txt", nullptr});
  }
  // A new file that would shadow one in use: ZEM.CFG names zem.dic, the
  // disk has ZEM.DIC; the configuration is in $XDG_CONFIG_HOME/zem and the
  // current directory has none (later runs would read an empty file).
  cases.push_back({"zem.dic", "zem.dic", [] { WriteFile("ZEM.DIC", "zem.dic=x\r\n"); }});
  const char* xdg = getenv("XDG_CONFIG_HOME");
  const std::string saved_xdg = xdg ? xdg : "";
  auto configuration_elsewhere = [] {
    unlink("ZEM.CFG");
    mkdir("xdg", 0755);
    mkdir("xdg/zem", 0755);
    WriteFile("xdg/zem/ZEM.CFG", "dict.txt\r\n");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    setenv("XDG_CONFIG_HOME", (std::string(cwd) + "/xdg").c_str(), 1);
  };
  cases.push_back({"ZEM.CFG", "dict.txt", configuration_elsewhere});
  cases.push_back({"zem.cfg", "dict.txt", configuration_elsewhere});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Word);
    if (c.Prepare) c.Prepare();
    std::map<std::string, std::string> before = Listing();
    EXPECT_TRUE(Refused(c.Word, c.Dictionary));
    EXPECT_EQ(Listing(), before) << "a file was touched";
    EXPECT_EQ(LookupReader.BufferSize, 0) << "the dictionary stays open";
  }
  if (xdg) setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  ResetDataFolder();
  EXPECT_EQ(ReadFile("victim"), "wertvoll\r\n");
  EXPECT_EQ(access("nirgends", F_OK), -1);
}

TEST_F(HitFileTest, OrdinaryNamesAreCreatedOrRewritten) {
  WriteFile("Haus", "alte Treffer, viel länger als die neuen\r\n");
  const struct {
    const char* Word;
    const char* File;  // as the host names it
    std::string Content;  // UTF-8 with LF
  } cases[] = {
      {"Haus", "Haus", "Haus=house\n"},               // an earlier hit file
      {"Gr\x94\xe1" "e", "Größe", "Größe=size\n"},  // name and text in UTF-8
      {"Esc", "Esc", "Esc←[2J=x\n"},                  // no control sequence
      {"Umlaute", "Umlaute", "Umlaute=" + Repeat("ä", 70) + "\n"},
      {"anderes_x", "anderes_", ""},                   // 8 characters, no hit
      {"ande.res", "ande.res", ""},
      {"a-b_c!", "a-b_c!", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Word);
    EXPECT_FALSE(Refused(c.Word));
    EXPECT_EQ(ReadFile(c.File), c.Content);
    EXPECT_NE(con.RowText(23, 2, 78).find(kFileMessage), std::string::npos);
  }
}

TEST_F(HitFileTest, NameRules) {
  const struct {
    const char* Name;
    bool Allowed;
  } cases[] = {
      {"", true},   {"Haus", true},  {"a.b", true},   {"\x84\x94\x81", true},
      {"~x", true}, {"a.", true},    {".", false},    {"a..", false},
      {"a b", false}, {"a\x7F", false}, {"a>b", false}, {"a]", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HitFileNameAllowed(c.Name), c.Allowed) << '"' << c.Name << '"';
}

TEST_F(HitFileTest, DevicesAndFifosAreNoDictionaryConfigurationOrHelpFile) {
  ASSERT_EQ(mkfifo("rohr", 0644), 0);
  for (const char* path : {"rohr", "/dev/zero", "/dev/null"}) {
    SCOPED_TRACE(path);
    // As dictionary: the text of DOS code 5 and no match.
    Lookup.SearchWord.Assign("x");
    Lookup.HitsToFile = false;
    SelectWindow(3, true);
    SearchPass(path);
    EXPECT_EQ(con.RowText(23, 2, 26), "  Dateizugriff verweigert.");
    EXPECT_NE(con.RowText(23, 2, 78).find("Keine"), std::string::npos);
    // As ZEM.CFG (a link to it): not read.
    unlink("ZEM.CFG");
    ASSERT_EQ(symlink(path, "ZEM.CFG"), 0);
    ShortString<40> dictionary;
    dictionary.Assign("alt");
    EXPECT_EQ(ReadConfiguration(dictionary), 5);
    EXPECT_EQ(std::string(dictionary.Text, dictionary.Len), "alt");
    // As help file: no help.
    unlink("syshelp.Hlp");
    ASSERT_EQ(symlink(path, "syshelp.Hlp"), 0);
    HelpFileName.Assign("syshelp.Hlp");
    OpenHelpFile(HelpFile, HelpFileName);
    EXPECT_FALSE(HelpFile.IsOpen());
  }
}

}  // namespace
}  // namespace zem
