// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The commit before a point of no return: everything the run wrote since the last commit is made
// durable (msgbase/durable.h) before a received TIC file, a work record, a parked TIC file or a
// request's unread mark goes.
#ifndef MOVRA_RUN_DURABLE_COMMIT_H_
#define MOVRA_RUN_DURABLE_COMMIT_H_

#include "run/context.h"

namespace movra {

// True when what was written is on disk. False when a sync failed: logged at level '9' as
// "Cannot make the work of %s durable: %s", counted as a failure; the caller then takes none of
// its points of no return, and a later run redoes the work.
bool commitWork(RunContext& context, const char* work);

// `path` goes at the next settleDoneFiles.
void removeWhenDurable(RunContext& context, std::string path);

// Commits (as commitWork) and then removes the files removeWhenDurable listed; a file that cannot
// be removed is logged at level '9' and counted as a failure (a later run finds its work done and
// removes it). When the commit fails nothing is removed, and the result is false.
bool commitAndSettle(RunContext& context, const char* work);

// The same, with no commit when no file waits.
void settleDoneFiles(RunContext& context, const char* work);

}  // namespace movra

#endif  // MOVRA_RUN_DURABLE_COMMIT_H_
