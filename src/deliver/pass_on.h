// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Passing on a TIC file addressed to another node: the TIC file and its file go into the
// addressee's outbound, both to be deleted once sent. A work record covers the move of the TIC
// file out of the inbound until its flow lines are written.
#ifndef MOVRA_DELIVER_PASS_ON_H_
#define MOVRA_DELIVER_PASS_ON_H_

#include <string>

#include "corvane/config.h"
#include "deliver/work_record.h"
#include "run/context.h"
#include "tic/tic.h"

namespace movra {

// A TicResult (deliver/place.h): ticWait when the addressee `to` is busy or nothing could be
// passed on, else ticDone.
int passOn(RunContext& context, const std::string& ticPath, TicRecord& tic, corvane::Link& to);

// Finishes the pass-on of a record an interrupted or failing run left: the TIC file goes into
// the outbound (unless it is there already) and into the flow file (unless it is listed).
void resumePassOn(RunContext& context, WorkRecord record);

}  // namespace movra

#endif  // MOVRA_DELIVER_PASS_ON_H_
