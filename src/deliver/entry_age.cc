// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/entry_age.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace movra {

// Turns a last-write time into an age in whole seconds, once from a path and once from a count of
// nanoseconds, both clamped so that a time ahead of `now` gives 0.
int64_t ageOf(const std::filesystem::path& path, int64_t now) {
  std::error_code ec;
  std::filesystem::file_time_type written = std::filesystem::last_write_time(path, ec);
  if (ec) return -1;
  auto since = std::chrono::file_clock::to_sys(written);
  int64_t seconds =
      std::chrono::duration_cast<std::chrono::seconds>(since.time_since_epoch()).count();
  return std::max<int64_t>(0, now - seconds);
}

int64_t ageSince(int64_t modifiedNanoseconds, int64_t now) {
  // Whole seconds, rounded down, as ageOf takes them.
  int64_t seconds = modifiedNanoseconds / 1000000000;
  // Division truncates towards zero: -1500000000 gives -1 with a negative remainder, and becomes
  // -2 here.
  if (modifiedNanoseconds % 1000000000 < 0) --seconds;
  return std::max<int64_t>(0, now - seconds);
}

}  // namespace movra
