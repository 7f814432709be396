// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "hatch/send.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "corvane/config_lookup.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/plain_name.h"
#include "deliver/forward.h"
#include "deliver/place.h"
#include "deliver/short_alias.h"
#include "deliver/work_record.h"
#include "descr/descr.h"
#include "msgbase/file_system.h"
#include "run/durable_commit.h"

namespace movra {
namespace {

using corvane::w_log;

void consoleError(const RunContext& context, const char* text) {
  if (!context.commandLine.quiet) std::fputs(text, stderr);
}

// The forwarding as a work record of its own with only the link to serve, so that a run killed
// or failing before the link has it leaves the send to a later run. A ForwardResult.
ForwardResult forwardRecorded(Delivery& delivery, corvane::FileArea& area, const std::string& path,
                              const TicRecord& tic, const corvane::Link& link) {
  RunContext& context = delivery.context;
  WorkRecord record;
  record.mode = ForwardMode::kSend;
  record.area = area.name;
  record.source = record.destination = record.forwardPath = path;
  record.tic = tic;
  record.done = {WorkStep::kPlaced,   WorkStep::kDescribed, WorkStep::kAnnounced,
                 WorkStep::kCommands, WorkStep::kSaved,     WorkStep::kReported};
  TicRecord sent = tic;
  keepLongName(sent);
  record.chooseLinks(sent, {corvane::aka2str(link.address)});
  std::string err;
  std::unique_ptr<WorkJournal> journal =
      WorkJournal::create(context.config, std::move(record), &err);
  if (!journal) {
    w_log('9', "Cannot write the work record for %s: %s", tic.file.c_str(), err.c_str());
    ++context.failures;
    return ForwardResult::kFailed;
  }
  if (!commitWork(context, "the send")) {
    journal->remove();  // nothing was sent yet
    return ForwardResult::kFailed;
  }
  ForwardResult forwarded = ForwardResult::kFailed;
  finishDistribution(delivery, *journal, area, &forwarded);
  return forwarded;
}

}  // namespace

SendResult sendToLink(Delivery& delivery, const std::string& fileName, const std::string& areaName,
                      const std::string& addressText) {
  RunContext& context = delivery.context;
  corvane::Config& config = context.config;
  w_log('C', "Start file send (%s in %s to %s)", fileName.c_str(), areaName.c_str(),
        addressText.c_str());
  corvane::FileArea* area = corvane::getFileArea(config, areaName);
  if (!area) {
    consoleError(context, "Error: Filearea not found\n");
    return SendResult::kSendNoArea;
  }
  corvane::Link* link = corvane::getLink(config, addressText);
  if (!link) {
    consoleError(context, "Error: Link not found\n");
    return SendResult::kSendNoLink;
  }
  // The directory's case is corrected on disk rather than forced, for case-sensitive systems.
  std::string dir = area->passthrough ? config.passFileAreaDir : area->directory;
  corvane::adaptcase(dir);
  msgbase::_createDirectoryTree(dir);
  // The name may come from a robot request: it must name a file of the area's directory.
  std::string why;
  std::string sendPath = corvane::pathInside(dir, fileName, &why);
  if (!sendPath.empty()) {
    corvane::adaptcase(sendPath);
    sendPath = corvane::pathInside(dir, corvane::GetFilenameFromPathname(sendPath), &why);
  }
  if (sendPath.empty()) {
    consoleError(context, "Error: File not found\n");
    w_log('9', "File %s refused: %s", corvane::clipForLog(fileName).c_str(), why.c_str());
    return SendResult::kSendNoFile;
  }
  if (!msgbase::fexist(sendPath)) {
    consoleError(context, "Error: File not found\n");
    w_log('6', "File %s, not found", sendPath.c_str());
    return SendResult::kSendNoFile;
  }
  // The name as it is on disk: the mailer sends it so, and the receiver looks for that name.
  TicRecord tic;
  tic.file = corvane::GetFilenameFromPathname(sendPath);
  if (area->forwardCopy) {
    std::string copy = config.passFileAreaDir + tic.file;
    corvane::adaptcase(copy);
    if (std::string err; corvane::copy_file(sendPath, copy, &err) != 0) {
      w_log('9', "File %s not found or not copyable: %s", sendPath.c_str(), err.c_str());
      ++context.failures;
      return SendResult::kSendNoArea;
    }
    w_log('6', "Copied %s to %s", sendPath.c_str(), copy.c_str());
    sendPath = copy;
  }
  tic.area = areaName;
  bool readable = false;
  std::error_code ec;
  tic.size = std::filesystem::file_size(sendPath, ec);
  std::string err;
  tic.crc = corvane::filecrc32(sendPath, &readable, &err);
  if (ec || !readable) {
    w_log('9', "Cannot read %s: %s", sendPath.c_str(), ec ? ec.message().c_str() : err.c_str());
    ++context.failures;
    return SendResult::kSendNoFile;
  }
  if (area->ourAddress) tic.from = *area->ourAddress;
  tic.origin = tic.from;
  // A passthrough area keeps no files.bbs of its own.
  if (!area->directory.empty()) {
    std::string bbs = area->directory + "files.bbs";
    corvane::adaptcase(bbs);
    getDesc(config, bbs, tic.file, tic);
  }
  tic.path.push_back(makePathLine(tic.from, context.versionString));
  tic.seenby.push_back(link->address);
  ForwardResult forwarded = forwardRecorded(delivery, *area, sendPath, tic, *link);
  if (forwardedOrParked(forwarded)) return SendResult::kSent;
  consoleError(context, "Error: File not sent (see the log)\n");
  return SendResult::kSendFailed;
}

void sendCommand(Delivery& delivery) {
  RunContext& context = delivery.context;
  const CommandLine& cl = context.commandLine;
  sendToLink(delivery, cl.sendFile, cl.sendArea, cl.sendAddress);
}

}  // namespace movra
