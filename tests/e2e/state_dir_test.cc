// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The state directory: movra's own records (the dupe base, the last toss, the MSGID serial, the
// records of unfinished work) kept out of the outbound and the log directory, and taken over once
// from the places they had before it was set.
#include <gtest/gtest.h>

#include <filesystem>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// Our 2:5020/1; 2:5020/2 sends NODELIST, 3:100/1 gets it.
class StateDirTest : public ::testing::Test {
 protected:
  StateDirTest() {
    node_.line("  ticPassword pwa")
        .line("Link 3:100/1")
        .line("outbound $configDir/out")
        .line("screenLogLevels \"\"")
        .line("dupeHistory 10")
        .line("FileArea NODELIST $configDir/files/nodelist 2:5020/2 3:100/1");
  }

  void receive(const std::string& tic, const std::string& content) {
    node_.receive("in", tic, "NODELIST.Z12", content, "NODELIST", "From 2:5020/2\r\nPw pwa\r\n");
  }
  std::vector<std::string> names(const std::string& dir) const {
    return entryNames(node_.path(dir));
  }
  std::vector<std::string> moves() const {
    std::vector<std::string> found;
    for (const std::string& line : node_.log()) {
      if (line.find(" into the state directory: ") != std::string::npos) found.push_back(line);
    }
    return found;
  }
  std::string moved(const std::string& from, const std::string& to) const {
    return "6 Moved " + node_.path(from) + " into the state directory: " + node_.path(to);
  }

  Node node_;
};

// A node that kept its state beside the busy directory (here busy/) and in the log directory gets
// a stateDir: the next run moves the dupe base, the last toss and purge, the MSGID serial and the
// record of a run that died into it, finishes that run's work from there, and moves nothing a
// second time.
TEST_F(StateDirTest, ARunTakesOverWhatEarlierRunsKeptElsewhereOnce) {
  receive("a.tic", "nodelist of friday");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  // A toss that dies (exit 70) before it serves 3:100/1, whose outbound cannot be made.
  fs::remove_all(node_.path("out.003"));
  writeFile(node_.path("out.003"), "");
  receive("b.tic", "nodelist of saturday");
  ASSERT_EQ(70, node_.run({"-q", "toss"}).exitCode);
  // Its work record and its busy mark, which stays where it is and is removed from there.
  const std::vector<std::string> left = names("busy/busy.mvr.work");
  ASSERT_EQ(2u, left.size()) << ::testing::PrintToString(left);
  ASSERT_EQ(0u, left[0].rfind("job-", 0));
  ASSERT_EQ(0u, left[1].rfind("owner-", 0));
  const std::string record = left[0];
  writeFile(node_.path("log/movra.msgid"), "12345678\n");
  writeFile(node_.path("busy/lastpurge.mvr"), "files 2\n");
  const std::string counted = "1767398400 toss NODELIST 2:5020/2 5 job-1-0.1\n";
  writeFile(node_.path("busy/stats.mvr"), counted);
  fs::remove(node_.path("out.003"));

  node_.line("stateDir $configDir/state");
  RunResult r = node_.run({"-q", "toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ((std::vector<std::string>{moved("busy/busy.mvr.work/" + record, "state/work/" + record),
                                      moved("busy/dupes.mvr", "state/dupes.mvr"),
                                      moved("busy/lasttoss.mvr", "state/lasttoss.mvr"),
                                      moved("busy/lastpurge.mvr", "state/lastpurge.mvr"),
                                      moved("busy/stats.mvr", "state/stats.mvr"),
                                      moved("log/movra.msgid", "state/movra.msgid")}),
            moves());
  EXPECT_TRUE(
      node_.logged("6 Taking up the unfinished work for NODELIST.Z12 in filearea NODELIST"));
  EXPECT_NE("", readFile(node_.path("out.003/00640001.flo")));
  EXPECT_EQ((std::vector<std::string>{}), names("busy/busy.mvr.work"));
  EXPECT_EQ((std::vector<std::string>{"dupes.mvr", "lastpurge.mvr", "lasttoss.mvr", "movra.msgid",
                                      "stats.mvr", "work"}),
            names("state"));
  EXPECT_EQ((std::vector<std::string>{}), names("state/work"));
  EXPECT_EQ("12345678\n", readFile(node_.path("state/movra.msgid")));
  EXPECT_EQ("files 2\n", readFile(node_.path("state/lastpurge.mvr")));
  EXPECT_EQ(0u, readFile(node_.path("state/stats.mvr")).find(counted)) << "appended to";
  EXPECT_FALSE(fs::exists(node_.path("busy/dupes.mvr")));
  EXPECT_FALSE(fs::exists(node_.path("busy/lasttoss.mvr")));

  // The dupe base moved is the one in use: the file tossed before is a dupe.
  receive("c.tic", "nodelist of friday");
  fs::remove(node_.path("log/movra.log"));
  r = node_.run({"-q", "toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ((std::vector<std::string>{}), moves());
  EXPECT_TRUE(fs::exists(node_.path("in/c.dup")));
  EXPECT_FALSE(fs::exists(node_.path("busy/dupes.mvr")));
}

// What the new place holds already is never replaced: the earlier file stays where it is, said at
// level 9 on every run; an earlier record left so is work that waits (exit 71).
TEST_F(StateDirTest, WhatTheStateDirectoryHoldsIsNotReplaced) {
  struct Case {
    const char* name;
    std::string earlier, now;
    int exitCode;
  } cases[] = {
      {"the MSGID serial", "log/movra.msgid", "state/movra.msgid", 0},
      {"a record kept aside", "busy/busy.mvr.work/bad-job-2147483000-0",
       "state/work/bad-job-2147483000-0", 71},
  };
  node_.line("stateDir $configDir/state");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(node_.path(c.earlier), "earlier\n");
    writeFile(node_.path(c.now), "now\n");
    for (int run = 0; run < 2; ++run) {
      fs::remove(node_.path("log/movra.log"));
      EXPECT_EQ(c.exitCode, node_.run({"-q", "toss"}).exitCode);
      EXPECT_TRUE(node_.logged("9 Left " + node_.path(c.earlier) +
                               " where it is: " + node_.path(c.now) + " exists already"));
      EXPECT_EQ("earlier\n", readFile(node_.path(c.earlier)));
      EXPECT_EQ("now\n", readFile(node_.path(c.now)));
    }
    fs::remove(node_.path(c.earlier));
  }
}

// A state directory that holds the state files already (the one that holds busyDir here) moves
// none of them and says nothing of them.
TEST_F(StateDirTest, AStateDirectoryHoldingTheFilesAlreadyMovesNothing) {
  node_.line("stateDir $configDir/busy");
  receive("a.tic", "nodelist of friday");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  receive("b.tic", "nodelist of friday");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  EXPECT_EQ((std::vector<std::string>{}), moves());
  EXPECT_FALSE(node_.logged("9 Left " + node_.path("busy/dupes.mvr") +
                            " where it is: " + node_.path("busy/dupes.mvr") + " exists already"));
  EXPECT_TRUE(fs::exists(node_.path("in/b.dup")));
}

// movra makes its state directory; one that cannot be made stops the run before anything is done.
TEST_F(StateDirTest, AStateDirectoryThatCannotBeMadeStopsTheRun) {
  node_.line("stateDir $configDir/state/of/movra");
  ASSERT_EQ(0, node_.run({"-q"}).exitCode);
  EXPECT_TRUE(fs::is_directory(node_.path("state/of/movra")));

  writeFile(node_.path("taken"), "a file where a directory belongs");
  node_.line("stateDir $configDir/taken/state");
  RunResult r = node_.run({"-q", "toss"});
  EXPECT_EQ(1, r.exitCode);
  const std::string config = node_.config();
  const size_t line = std::count(config.begin(), config.begin() + config.rfind("stateDir"), '\n');
  const std::string refusal = node_.path("movra.conf") + ":" + std::to_string(line + 1) +
                              ": stateDir " + node_.path("taken/state") +
                              static_cast<char>(fs::path::preferred_separator) +
                              " cannot be made: Not a directory";
  EXPECT_EQ(refusal + "\nWrong config file, exit.\n", r.err);
  EXPECT_TRUE(node_.logged("9 " + refusal));
}

}  // namespace
}  // namespace movra_test
