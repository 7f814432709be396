// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The lock file between runs that start at the same time, and lockWait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "msgbase/lock.h"
#include "node.h"
#include "test_platform.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// True when no run's "Start" falls between another run's "Start" and "End".
bool runsNeverOverlap(const std::vector<std::string>& log, int* runs) {
  int open = 0;
  *runs = 0;
  for (const std::string& line : log) {
    if (line == "1 Start") {
      if (++open > 1) return false;
      ++*runs;
    }
    if (line == "1 End") --open;
  }
  return open == 0;
}

// Three runs at once, again and again: with advisoryLock each waits for the one before it, and
// none runs beside another, also when one locks the file that the run before it is removing.
TEST(LockTest, ThreeRunsAtOnceRunOneAfterAnother) {
  for (const char* mode : {"advisoryLock yes", "advisoryLock no"}) {
    SCOPED_TRACE(mode);
    Node node;
    node.line("lockFile $configDir/movra.lck").line(mode).line("lockWait 60");
    node.line("screenLogLevels \"\"");
    writeFile(node.path("movra.conf"), node.config());
    for (int round = 0; round < 15; ++round) {
      int pids[3];
      for (int& pid : pids) pid = node.startAsIs({"-q"});
      for (int pid : pids) EXPECT_EQ(0, node.wait(pid)) << "round " << round;
    }
    int runs = 0;
    EXPECT_TRUE(runsNeverOverlap(node.log(), &runs));
    EXPECT_EQ(45, runs);
    EXPECT_FALSE(fs::exists(node.path("movra.lck")));
  }
}

// With lockWait a run waits for the lock; without it, or when the time is up, it gives up.
TEST(LockTest, LockWaitWaitsForTheHolder) {
  struct Case {
    const char* mode;
    int lockWait;
    int releaseAfterMs;  // -1: the lock is held until the run has ended
    int exitCode;
  } cases[] = {
      {"advisoryLock yes", 10, 400, 0}, {"advisoryLock yes", 1, -1, 75},
      {"advisoryLock yes", 0, -1, 75},  {"advisoryLock no", 10, 400, 0},
      {"advisoryLock no", 1, -1, 73},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " lockWait " + std::to_string(c.lockWait));
    Node node;
    node.line("lockFile $configDir/movra.lck").line(c.mode);
    node.line("lockWait " + std::to_string(c.lockWait));
    std::string lockPath = node.path("movra.lck");
    // Another run holds the lock: the byte lock, or the file's existence.
    int fd = openHeldFile(lockPath);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, msgbase::lock(fd, 0, 1));
    int pid = node.start({"-q"});
    if (c.releaseAfterMs >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.releaseAfterMs));
      closeAndRemove(fd, lockPath);
    }
    EXPECT_EQ(c.exitCode, node.wait(pid));
    if (c.releaseAfterMs < 0) {
      close(fd);
      EXPECT_FALSE(node.logged("1 Start"));
    } else {
      EXPECT_TRUE(node.logged("1 End"));
      EXPECT_FALSE(fs::exists(lockPath));
    }
  }
}

}  // namespace
}  // namespace movra_test
