// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "test_platform.h"
#include "test_support.h"

namespace msgbase {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    movra_test::writeFile(tmp_.file("file"), "x");
    fs::create_directory(tmp_.file("dir"));
    links_ = movra_test::symbolicLinksCanBeMade();
    if (!links_) return;
    fs::create_symlink(tmp_.file("file"), tmp_.file("link-to-file"));
    fs::create_symlink(tmp_.file("missing"), tmp_.file("dangling"));
  }
  std::string at(const std::string& rel) const { return rel.empty() ? "" : tmp_.file(rel); }
  // Whether the case `path` goes through one of the symbolic links, which not every system
  // makes (wine's are stubs): such cases are left out there.
  bool leftOut(std::string_view path) const {
    return !links_ && (path.rfind("link-to-file", 0) == 0 || path.rfind("dangling", 0) == 0);
  }

  movra_test::ScopedTempDir tmp_;
  bool links_ = false;
};

TEST_F(FilesTest, CreateDirectoryTree) {
  struct Case {
    const char* path;
    bool ok;
  } cases[] = {
      {"a/b/c", true},      {"t/u/v/", true},  // trailing separator
      {"w//x", true},                          // doubled separator
      {"dir", true},                           // already there
      {"dir/", true},       {"file", false},   // the path itself is a file
      {"file/sub", false},                     // a component is a file
      {"file/sub/", false}, {"link-to-file/sub", false},
      {"", false},
  };
  for (const Case& c : cases) {
    if (leftOut(c.path)) continue;
    SCOPED_TRACE(c.path);
    const std::string path = at(c.path);
    EXPECT_EQ(_createDirectoryTree(path) == 0, c.ok);
    EXPECT_EQ(direxist(path), c.ok);
  }
  EXPECT_TRUE(fexist(at("file")));  // untouched by the failed attempts
}

TEST_F(FilesTest, CreateDirectoryTreeRelativePath) {
  const fs::path old = fs::current_path();
  fs::current_path(tmp_.path());
  EXPECT_EQ(_createDirectoryTree("rel/one/"), 0);
  EXPECT_TRUE(direxist("rel/one"));
  fs::current_path(old);
}

TEST_F(FilesTest, ExistenceTests) {
  struct Case {
    const char* path;
    bool file;
    bool dir;
  } cases[] = {
      {"file", true, false},      {"file/", false, false},  // a file is not a directory
      {"dir", false, true},       {"dir/", false, true},     {"link-to-file", true, false},
      {"dangling", false, false}, {"missing", false, false}, {"dir/missing", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    if (leftOut(c.path)) continue;
    // Windows takes a file's path with a separator after it for the file.
    if (movra_test::onWindows() && std::string_view(c.path) == "file/") continue;
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fexist(at(c.path)), c.file);
    EXPECT_EQ(direxist(at(c.path)), c.dir);
  }
}

}  // namespace
}  // namespace msgbase
