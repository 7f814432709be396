/*
 * Checks the command table twice over: first that the table runSequence() returns has the expected
 * names, flags and operations in order, then that runCommands() picks entries by flag and runs
 * them in table order. The second test uses a small table of its own, whose stub operations append
 * their names to the shared list calls, so the list shows both what ran and when.
 */
#include "frame/run_sequence.h"

#include <gtest/gtest.h>

#include "filefix/scan.h"
#include "filelist/filelist.h"
#include "hatch/hatch.h"
#include "hatch/send.h"
#include "toss/busy_retry.h"
#include "toss/clean.h"
#include "toss/recover.h"
#include "toss/retoss.h"
#include "toss/toss.h"

namespace movra {
namespace {

// The program's own table: every command, its flag and its operation, in the one order.
TEST(RunSequenceTest, TheProgramsTableHoldsEveryCommandInOrder) {
  const struct {
    const char* name;
    bool CommandLine::*flag;
    Operation operation;
  } expected[] = {
      {"recover", nullptr, finishInterruptedWork},
      {"retry", nullptr, retryBusyTics},
      {"scan", &CommandLine::doScan, scanCommand},
      {"retoss", &CommandLine::doRetoss, putBackRejectedTics},
      {"toss", &CommandLine::doToss, tossInbound},
      {"hatch", &CommandLine::doHatch, hatchToArea},
      {"send", &CommandLine::doSend, sendCommand},
      {"filelist", &CommandLine::doFilelist, writeFilelist},
      {"clean", &CommandLine::doClean, cleanPassthroughDir},
      {"ffix", &CommandLine::doFfix, ffixCommand},
  };
  std::span<const CommandEntry> table = runSequence();
  // Fatal on a mismatch, since the loop below indexes expected by the size of the other table.
  ASSERT_EQ(std::size(expected), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_STREQ(expected[i].name, table[i].name);
    EXPECT_TRUE(expected[i].flag == table[i].flag);
    EXPECT_TRUE(expected[i].operation == table[i].operation);
  }
}

std::vector<std::string> calls;

void always(RunContext&) {
  calls.push_back("retry");
}
void scan(RunContext&) {
  calls.push_back("scan");
}
void toss(RunContext&) {
  calls.push_back("toss");
}
void clean(RunContext&) {
  calls.push_back("clean");
}

TEST(RunSequenceTest, RunsRequestedEntriesInTableOrderOnce) {
  const CommandEntry table[] = {
      {"retry", nullptr, always},
      {"scan", &CommandLine::doScan, scan},
      {"toss", &CommandLine::doToss, toss},
      {"clean", &CommandLine::doClean, clean},
  };
  corvane::Config config;
  CommandLine cl;
  // Toss is set before scan, yet scan is expected first: the table decides the order, not the
  // request.
  cl.doToss = true;
  cl.doScan = true;
  std::string version = "v";
  RunContext context{config, cl, version};
  calls.clear();
  runCommands(table, context);
  // "retry" has a null flag and runs unasked; "clean" is absent because doClean stayed false.
  EXPECT_EQ((std::vector<std::string>{"retry", "scan", "toss"}), calls);
}

}  // namespace
}  // namespace movra
