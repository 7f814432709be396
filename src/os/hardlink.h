// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A second name for an existing file.
#ifndef MOVRA_OS_HARDLINK_H_
#define MOVRA_OS_HARDLINK_H_

#include <string>

namespace movra {

// True when `newPath` now names the file `existingPath`.
bool makeHardLink(const std::string& existingPath, const std::string& newPath);

}  // namespace movra

#endif  // MOVRA_OS_HARDLINK_H_
