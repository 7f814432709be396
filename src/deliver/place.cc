// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/place.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "announce/newfiles.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "deliver/list_entry.h"
#include "deliver/savetic.h"
#include "deliver/withdraw.h"
#include "deliver/work_record.h"
#include "deliver/work_stats.h"
#include "descr/descr.h"
#include "msgbase/durable.h"
#include "msgbase/file_system.h"
#include "names/name_case.h"
#include "os/process.h"
#include "run/durable_commit.h"
#include "unpack/unpack.h"

namespace movra {
namespace {

namespace fs = std::filesystem;
using corvane::w_log;

std::string destinationDir(const corvane::Config& config, const corvane::FileArea& area) {
  return area.passthrough ? config.passFileAreaDir : area.directory;
}

// Whether a command ran.
bool runFileCommands(RunContext& context, const corvane::FileArea& area, const TicRecord& tic) {
  bool ran = false;
  for (const corvane::FileCommand& command : context.config.fileCommands) {
    if (!corvane::iequals(command.areaName, area.name) ||
        !corvane::patimat(tic.file, command.fileMask)) {
      continue;
    }
    std::string line =
        command.command + " " + shellQuote(destinationDir(context.config, area) + tic.file);
    w_log('6', "Executing %s", line.c_str());
    std::string err;
    int code = runShellCommand(line, &err);
    if (code != 0) w_log('9', "Exec failed, code %d", code);
    ran = true;
  }
  return ran;
}

// Moves (toss) or copies (hatch, forwardCopy) the file into place; the path links get, or
// empty when placing failed.
std::string placeFile(RunContext& context, ForwardMode mode, const corvane::FileArea& area,
                      const std::string& source, const std::string& destination) {
  const corvane::Config& config = context.config;
  std::string err;  // "path: cause" of the step that failed
  auto failed = [&]() {
    w_log('9', "File %s not found or not moveable: %s", source.c_str(), err.c_str());
    return std::string();
  };
  if (mode == ForwardMode::kHatch) {
    if (!corvane::iequals(source, destination) &&
        corvane::copy_file(source, destination, &err) != 0) {
      return failed();
    }
    w_log('6', "Put %s to %s", source.c_str(), destination.c_str());
    return destination;
  }
  if (!area.forwardCopy) {
    if (corvane::move_file(source, destination, &err) != 0) return failed();
    w_log('6', "Moved %s to %s", source.c_str(), destination.c_str());
    return destination;
  }
  if (corvane::copy_file(source, destination, &err) != 0) return failed();
  w_log('6', "Put %s to %s", source.c_str(), destination.c_str());
  std::string passthrough = config.passFileAreaDir + corvane::GetFilenameFromPathname(destination);
  if (corvane::move_file(source, passthrough, &err) != 0) return failed();
  w_log('6', "Moved %s to %s", source.c_str(), passthrough.c_str());
  return passthrough;
}

// The file's entry in the area's files.bbs, in place of any earlier one; false (logged) when
// the description file cannot be written.
bool describe(corvane::Config& config, const corvane::FileArea& area, const std::string& file,
              const std::vector<std::string>& lines) {
  std::string bbs = area.directory + "files.bbs";
  corvane::adaptcase(bbs);
  std::string err;
  bool described =
      (!hasDescription(bbs, file) || removeDescription(config, bbs, file, &err) == 0) &&
      addDescription(config, bbs, file, lines, &err) == 0;
  if (!described) {
    w_log('9', "Cannot describe %s in %s: %s", file.c_str(), bbs.c_str(), err.c_str());
  }
  return described;
}

// placeFile once more when the area's directory went away meanwhile; false when the file is
// not placed.
bool placeAgain(RunContext& context, ForwardMode mode, const corvane::FileArea& area,
                const std::string& source, const std::string& destination) {
  if (!placeFile(context, mode, area, source, destination).empty()) return true;
  std::string dir = destinationDir(context.config, area);
  return !msgbase::direxist(dir) && msgbase::_createDirectoryTree(dir) == 0 &&
         !placeFile(context, mode, area, source, destination).empty();
}

// The file goes into the new-files report once: a record taken up again in the same run, or
// one whose file an earlier run announced, adds nothing.
void listNewFile(Delivery& delivery, WorkJournal& journal, const corvane::FileArea& area) {
  RunContext& context = delivery.context;
  WorkRecord& r = journal.record();
  std::vector<std::string>& listed = delivery.listedWork;
  if (r.isDone(WorkStep::kReported) ||
      std::find(listed.begin(), listed.end(), r.path) != listed.end()) {
    return;
  }
  if (area.hidden || !newFilesReported(context)) {
    journal.noteLater(WorkStep::kReported);  // no report takes it
    return;
  }
  std::string err;
  NewFile file = makeNewFile(context.config, area, r.tic);
  file.workRecord = r.path;
  if (!context.newFiles.add(std::move(file), &err)) {
    w_log('9', "New files are kept in memory: %s", err.c_str());
  }
  if (r.mode == ForwardMode::kHatch) {
    reportNewFiles(context, [&](const std::vector<std::string>& records) {
      if (journal.note(WorkStep::kReported)) return true;
      delivery.keepListed(records);
      return false;
    });
  } else {
    listed.push_back(r.path);
  }
}

// The files a received file replaces go just before it is placed, so that a file placed before it
// in the same batch is replaced as it would be had the two come one by one; the TIC files
// still queued for them go first.
void removeFilesReplaced(Delivery& delivery, const corvane::FileArea& area, const WorkRecord& r) {
  RunContext& context = delivery.context;
  const corvane::Config& config = context.config;
  const TicRecord& tic = r.tic;
  if (r.mode != ForwardMode::kToss || tic.replaces.empty() || area.passthrough || area.noReplace)
    return;
  std::string mask = tic.replaces.substr(tic.replaces.find_last_of("\\/") + 1);
  withdrawQueuedTics(delivery, area, mask);
  int removed = removeReplacedFiles(config, destinationDir(config, area), mask);
  if (removed > 0) w_log('6', "Removed %d file[s]. Filemask: %s", removed, mask.c_str());
}

}  // namespace

int removeReplacedFiles(const corvane::Config& config, const std::string& directory,
                        const std::string& mask) {
  if (directory.empty()) return 0;
  std::error_code ec;
  std::vector<std::string> matches;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name == "." || name == ".." || !corvane::patimat(name, mask)) continue;
    // A mask like "*" or "FILES.*" replaces files, never the area's description or a directory.
    std::error_code kindError;
    if (isDescriptionFileName(config, name) || it->is_directory(kindError)) continue;
    matches.push_back(name);
  }
  int removed = 0;
  for (const std::string& name : matches) {
    std::string path = directory + name;
    if (!fs::remove(path, ec)) continue;
    w_log('6', "Removed file: %s", path.c_str());
    ++removed;
    std::string bbs = directory + "files.bbs";
    corvane::adaptcase(bbs);
    std::string err;
    if (hasDescription(bbs, name) && removeDescription(config, bbs, name, &err) != 0) {
      w_log('9', "Cannot remove the description of %s: %s", name.c_str(), err.c_str());
    }
  }
  return removed;
}

TicResult recordDistribution(Delivery& delivery, ForwardMode mode, corvane::FileArea& area,
                             TicRecord& tic, const std::string& sourcePath,
                             const std::string& ticPath, std::unique_ptr<WorkJournal>* journal) {
  RunContext& context = delivery.context;
  corvane::Config& config = context.config;
  const CommandLine& cl = context.commandLine;
  std::string dir = destinationDir(config, area);
  ensureDirectory(delivery, dir);
  applyNameCase(config, tic.file);
  std::string destination = dir + tic.file;
  if (!area.passthrough && area.noReplace && msgbase::fexist(destination)) {
    w_log('9', "File %s already exist in filearea %s. Can't replace it", tic.file.c_str(),
          tic.area.c_str());
    return TicResult::kBad;
  }
  WorkRecord record;
  record.mode = mode;
  record.area = area.name;
  if (!ticPath.empty() && identify(ticPath, &record.ticIdentity)) record.ticPath = ticPath;
  record.source = sourcePath;
  // The mailer may not have synced what it received: the file must be on disk before the run
  // vouches for it by removing its TIC file.
  msgbase::noteWritten(sourcePath);
  record.destination = destination;
  record.forwardPath = mode == ForwardMode::kToss && area.forwardCopy
                           ? config.passFileAreaDir + corvane::GetFilenameFromPathname(destination)
                           : destination;
  if (cl.doAnnFile && !area.hidden) record.annFile = cl.annFile;
  record.tic = tic;
  std::string err;
  *journal = WorkJournal::create(config, std::move(record), &err);
  if (!*journal) {
    // Nothing has moved yet: the TIC file waits for a later run.
    w_log('9', "Cannot write the work record for %s: %s", tic.file.c_str(), err.c_str());
    ++context.failures;
    return TicResult::kWait;
  }
  return TicResult::kDone;
}

TicResult distributeFile(Delivery& delivery, ForwardMode mode, corvane::FileArea& area,
                         TicRecord& tic, const std::string& sourcePath,
                         const std::string& ticPath) {
  RunContext& context = delivery.context;
  std::unique_ptr<WorkJournal> journal;
  TicResult result = recordDistribution(delivery, mode, area, tic, sourcePath, ticPath, &journal);
  if (result != TicResult::kDone) return result;
  if (!commitWork(context, tic.file.c_str())) {
    journal->remove();  // nothing has moved yet
    return TicResult::kWait;
  }
  result = finishDistribution(delivery, *journal, area);
  tic = journal->record().tic;
  return result;
}

TicResult finishDistribution(Delivery& delivery, WorkJournal& journal, corvane::FileArea& area,
                             ForwardResult* forwardResult) {
  RunContext& context = delivery.context;
  TicResult result = prepareDistribution(delivery, journal, area);
  if (result != TicResult::kDone) return result;
  if (!commitWork(context, journal.record().tic.file.c_str())) {
    // Nothing is sent before the links chosen are on disk: the record does it later.
    delivery.unfinishedWork.push_back(journal.record().path);
    return TicResult::kDone;
  }
  return completeDistribution(delivery, journal, area, forwardResult);
}

TicResult prepareDistribution(Delivery& delivery, WorkJournal& journal, corvane::FileArea& area) {
  RunContext& context = delivery.context;
  corvane::Config& config = context.config;
  WorkRecord& r = journal.record();
  TicRecord& tic = r.tic;
  if (!r.isDone(WorkStep::kPlaced)) {
    // An interrupted run may have moved it already.
    bool moved = journal.resumed() && r.mode == ForwardMode::kToss && !msgbase::fexist(r.source) &&
                 msgbase::fexist(r.forwardPath);
    // The file replaces one of its name (or a killed run placed it): no TIC file still queued
    // for that one may go out beside the new bytes. None of this record's is written yet.
    if (!r.linksChosen && (msgbase::fexist(r.destination) || msgbase::fexist(r.forwardPath))) {
      withdrawQueuedTics(delivery, area, tic.file);
    }
    if (!moved) removeFilesReplaced(delivery, area, r);
    if (!moved && !placeAgain(context, r.mode, area, r.source, r.destination)) {
      journal.remove();
      ++context.failures;
      // A received file still in the inbound is tossed again by a later run.
      return r.mode == ForwardMode::kToss && msgbase::fexist(r.source) ? TicResult::kWait
                                                                       : TicResult::kAcs;
    }
    journal.note(WorkStep::kPlaced);
  }
  if (!r.linksChosen && tic.ldesc.empty() && !config.descFileName.empty() &&
      !area.skipArchiveDesc) {
    unpackDescription(config, r.forwardPath, tic);
  }
  const std::vector<std::string> lines = tic.ldesc.empty() ? tic.desc : tic.ldesc;
  // A description written again replaces itself; a record of a placed file taken up writes it
  // again, since a power loss may have kept its line and lost the entry.
  const bool redescribe = journal.resumed() && r.mode != ForwardMode::kSend;
  if ((!r.isDone(WorkStep::kDescribed) || redescribe) &&
      (area.passthrough || describe(config, area, tic.file, lines))) {
    journal.noteLater(WorkStep::kDescribed);
  }
  if (!r.annFile.empty() && !r.isDone(WorkStep::kAnnounced)) listInAnnFile(context, journal, lines);
  if (!r.isDone(WorkStep::kForwarded) && !r.linksChosen &&
      !chooseForwarding(delivery, r.mode, area, tic, journal)) {
    w_log('9', "Cannot note the links that get %s in %s", tic.file.c_str(), r.path.c_str());
    ++context.failures;
    // None is served before they are noted: the record is taken up again.
    r.linksChosen = false;
    r.links.clear();
    r.linkOrder.clear();
  }
  journal.close();  // reopened for the next line: a batch holds many records
  return TicResult::kDone;
}

TicResult completeDistribution(Delivery& delivery, WorkJournal& journal, corvane::FileArea& area,
                               ForwardResult* forwardResult) {
  RunContext& context = delivery.context;
  corvane::Config& config = context.config;
  WorkRecord& r = journal.record();
  TicRecord& tic = r.tic;
  if (!r.isDone(WorkStep::kForwarded) && r.linksChosen) {
    ForwardResult forwarded = forwardChosen(delivery, journal, r.forwardPath, journal.resumed());
    if (forwarded == ForwardResult::kDeferred) ++context.failures;  // its TIC waits in busyDir
    if (forwarded == ForwardResult::kNoOutbound) delivery.outboundError = true;
    // Every link is noted as served: a later run would serve none again.
    if (forwardedOrParked(forwarded)) {
      journal.noteLater(WorkStep::kForwarded);
      countWork(context, r, journal.resumed());  // while the TIC is the one its sender sent
    }
    tic = r.forwarded;
    if (forwardResult) *forwardResult = forwarded;
  } else if (journal.resumed() && r.isDone(WorkStep::kForwarded)) {
    countWork(context, r, true);  // the attempt before may not have counted it
  }
  listNewFile(delivery, journal, area);
  if (!r.isDone(WorkStep::kCommands)) {
    if (runFileCommands(context, area, tic)) {
      journal.note(WorkStep::kCommands);
    } else {
      journal.noteLater(WorkStep::kCommands);
    }
  }
  if (r.mode == ForwardMode::kToss && !r.isDone(WorkStep::kSaved)) {
    if (sameFile(r.ticPath, r.ticIdentity)) saveTic(config, r.ticPath, tic, &area);
    journal.noteLater(WorkStep::kSaved);  // a copy made again is the same copy
  }
  bool finished = r.isDone(WorkStep::kDescribed) && r.isDone(WorkStep::kForwarded) &&
                  (r.annFile.empty() || r.isDone(WorkStep::kAnnounced));
  if (finished && r.isDone(WorkStep::kReported)) {
    journal.close();
    removeWhenDurable(context, r.path);
  } else {
    (finished ? delivery.finishedWork : delivery.unfinishedWork).push_back(r.path);
    journal.close();
  }
  return TicResult::kDone;
}

}  // namespace movra
