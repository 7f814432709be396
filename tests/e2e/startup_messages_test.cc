// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What a sysop is told at start-up: refusals on the console, the mailer's directories that are
// missing, missing area directories in the log, a robot area that is no netmail area, and the
// sample node's robot scan.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "msgbase/process.h"
#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// A configuration that start-up refuses says why on standard error, also with -q and without a
// log; when the log shows its level-9 lines on the console, they are not printed twice.
TEST(StartupMessagesTest, RefusalsReachTheConsole) {
  const std::string refusal = "At least one link must be specified\nWrong config file, exit.\n";
  struct Case {
    std::vector<std::string> args;
    bool withLog;
    std::string err;
  } cases[] = {
      {{"-q", "toss"}, true, refusal},
      {{"toss"},
       false,
       "You have no logFileDir in your config, there will be no log created" + refusal},
      {{"toss"}, true, ""},  // shown through the log's echo on standard output
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    Node node;
    node.without("Link");
    if (!c.withLog) node.without("logFileDir");
    RunResult r = node.run(c.args);
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ(c.err, r.err);
    if (c.err.empty()) {
      EXPECT_NE(std::string::npos, r.out.find(" Wrong config file, exit.\n")) << r.out;
    }
  }
}

// Every entry under the node's directory but the configuration, the log and the run's output.
std::set<std::string> treeOf(const Node& node) {
  const std::set<std::string> ignored = {"movra.conf", "log/movra.log", "stdout.txt", "stderr.txt"};
  std::set<std::string> entries;
  const fs::path root = node.path("");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).generic_string();
    if (!ignored.count(relative)) entries.insert(relative);
  }
  return entries;
}

// "file:line: " of the configuration line that sets `keyword`.
std::string placeOf(const Node& node, const std::string& keyword) {
  const std::vector<std::string> lines = splitLines(node.config());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(keyword + " ", 0) == 0) {
      return node.path("movra.conf") + ":" + std::to_string(i + 1) + ": ";
    }
  }
  return "";
}

// The mailer's directories and the log's are never made: one that is missing or is a file is a
// configuration error naming the setting's place, and the run does nothing, lock released. The
// inbounds matter only to the commands that toss.
TEST(StartupMessagesTest, AMissingOrMistakenDirectoryStopsTheRun) {
  struct Case {
    const char* keyword;
    const char* dir;
    bool file;  // a file stands where the directory belongs
    std::vector<std::string> args;
    bool refused;
  } cases[] = {
      {"logFileDir", "log", false, {"-q", "filelist", "list.txt"}, true},
      {"outbound", "out", false, {"-q", "filelist", "list.txt"}, true},
      {"outbound", "out", true, {"-q", "toss"}, true},
      {"inboundDir", "in", false, {"-q", "toss"}, true},
      {"inboundDir", "in", true, {"-q", "toss"}, true},
      {"protectedInboundDir", "protin", false, {"-q", "retoss"}, true},
      {"localInboundDir", "localin", true, {"-q", "scan", "toss"}, true},
      {"inboundDir", "in", false, {"-q", "filelist", "list.txt"}, false},
      {"localInboundDir", "localin", false, {"-q", "clean"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + (c.file ? " a file, " : " missing, ") + c.args[1]);
    Node node;
    node.line("outbound $configDir/out").line("lockFile $configDir/movra.lck");
    node.receive("protin", "a.tic", "A.ZIP", "a", "FILES", "From 2:5020/2\r\n");
    fs::remove_all(node.path(c.dir));
    if (c.file) writeFile(node.path(c.dir), "a file where a directory belongs");
    std::vector<std::string> args = c.args;
    if (args[1] == "filelist") args[2] = node.path(args[2]);
    writeFile(node.path("movra.conf"), node.config());
    const std::set<std::string> before = treeOf(node);
    RunResult r = node.runAsIs(args);
    if (!c.refused) {
      EXPECT_EQ(0, r.exitCode) << r.err;
      continue;
    }
    // A directory setting ends with the platform's separator.
    const std::string refusal = placeOf(node, c.keyword) + c.keyword + " " + node.path(c.dir) +
                                static_cast<char>(fs::path::preferred_separator) +
                                (c.file ? " is no directory" : " does not exist");
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ(refusal + "\nWrong config file, exit.\n", r.err);
    EXPECT_EQ(before, treeOf(node));
    if (std::string(c.keyword) != "logFileDir") {
      EXPECT_TRUE(node.logged("9 " + refusal));
    }
  }
}

// Area and passthrough directories are movra's own: made when a file goes there, logged once
// each when they are missing at start-up.
TEST(StartupMessagesTest, MissingAreaDirectoriesAreLoggedOnceEach) {
  Node node;
  fs::remove_all(node.path("pass"));
  node.line("fileAreaBaseDir $configDir/pass");
  RunResult r = node.run({"-q", "toss"});
  EXPECT_EQ(0, r.exitCode) << r.err;
  std::vector<std::string> nines;
  for (const std::string& line : node.log()) {
    if (line.rfind("9 ", 0) == 0) nines.push_back(line);
  }
  EXPECT_EQ((std::vector<std::string>{
                "9 Directory " + node.path("pass/") + " (fileAreaBaseDir) does not exist",
            }),
            nines);
}

// A configuration edit that a killed run left (a whole copy of the file, passwords and all) is
// removed by the next run, beside the main file and beside every included one; the temporary
// of a process that still runs stays.
TEST(StartupMessagesTest, TheNextRunRemovesTheEditsKilledRunsLeft) {
  Node node;
  writeFile(node.path("areas/areas.conf"), "FileArea A $configDir/files/a\n");
  node.line("include areas/areas.conf");
  const std::string ended = "2147483646";  // above every system's largest process id
  const std::string running = std::to_string(msgbase::currentProcessId());
  const std::string left[] = {".movra.conf.edit-" + ended + "-0.tmp",
                              "areas/.areas.conf.edit-" + ended + "-4.tmp"};
  const std::string kept = "areas/.areas.conf.edit-" + running + "-1.tmp";
  for (const std::string& name : left) writeFile(node.path(name), "address 2:5020/1\n");
  writeFile(node.path(kept), "address 2:5020/1\n");
  ASSERT_EQ(0, node.run({"-q", "toss"}).exitCode);
  for (const std::string& name : left) EXPECT_FALSE(fs::exists(node.path(name))) << name;
  EXPECT_TRUE(fs::exists(node.path(kept)));
}

TEST(StartupMessagesTest, RobotAreaMustNameANetmailArea) {
  Node node;
  node.line("EchoArea ANNOUNCE $configDir/msg/announce").line("robotArea ANNOUNCE");
  RunResult r = node.run({"scan"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ(node.path("movra.conf") +
                ":11: robotArea \"ANNOUNCE\" is no NetmailArea\n"
                "robotArea ANNOUNCE\n"
                "          ^\n",
            r.err);
}

// The sample node as shipped: its robot scan and its toss run without an error.
TEST(StartupMessagesTest, SampleNodeScansAndTossesCleanly) {
  Node node;
  copyTree(MOVRA_SOURCE_DIR "/examples/node", node.path(""));
  RunResult r = node.runAsIs({"-q", "scan", "toss"});
  EXPECT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("", r.err);
  for (const std::string& line : node.log()) EXPECT_NE('9', line[0]) << line;
  EXPECT_TRUE(node.logged("1 Scanning NETMAIL"));
}

}  // namespace
}  // namespace movra_test
