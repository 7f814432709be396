// What differs in the Windows build: commands for arriving files go through cmd.exe, and the
// sample node tosses as on Linux.
#include <gtest/gtest.h>

#include <filesystem>

#include "node.h"
#include "test_platform.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

TEST(WindowsTest, BannerEndsWithTheWindowsSuffix) {
  Node node;
  RunResult r = node.run({"--version"});
  EXPECT_EQ(0, r.exitCode);
  ASSERT_GE(r.out.size(), 5u);
  EXPECT_EQ("/w32\n", r.out.substr(r.out.size() - 5));
}

// Blanks, & and % of the path reach the command as they are; the command's own words are cmd's.
TEST(WindowsTest, ArrivingFileCommandRunsThroughCmdWithTheQuotedPath) {
  Node node;
  node.line("  ticPassword pwa")
      .line("FileArea NODELIST \"$configDir/files/a b&c\" 2:5020/2")
      .line("FileCommand NODELIST * \"echo>>$configDir/args.txt\"");
  node.receive("in", "c.tic", "R&D 100%.ZIP", "shell characters", "NODELIST",
               "From 2:5020/2\r\nOrigin 2:222/2\r\nPw PWA\r\n");
  RunResult r = node.run({"-q", "toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  const std::string placed = node.path("files/a b&c/R&D 100%.ZIP");
  EXPECT_EQ("shell characters", readFile(placed));
  // echo repeats its arguments as written: the one quoted path.
  EXPECT_EQ("\"" + placed + "\"\r\n", readFile(node.path("args.txt")));
}

// The sample node of examples/node, copied over a node tree: its one received file is placed,
// saved with its TIC and forwarded to both downlinks.
TEST(WindowsTest, SampleNodeTosses) {
  Node node;
  const fs::path root = node.path("");
  copyTree(fs::path(MOVRA_SOURCE_DIR) / "examples" / "node", root);
  RunResult r = node.runAsIs({"-q", "toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_TRUE(fs::exists(root / "files" / "nodelist" / "NODELIST.Z52"));
  EXPECT_TRUE(fs::exists(root / "ticsave" / "hub00352.tic"));
  EXPECT_FALSE(fs::exists(root / "protinbound" / "hub00352.tic"));
  EXPECT_TRUE(fs::exists(root / "outbound" / "13eb002b.hlo"));
  EXPECT_TRUE(fs::exists(root / "outbound" / "13eb002a.pnt" / "00000001.hlo"));
  size_t tics = 0;
  for (const auto& entry : fs::directory_iterator(root / "ticout")) {
    tics += entry.path().extension() == ".tic";
  }
  EXPECT_EQ(2u, tics);
  EXPECT_EQ("1 End", node.log().back());
}

}  // namespace
}  // namespace movra_test
