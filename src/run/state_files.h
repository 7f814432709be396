// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Where the files of movra's own state go: the dupe base, the record of the last toss, the MSGID
// serial and the records of unfinished work. With stateDir set, in it; without, where they were
// before there was a stateDir: beside the busy directory (the MSGID serial in logFileDir). The
// busy marks stay beside the busy directory in either case: every busy file is a hard link to
// one, and a hard link cannot leave its file system.
#ifndef MOVRA_RUN_STATE_FILES_H_
#define MOVRA_RUN_STATE_FILES_H_

#include <string>

#include "corvane/config.h"

namespace movra {

// `name` in stateDir, or beside the busy directory without one (busyDir must be set).
std::string stateFile(const corvane::Config& config, const std::string& name);

// `name` in the directory that holds `busyDir`: where the state files were kept before stateDir.
std::string besideBusyDir(const corvane::Config& config, const std::string& name);

// The directory of work records and robot and announcement records: "work" in stateDir, or the
// mark directory without one.
std::string workDirectory(const corvane::Config& config);

// The directory of the busy marks: busyDir's path with ".work" appended ("busy.mvr.work" beside
// "busy.mvr"). Without stateDir the records are kept in it too.
std::string markDirectory(const corvane::Config& config);

}  // namespace movra

#endif  // MOVRA_RUN_STATE_FILES_H_
