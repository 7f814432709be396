// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "intake/toss.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "announce/newfiles.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "deliver/forward.h"
#include "deliver/pass_on.h"
#include "deliver/place.h"
#include "deliver/recover.h"
#include "gate/scan_hook.h"
#include "intake/accept.h"
#include "intake/inbound_names.h"
#include "intake/last_toss.h"
#include "intake/toss_batch.h"
#include "intake/toss_state.h"
#include "msgbase/file_io.h"
#include "os/hidden.h"
#include "run/durable_commit.h"

namespace movra {
namespace {

using corvane::w_log;

// Opens the dupe base for this toss; false (logged) when the toss must go on without it.
bool openDupeBase(const corvane::Config& config, DupeBase* base) {
  const char* path = config.dupeBase.c_str();
  DupeBase::LoadReport report;
  std::string err;
  if (!base->open(config.dupeBase, std::time(nullptr), int64_t{config.dupeHistory} * 86400, &report,
                  &err)) {
    w_log('9', "Cannot use the dupe base: %s; tossing without dupe checking", err.c_str());
    return false;
  }
  if (report.created) w_log('6', "Dupe base %s created", path);
  if (report.cutAt >= 0) {
    w_log('9', "Dupe base %s: cut off %lld bytes of a torn record at offset %lld", path,
          static_cast<long long>(report.cutBytes), static_cast<long long>(report.cutAt));
  }
  if (report.compacted) {
    w_log('6', "Dupe base %s compacted: %zu entries kept, %zu dropped", path, report.entries,
          report.dropped);
  }
  return true;
}

}  // namespace

namespace {

// The inbound is read in batches of this many TIC names, each tossed before the next is read,
// so that the names held do not grow with the inbound.
constexpr size_t kTicBatch = 1000;

// The extension a refused TIC file is renamed to; null for a result that renames nothing.
const char* refusedSuffix(TicResult result) {
  switch (result) {
    case TicResult::kSec:
      return "sec";
    case TicResult::kAcs:
      return "acs";
    case TicResult::kBad:
      return "bad";
    case TicResult::kNtu:
      return "ntu";
    case TicResult::kDup:
      return "dup";
    default:
      return nullptr;
  }
}

// What becomes of a TIC file once its verdict is known: a refused one is renamed, one whose work
// is done goes once that work is durable.
void settleTic(Toss& toss, const std::string& ticPath, TicResult result) {
  RunContext& context = toss.delivery.context;
  if (result == TicResult::kPending || result == TicResult::kWait) return;
  if (result == TicResult::kQuarantined) {
    ++toss.counts.quarantined;
    return;
  }
  const char* suffix = refusedSuffix(result);
  if (result == TicResult::kDup) {
    ++toss.counts.dupes;
  } else if (suffix) {
    ++toss.counts.rejected;
  }
  if (suffix) {
    corvane::changeFileSuffix(ticPath, suffix, true);
  } else {
    removeWhenDurable(context, ticPath);  // a later run finds its file placed and removes it
  }
}

// Serves the links of a file whose record is durable, once the batch's placing is durable too
// (`chosen`); else, or when the outbound cannot take files, the record does the rest and removes
// the TIC file once its copies are saved.
void serveLinks(Toss& toss, PendingFile& file, bool chosen) {
  if (!chosen || toss.delivery.outboundError) {
    toss.delivery.unfinishedWork.push_back(file.journal->record().path);
    return;
  }
  TicResult result = file.passOnTo ? servePassOn(toss.delivery, *file.journal, *file.passOnTo)
                                   : forwardReceivedFile(toss, file);
  settleTic(toss, file.ticPath, result);
  corvane::flushLog();
}

// The batch's records are made durable; then its files are placed and described and the links
// to serve chosen, which is made durable; then the links are served (the TIC files passed on
// among them), and once that is durable too the TIC files and finished records go. When the
// records cannot be made durable nothing has moved: they go, and the TIC files wait for a later
// run; when the second commit fails, the records stay for the end of the toss or a later run.
void settleBatch(Toss& toss, TossBatch& batch) {
  RunContext& context = toss.delivery.context;
  std::vector<PendingFile> files = batch.take();
  const char* const work = "the received files";
  if (!files.empty() && !commitWork(context, work)) {
    for (PendingFile& file : files) file.journal->remove();
    files.clear();
  }
  std::vector<PendingFile*> placed;
  std::vector<PendingFile*> passedOn;
  for (PendingFile& file : files) {
    if (file.passOnTo) {
      passedOn.push_back(&file);  // nothing to place
      continue;
    }
    TicResult result = placeReceivedFile(toss, file);
    if (result == TicResult::kDone) {
      placed.push_back(&file);
    } else {
      settleTic(toss, file.ticPath, result);
    }
  }
  const bool chosen = placed.empty() || commitWork(context, work);
  toss.delivery.holdOutbounds = true;
  // A pass-on needs only its record, but after a failed commit nothing more leaves the inbound.
  placed.insert(placed.end(), passedOn.begin(), passedOn.end());
  std::vector<WorkJournal*> journals;
  for (PendingFile* file : placed) {
    serveLinks(toss, *file, chosen);
    journals.push_back(file->journal.get());
  }
  releaseHeldOutbounds(toss.delivery, journals);
  settleDoneFiles(context, work);
}

void tossTic(Toss& toss, TossBatch& batch, InboundNames& inbound, const std::string& ticPath,
             InboundMode mode) {
  if (isHidden(ticPath)) return;  // also when it is gone
  TicResult result = acceptTic(toss, batch, inbound, ticPath, mode);
  if (result == TicResult::kHeldBack) {
    settleBatch(toss, batch);
    result = acceptTic(toss, batch, inbound, ticPath, mode);
  }
  settleTic(toss, ticPath, result);
  if (batch.full()) settleBatch(toss, batch);
  corvane::flushLog();  // the lines of one TIC go out together
}

// The TIC files of `directory`, read in batches of kTicBatch names.
void tossDirInBatches(Toss& toss, TossBatch& batch, const std::string& directory,
                      InboundMode mode) {
  RunContext& context = toss.delivery.context;
  if (directory.empty()) return;
  finishQuarantines(context.config, directory);
  InboundNames inbound(directory);
  std::error_code ec;
  std::vector<std::string> names;
  std::filesystem::directory_iterator it(directory, ec), end;
  if (ec == std::errc::no_such_file_or_directory) return;  // nothing was received
  while (!ec && it != end) {
    names.clear();
    for (; !ec && it != end && names.size() < kTicBatch; it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (corvane::patimat(name, "*.TIC")) names.push_back(std::move(name));
    }
    for (const std::string& name : names) {
      tossTic(toss, batch, inbound, directory + name, mode);
      // The outbound cannot take files: every further TIC would fail the same way.
      if (toss.delivery.outboundError) return;
    }
  }
  if (ec) {
    w_log('9', "Cannot read the inbound %s: %s", directory.c_str(), ec.message().c_str());
    ++context.failures;
  }
}

void tossDir(Toss& toss, const std::string& directory, InboundMode mode) {
  TossBatch batch;
  tossDirInBatches(toss, batch, directory, mode);
  settleBatch(toss, batch);
}

}  // namespace

TossCounts tossInbound(Delivery& delivery) {
  RunContext& context = delivery.context;
  const corvane::Config& config = context.config;
  w_log('C', "Start tossing...");
  Toss toss{delivery};
  toss.counts.started = std::time(nullptr);
  const int failuresBefore = context.failures;
  const int forwardedBefore = delivery.forwarded;
  DupeBase dupeBase;
  if (config.dupeHistory > 0 && openDupeBase(config, &dupeBase)) toss.dupeBase = &dupeBase;
  tossDir(toss, config.localInboundDir, InboundMode::kLocal);
  if (!delivery.outboundError) tossDir(toss, config.protectedInboundDir, InboundMode::kProtected);
  if (!delivery.outboundError) tossDir(toss, config.inboundDir, InboundMode::kUnprotected);
  if (!delivery.outboundError) retryUnfinishedWork(delivery);
  toss.dupeBase = nullptr;
  reportNewFiles(context, removeFinishedWork(delivery));
  toss.counts.ended = std::time(nullptr);
  toss.counts.failures = context.failures - failuresBefore;
  toss.counts.forwarded = delivery.forwarded - forwardedBefore;
  std::string err;
  if (writeLastToss(lastTossPath(config), toss.counts, &err) != 0) {
    w_log('9', "Cannot keep the record of this toss: %s", err.c_str());
  }
  return toss.counts;
}

}  // namespace movra
