// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The temporaries of the writers: files (and work directories) made beside what they become and
// named ".STEM-PID-N.tmp" (hidden, so that directory scans pass them over), so that a later
// process knows whose they are. One that a process left when it ended mid-write (killed, power
// lost) is removed by the next process that makes a temporary in the same directory, or that
// start-up sends there.
#ifndef MSGBASE_TEMPORARIES_H_
#define MSGBASE_TEMPORARIES_H_

#include <string>
#include <string_view>

namespace msgbase {

// A path in `dir` (which ends with a separator, or is empty for the current directory) for a
// temporary named after `stem` that no other process chooses at the same time. The first time
// this process names one in `dir`, the temporaries of ended processes there are removed.
std::string temporaryName(const std::string& dir, std::string_view stem);

// Whether `name` (without a directory) has the form temporaryName gives; `*owner` (when not null)
// is then the id of the process that made it.
bool isTemporaryName(std::string_view name, unsigned long* owner = nullptr);

// Removes from `dir` the temporaries of processes that have ended (a directory with all it
// holds), once per process for each directory: a run writing thousands of files into one area
// lists it once.
void removeDeadTemporaries(const std::string& dir);

}  // namespace msgbase

#endif  // MSGBASE_TEMPORARIES_H_
