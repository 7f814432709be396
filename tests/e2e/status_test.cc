// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// movra status: what waits per link and inbound, and the last toss, in text and JSON.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "node.h"
#include "test_platform.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// Our address 2:5020/1. A 2:5020/2 sends; B 2:5020/3 is paused; C 2:5020/4 has a filebox.
class StatusTest : public ::testing::Test {
 protected:
  StatusTest() {
    node_.line("  ticPassword pwa")
        .line("outbound $configDir/out")
        .line("ticOutDir $configDir/ticout")
        .line("fileBoxesDir $configDir/boxes")
        .line("lockFile $configDir/movra.lck")
        .line("screenLogLevels \"\"")
        .line("Link 2:5020/3")
        .line("  pauseFlags 2")
        .line("Link 2:5020/4")
        .line("  useFileBox")
        .line("FileArea NODELIST $configDir/files/nodelist 2:5020/2 2:5020/3 2:5020/4");
  }

  // Writes `content` to `relative`, last written `age` seconds ago.
  void place(const std::string& relative, const std::string& content, int age) {
    writeFile(node_.path(relative), content);
    fs::last_write_time(node_.path(relative),
                        fs::file_time_type::clock::now() - std::chrono::seconds(age));
  }

  static std::string tic(const std::string& to) {
    return "File F.ZIP\r\nArea NODELIST\r\nFrom 2:5020/1\r\nTo " + to + "\r\n";
  }

  // Every state a status shows, after one toss that left its record.
  void layOut() {
    node_.receive("in", "a.tic", "NODELIST.Z12", "nodelist", "NODELIST",
                  "From 2:5020/2\r\nPw pwa\r\n");
    ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
    // The toss forwarded to C's filebox; B is paused. Now the rest, as other runs leave it.
    place("busy/busy.mvr/0000beef.tic", tic("2:5020/3"), 7300);
    place("busy/busy.mvr/0000bee0.tic", tic("2:5020/3"), 60);
    place("busy/busy.mvr/longer-name.tic", tic("2:5020/3"), 60);  // not parked by a toss
    place("ticout/00001234.tic", tic("2:5020/2"), 10);
    place("sent/a.zip", std::string(1000, 'a'), 0);
    place("sent/b.zip", std::string(24, 'b'), 0);
    place("out/139c0002.flo",
          "~" + node_.path("sent/old.zip") + "\n" + node_.path("sent/a.zip") + "\r\n^" +
              node_.path("sent/b.zip") + "\n",
          0);
    place("out/139c0002.bsy", std::to_string(getpid()) + "\n", 300);  // a live other program
    // Nobody's any more; past 32 bits, where long ends on Windows.
    place("out/139c0003.bsy", "4294967297\n", 90000);
    place("in/x.sec", "", 0);
    place("in/y.bad", "", 0);
    place("in/y2.bad", "", 0);
    place("in/z.dup", "", 0);
    place("protin/w.tic", "", 0);
  }

  Node node_;
};

TEST_F(StatusTest, TextShowsEveryLinkInboundAndTheLastToss) {
  layOut();
  RunResult r = node_.run({"-q", "status"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("", r.err);
  std::vector<std::string> lines = splitLines(r.out);
  ASSERT_EQ(14u, lines.size()) << r.out;
  EXPECT_EQ("Link             parked  oldest pending   flow     bytes busy          paused",
            lines[0]);
  EXPECT_EQ("2:5020/2              0       -       1      2    1.0 KB peer 5m       -", lines[1]);
  EXPECT_EQ("2:5020/3              2   2h01m       0      0       0 B stale 1d01h   yes", lines[2]);
  EXPECT_EQ("2:5020/4              0       -       1      0       0 B -             -", lines[3]);
  EXPECT_EQ("", lines[4]);
  EXPECT_EQ("Inbound       tic   sec   acs   bad   ntu   dup  directory", lines[5]);
  EXPECT_TRUE(std::regex_match(
      lines[6], std::regex("local           0     0     0     0     0     0  .*localin[/\\\\]")))
      << lines[6];
  EXPECT_TRUE(std::regex_match(
      lines[7], std::regex("protected       1     0     0     0     0     0  .*protin[/\\\\]")))
      << lines[7];
  EXPECT_TRUE(std::regex_match(
      lines[8], std::regex("unprotected     0     1     0     2     0     1  .*in[/\\\\]")))
      << lines[8];
  EXPECT_TRUE(std::regex_match(
      lines[10],
      std::regex(
          "Last toss: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\(\\d+s ago\\), took \\d+s")))
      << lines[10];
  EXPECT_EQ("  1 tossed, 1 forwarded, 0 rejected, 0 dupes, 0 failures", lines[11]);
  EXPECT_EQ("", lines[12]);
  EXPECT_EQ("Unfinished work: none", lines[13]);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
}

TEST_F(StatusTest, JsonHoldsTheSameFields) {
  layOut();
  RunResult r = node_.run({"status", "--json"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ('{', r.out[0]) << "no banner before the JSON";
  auto has = [&](const std::string& pattern) {
    EXPECT_TRUE(std::regex_search(r.out, std::regex(pattern))) << pattern << "\n" << r.out;
  };
  has("\"time\": \\d+,\n");
  has("\\{\"address\": \"2:5020/2\", \"parked\": 0, \"parkedOldestAge\": null, \"pendingTics\": 1, "
      "\"flowLines\": 2, \"flowBytes\": 1024, \"busy\": \\{\"owner\": \"peer\", \"pid\": " +
      std::to_string(getpid()) + ", \"age\": 30\\d\\}, \"pauseFlags\": 0, \"paused\": false\\}");
  has("\\{\"address\": \"2:5020/3\", \"parked\": 2, \"parkedOldestAge\": 730\\d, \"pendingTics\": "
      "0, "
      "\"flowLines\": 0, \"flowBytes\": 0, \"busy\": \\{\"owner\": \"stale\", \"pid\": 4294967297, "
      "\"age\": 900\\d\\d\\}, \"pauseFlags\": 2, \"paused\": true\\}");
  has("\\{\"address\": \"2:5020/4\", \"parked\": 0, \"parkedOldestAge\": null, \"pendingTics\": 1, "
      "\"flowLines\": 0, \"flowBytes\": 0, \"busy\": null, \"pauseFlags\": 0, \"paused\": "
      "false\\}");
  has("\\{\"name\": \"unprotected\", \"directory\": \"[^\"]*(/|\\\\\\\\)in(/|\\\\\\\\)\", \"tic\": "
      "0, \"sec\": 1, "
      "\"acs\": 0, \"bad\": 2, \"ntu\": 0, \"dup\": 1\\}");
  has("\"lastToss\": \\{\"started\": \\d+, \"ended\": \\d+, \"tossed\": 1, \"forwarded\": 1, "
      "\"rejected\": 0, \"dupes\": 0, \"failures\": 0, \"quarantined\": 0, "
      "\"waitingForSpace\": 0\\},\n"
      "  \"lastPurge\": null,\n  \"unfinished\": \\[\\],\n  \"inProgress\": \\[\\]\n\\}\n$");
}

// A toss holds the lock and a busy file while a command it runs for the file still works;
// status runs beside it, does not wait for the lock, and tells that busy file is ours.
TEST_F(StatusTest, RunsBesideATossAndKnowsItsBusyFile) {
  if (onWindows()) GTEST_SKIP() << "the command is a POSIX shell script";
  node_.line("FileCommand NODELIST * \"sleep 3; true\"");
  node_.receive("in", "a.tic", "NODELIST.Z12", "nodelist", "NODELIST",
                "From 2:5020/2\r\nPw pwa\r\n");
  int toss = node_.start({"-q", "toss"});
  ASSERT_GT(toss, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!fs::exists(node_.path("files/nodelist/files.bbs")) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!fs::exists(node_.path("files/nodelist/files.bbs"))) {
    node_.kill(toss);
    node_.wait(toss);
    FAIL() << "the toss placed no file within a minute";
  }
  place("out/139c0003.bsy", std::to_string(toss) + "\n", 0);
  RunResult r = node_.runAsIs({"-q", "status"});
  EXPECT_EQ(0, r.exitCode) << r.err;
  // Its age is that of the run, which a loaded machine may take a second to get to.
  EXPECT_TRUE(std::regex_search(
      r.out,
      std::regex("2:5020/3              0       -       0      0       0 B ours [01]s       yes")))
      << r.out;
  // Its record is work in progress, not work left unfinished.
  EXPECT_NE(std::string::npos,
            r.out.find("\nUnfinished work: none\nIn progress: 1 (of runs still working)\n"))
      << r.out;
  EXPECT_TRUE(fs::exists(node_.path("movra.lck"))) << "the toss still runs";
  fs::remove(node_.path("out/139c0003.bsy"));
  EXPECT_EQ(0, node_.wait(toss));
}

}  // namespace
}  // namespace movra_test
