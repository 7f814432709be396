// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <windows.h>

#include "msgbase/file_faults.h"
#include "os/hardlink.h"

namespace movra {

bool makeHardLink(const std::string& existingPath, const std::string& newPath) {
  if (msgbase::fileCallFails(msgbase::FileCall::kLink)) return false;
  return CreateHardLinkA(newPath.c_str(), existingPath.c_str(), nullptr) != 0;
}

}  // namespace movra
