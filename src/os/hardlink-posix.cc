// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <unistd.h>

#include "os/hardlink.h"

namespace movra {

bool makeHardLink(const std::string& existingPath, const std::string& newPath) {
  return ::link(existingPath.c_str(), newPath.c_str()) == 0;
}

}  // namespace movra
