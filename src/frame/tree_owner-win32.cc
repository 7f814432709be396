// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "frame/tree_owner.h"

namespace movra {

std::string otherOwnerOfRootRun(const std::string&) {
  return "";
}

}  // namespace movra
