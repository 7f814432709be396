// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Passing on a TIC file addressed to another node: the TIC file and its file go into the
// addressee's outbound, both to be deleted once sent. A work record covers the move of the TIC
// file out of the inbound until its flow lines are written; the toss makes it durable with the
// other records of its batch.
#ifndef MOVRA_DELIVER_PASS_ON_H_
#define MOVRA_DELIVER_PASS_ON_H_

#include <memory>
#include <string>

#include "corvane/config.h"
#include "deliver/delivery.h"
#include "deliver/place.h"
#include "deliver/work_record.h"
#include "tic/tic.h"

namespace movra {

// Writes the record of passing the TIC file on to the addressee `to` into `journal`, holding
// `to`'s outbound until the batch's end (holdLinkOutbound): TicResult::kPending, for servePassOn
// once the record is durable, or a TicResult (deliver/place.h), TicResult::kWait when `to` is busy
// or no record could be written.
TicResult recordPassOn(Delivery& delivery, const std::string& ticPath, TicRecord& tic,
                       corvane::Link& to, std::unique_ptr<WorkJournal>* journal);
// Passes on the TIC file of a durable record of recordPassOn: a TicResult, TicResult::kDone once
// the TIC file is in the flow file.
TicResult servePassOn(Delivery& delivery, WorkJournal& journal, corvane::Link& to);

// Finishes the pass-on of a record an interrupted or failing run left: the TIC file goes into
// the outbound (unless it is there already) and into the flow file (unless it is listed).
void resumePassOn(Delivery& delivery, WorkRecord record);

}  // namespace movra

#endif  // MOVRA_DELIVER_PASS_ON_H_
