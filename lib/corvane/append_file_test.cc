// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/append_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/config.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "test_support.h"

namespace corvane {
namespace {

using movra_test::readFile;
using movra_test::writeFile;

// A flow file held open for a batch of forwards: its torn end is cut once, when it is opened,
// and every line appended after goes whole through the same descriptor.
TEST(AppendFileTest, AHeldFileIsRepairedOnceAndTakesEveryLineWhole) {
  movra_test::ScopedTempDir dir;
  Config config;
  config.logLevels = "*";
  config.screenLogLevels = "";
  std::string err;
  ASSERT_NE(nullptr, openLog(dir.file("movra.log"), "movra test", config, &err)) << err;
  const std::string path = dir.file("a1b2c3d4.flo");
  writeFile(path, "/node/files/a.zip\n^/node/ou" + std::string(20, '\0'));
  AppendFile flow;
  ASSERT_EQ(0, flow.open(path, &err)) << err;
  for (const char* line : {"/node/files/b.zip\n", "^/node/out/b.tic\n", "/node/files/c.zip\n"}) {
    ASSERT_EQ(0, flow.append(line, &err)) << err;
  }
  ASSERT_EQ(0, flow.close(&err)) << err;
  EXPECT_FALSE(flow.isOpen());
  ASSERT_EQ(0, appendToFile(path, "^/node/out/c.tic\n", &err)) << err;
  closeLog();
  EXPECT_EQ(
      "/node/files/a.zip\n/node/files/b.zip\n^/node/out/b.tic\n/node/files/c.zip\n"
      "^/node/out/c.tic\n",
      readFile(path));
  EXPECT_EQ(
      std::vector<std::string>{"9 Cut off 29 bytes of a torn end of " + path + " at offset 18"},
      movra_test::logLines(dir.file("movra.log")));
}

TEST(AppendFileTest, AFileThatCannotBeOpenedFailsWithTheCause) {
  movra_test::ScopedTempDir dir;
  const std::string path = dir.file("missing/a1b2c3d4.flo");
  AppendFile flow;
  std::string err;
  EXPECT_EQ(-1, flow.open(path, &err));
  EXPECT_FALSE(flow.isOpen());
  EXPECT_EQ(path + ": No such file or directory", err);
}

}  // namespace
}  // namespace corvane
