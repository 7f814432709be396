// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The statistics of a unit of work: the file it brought into its area (tossed, hatched) and the
// links it went to, counted once its links are served (or the link is, for a send and a
// pass-on): a forwarding parked for a busy link counts then too, and the retry that later lists
// it adds nothing.
#ifndef MOVRA_DELIVER_WORK_STATS_H_
#define MOVRA_DELIVER_WORK_STATS_H_

#include "deliver/work_record.h"
#include "run/context.h"

namespace movra {

// Counts the work of `record`; `resumed`: it was taken up again, and what an earlier attempt
// counted of it is not counted twice.
void countWork(RunContext& context, const WorkRecord& record, bool resumed);

}  // namespace movra

#endif  // MOVRA_DELIVER_WORK_STATS_H_
