// Shared helpers for host tests: a scratch directory, files in it, and a
// program end that throws instead of ending the test process.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/posix/runtime.h"

namespace zem {
namespace testing_support {

struct ProgramEnded {
  uint8_t Code;
  bool RunError;
};

inline void ThrowOnTerminate(uint8_t code) {
  bool error = ErrorAddr != 0;
  ErrorAddr = 0;
  throw ProgramEnded{code, error};
}

// Runs each test in a fresh temporary directory (the current directory),
// with the run-time reset and program ends turned into ProgramEnded.
class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zemtest.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(getcwd(old_cwd_, sizeof old_cwd_), old_cwd_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    HostResetRuntime();
    HostTerminate = ThrowOnTerminate;
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd_), 0);
    std::string cmd = "chmod -R u+rwx '" + dir_ + "' && rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  static void WriteFile(const std::string& name, const std::string& bytes) {
    FILE* f = fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  static std::string ReadFile(const std::string& name) {
    std::string out;
    FILE* f = fopen(name.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
  }
  std::string dir_;
  char old_cwd_[4096];
};

}  // namespace testing_support
}  // namespace zem
