// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/calendar.h"

namespace msgbase {

// Converts between seconds and calendar fields with the Windows runtime; its localtime_s and
// gmtime_s take the destination first, the reverse of localtime_r.
std::tm localTime(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

std::tm utcTime(std::time_t when) {
  std::tm utc{};
  gmtime_s(&utc, &when);
  return utc;
}

std::time_t utcSeconds(const std::tm& utc) {
  // _mkgmtime normalizes the fields it is handed, so it gets a copy.
  std::tm copy = utc;
  return _mkgmtime(&copy);
}

}  // namespace msgbase
