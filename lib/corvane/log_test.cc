// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "corvane/config.h"
#include "test_platform.h"
#include "test_support.h"

namespace corvane {
namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_.logLevels = "*";
    config_.screenLogLevels = "";
  }
  void TearDown() override { closeLog(); }

  void open() {
    std::string err;
    ASSERT_NE(nullptr, openLog(path_, "movra test", config_, &err)) << err;
  }
  // The file's lines without their time stamps.
  std::string logged() const {
    std::string out;
    std::regex stamp("^(.) \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (.*)$");
    for (const std::string& line : movra_test::splitLines(movra_test::readFile(path_))) {
      std::smatch m;
      out += std::regex_match(line, m, stamp) ? m[1].str() + " " + m[2].str() : "?" + line;
      out += "\n";
    }
    return out;
  }

  movra_test::ScopedTempDir dir_;
  std::string path_ = dir_.file("movra.log");
  Config config_;
};

// Lines of one unit of work reach the file together, when the caller ends the unit; an error
// line takes the lines before it along at once.
TEST_F(LogTest, LinesAreWrittenAtFlushAndWithAnError) {
  open();
  w_log('C', "Start tossing...");
  w_log('6', "Tic file %s\n", "a.tic");
  EXPECT_EQ("- movra test\n", logged());
  flushLog();
  EXPECT_EQ("- movra test\nC Start tossing...\n6 Tic file a.tic\n", logged());
  w_log('7', "before the error");
  w_log('9', "Can't open %s: %s", "f.zip", "No such file or directory");
  EXPECT_EQ(
      "- movra test\nC Start tossing...\n6 Tic file a.tic\n7 before the error\n"
      "9 Can't open f.zip: No such file or directory\n",
      logged());
}

// What the log holds in memory is bounded: a long unit of work writes as it goes.
TEST_F(LogTest, GatheredLinesPastTheBoundAreWritten) {
  open();
  std::string text(200, 'x');
  for (int i = 0; i < 200; ++i) w_log('6', "%s", text.c_str());
  size_t written = movra_test::splitLines(movra_test::readFile(path_)).size();
  EXPECT_GT(written, 1u);
  EXPECT_LT(written, 201u);
  closeLog();
  EXPECT_EQ(201u, movra_test::splitLines(movra_test::readFile(path_)).size());
}

TEST_F(LogTest, LevelsNotSelectedAreLeftOut) {
  config_.logLevels = "19";
  open();
  w_log('1', "Start");
  w_log('6', "detail");
  w_log('9', "error");
  closeLog();
  EXPECT_EQ("- movra test\n1 Start\n9 error\n", logged());
}

// A process that ends through exit() (as the fatal exit and every error exit do) loses no
// line.
TEST_F(LogTest, ExitWritesTheGatheredLines) {
  if (movra_test::onWindows())
    GTEST_SKIP()
        << "a death test runs again in a new process here, with another temporary directory";
  auto run = [&] {
    open();
    w_log('6', "last words");
    std::exit(3);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(3), "");
  EXPECT_EQ("- movra test\n6 last words\n", logged());
}

}  // namespace
}  // namespace corvane
