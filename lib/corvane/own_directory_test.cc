// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/own_directory.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "corvane/paths.h"
#include "test_support.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// What lies inside and beside an outbound that exists is made; the outbound itself, or a
// directory above it, never.
TEST(OwnDirectoryTest, MakesWhatItOwnsButNeverAKeptDirectory) {
  const std::string sep(1, kPathSeparator);
  struct Case {
    const char* made;
    bool outboundExists;
    bool madeNow;
  } cases[] = {
      {"out/139c0002.pnt", true, true},
      {"out.003/139c0002.pnt", true, true},
      {"out/a.sep/b", true, true},
      {"out/139c0002.pnt", false, false},
      {"out", false, false},
      {"out/", false, false},
      {"out.003", false, true},  // beside it, not above it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    movra_test::ScopedTempDir dir;
    const std::string outbound = dir.file("fido/out") + sep;  // as the reader ends directories
    fs::create_directories(dir.file("fido"));
    if (c.outboundExists) fs::create_directory(outbound);
    const std::string target = dir.file(std::string("fido/") + c.made);
    errno = 0;
    EXPECT_EQ(c.madeNow ? 0 : -1, makeDirectoryKeeping(target, {outbound}));
    EXPECT_EQ(c.madeNow, fs::is_directory(target));
    if (!c.madeNow) {
      EXPECT_EQ(ENOENT, errno);
    }
    EXPECT_EQ(c.outboundExists, fs::exists(outbound));
  }
}

TEST(OwnDirectoryTest, NeverMakesTheDirectoryAboveAKeptOne) {
  movra_test::ScopedTempDir dir;
  const std::string inbound = dir.file("spool/in");
  EXPECT_EQ(-1, makeDirectoryKeeping(dir.file("spool/ticout"), {inbound}));
  EXPECT_FALSE(fs::exists(dir.file("spool")));
  EXPECT_EQ(0, makeDirectoryKeeping(dir.file("var/ticout"), {inbound}));
  EXPECT_TRUE(fs::is_directory(dir.file("var/ticout")));
}

}  // namespace
}  // namespace corvane
