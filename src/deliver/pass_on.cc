// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/pass_on.h"

#include <memory>

#include "corvane/config_lookup.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/outbound.h"
#include "corvane/paths.h"
#include "deliver/forward.h"
#include "deliver/place.h"
#include "deliver/savetic.h"
#include "deliver/work_stats.h"
#include "msgbase/file_io.h"
#include "msgbase/file_system.h"
#include "run/durable_commit.h"

namespace movra {
namespace {

using corvane::aka2str;
using corvane::w_log;

// With the addressee's outbound held: the TIC file moved to the record's destination (unless an
// interrupted run moved it) and listed in the flow file (unless it is listed). A TicResult:
// TicResult::kDone once listed (the record is gone), TicResult::kWait when the TIC file is back in
// the inbound and the record gone, TicResult::kAcs when the record stays for a later run.
TicResult finishPassOn(Delivery& delivery, WorkJournal& journal, corvane::Link& link,
                       bool resumed) {
  RunContext& context = delivery.context;
  const WorkRecord& r = journal.record();
  const std::string& newTic = r.destination;
  const std::string ticLine = "^" + corvane::absolutePath(newTic);
  // Listed: the work is done. A copy across file systems killed before it removed its source
  // left the inbound's TIC file, which would be passed on again.
  auto listed = [&]() {
    countWork(context, r, resumed);
    if (sameFile(r.ticPath, r.ticIdentity)) removeWhenDurable(context, r.ticPath);
    journal.close();
    removeWhenDurable(context, r.path);
    return TicResult::kDone;
  };
  if (resumed && flowFileLists(link.flowFile, ticLine)) return listed();
  std::string err;
  if (!msgbase::fexist(newTic) &&
      (!sameFile(r.ticPath, r.ticIdentity) || corvane::move_file(r.ticPath, newTic, &err) != 0)) {
    if (err.empty()) err = "it is gone from the inbound";
    w_log('9', "Cannot move %s into the outbound: %s", r.ticPath.c_str(), err.c_str());
    ++context.failures;
    journal.remove();  // the TIC file, where it is still, waits in the inbound
    return TicResult::kWait;
  }
  if (appendFlowLines(delivery, link, "^" + corvane::absolutePath(r.source) + "\n" + ticLine + "\n",
                      &err) != 0) {
    w_log('9', "Cannot append to flow file %s: %s", link.flowFile.c_str(), err.c_str());
    ++context.failures;
    // Back into the inbound, so that a later toss passes it on; else the record does.
    if (!msgbase::fexist(r.ticPath) && corvane::move_file(newTic, r.ticPath) == 0) {
      journal.remove();
      return TicResult::kWait;
    }
    delivery.unfinishedWork.push_back(r.path);
    journal.close();
    return TicResult::kAcs;
  }
  return listed();
}

}  // namespace

TicResult recordPassOn(Delivery& delivery, const std::string& ticPath, TicRecord& tic,
                       corvane::Link& to, std::unique_ptr<WorkJournal>* journal) {
  RunContext& context = delivery.context;
  corvane::OutboundResult outbound =
      openLinkOutbound(delivery, to, to.fileFlavour, corvane::kFlowFile);
  if (outbound == corvane::OutboundResult::kOutboundError) {
    ++context.failures;
    delivery.outboundError = true;
  }
  if (outbound != corvane::OutboundResult::kOutboundFree) return TicResult::kWait;
  std::string filePath = std::string(corvane::directoryPart(ticPath)) + tic.file;
  corvane::adaptcase(filePath);
  tic.file = corvane::GetFilenameFromPathname(filePath);
  WorkRecord record;
  record.mode = ForwardMode::kPassOn;
  std::string err;
  if (identify(ticPath, &record.ticIdentity)) record.ticPath = ticPath;
  record.source = filePath;
  record.destination =
      corvane::makeUniqueDosFileName(std::string(corvane::directoryPart(to.flowFile)), "tic");
  std::string name = corvane::GetFilenameFromPathname(record.destination);
  record.addLink(aka2str(to.address), name.substr(0, name.find('.')));
  record.tic = tic;
  if (record.ticPath.empty() || record.destination.empty()) {
    err = ticPath + ": no TIC file name free in the outbound";
  } else {
    *journal = WorkJournal::create(context.config, std::move(record), &err);
  }
  // Held also without a record: the batch's end gives it back with the others.
  holdLinkOutbound(delivery, to);
  if (*journal) return TicResult::kPending;
  w_log('9', "Cannot write the work record for %s: %s", tic.file.c_str(), err.c_str());
  ++context.failures;
  return TicResult::kWait;
}

TicResult servePassOn(Delivery& delivery, WorkJournal& journal, corvane::Link& to) {
  RunContext& context = delivery.context;
  corvane::OutboundResult outbound =
      openLinkOutbound(delivery, to, to.fileFlavour, corvane::kFlowFile);
  if (outbound != corvane::OutboundResult::kOutboundFree) {  // held since its record was made
    journal.remove();
    return TicResult::kWait;
  }
  const WorkRecord& record = journal.record();
  saveTic(context.config, record.ticPath, record.tic, nullptr);
  TicResult result = finishPassOn(delivery, journal, to, false);
  releaseLinkOutbound(delivery, to);
  return result;
}

void resumePassOn(Delivery& delivery, WorkRecord record) {
  RunContext& context = delivery.context;
  corvane::Config& config = context.config;
  const std::string address = record.linkOrder.empty() ? "" : record.linkOrder.front();
  // Nothing left the inbound: the toss passes the TIC file on as it finds it.
  if (address.empty() ||
      (!msgbase::fexist(record.destination) && sameFile(record.ticPath, record.ticIdentity))) {
    msgbase::removeFile(record.path);
    return;
  }
  w_log('6', "Taking up the unfinished pass-on of %s to %s", record.tic.file.c_str(),
        address.c_str());
  corvane::Link* link = corvane::getLink(config, address);
  const std::string path = record.path;
  std::string err;
  std::unique_ptr<WorkJournal> journal;
  if (!link) {
    err = "link " + address + " is not configured any more";
  } else {
    journal = WorkJournal::resume(std::move(record), &err);
  }
  if (!journal) {
    w_log('9', "Cannot finish the work of an interrupted run in %s: %s", path.c_str(), err.c_str());
    ++context.failures;
    return;
  }
  corvane::OutboundResult outbound =
      openLinkOutbound(delivery, *link, link->fileFlavour, corvane::kFlowFile);
  if (outbound == corvane::OutboundResult::kOutboundError) {
    ++context.failures;
    delivery.outboundError = true;
  }
  if (outbound != corvane::OutboundResult::kOutboundFree)
    return;  // a later run, when the link is free
  finishPassOn(delivery, *journal, *link, true);
  releaseLinkOutbound(delivery, *link);
}

}  // namespace movra
