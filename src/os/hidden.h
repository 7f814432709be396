// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Whether a file is to be left alone as not yet completely received.
#ifndef MOVRA_OS_HIDDEN_H_
#define MOVRA_OS_HIDDEN_H_

#include <string>

namespace movra {

// True when the file carries the platform's hidden mark (a name beginning with "."; on Windows
// also the hidden attribute), and when it cannot be looked at at all.
bool isHidden(const std::string& path);
// The same for a file that is open (so known to be there): on POSIX its name alone tells.
bool hasHiddenMark(const std::string& path);

}  // namespace movra

#endif  // MOVRA_OS_HIDDEN_H_
