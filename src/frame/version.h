// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The program's version text, "Movra 1.0.0-stable/lnx": the banner, the log, and the
// self-description in TIC path lines, tear lines and configuration comments.
#ifndef MOVRA_FRAME_VERSION_H_
#define MOVRA_FRAME_VERSION_H_

#include <string>

namespace movra {

std::string makeVersionString();

// The platform suffix of the version text ("/lnx", "/w32"), from the platform's version file.
extern const char* const kPlatformSuffix;

}  // namespace movra

#endif  // MOVRA_FRAME_VERSION_H_
