// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/text_lines.h"

#include <algorithm>

namespace corvane {
namespace {

constexpr char kCtrlZ = '\x1a';  // the end of a DOS text file

bool breaksLine(char c) {
  return c == '\0' || c == kCtrlZ || c == '\r' || c == '\n';
}

}  // namespace

std::vector<std::string> textLines(std::string_view text) {
  text = text.substr(0, text.find(kCtrlZ));
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      line.clear();
    } else if (c != '\0') {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

void keepOnOneLine(std::string& text, size_t from) {
  size_t kept = std::min(from, text.size());
  // Nearly every value is plain: it is left as it is, without a write per byte.
  while (kept < text.size() && !breaksLine(text[kept])) ++kept;
  for (size_t i = kept; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0' || c == kCtrlZ) continue;
    text[kept++] = (c == '\r' || c == '\n') ? ' ' : c;
  }
  text.resize(kept);
}

}  // namespace corvane
