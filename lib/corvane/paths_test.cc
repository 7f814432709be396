// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace corvane {
namespace {

// The fast check must agree with what std::filesystem makes of the path.
TEST(PathsTest, NormalAbsolutePathAgreesWithFilesystem) {
  if (kPathSeparator != '/') GTEST_SKIP() << "POSIX paths";
  struct Case {
    const char* path;
    bool normal;
  } cases[] = {
      {"/", true},
      {"/node/out/139c0003.flo", true},
      {"/node/ticout/", true},
      {"/node/.hidden/a.tic", true},
      {"/node/..x/a", true},
      {"node/out", false},
      {"", false},
      {"./out", false},
      {"/node//out", false},
      {"/node/./out", false},
      {"/node/../out", false},
      {"/node/out/.", false},
      {"/node/out/..", false},
      {"//node", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.normal, isNormalAbsolutePath(c.path)) << c.path;
    // Rows marked false stop here: absolute() would resolve "node/out" against the current
    // directory, so its result would depend on where the test runs.
    if (c.normal) {
      std::filesystem::path p(c.path);
      EXPECT_EQ(c.path, std::filesystem::absolute(p).lexically_normal().string()) << c.path;
    }
  }
}

// A file base on a Windows network lives under \\server\share; flow lines and includes must
// keep that root whole, and the \\?\ forms as they are.
TEST(PathsTest, WindowsRootsAreKeptWhole) {
  if (kPathSeparator != '\\') GTEST_SKIP() << "Windows paths";
  struct Case {
    const char* path;
    size_t root;
    bool normal;
    const char* absolute;
  } cases[] = {
      {"C:\\node\\out\\", 3, true, "C:\\node\\out\\"},
      {"C:\\node\\.\\out\\..\\in", 3, false, "C:\\node\\in"},
      {"C:/node/out", 3, false, "C:\\node\\out"},
      {"\\\\server\\share\\files\\a.zip", 15, true, "\\\\server\\share\\files\\a.zip"},
      {"\\\\server\\share\\files\\..\\b.zip", 15, false, "\\\\server\\share\\b.zip"},
      {"//server/share/files", 15, false, "\\\\server\\share\\files"},
      {"\\\\server\\share", 14, false, "\\\\server\\share"},
      {"\\\\?\\C:\\node\\out", 7, true, "\\\\?\\C:\\node\\out"},
      {"\\\\?\\UNC\\server\\share\\files", 21, true, "\\\\?\\UNC\\server\\share\\files"},
      {"\\\\?\\unc\\server\\share\\", 21, true, "\\\\?\\unc\\server\\share\\"},
      {"\\\\server", 0, false, nullptr},
      {"\\\\\\share\\x", 0, false, nullptr},
      {"\\node\\out", 0, false, nullptr},
      {"C:node", 0, false, nullptr},
      {"node\\out", 0, false, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.root, absoluteRootLength(c.path)) << c.path;
    EXPECT_EQ(c.normal, isNormalAbsolutePath(c.path)) << c.path;
    if (c.absolute) {
      EXPECT_EQ(c.absolute, absolutePath(c.path)) << c.path;
    }
  }
  // A relative path goes under the working directory, whatever its drive.
  const std::string relative = absolutePath("node\\out");
  EXPECT_EQ(3u, absoluteRootLength(relative)) << relative;
  EXPECT_EQ("\\node\\out", relative.substr(relative.size() - 9));
}

}  // namespace
}  // namespace corvane
