// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/msgid_serial.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include "test_platform.h"
#include "test_support.h"

namespace corvane {
namespace {

// Serials written by `processes` processes at once, each taking `count`, one a line; empty where
// there are no child processes. With `block`, the odd processes reserve serials `block` at a
// time, as the robot does per batch.
std::vector<uint32_t> serialsFromProcesses(const std::string& file, int processes, int count,
                                           const std::string& outDir, int block = 0) {
  std::vector<std::function<int()>> writers;
  for (int p = 0; p < processes; ++p) {
    writers.push_back([&file, count, &outDir, block, p] {
      setMsgIdSerialFile(file);
      std::string lines;
      for (int i = 0; i < count; ++i) {
        if (block > 0 && p % 2 == 1 && i % block == 0) reserveMsgIdSerials(block);
        lines += std::to_string(nextMsgIdSerial()) + "\n";
      }
      movra_test::writeFile(outDir + "/" + std::to_string(p), lines);
      return 0;
    });
  }
  const std::vector<int> codes = movra_test::runInChildProcesses(writers);
  if (codes.empty()) return {};
  for (int code : codes) EXPECT_EQ(0, code);
  std::vector<uint32_t> serials;
  for (int p = 0; p < processes; ++p) {
    std::istringstream in(movra_test::readFile(outDir + "/" + std::to_string(p)));
    for (std::string line; std::getline(in, line);) {
      serials.push_back(static_cast<uint32_t>(std::stoul(line)));
    }
  }
  return serials;
}

TEST(MsgIdSerialTest, UniqueAcrossRunsAndProcessesAtOnce) {
  movra_test::ScopedTempDir dir;
  std::string file = dir.file("movra.msgid");
  std::set<uint32_t> seen;
  // Runs one after another within the same second, then four at once.
  for (int run = 0; run < 5; ++run) {
    const std::vector<uint32_t> serials = serialsFromProcesses(file, 1, 3, dir.path().string());
    if (serials.empty()) GTEST_SKIP() << "no child processes running a test body";
    for (uint32_t s : serials) {
      EXPECT_TRUE(seen.insert(s).second) << s;
    }
  }
  auto together = serialsFromProcesses(file, 4, 200, dir.path().string());
  ASSERT_EQ(800u, together.size());
  for (uint32_t s : together) EXPECT_TRUE(seen.insert(s).second) << s;
  // Reserved blocks (of 7, so that they end inside a process's run) beside single serials.
  auto reserving = serialsFromProcesses(file, 4, 200, dir.path().string(), 7);
  ASSERT_EQ(800u, reserving.size());
  for (uint32_t s : reserving) EXPECT_TRUE(seen.insert(s).second) << s;
  // A run after them starts after every serial reserved, used or not.
  for (uint32_t s : serialsFromProcesses(file, 1, 3, dir.path().string())) {
    EXPECT_GT(s, *seen.rbegin());
  }
}

TEST(MsgIdSerialTest, ADamagedOrMissingFileRestartsFromTheClock) {
  movra_test::ScopedTempDir dir;
  std::string file = dir.file("movra.msgid");
  movra_test::writeFile(file, "garbage");
  setMsgIdSerialFile(file);
  uint32_t first = nextMsgIdSerial();
  uint32_t second = nextMsgIdSerial();
  EXPECT_GT(second, first);
  char expected[32];
  std::snprintf(expected, sizeof expected, "msgid 1 %08x\n", second);
  EXPECT_EQ(expected, movra_test::readFile(file));
  // A file that cannot be written: this process's own serials still never repeat.
  setMsgIdSerialFile(dir.file("no/such/dir/movra.msgid"));
  uint32_t third = nextMsgIdSerial();
  EXPECT_GT(third, second);
  EXPECT_GT(nextMsgIdSerial(), third);
  setMsgIdSerialFile("");
}

}  // namespace
}  // namespace corvane
