// Host file names: DOS spellings found on a Linux file system, and the
// folders the data files are looked for in.
#include "platform/posix/paths.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/cp437.h"

namespace zem {

namespace {

std::string g_configFolder;  // folder of the ZEM.CFG in use; "" = current

bool ValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3
                 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || (len == 2 && b < 0xC2) || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

// Lower case for the comparison: ASCII, and the Latin-1 capitals in UTF-8
// (C3 80-C3 9E without the multiplication sign C3 97).
std::string Fold(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = char(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char d = static_cast<unsigned char>(out[i + 1]);
      if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = char(d + 0x20);
      ++i;
    }
  }
  return out;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool IsDataFileName(const std::string& name) {
  std::string f = Fold(name);
  return f == "zem.cfg" || f == "syshelp.hlp";
}

// The folder of the running program's executable; "" when unknown.
std::string ProgramFolder() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string exe(buf, size_t(n));
  size_t slash = exe.find_last_of('/');
  return slash == std::string::npos ? "" : exe.substr(0, slash);
}

}  // namespace

std::string HostSpelling(const std::string& name) {
  std::string s = name;
  if (s.compare(0, 3, "\xEF\xBB\xBF") == 0) s.erase(0, 3);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  if (!ValidUtf8(s)) {
    std::string utf8;
    for (char c : s) {
      unsigned char b = static_cast<unsigned char>(c);
      if (b < 0x80) utf8 += c;
      else AppendUtf8(utf8, Cp437ToUnicode(b));
    }
    s = utf8;
  }
  if (s.size() >= 2 && s[1] == ':' &&
      ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')))
    s.erase(0, 2);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

std::string FindIgnoringCase(const std::string& name, const std::string& base) {
  std::string path = name.empty() || name[0] != '/' ? base : std::string("/");
  bool searching = true;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    std::string exact = Join(path, part);
    if (!searching || part == "." || part == ".." || Exists(exact)) {
      path = exact;
      continue;
    }
    // Not as written: the entry of the folder that differs only in case
    // (the first in byte order when there are several).
    std::string wanted = Fold(part), found;
    if (DIR* dir = opendir(path.empty() ? "." : path.c_str())) {
      while (struct dirent* e = readdir(dir)) {
        std::string entry = e->d_name;
        if (Fold(entry) == wanted && (found.empty() || entry < found)) found = entry;
      }
      closedir(dir);
    }
    if (found.empty()) {
      searching = false;  // the rest of the path cannot exist
      path = exact;
    } else {
      path = Join(path, found);
    }
  }
  return path;
}

std::vector<std::string> DataFolders() {
  std::vector<std::string> folders{"."};
  const char* xdg = getenv("XDG_CONFIG_HOME");
  const char* home = getenv("HOME");
  if (xdg && xdg[0] == '/')
    folders.push_back(Join(xdg, "zem"));
  else if (home && home[0] == '/')
    folders.push_back(Join(home, ".config/zem"));
  std::string bin = ProgramFolder();
  size_t slash = bin.find_last_of('/');
  if (slash != std::string::npos && bin.substr(slash + 1) == "bin")
    folders.push_back(bin.substr(0, slash) + "/share/zem");
  return folders;
}

std::string HostPathForReading(const char* name) {
  std::string s = HostSpelling(name);
  if (s.empty()) return s;
  if (s.find('/') == std::string::npos && IsDataFileName(s)) {
    bool config = Fold(s) == "zem.cfg";
    for (const std::string& folder : DataFolders()) {
      // The help viewer tries the case variants of its file itself.
      std::string base = folder == "." ? "" : folder;
      std::string path = config ? FindIgnoringCase(s, base) : Join(base, s);
      if (!Exists(path)) continue;
      if (config) g_configFolder = folder == "." ? "" : folder;
      return path;
    }
    return s;
  }
  if (s[0] != '/' && !g_configFolder.empty()) {
    std::string path = FindIgnoringCase(s, g_configFolder);
    if (Exists(path)) return path;
  }
  return FindIgnoringCase(s);
}

void ResetDataFolder() { g_configFolder.clear(); }

const std::string& ConfigurationFolder() { return g_configFolder; }

}  // namespace zem
