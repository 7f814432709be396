// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Conversions between the clock's seconds and calendar time, UTC and local, safe to call from
// several threads.
#ifndef MSGBASE_CALENDAR_H_
#define MSGBASE_CALENDAR_H_

#include <ctime>

namespace msgbase {

std::tm localTime(std::time_t when);
std::tm utcTime(std::time_t when);
// The seconds of `utc`, a calendar time in UTC (the inverse of utcTime); fields out of their
// range are carried over as mktime does.
std::time_t utcSeconds(const std::tm& utc);
// How far local time is ahead of UTC at `when`, in seconds.
long utcOffsetSeconds(std::time_t when);

}  // namespace msgbase

#endif  // MSGBASE_CALENDAR_H_
