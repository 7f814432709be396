// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/file_faults.h"

#include <cerrno>

namespace msgbase {
namespace {

FileFaultHook installed = nullptr;

}  // namespace

void setFileFaultHook(FileFaultHook hook) {
  installed = hook;
}

bool fileCallFails(FileCall call) {
  if (installed == nullptr) return false;
  const int errnum = installed(call);
  if (errnum == 0) return false;
  errno = errnum;
  return true;
}

}  // namespace msgbase
