// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "frame/run_sequence.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

// The program's steps in the one order, whatever the order of the table's rows.
TEST(RunSequenceTest, TheProgramsStepsRunInTheOneOrder) {
  std::vector<std::string_view> names;
  for (const Command* step : runSequence(commands())) names.push_back(step->name);
  EXPECT_EQ((std::vector<std::string_view>{"recover", "retry", "scan", "retoss", "toss", "hatch",
                                           "send", "purge", "filelist", "clean", "ffix"}),
            names);
}

// The steps' shared record, in call order. An Operation is a plain function pointer and can
// capture nothing, so the record lives outside the test.
std::vector<std::string> calls;

// Stands for a step of every run: its row has a null `asked`, so no flag is needed.
void always(RunParts&) {
  calls.push_back("retry");
}
void scan(RunParts&) {
  calls.push_back("scan");
}
void toss(RunParts&) {
  calls.push_back("toss");
}
void clean(RunParts&) {
  calls.push_back("clean");
}

TEST(RunSequenceTest, RunsRequestedStepsByTheirPlacesOnce) {
  // The rows are out of order on purpose: places 3, 4, 0, 2, 1 sort to retry, scan, toss, clean.
  // "quiet" has place 0 and no operation, so runSequence drops it although its flag is set below.
  const Command table[] = {
      {"toss", &CommandLine::doToss, nullptr, "", 3, toss},
      {"clean", &CommandLine::doClean, nullptr, "", 4, clean},
      {"quiet", &CommandLine::quiet, nullptr, "", 0, nullptr},
      {"scan", &CommandLine::doScan, nullptr, "", 2, scan},
      {"retry", nullptr, nullptr, "", 1, always},
  };
  corvane::Config config;
  CommandLine cl;
  cl.doToss = true;
  cl.doScan = true;
  cl.quiet = true;
  std::string version = "v";
  RunContext context{config, cl, version};
  Delivery delivery{context};
  RunParts run{context, delivery};
  calls.clear();
  runCommands(runSequence(table), run);
  // "clean" is in the sequence, but doClean was not set, so runCommands passes over it.
  EXPECT_EQ((std::vector<std::string>{"retry", "scan", "toss"}), calls);
}

}  // namespace
}  // namespace movra
