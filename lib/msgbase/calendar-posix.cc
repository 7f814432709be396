// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/calendar.h"

namespace msgbase {

// Converts between seconds and calendar fields through the reentrant POSIX calls, which fill the
// caller's own std::tm instead of a shared buffer.
std::tm localTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

std::tm utcTime(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  return utc;
}

std::time_t utcSeconds(const std::tm& utc) {
  // timegm normalizes the fields it is handed, so it gets a copy.
  std::tm copy = utc;
  return timegm(&copy);
}

}  // namespace msgbase
