// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Placing an accepted or hatched file into its area: the directory, the name case, Replaces,
// files.bbs, the announcement list, forwarding, the new-files report and the configured
// commands.
#ifndef MOVRA_DELIVER_PLACE_H_
#define MOVRA_DELIVER_PLACE_H_

#include <memory>
#include <string>

#include "deliver/delivery.h"
#include "deliver/forward.h"
#include "tic/tic.h"

namespace movra {

// Results shared by acceptance and the inbound scan.
enum class TicResult {
  kDone,
  kSec,
  kAcs,
  kBad,
  kNtu,
  kWait,
  kDup,  // tossed before (the dupe base): extension changed to "dup"
  // Only between acceptance and the inbound scan: accepted, its work record waits in the batch
  // (intake/toss_batch.h); a file of the same name waits in the batch, which must be settled first.
  kPending,
  kHeldBack,
  kQuarantined,  // refused by the scan command: moved with its file into quarantine
};

// `mode` is ForwardMode::kToss or ForwardMode::kHatch; `ticPath` the received TIC file (toss),
// which is saved by the save rules. TicResult::kDone when placed; when the file cannot be moved or
// copied into place (a failure), TicResult::kWait for a received file still in the inbound, else
// TicResult::kAcs; TicResult::kBad when an existing file may not be replaced, TicResult::kWait when
// the work record cannot be written (nothing is done).
//
// From before the file leaves its source, the work is kept in a work record (work_record.h)
// that a later run finishes when this one does not.
TicResult distributeFile(Delivery& delivery, ForwardMode mode, corvane::FileArea& area,
                         TicRecord& tic, const std::string& sourcePath,
                         const std::string& ticPath = "");

// The first half of distributeFile: the work record, made (not yet durable) in `journal`; the
// file has not moved. TicResult::kDone when made, else a result as distributeFile gives it.
TicResult recordDistribution(Delivery& delivery, ForwardMode mode, corvane::FileArea& area,
                             TicRecord& tic, const std::string& sourcePath,
                             const std::string& ticPath, std::unique_ptr<WorkJournal>* journal);

// Does the steps of the journal's record that are not done yet; a TicResult as distributeFile
// gives it, and in `forwarded` (when given) the worst ForwardResult of the links served now.
// The journal is closed afterwards; the record stays in delivery.finishedWork (to be removed
// once its file is announced) or in delivery.unfinishedWork, or goes once the work is durable
// (context.doneFiles).
TicResult finishDistribution(Delivery& delivery, WorkJournal& journal, corvane::FileArea& area,
                             ForwardResult* forwarded = nullptr);

// finishDistribution in two halves, with a commit between them that the caller makes: the
// steps up to the choice of the links (placing, files.bbs, the announcement list), then the
// forwarding and the rest. Between them the journal is closed (a batch holds many). A link is
// served only once the names chosen for its TIC files are on disk, so that a later run finds
// what was sent by those names and never sends it again under others.
TicResult prepareDistribution(Delivery& delivery, WorkJournal& journal, corvane::FileArea& area);
TicResult completeDistribution(Delivery& delivery, WorkJournal& journal, corvane::FileArea& area,
                               ForwardResult* forwarded = nullptr);

// Removes the files of `directory` that match `mask`, with their descriptions; the count. The
// description files and directories are never removed.
int removeReplacedFiles(const corvane::Config& config, const std::string& directory,
                        const std::string& mask);

}  // namespace movra

#endif  // MOVRA_DELIVER_PLACE_H_
