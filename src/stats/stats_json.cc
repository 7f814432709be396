// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/json_string.h"
#include "stats/stats_format.h"

namespace movra {
namespace {

using corvane::jsonString;

// Builds the JSON form of the sums by joining strings. statsJson writes the outer object, listJson
// each array in it, and totalsJson the counters, without braces, so that they can stand in an
// object of their own or after a row's name.
std::string totalsJson(const StatsTotals& t) {
  return "\"filesIn\": " + std::to_string(t.filesIn) +
         ", \"bytesIn\": " + std::to_string(t.bytesIn) +
         ", \"filesOut\": " + std::to_string(t.filesOut) +
         ", \"bytesOut\": " + std::to_string(t.bytesOut);
}

// A list of objects, each `key` with its name (null for an empty one) and its totals.
template <typename Rows>
std::string listJson(const char* key, const Rows& rows) {
  std::string text = "[";
  // A bare newline before the first row and a comma before each later one, so that no comma
  // follows the last row, which JSON does not allow.
  const char* separator = "\n";
  for (const auto& [name, totals] : rows) {
    text += separator;
    text += "    {\"" + std::string(key) + "\": " + (name.empty() ? "null" : jsonString(name)) +
            ", " + totalsJson(totals) + "}";
    separator = ",\n";
  }
  // Without rows the list closes at once as "[]"; otherwise the bracket goes on a line of its own.
  return text + (rows.empty() ? "]" : "\n  ]");
}

}  // namespace

std::string statsJson(const StatsSummary& s) {
  std::string text = "{\n";
  text += "  \"days\": " + std::to_string(s.days) + ",\n";
  text += "  \"firstDay\": " + jsonString(s.firstDay) + ",\n";
  text += "  \"lastDay\": " + jsonString(s.lastDay) + ",\n";
  text += "  \"skippedLines\": " + std::to_string(s.skipped) + ",\n";
  text += "  \"total\": {" + totalsJson(s.total) + "},\n";
  text += "  \"areas\": " + listJson("area", s.areas) + ",\n";
  text += "  \"links\": " + listJson("link", s.links) + ",\n";
  text += "  \"perDay\": " + listJson("day", s.perDay) + ",\n";
  text += "  \"perWeek\": " + listJson("week", s.perWeek) + "\n";
  return text + "}\n";
}

}  // namespace movra
