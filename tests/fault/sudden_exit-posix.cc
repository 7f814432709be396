// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "sudden_exit.h"

namespace movra_test {

void exitSuddenly() {
  kill(getpid(), SIGKILL);
  std::_Exit(128 + SIGKILL);  // not reached
}

}  // namespace movra_test
