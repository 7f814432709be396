// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/tail_repair.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "corvane/config.h"
#include "corvane/files.h"
#include "corvane/line_end.h"
#include "corvane/log.h"
#include "test_support.h"

namespace corvane {
namespace {

using movra_test::readFile;
using movra_test::writeFile;

class TailRepairTest : public ::testing::Test {
 protected:
  movra_test::ScopedTempDir dir_;
  std::string path_ = dir_.file("a1b2c3d4.flo");
};

TEST_F(TailRepairTest, CutsBackToTheLastWholeLine) {
  const std::string lines = "^/node/out/a.tic\r\n/node/files/a.zip\n";
  const std::string longNulRun(300 << 10, '\0');  // more than a block of the backward scan
  struct Case {
    const char* name;
    std::string content;
    std::string kept;
  } cases[] = {
      {"a clean file", lines, lines},
      {"NUL bytes", lines + std::string(17, '\0'), lines},
      {"half a line", lines + "^/node/out/b.t", lines},
      {"half a line and NUL bytes", lines + "^/node/o" + std::string(4000, '\0'), lines},
      {"NUL bytes longer than a block", lines + longNulRun, lines},
      {"half a line before a long NUL run", lines + "/x" + longNulRun, lines},
      {"a line end cut after its CR", lines + "^/node/out/b.tic\r", lines},
      {"nothing but NUL bytes", std::string(5000, '\0'), ""},
      {"one line without its line feed", "/node/files/a.zip", ""},
      {"an empty file", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path_, c.content);
    TornTail cut;
    std::string err;
    ASSERT_EQ(0, cutTornTail(path_, &cut, &err)) << err;
    EXPECT_EQ(c.kept, readFile(path_));
    EXPECT_EQ(static_cast<int64_t>(c.kept.size()), cut.offset);
    EXPECT_EQ(static_cast<int64_t>(c.content.size() - c.kept.size()), cut.bytes);
  }
}

// A text a person may have edited keeps a last line without its line feed; a power loss's NUL
// bytes are cut as in a flow file.
TEST_F(TailRepairTest, TextKeepsALastLineAnEditorLeftWithoutItsLineFeed) {
  // It gets the line end of the lines before it, as an append would write it.
  const std::string platform(kPlatformLineEnd);
  struct Case {
    const char* name;
    std::string content;
    std::string kept;
  } cases[] = {
      {"a last line without its line feed", "A.ZIP First\nB.ZIP Second",
       "A.ZIP First\nB.ZIP Second\n"},
      {"after CR LF lines", "A.ZIP First\r\nB.ZIP Second", "A.ZIP First\r\nB.ZIP Second\r\n"},
      {"after CR LF lines, cut after its CR", "A.ZIP First\r\nB.ZIP Second\r",
       "A.ZIP First\r\nB.ZIP Second\r\n"},
      {"one line only", "A.ZIP First", "A.ZIP First" + platform},
      {"half a line and NUL bytes", "A.ZIP First\nB.Z" + std::string(700, '\0'), "A.ZIP First\n"},
      {"NUL bytes only after the last line", "A.ZIP First\n" + std::string(9, '\0'),
       "A.ZIP First\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path_, c.content);
    TornTail cut;
    std::string err;
    ASSERT_EQ(0, cutTornTail(path_, &cut, &err, PartialLine::kKeepText)) << err;
    EXPECT_EQ(c.kept, readFile(path_));
  }
}

TEST_F(TailRepairTest, AMissingFileStaysMissing) {
  TornTail cut;
  EXPECT_EQ(0, cutTornTail(path_, &cut));
  EXPECT_EQ(0, cut.bytes);
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(TailRepairTest, AFileThatCannotBeCutFailsWithTheCause) {
  std::filesystem::create_directory(path_);
  TornTail cut;
  std::string err;
  EXPECT_EQ(-1, cutTornTail(path_, &cut, &err));
  // The system's own text follows: "Is a directory" here, "Permission denied" on Windows.
  EXPECT_EQ(0u, err.rfind(path_ + ": ", 0)) << err;
  EXPECT_GT(err.size(), path_.size() + 2) << err;
}

// The appends of flow files and files.bbs: the new line starts a line of its own, and the cut
// is logged.
TEST_F(TailRepairTest, AnAppendBuildsOnWholeLinesOnly) {
  Config config;
  config.logLevels = "*";
  config.screenLogLevels = "";
  std::string err;
  ASSERT_NE(nullptr, openLog(dir_.file("movra.log"), "movra test", config, &err)) << err;
  writeFile(path_, "/node/files/a.zip\n/node/fi" + std::string(100, '\0'));
  ASSERT_EQ(0, appendToFile(path_, "/node/files/b.zip\n", &err)) << err;
  closeLog();
  EXPECT_EQ("/node/files/a.zip\n/node/files/b.zip\n", readFile(path_));
  EXPECT_EQ(
      std::vector<std::string>{"9 Cut off 108 bytes of a torn end of " + path_ + " at offset 18"},
      movra_test::logLines(dir_.file("movra.log")));
}

}  // namespace
}  // namespace corvane
