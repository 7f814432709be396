// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/calendar.h"

namespace msgbase {

long utcOffsetSeconds(std::time_t when) {
  return static_cast<long>(utcSeconds(localTime(when)) - when);
}

}  // namespace msgbase
