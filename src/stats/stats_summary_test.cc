// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "stats/stats_summary.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace movra {
namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t k2027Jan3 = 1798934400;  // a Sunday, 00:00 UTC

// Days are UTC days, weeks ISO weeks, whose year is that of their Thursday.
TEST(StatsSummaryTest, DaysAndWeeksAtTheTurnOfTheYear) {
  struct Case {
    int64_t now;
    int days;
    std::string firstDay, lastDay;
    std::vector<std::string> weeks;
  };
  const Case cases[] = {
      {k2027Jan3 + kDay - 1, 7, "2026-12-28", "2027-01-03", {"2026-W53"}},
      {k2027Jan3 + kDay, 2, "2027-01-03", "2027-01-04", {"2026-W53", "2027-W01"}},
      {1735516800, 1, "2024-12-30", "2024-12-30", {"2025-W01"}},  // a Monday of 2024
      {1704067200 - 1, 1, "2023-12-31", "2023-12-31", {"2023-W52"}},
  };
  for (const Case& c : cases) {
    StatsSummary s;
    std::string err;
    ASSERT_TRUE(summarizeStats("no-such-record", c.days, c.now, &s, &err)) << err;
    EXPECT_EQ(c.firstDay, s.firstDay);
    EXPECT_EQ(c.lastDay, s.lastDay);
    std::vector<std::string> weeks;
    for (const auto& [week, totals] : s.perWeek) weeks.push_back(week);
    EXPECT_EQ(c.weeks, weeks) << c.lastDay;
    EXPECT_EQ(static_cast<size_t>(c.days), s.perDay.size());
  }
}

// A line counts on the day of its time, in or out by its kind, for its area and its link.
TEST(StatsSummaryTest, EachLineCountsOnceOnItsDay) {
  movra_test::ScopedTempDir dir;
  const int64_t monday = k2027Jan3 + kDay;
  movra_test::writeFile(dir.file("stats.mvr"),
                        std::to_string(k2027Jan3 - 1) + " toss A 2:1/1 1 u\n" +  // Saturday
                            std::to_string(k2027Jan3) + " toss A 2:1/1 10 u\n" +
                            std::to_string(k2027Jan3 + 5) + " forward A 2:1/2 10 u\n" +
                            std::to_string(monday) + " hatch B - 100 v\n" + std::to_string(monday) +
                            " send B 2:1/1 100 w\n" + std::to_string(monday) +
                            " pass - 2:1/2 1000 x\n");
  StatsSummary s;
  std::string err;
  ASSERT_TRUE(summarizeStats(dir.file("stats.mvr"), 2, monday + 60, &s, &err)) << err;
  EXPECT_EQ(2u, s.total.filesIn);
  EXPECT_EQ(110u, s.total.bytesIn);
  EXPECT_EQ(3u, s.total.filesOut);
  EXPECT_EQ(1110u, s.total.bytesOut);
  EXPECT_EQ(10u, s.perDay[0].second.bytesOut);
  EXPECT_EQ(1100u, s.perDay[1].second.bytesOut);
  EXPECT_EQ(10u, s.perWeek[0].second.bytesIn);
  EXPECT_EQ(100u, s.perWeek[1].second.bytesIn);
  EXPECT_EQ(1000u, s.areas.at("").bytesOut);
  EXPECT_EQ(100u, s.links.at("").bytesIn);
  EXPECT_EQ(1u, s.links.at("2:1/1").filesIn);
  EXPECT_EQ(1u, s.links.at("2:1/1").filesOut);
  EXPECT_EQ(0u, s.skipped);
}

}  // namespace
}  // namespace movra
