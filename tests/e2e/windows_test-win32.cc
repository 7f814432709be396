// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What differs in the Windows builds: commands for arriving files go through cmd.exe, a filebox
// gets a copy where no hard link can be made, and the sample node tosses as on Linux.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include "corvane/file_status.h"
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

// The backup-stream build finds no link where the system has no BackupWrite (wine has none):
// the filebox then gets a copy, and the log says which of the two it got.
TEST(WindowsTest, FileboxGetsALinkOrElseACopy) {
  Node node;
  node.line("outbound $configDir/out")
      .line("fileBoxesDir $configDir/boxes")
      .line("Link 2:5020/4")
      .line("  useFileBox")
      .line("FileArea BOXED $configDir/files/nodelist 2:5020/4");
  const std::string file = node.path("files/nodelist/NODELIST.Z12");
  writeFile(file, "nodelist data");
  RunResult r = node.run({"-q", "send", "NODELIST.Z12", "BOXED", "2:5020/4"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  const std::string boxed = node.path("boxes/2.5020.4.0/NODELIST.Z12");
  EXPECT_EQ("nodelist data", readFile(boxed));
  const bool linked = linkCount(file) == 2;
  EXPECT_TRUE(node.logged((linked ? "S Linked: " : "S Copied: ") + file)) << linked;
  EXPECT_TRUE(node.logged("S     to: " + boxed));
  EXPECT_EQ(linked, corvane::sameFile(file, boxed));
}

// The node tree as a Windows network's file base is reached (\\\\server\\share) and in the long
// forms (\\\\?\\C:, \\\\?\\UNC): every setting, the include, the flow lines and the filebox keep
// the root whole. scripts/windows.sh maps the shares \\\\movra\\c and \\\\movra\\z onto the drives.
TEST(WindowsTest, NetworkAndLongPathsAreKeptWhole) {
  const std::string temp = fs::temp_directory_path().string();
  ASSERT_EQ(':', temp.at(1)) << temp;
  const std::string share = std::string("movra\\") + char(std::tolower(temp[0])) + temp.substr(2);
  // A wine just started may not see the shares at once.
  bool mapped = false;
  for (int attempt = 0; attempt < 50 && !mapped; ++attempt) {
    mapped = fs::is_directory("\\\\" + share);
    if (!mapped) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!mapped) GTEST_SKIP() << "wine maps no share \\\\" << share;
  for (const std::string& base : {"\\\\" + share, "\\\\?\\" + temp, "\\\\?\\UNC\\" + share}) {
    SCOPED_TRACE(base);
    Node node(base);
    writeFile(node.path("areas.conf"),
              "FileArea NODELIST " + node.path("files/nodelist") + " 2:5020/2 2:5020/3 2:5020/4\n");
    node.line("  ticPassword pwa")
        .line("outbound $configDir/out")
        .line("ticOutDir $configDir/ticout")
        .line("fileBoxesDir $configDir/boxes")
        .line("Link 2:5020/3")
        .line("Link 2:5020/4")
        .line("  useFileBox")
        .line("EchoArea ANNOUNCE $configDir/msg/announce")
        .line("announceArea ANNOUNCE")
        .line("include " + node.path("areas.conf"));
    node.receive("in", "a.tic", "NODELIST.Z12", "nodelist", "NODELIST",
                 "From 2:5020/2\r\nPw pwa\r\n");
    RunResult r = node.run({"-q", "toss"});
    std::string logText;
    for (const std::string& l : node.log()) logText += l + "\n";
    ASSERT_EQ(0, r.exitCode) << r.err << logText;
    const std::string placed = node.path("files/nodelist/NODELIST.Z12");
    EXPECT_EQ("nodelist", readFile(placed));
    std::vector<std::string> flow = splitLines(readText(node.path("out/139c0003.flo")));
    ASSERT_EQ(2u, flow.size());
    EXPECT_EQ(placed, flow[0]);
    const std::string ticDir = "^" + node.path("ticout") + "\\";
    EXPECT_EQ(ticDir, flow[1].substr(0, ticDir.size()));
    EXPECT_TRUE(fs::exists(flow[1].substr(1))) << flow[1];
    EXPECT_EQ("nodelist", readFile(node.path("boxes/2.5020.4.0/NODELIST.Z12")));
    EXPECT_TRUE(node.logged("7 Post report message to ANNOUNCE area"));
    EXPECT_TRUE(fs::exists(node.path("msg/announce/2.msg")));  // 1.msg holds the high-water mark
    EXPECT_EQ("1 End", node.log().back());
  }
}

// Whether every line of `text` ends with CR LF.
bool crLfOnly(const std::string& text) {
  for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
    if (i == 0 || text[i - 1] != '\r') return false;
  }
  return !text.empty() && text.back() == '\n';
}

// Windows mailers and BBS software read CR LF: new flow files, files.bbs, the announcement list
// and the log get it, and a flow file a tool began with LF keeps LF.
TEST(WindowsTest, TextFilesForPeersAndSysopsEndLinesWithCrLf) {
  Node node;
  node.line("  ticPassword pwa")
      .line("outbound $configDir/out")
      .line("Link 2:5020/3")
      .line("Link 2:5020/4")
      .line("FileArea NODELIST $configDir/files/nodelist 2:5020/2 2:5020/3 2:5020/4");
  const std::string begunWithLf = node.path("out/139c0004.flo");
  writeFile(begunWithLf, "C:\\node\\other.zip\n");
  node.receive("in", "a.tic", "NODELIST.Z12", "nodelist", "NODELIST",
               "From 2:5020/2\r\nPw pwa\r\nDesc The nodelist\r\n");
  RunResult r = node.run({"-q", "toss", "annfile", node.path("new.txt")});
  ASSERT_EQ(0, r.exitCode) << r.err;
  for (const char* written :
       {"out/139c0003.flo", "files/nodelist/files.bbs", "new.txt", "log/movra.log"}) {
    EXPECT_TRUE(crLfOnly(readFile(node.path(written)))) << written;
  }
  const std::string kept = readFile(begunWithLf);
  EXPECT_EQ(std::string::npos, kept.find('\r')) << kept;
  EXPECT_EQ(3u, splitLines(kept).size()) << kept;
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
