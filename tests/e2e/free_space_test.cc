// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The free-space guard: a received file is placed only when the file systems it goes to keep
// minFreeSpace afterwards; the others wait, and the run ends with 72.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

void configure(Node& node, const std::string& minimum) {
  node.line("  ticPassword pwa")
      .line("outbound $configDir/out")
      .line("minFreeSpace " + minimum)
      .line("Link 2:5020/3")
      .line("FileArea TOOLS $configDir/files/tools -d Tools 2:5020/2 2:5020/3");
}

void receive(Node& node, const std::string& tic, const std::string& file,
             const std::string& content) {
  node.receive("in", tic, file, content, "TOOLS", "From 2:5020/2\r\nDesc A file\r\nPw pwa\r\n");
}

// No file system has two exbibytes free.
TEST(FreeSpaceTest, FilesWaitWhileTheMinimumIsNotLeftAndTheLogSaysSoOnce) {
  Node node;
  configure(node, "2000000000");
  receive(node, "a.tic", "A.ZIP", "one");
  receive(node, "b.tic", "B.ZIP", "two");
  RunResult r = node.run({"toss"});
  EXPECT_EQ(72, r.exitCode) << r.err;
  for (const char* name : {"in/a.tic", "in/A.ZIP", "in/b.tic", "in/B.ZIP"}) {
    EXPECT_TRUE(fs::exists(node.path(name))) << name;
  }
  EXPECT_FALSE(fs::exists(node.path("files/tools/A.ZIP")));
  int lines = 0;
  for (const std::string& line : node.log()) {
    if (line.rfind("9 Free space on ", 0) == 0) ++lines;
  }
  EXPECT_EQ(1, lines) << readFile(node.path("log/movra.log"));
  RunResult status = node.run({"status"});
  EXPECT_NE(std::string::npos, status.out.find("Free space: short on ")) << status.out;
  EXPECT_NE(std::string::npos, status.out.find("2 waiting for free space")) << status.out;

  // With room again the next run tosses both.
  std::string config = node.config();
  config.replace(config.find("minFreeSpace 2000000000"), 23, "minFreeSpace 0");
  writeFile(node.path("movra.conf"), config);
  r = node.runAsIs({"toss"});
  EXPECT_EQ(0, r.exitCode) << r.err;
  EXPECT_TRUE(fs::exists(node.path("files/tools/A.ZIP")));
  EXPECT_TRUE(fs::exists(node.path("files/tools/B.ZIP")));
}

TEST(FreeSpaceTest, MinimumsAreCheckedWhenTheConfigurationIsRead) {
  for (const char* bad : {"-1", "100%", "5 %", "lots", "5MB"}) {
    SCOPED_TRACE(bad);
    Node node;
    configure(node, bad);
    RunResult r = node.run({"toss"});
    EXPECT_EQ(1, r.exitCode);
    EXPECT_NE(std::string::npos, r.err.find("minFreeSpace")) << r.err;
  }
}

// On a file system of 8 MiB that must keep 4 MiB free, a file of 256 KiB is placed and one of
// 2 MiB waits (the inbound, the area and the outbound all lie on it).
TEST(FreeSpaceTest, OnASmallFileSystemWhatFitsIsPlacedAndTheRestWaits) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a tmpfs mount";
#else
  ScopedTempDir mountPoint;
  const std::string at = mountPoint.path().string();
  if (std::system(("mount -t tmpfs -o size=8m movra-test " + at + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  }
  {
    Node node(mountPoint.path());
    configure(node, "4");
    receive(node, "a.tic", "SMALL.ZIP", std::string(256 << 10, 's'));
    receive(node, "b.tic", "BIG.ZIP", std::string(2 << 20, 'b'));
    RunResult r = node.run({"toss"});
    EXPECT_EQ(72, r.exitCode) << r.err;
    EXPECT_TRUE(fs::exists(node.path("files/tools/SMALL.ZIP")));
    EXPECT_TRUE(fs::exists(node.path("in/b.tic")));
    EXPECT_TRUE(fs::exists(node.path("in/BIG.ZIP")));
    EXPECT_FALSE(fs::exists(node.path("files/tools/BIG.ZIP")));
  }
  std::system(("umount " + at).c_str());
#endif
}

}  // namespace
}  // namespace movra_test
