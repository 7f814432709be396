// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/desc_wrap.h"

#include <vector>

#include "corvane/charset_convert.h"

namespace movra {

// Gathers words into segments, then joins these. Lengths are compared in characters, while cuts
// are made at byte offsets.
std::string wrapDescLine(const std::string& line, const WrapRule& rule) {
  using corvane::utf8Length;
  if (utf8Length(line) <= rule.over) return line;
  std::vector<std::string> segments;
  std::string segment;
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end = line.find_first_of(" \t\r\n", pos);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(pos, end - pos);
    pos = end + 1;
    while (!word.empty()) {
      // Only an empty segment takes a piece of a long word: 120 characters at width 54 give 54, 54
      // and 12.
      if (segment.empty() && utf8Length(word) > rule.width) {
        const size_t cut = corvane::utf8Offset(word, rule.width);
        segments.push_back(word.substr(0, cut));
        word.erase(0, cut);
      } else if (utf8Length(segment) + utf8Length(word) <= rule.width) {
        segment += word + " ";
        word.clear();
      } else {
        // The word is kept and tried again on the empty segment, where it fits or is cut.
        segments.push_back(segment);
        segment.clear();
      }
    }
  }
  if (!segment.empty()) segments.push_back(segment);
  const std::string indent(rule.indent, ' ');
  std::string wrapped;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i) wrapped += "\r" + indent;
    wrapped += segments[i];
  }
  return wrapped;
}

}  // namespace movra
