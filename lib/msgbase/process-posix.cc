// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include "msgbase/process.h"

namespace msgbase {

unsigned long currentProcessId() {
  return static_cast<unsigned long>(getpid());
}

bool processEnded(unsigned long pid) {
  if (pid == 0 || pid > 0x7fffffffUL) return false;  // no id a process of ours can have
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace msgbase
