// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/backward_scan.h"

#include <algorithm>
#include <string>

namespace msgbase {
namespace {

// The first block is small: a file that ends as it should is told by its last bytes, and every
// append of a line asks.
constexpr int64_t kFirstBlock = 512;
constexpr int64_t kLargestBlock = 64 << 10;

}  // namespace

int64_t endOfLastByte(RandomFile& file, int64_t end, bool (*wanted)(unsigned char)) {
  std::string block;
  for (int64_t length = kFirstBlock; end > 0; length = std::min(length * 2, kLargestBlock)) {
    const int64_t start = std::max<int64_t>(0, end - length);
    if (!file.readAt(start, static_cast<size_t>(end - start), &block)) return -1;
    for (size_t i = block.size(); i > 0; --i) {
      if (wanted(static_cast<unsigned char>(block[i - 1]))) return start + static_cast<int64_t>(i);
    }
    end = start;
  }
  return 0;
}

bool holdsOnlyNulBytes(RandomFile& file, int64_t end) {
  return endOfLastByte(file, end, [](unsigned char c) { return c != 0; }) == 0;
}

}  // namespace msgbase
