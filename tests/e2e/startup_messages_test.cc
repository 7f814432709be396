// What a sysop is told at start-up: refusals on the console, missing directories in the log, a
// robot area that is no netmail area, and the sample node's robot scan.
#include <gtest/gtest.h>

#include <filesystem>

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

TEST(StartupMessagesTest, MissingDirectoriesAreLoggedOnceEach) {
  Node node;
  fs::remove_all(node.path("in"));
  fs::remove_all(node.path("pass"));
  node.line("outbound $configDir/outbound").line("localInboundDir $configDir/in");
  RunResult r = node.run({"-q", "toss"});
  EXPECT_EQ(0, r.exitCode) << r.err;
  std::vector<std::string> nines;
  for (const std::string& line : node.log()) {
    if (line.rfind("9 ", 0) == 0) nines.push_back(line);
  }
  EXPECT_EQ((std::vector<std::string>{
                "9 Directory " + node.path("in/") + " (localInboundDir) does not exist",
                "9 Directory " + node.path("pass/") + " (passFileAreaDir) does not exist",
                "9 Directory " + node.path("outbound/") + " (outbound) does not exist",
            }),
            nines);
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
