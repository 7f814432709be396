// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <windows.h>

#include "os/hardlink.h"

namespace movra {

bool makeHardLink(const std::string& existingPath, const std::string& newPath) {
  return CreateHardLinkA(newPath.c_str(), existingPath.c_str(), nullptr) != 0;
}

}  // namespace movra
