// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/desc_wrap.h"

#include <vector>

#include "corvane/charset_convert.h"

namespace movra {
namespace {

// The bytes of the first `chars` characters of the UTF-8 `text`.
size_t charPrefix(std::string_view text, size_t chars) {
  size_t pos = 0;
  for (size_t n = 0; n < chars && pos < text.size(); ++n) {
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
  }
  return pos;
}

}  // namespace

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
      if (segment.empty() && utf8Length(word) > rule.width) {
        const size_t cut = charPrefix(word, rule.width);
        segments.push_back(word.substr(0, cut));
        word.erase(0, cut);
      } else if (utf8Length(segment) + utf8Length(word) <= rule.width) {
        segment += word + " ";
        word.clear();
      } else {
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
