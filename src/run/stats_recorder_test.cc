// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "run/stats_recorder.h"

#include <gtest/gtest.h>

#include <ctime>

#include "msgbase/durable.h"
#include "test_support.h"

namespace movra {
namespace {

using Line = StatsRecorder::Line;

const std::vector<Line> kTossedAndForwarded = {
    {StatsKind::kToss, "NODELIST", "2:5020/2", 10},
    {StatsKind::kForward, "NODELIST", "2:5020/3", 10},
    {StatsKind::kForward, "NODELIST", "2:5020/4", 10},
};

std::string line(int64_t time, const char* kind, const char* link, const char* unit) {
  return std::to_string(time) + " " + kind + " NODELIST " + link + " 10 " + unit + "\n";
}

// What the record holds after work taken up again is counted: only the files an earlier
// attempt did not count, and nothing for work this run counted already.
TEST(StatsRecorderTest, WorkTakenUpAgainIsNotCountedTwice) {
  const int64_t made = static_cast<int64_t>(std::time(nullptr)) - 60;
  struct Case {
    const char* what;
    std::string before;  // in the record
    size_t added;        // lines the recorder adds
  };
  const Case cases[] = {
      {"nothing counted yet", "", 3},
      {"all of it counted",
       line(made, "toss", "2:5020/2", "job-5-1.100") +
           line(made, "forward", "2:5020/3", "job-5-1.100") +
           line(made, "forward", "2:5020/4", "job-5-1.100"),
       0},
      {"cut short by a power loss after one line", line(made, "toss", "2:5020/2", "job-5-1.100"),
       2},
      {"another work of the name, older", line(made - 9000, "toss", "2:5020/2", "job-5-1.100"), 3},
  };
  for (const Case& c : cases) {
    movra_test::ScopedTempDir dir;
    const std::string path = dir.file("stats.mvr");
    movra_test::writeFile(path, c.before);
    StatsRecorder recorder;
    recorder.start(path, 400);
    recorder.count("job-5-1.100", made, kTossedAndForwarded, true);
    recorder.count("job-5-1.100", made, kTossedAndForwarded, true);  // a second attempt
    recorder.write();
    EXPECT_EQ(movra_test::splitLines(c.before).size() + c.added,
              movra_test::splitLines(movra_test::readFile(path)).size())
        << c.what;
  }
}

// The lines held back reach the file with the next commit, in one append, and not before.
TEST(StatsRecorderTest, HeldLinesAreWrittenByTheNextCommit) {
  movra_test::ScopedTempDir dir;
  const std::string path = dir.file("stats.mvr");
  {
    StatsRecorder recorder;
    recorder.start(path, 400);
    recorder.count("job-1-0.1", 1, kTossedAndForwarded, false);
    recorder.count("job-1-1.1", 1, kTossedAndForwarded, false);
    EXPECT_EQ(6u, movra_test::splitLines(recorder.held()).size());
    EXPECT_FALSE(std::filesystem::exists(path));
    std::string err;
    ASSERT_TRUE(msgbase::commitWrites(&err)) << err;
    EXPECT_EQ("", recorder.held());
    EXPECT_EQ(6u, movra_test::splitLines(movra_test::readFile(path)).size());
  }
  std::string err;
  ASSERT_TRUE(msgbase::commitWrites(&err)) << "the recorder gone, a commit calls nothing";

  StatsRecorder off;
  off.start(path, 0);
  off.count("job-1-2.1", 1, kTossedAndForwarded, false);
  off.write();
  EXPECT_EQ(6u, movra_test::splitLines(movra_test::readFile(path)).size()) << "0 days: none";
}

}  // namespace
}  // namespace movra
