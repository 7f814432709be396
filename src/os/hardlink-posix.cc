// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <unistd.h>

#include "msgbase/file_faults.h"
#include "os/hardlink.h"

namespace movra {

bool makeHardLink(const std::string& existingPath, const std::string& newPath) {
  if (msgbase::fileCallFails(msgbase::FileCall::kLink)) return false;
  return ::link(existingPath.c_str(), newPath.c_str()) == 0;
}

}  // namespace movra
