// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "stats/stats_page.h"

#include <algorithm>

#include "corvane/strings.h"
#include "stats/stats_format.h"

namespace movra {
namespace {

using corvane::strprintf;

// The chart's geometry, in SVG user units: one group of two bars per day.
constexpr int kBarWidth = 6;
// Two bars of 6 units and a gap of 4 make 16 units a day.
constexpr int kDayWidth = 2 * kBarWidth + 4;
constexpr int kChartHeight = 160;
constexpr int kLeft = 40;  // room for the scale
constexpr int kTop = 10;
constexpr int kBottom = 24;  // room for the first and the last day
// The caption under the chart colours its words "in" and "out" with the same two constants, which
// makes it the chart's legend.
constexpr char kInColour[] = "#2b6cb0";
constexpr char kOutColour[] = "#dd6b20";

std::string cells(const StatsTotals& t) {
  std::string html;
  for (const std::string& value : {std::to_string(t.filesIn), shortSize(t.bytesIn),
                                   std::to_string(t.filesOut), shortSize(t.bytesOut)}) {
    html += "<td class=\"n\">" + value + "</td>";
  }
  return html;
}

// Takes a StatsTable as well as a vector of pairs, since it needs only pairs to loop over and
// empty(). Only a row's name goes through pageText; `caption`, `what` and `unnamed` enter the page
// as they are and so have to be valid HTML already.
template <typename Rows>
std::string table(const char* caption, const char* what, const Rows& rows, const char* unnamed,
                  const PageText& pageText) {
  std::string html = strprintf(
      "<h2>%s</h2>\n<table>\n<thead><tr><th>%s</th><th class=\"n\">Files in</th>"
      "<th class=\"n\">Bytes in</th><th class=\"n\">Files out</th><th class=\"n\">Bytes out</th>"
      "</tr></thead>\n<tbody>\n",
      caption, what);
  for (const auto& [name, totals] : rows) {
    html += "<tr><td>" + (name.empty() ? std::string(unnamed) : pageText(name)) + "</td>" +
            cells(totals) + "</tr>\n";
  }
  // The five columns are the name and the four cells that cells() makes.
  if (rows.empty()) html += "<tr><td colspan=\"5\">none</td></tr>\n";
  return html + "</tbody>\n</table>\n";
}

// SVG's y grows downwards, so the top edge is set `height` units above the base line for the bar
// to stand on it. The title holds the exact count.
std::string bar(int x, uint64_t files, uint64_t most, const char* colour,
                const std::string& title) {
  // Multiplies before dividing, as files / most alone would be 0 for every bar below the highest.
  // With `most` 8, a count of 4 gives 4 * 160 / 8 = 80 and a count of 8 the full 160. A chart
  // without files has `most` 0 and must not reach the division.
  const int height = most == 0 ? 0 : static_cast<int>(files * kChartHeight / most);
  return strprintf(
      "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"><title>%s</title></rect>\n",
      x, kTop + kChartHeight - height, kBarWidth, height, colour, title.c_str());
}

// Files in and out per day, the oldest day on the left.
std::string chart(const StatsSummary& s) {
  uint64_t most = 0;
  // One maximum for both directions, so that the in and out bars share a scale and no bar rises
  // above kChartHeight.
  for (const auto& [day, t] : s.perDay) most = std::max({most, t.filesIn, t.filesOut});
  // Three days give 40 + 3 * 16 + 8 = 96 units.
  const int width = kLeft + static_cast<int>(s.perDay.size()) * kDayWidth + 8;
  const int height = kTop + kChartHeight + kBottom;
  std::string svg = strprintf(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %d %d\" width=\"%d\" "
      "height=\"%d\" role=\"img\" aria-label=\"Files in and out per day\">\n",
      width, height, width, height);
  const int base = kTop + kChartHeight;
  svg += strprintf("<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#555\"/>\n", kLeft, base,
                   width - 4, base);
  svg += strprintf("<text x=\"%d\" y=\"%d\" font-size=\"10\" text-anchor=\"end\">%llu</text>\n",
                   kLeft - 4, kTop + 8, static_cast<unsigned long long>(most));
  svg += strprintf("<text x=\"%d\" y=\"%d\" font-size=\"10\" text-anchor=\"end\">0</text>\n",
                   kLeft - 4, base);
  // Half the gap between days goes before the first group: its bars start at 42 and 48, those of
  // the next day at 58.
  int x = kLeft + 2;
  for (const auto& [day, t] : s.perDay) {
    svg += bar(x, t.filesIn, most, kInColour, day + ": " + std::to_string(t.filesIn) + " in");
    svg += bar(x + kBarWidth, t.filesOut, most, kOutColour,
               day + ": " + std::to_string(t.filesOut) + " out");
    x += kDayWidth;
  }
  // Only the ends of the span are labelled: the first day runs right from the axis, the last is
  // anchored by its end at the right edge.
  svg += strprintf("<text x=\"%d\" y=\"%d\" font-size=\"10\">%s</text>\n", kLeft, height - 6,
                   s.firstDay.c_str());
  svg += strprintf("<text x=\"%d\" y=\"%d\" font-size=\"10\" text-anchor=\"end\">%s</text>\n",
                   width - 4, height - 6, s.lastDay.c_str());
  return svg + "</svg>\n";
}

}  // namespace

std::string statsPageBody(const StatsSummary& s, const PageText& pageText) {
  std::string html = strprintf("<p>The last %d day(s), %s to %s (UTC).</p>\n", s.days,
                               s.firstDay.c_str(), s.lastDay.c_str());
  html += strprintf(
      "<figure>\n%s<figcaption>Files per day: <span style=\"color:%s\">in</span> (tossed, "
      "hatched), <span style=\"color:%s\">out</span> (forwarded, sent, passed on)"
      "</figcaption>\n</figure>\n",
      chart(s).c_str(), kInColour, kOutColour);
  // The grand total becomes a list of one row, so that table() can show it like the others.
  const std::vector<std::pair<std::string, StatsTotals>> total = {{"all files", s.total}};
  html += table("Total", "", total, "", pageText);
  html += table("Areas", "Area", s.areas, "(passed on, no area)", pageText);
  html += table("Links", "Link", s.links, "(hatched here)", pageText);
  html += table("Weeks", "Week", s.perWeek, "", pageText);
  if (s.skipped > 0) {
    html += strprintf("<p>%llu unreadable line(s) of the record skipped.</p>\n",
                      static_cast<unsigned long long>(s.skipped));
  }
  return html;
}

}  // namespace movra
