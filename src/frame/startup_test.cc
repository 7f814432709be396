// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "frame/startup.h"

#include <gtest/gtest.h>

#include "corvane/config_reader.h"
#include "corvane/log.h"
#include "corvane/paths.h"
#include "run/state_files.h"
#include "test_platform.h"
#include "test_support.h"

namespace movra {
namespace {

TEST(StartupTest, DefaultsFillOnlyWhatIsMissing) {
  corvane::Config config;
  config.passFileAreaDir = "/pass/";
  config.busyBaseDir = "/var/busy/";
  fillDefaults(config);
  EXPECT_TRUE(movra_test::samePath("/var/busy/busy.mvr/", config.busyDir));
  EXPECT_EQ("/pass/", config.ticOutDir);

  corvane::Config set;
  set.passFileAreaDir = "/pass/";
  set.busyDir = "/b/";
  set.ticOutDir = "/t/";
  fillDefaults(set);
  EXPECT_EQ("/b/", set.busyDir);
  EXPECT_EQ("/t/", set.ticOutDir);

  corvane::Config noBase;
  noBase.passFileAreaDir = "/pass/";
  fillDefaults(noBase);
  EXPECT_TRUE(movra_test::samePath("/pass/busy.mvr/", noBase.busyDir));
}

// Without a state directory the state files stay where nodes have them; with one, all go there
// but the busy marks, which must stay on the file system of the busy files made from them.
TEST(StartupTest, StateFilesGoIntoTheStateDirectoryWhenThereIsOne) {
  const std::string sep(1, corvane::kPathSeparator);
  const struct {
    const char *stateDir, *dupeBase, *msgIdFile;  // as set; then as start-up leaves them
    std::string dupes, msgId, lastToss, work;
  } cases[] = {
      {"", "", "", "/out/dupes.mvr", "/log/movra.msgid", "/out/lasttoss.mvr",
       "/out/busy.mvr.work" + sep},
      {"/state/", "", "", "/state/dupes.mvr", "/state/movra.msgid", "/state/lasttoss.mvr",
       "/state/work" + sep},
      {"/state/", "/db/dupes", "/db/msgid", "/db/dupes", "/db/msgid", "/state/lasttoss.mvr",
       "/state/work" + sep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stateDir);
    corvane::Config config;
    config.passFileAreaDir = "/pass/";
    config.busyBaseDir = "/out/";
    config.logFileDir = "/log/";
    config.stateDir = c.stateDir;
    config.dupeBase = c.dupeBase;
    config.msgIdFile = c.msgIdFile;
    fillDefaults(config);
    EXPECT_EQ(c.dupes, config.dupeBase);
    EXPECT_EQ(c.msgId, config.msgIdFile);
    EXPECT_EQ(c.lastToss, stateFile(config, "lasttoss.mvr"));
    EXPECT_EQ(c.work, workDirectory(config));
    EXPECT_EQ("/out/busy.mvr.work" + sep, markDirectory(config));
  }
}

// The fatal exit logs, releases the lock file and ends with 70.
TEST(StartupDeathTest, ExitMovraLogsAndRemovesTheLock) {
  if (movra_test::onWindows())
    GTEST_SKIP()
        << "a death test runs again in a new process here, with another temporary directory";
  movra_test::ScopedTempDir dir;
  std::string lockPath = dir.file("movra.lck");
  std::string logPath = dir.file("movra.log");
  auto run = [&](bool echo) {
    movra_test::writeFile(lockPath, "");
    auto config = std::make_unique<corvane::Config>();
    config->logEchoToScreen = echo;
    config->screenLogLevels = "";
    std::string err;
    corvane::openLog(logPath, "test", *config, &err);
    runState().config = std::move(config);
    runState().lockPath = lockPath;
    exit_movra("cannot create *.bsy file!");
  };
  EXPECT_EXIT(run(false), ::testing::ExitedWithCode(70), "^cannot create \\*\\.bsy file!\n$");
  EXPECT_FALSE(std::filesystem::exists(lockPath));
  EXPECT_EQ((std::vector<std::string>{"U exit_movra()", "9 cannot create *.bsy file!", "1 Exit"}),
            movra_test::logLines(logPath));
  // With the log echoing to the screen, the message is not printed a second time.
  EXPECT_EXIT(run(true), ::testing::ExitedWithCode(70), "^$");
}

}  // namespace
}  // namespace movra
