// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "run/stats_record.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace movra {
namespace {

TEST(StatsRecordTest, LinesReadBackAsWritten) {
  const StatsEntry entries[] = {
      {1767398400, StatsKind::kToss, "NODELIST", "2:5020/2", 123456, "job-4242-7.1767398390"},
      {1, StatsKind::kHatch, "TOOLS", "", 0, "job-1-0.0"},
      {1767398400, StatsKind::kPass, "", "2:5020/3.7@fidonet", uint64_t{5} << 40, "job-9-9.9"},
  };
  for (const StatsEntry& entry : entries) {
    const std::string line = statsLine(entry);
    ASSERT_EQ('\n', line.back());
    StatsEntry back;
    ASSERT_TRUE(parseStatsLine(std::string_view(line).substr(0, line.size() - 1), &back)) << line;
    EXPECT_EQ(entry.time, back.time);
    EXPECT_EQ(entry.kind, back.kind);
    EXPECT_EQ(entry.area, back.area);
    EXPECT_EQ(entry.link, back.link);
    EXPECT_EQ(entry.bytes, back.bytes);
    EXPECT_EQ(entry.unit, back.unit);
  }
  EXPECT_EQ("1 hatch TOOLS - 0 job-1-0.0\n", statsLine(entries[1]));
}

TEST(StatsRecordTest, WhatIsNoLineOfTheRecordIsRefused) {
  const char* const bad[] = {
      "",
      "garbage",
      "1767398400 toss NODELIST 2:5020/2 123456",             // cut short
      "1767398400 toss NODELIST 2:5020/2 12",                 // cut short in a number
      "1767398400 toss NODELIST 2:5020/2 123456 job-1 more",  // a field too many
      "1767398400 tossed NODELIST 2:5020/2 1 job-1",          // no such kind
      "-5 toss NODELIST 2:5020/2 1 job-1",
      "1767398400 toss NODELIST 2:5020/2 -1 job-1",
      "1767398400 toss NODELIST 2:5020/2 1x job-1",
      "99999999999999999999 toss NODELIST 2:5020/2 1 job-1",  // does not fit
      "1767398400  toss NODELIST 2:5020/2 1 job-1",           // an empty field
      "\0\0\0\0 toss NODELIST 2:5020/2 1 job-1",
  };
  for (const char* line : bad) {
    StatsEntry entry;
    EXPECT_FALSE(parseStatsLine(line, &entry)) << line;
  }
  StatsEntry entry;
  EXPECT_TRUE(parseStatsLine("1 send A 2:5020/2 1 job-1\r", &entry)) << "a line end of CR LF";
}

// Lines that cross the blocks the reader takes come whole; a last line without its line feed
// is left out and counted.
TEST(StatsRecordTest, LinesAreReadWholeAcrossBlocks) {
  movra_test::ScopedTempDir dir;
  std::string text;
  const std::string line = "1767398400 forward NODELIST 2:5020/2 123456 job-4242-7.1767398390";
  for (int i = 0; i < 40000; ++i) text += line + "\n";  // more than two blocks
  movra_test::writeFile(dir.file("stats.mvr"), text + "1767398400 for");
  size_t whole = 0;
  uint64_t torn = 0;
  std::string err;
  ASSERT_TRUE(readStatsLines(
      dir.file("stats.mvr"), [&](std::string_view l) { whole += l == line; }, &err, &torn));
  EXPECT_EQ(40000u, whole);
  EXPECT_EQ(1u, torn);
  EXPECT_TRUE(readStatsLines(
      dir.file("none.mvr"), [](std::string_view) { FAIL(); }, &err))
      << "no record yet is an empty one";
}

}  // namespace
}  // namespace movra
