#include "frame/run_sequence.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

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
  cl.doToss = true;
  cl.doScan = true;
  std::string version = "v";
  RunContext context{config, cl, version};
  calls.clear();
  runCommands(table, context);
  EXPECT_EQ((std::vector<std::string>{"retry", "scan", "toss"}), calls);
}

}  // namespace
}  // namespace movra
