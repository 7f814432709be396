// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Inbound hygiene: TIC files the toss refused (renamed sec, acs, bad, ntu or dup) and their
// files, once older than refusedDays, go to a directory of the day under refusedDir, or are
// removed when it is not set. Newer ones stay for retoss.
#ifndef MOVRA_PURGE_REFUSED_TICS_H_
#define MOVRA_PURGE_REFUSED_TICS_H_

#include <string>

#include "purge/last_purge.h"
#include "run/context.h"

namespace movra {

// Whether `name` is that of a refused TIC file: its extension one of the refusals, or one of
// them with its end replaced by digits (as a second refused file of one name is called).
bool isRefusedTicName(const std::string& name);

// Does it for every inbound; with `dryRun` it only lists what would go.
void purgeRefusedTics(RunContext& context, bool dryRun, PurgeCounts* counts);

}  // namespace movra

#endif  // MOVRA_PURGE_REFUSED_TICS_H_
