// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/line_end.h"

#include "msgbase/backward_scan.h"

namespace corvane {
namespace {

bool isLineFeed(unsigned char c) {
  return c == '\n';
}

}  // namespace

std::string_view lineEndBefore(msgbase::RandomFile& file, int64_t end) {
  std::string last;
  // Two bytes are enough to tell CR LF from LF; when `end` is 1 only the byte at 0 is read.
  const int64_t from = end >= 2 ? end - 2 : 0;
  if (end <= 0 || !file.readAt(from, static_cast<size_t>(end - from), &last) || last.empty() ||
      last.back() != '\n') {
    return kPlatformLineEnd;
  }
  // A single byte read is a line feed at the start of the file, with no room for a CR before it.
  return last.size() == 2 && last[0] == '\r' ? "\r\n" : "\n";
}

std::string_view lineEndOf(const std::string& path) {
  msgbase::RandomFile file;
  if (!file.open(path, msgbase::OpenMode::kRead)) return kPlatformLineEnd;
  const int64_t size = file.size();
  return size < 0 ? kPlatformLineEnd
                  : lineEndBefore(file, msgbase::endOfLastByte(file, size, isLineFeed));
}

std::string withLineEnd(std::string_view text, std::string_view lineEnd) {
  if (lineEnd == "\n") return std::string(text);
  std::string result;
  // Room for one more byte per 16 of text; shorter lines only make the string grow again.
  result.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') {
      result += lineEnd;
    } else {
      result.push_back(c);
    }
  }
  return result;
}

}  // namespace corvane
