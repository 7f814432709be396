// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Times in ISO 8601, as the HTML and JSON lists give them.
#ifndef MOVRA_FILELIST_ISO_DATE_H_
#define MOVRA_FILELIST_ISO_DATE_H_

#include <ctime>
#include <string>

namespace movra {

// "2026-07-14": the day in local time, as the text list gives it.
std::string isoLocalDate(time_t when);

// "2026-07-14T10:00:00Z": the moment in UTC.
std::string isoUtcTime(time_t when);

}  // namespace movra

#endif  // MOVRA_FILELIST_ISO_DATE_H_
