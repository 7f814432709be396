// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Re-flowing a description line that is too long for the column it is shown in.
#ifndef MOVRA_ANNOUNCE_DESC_WRAP_H_
#define MOVRA_ANNOUNCE_DESC_WRAP_H_

#include <cstddef>
#include <string>

namespace movra {

struct WrapRule {
  size_t over = 50;    // lines of at most this many characters stay as they are
  size_t width = 54;   // the longest segment of a re-flowed line
  size_t indent = 24;  // blanks before every segment but the first
};

// `line` (UTF-8) as it is, or, longer than rule.over characters, re-flowed into segments of at
// most rule.width characters (at least 1) joined by CR and rule.indent blanks. A re-flowed line's
// words each keep one blank after them; a word longer than a segment is cut into segments of its
// own.
std::string wrapDescLine(const std::string& line, const WrapRule& rule);

}  // namespace movra

#endif  // MOVRA_ANNOUNCE_DESC_WRAP_H_
