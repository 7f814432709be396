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
#include "dupe/dupe_base.h"
#include "gate/scan_hook.h"
#include "intake/accept.h"
#include "intake/inbound_names.h"
#include "intake/last_toss.h"
#include "intake/toss_batch.h"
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

// What becomes of a TIC file once its verdict is known: a refused one is renamed, one whose work
// is done goes once that work is durable.
void settleTic(RunContext& context, const std::string& ticPath, int result) {
  if (result == ticPending || result == ticWait) return;
  if (result == ticQuarantined) {
    ++context.tossCounts.quarantined;
    return;
  }
  if (result == ticDup) ++context.tossCounts.dupes;
  if (result >= ticSec && result <= ticNtu) ++context.tossCounts.rejected;
  static const char* const kSuffixes[] = {nullptr, "sec", "acs", "bad", "ntu", nullptr, "dup"};
  if (result >= ticSec && result <= ticDup) {
    corvane::changeFileSuffix(ticPath, kSuffixes[result], true);
  } else {
    removeWhenDurable(context, ticPath);  // a later run finds its file placed and removes it
  }
}

// Serves the links of a file whose record is durable, once the batch's placing is durable too
// (`chosen`); else, or when the outbound cannot take files, the record does the rest and removes
// the TIC file once its copies are saved.
void serveLinks(RunContext& context, PendingFile& file, bool chosen) {
  if (!chosen || context.outboundError) {
    context.unfinishedWork.push_back(file.journal->record().path);
    return;
  }
  int result = file.passOnTo ? servePassOn(context, *file.journal, *file.passOnTo)
                             : forwardReceivedFile(context, file);
  settleTic(context, file.ticPath, result);
  corvane::flushLog();
}

// The batch's records are made durable; then its files are placed and described and the links
// to serve chosen, which is made durable; then the links are served (the TIC files passed on
// among them), and once that is durable too the TIC files and finished records go. When the
// records cannot be made durable nothing has moved: they go, and the TIC files wait for a later
// run; when the second commit fails, the records stay for the end of the toss or a later run.
void settleBatch(RunContext& context, TossBatch& batch) {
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
    int result = placeReceivedFile(context, file);
    if (result == ticDone) {
      placed.push_back(&file);
    } else {
      settleTic(context, file.ticPath, result);
    }
  }
  const bool chosen = placed.empty() || commitWork(context, work);
  context.holdOutbounds = true;
  // A pass-on needs only its record, but after a failed commit nothing more leaves the inbound.
  placed.insert(placed.end(), passedOn.begin(), passedOn.end());
  std::vector<WorkJournal*> journals;
  for (PendingFile* file : placed) {
    serveLinks(context, *file, chosen);
    journals.push_back(file->journal.get());
  }
  releaseHeldOutbounds(context, journals);
  settleDoneFiles(context, work);
}

void tossTic(RunContext& context, TossBatch& batch, InboundNames& inbound,
             const std::string& ticPath, int mode) {
  if (isHidden(ticPath)) return;  // also when it is gone
  int result = acceptTic(context, batch, inbound, ticPath, mode);
  if (result == ticHeldBack) {
    settleBatch(context, batch);
    result = acceptTic(context, batch, inbound, ticPath, mode);
  }
  settleTic(context, ticPath, result);
  if (batch.full()) settleBatch(context, batch);
  corvane::flushLog();  // the lines of one TIC go out together
}

// The TIC files of `directory`, read in batches of kTicBatch names.
void tossDirInBatches(RunContext& context, TossBatch& batch, const std::string& directory,
                      int mode) {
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
      tossTic(context, batch, inbound, directory + name, mode);
      // The outbound cannot take files: every further TIC would fail the same way.
      if (context.outboundError) return;
    }
  }
  if (ec) {
    w_log('9', "Cannot read the inbound %s: %s", directory.c_str(), ec.message().c_str());
    ++context.failures;
  }
}

}  // namespace

void tossDir(RunContext& context, const std::string& directory, int mode) {
  TossBatch batch;
  tossDirInBatches(context, batch, directory, mode);
  settleBatch(context, batch);
}

void tossInbound(RunContext& context) {
  const corvane::Config& config = context.config;
  w_log('C', "Start tossing...");
  context.tossCounts = TossCounts();
  context.tossCounts.started = std::time(nullptr);
  const int failuresBefore = context.failures;
  DupeBase dupeBase;
  if (config.dupeHistory > 0 && openDupeBase(config, &dupeBase)) context.dupeBase = &dupeBase;
  tossDir(context, config.localInboundDir, kInboundLocal);
  if (!context.outboundError) tossDir(context, config.protectedInboundDir, kInboundProtected);
  if (!context.outboundError) tossDir(context, config.inboundDir, kInboundUnprotected);
  if (!context.outboundError) retryUnfinishedWork(context);
  context.dupeBase = nullptr;
  reportNewFiles(context, removeFinishedWork);
  context.tossCounts.ended = std::time(nullptr);
  context.tossCounts.failures = context.failures - failuresBefore;
  std::string err;
  if (writeLastToss(lastTossPath(config), context.tossCounts, &err) != 0) {
    w_log('9', "Cannot keep the record of this toss: %s", err.c_str());
  }
}

}  // namespace movra
