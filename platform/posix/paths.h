// File names on the host: how the names the programs use (written for DOS)
// are found on a Linux file system, and where the data files are looked for.
//
// A name is read the way DOS reads it: trailing blanks and a leading UTF-8
// byte-order mark are dropped, "\" separates folders like "/", a drive
// ("C:") is dropped, and every part of the path that does not exist as
// written is looked up in its folder without regard to case (ASCII and
// Latin-1 letters); a name that is no valid UTF-8 is read as code page 437.
//
// The data files ZEM.CFG and syshelp.Hlp (named without a folder) are
// looked for in the current directory, then in $XDG_CONFIG_HOME/zem/
// (without that variable ~/.config/zem/), then in the installed data folder
// <prefix>/share/zem/ beside the program's bin/ folder (ZEM.CFG in any
// case; syshelp.Hlp as named, the help viewer tries its case variants
// itself). Once a ZEM.CFG
// outside the current directory has been opened, relative names read later
// (the dictionary path it holds, or one typed with F2) are taken relative
// to that configuration's folder first, then to the current directory.
#pragma once
#include <string>
#include <vector>

namespace zem {

// The DOS spelling made a host spelling, with nothing looked up yet.
std::string HostSpelling(const std::string& name);

// The name as it exists on disk: each part of the path that does not exist
// as written is replaced by the entry of its folder that differs from it
// only in case. Parts that cannot be found stay as written. base is the
// folder a relative name starts from ("" = the current directory); the
// result keeps the name relative when it was.
std::string FindIgnoringCase(const std::string& name, const std::string& base = "");

// Where the data files are looked for, in order ("." first).
std::vector<std::string> DataFolders();

// The host path to open for reading a name the program uses; records the
// folder of a ZEM.CFG found outside the current directory.
std::string HostPathForReading(const char* name);

// Forgets the configuration's folder (tests).
void ResetDataFolder();

// The folder of the configuration in use; "" when it is the current one.
const std::string& ConfigurationFolder();

}  // namespace zem
