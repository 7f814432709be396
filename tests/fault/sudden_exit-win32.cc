// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <windows.h>

#include <cstdlib>

#include "sudden_exit.h"

namespace movra_test {

// TerminateProcess, unlike ExitProcess, lets no library flush or clean up on the way out. The
// code is the one a killed POSIX process reports (128 + SIGKILL).
void exitSuddenly() {
  TerminateProcess(GetCurrentProcess(), 137);
  std::_Exit(137);  // not reached
}

}  // namespace movra_test
