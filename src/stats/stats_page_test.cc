// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "stats/stats_page.h"

#include <gtest/gtest.h>

#include <regex>

namespace movra {
namespace {

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

StatsSummary threeDays() {
  StatsSummary s;
  s.days = 3;
  s.firstDay = "2027-01-01";
  s.lastDay = "2027-01-03";
  s.perDay = {{"2027-01-01", {4, 400, 8, 800}}, {"2027-01-02", {}}, {"2027-01-03", {2, 20, 1, 10}}};
  s.perWeek = {{"2026-W53", {6, 420, 9, 810}}};
  s.total = s.perWeek[0].second;
  s.areas = {{"NODELIST", {6, 420, 9, 810}}, {"", {}}};
  s.links = {{"2:5020/2", {6, 420, 0, 0}}, {"", {1, 1, 0, 0}}};
  return s;
}

// Names as the site shows them, marked so that a test sees they went through it.
std::string marked(std::string_view name) {
  return "[" + std::string(name) + "]";
}

// The chart has two bars a day, the highest the most files of a day; the tables name what
// they sum through the site's text.
TEST(StatsPageTest, ChartAndTablesShowTheSums) {
  const std::string page = statsPageBody(threeDays(), marked);
  EXPECT_EQ(0u, page.find("<p>The last 3 day(s), 2027-01-01 to 2027-01-03 (UTC).</p>\n"));
  EXPECT_EQ(1u, count(page, "<svg xmlns=\"http://www.w3.org/2000/svg\""));
  EXPECT_EQ(6u, count(page, "<rect "));
  EXPECT_EQ(1u, count(page,
                      "<td>[NODELIST]</td><td class=\"n\">6</td><td class=\"n\">420 B</td><td "
                      "class=\"n\">9</td><td class=\"n\">810 B</td>"));
  EXPECT_EQ(1u, count(page, "<td>(passed on, no area)</td>"));
  EXPECT_EQ(1u, count(page, "<td>(hatched here)</td><td class=\"n\">1</td>"));
  EXPECT_EQ(1u, count(page, "<td>[2026-W53]</td>"));
  std::smatch tallest;
  ASSERT_TRUE(std::regex_search(page, tallest,
                                std::regex("height=\"(\\d+)\" fill=\"#dd6b20\">"
                                           "<title>2027-01-01: 8 out</title>")));
  std::smatch half;
  ASSERT_TRUE(std::regex_search(
      page, half,
      std::regex("height=\"(\\d+)\" fill=\"#2b6cb0\"><title>2027-01-01: 4 in</title>")));
  EXPECT_EQ(2 * std::stoi(half[1]), std::stoi(tallest[1]));
}

TEST(StatsPageTest, DaysWithoutFilesDrawNoBar) {
  StatsSummary empty = threeDays();
  for (auto& [day, totals] : empty.perDay) totals = {};
  EXPECT_EQ(6u, count(statsPageBody(empty, marked), "height=\"0\""))
      << "no bar and no division by nothing";
}

}  // namespace
}  // namespace movra
