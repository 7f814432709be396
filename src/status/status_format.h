// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The two forms of `movra status`: text for a sysop's terminal (80 columns), JSON for monitoring
// (docs/status.md describes its fields).
#ifndef MOVRA_STATUS_STATUS_FORMAT_H_
#define MOVRA_STATUS_STATUS_FORMAT_H_

#include <string>

#include "status/status_report.h"

namespace movra {

std::string statusText(const StatusReport& report);
std::string statusJson(const StatusReport& report);

// An age as a sysop reads it at a glance: "45s", "12m", "3h05m", "2d04h"; "-" when negative.
std::string shortAge(int64_t seconds);

}  // namespace movra

#endif  // MOVRA_STATUS_STATUS_FORMAT_H_
