// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Whether a process id found in a busy file belongs to a running process, and to a movra.
#ifndef MOVRA_OS_PROCESS_PROBE_H_
#define MOVRA_OS_PROCESS_PROBE_H_

#include <cstdint>

namespace movra {

enum class ProcessState {
  kGone,   // no such process
  kMovra,  // a running movra
  kOther,  // another running program, or one whose name cannot be read
};

// Gone only when no process has the id (msgbase::processEnded): a process of another user is
// running.
ProcessState probeProcess(int64_t pid);

}  // namespace movra

#endif  // MOVRA_OS_PROCESS_PROBE_H_
