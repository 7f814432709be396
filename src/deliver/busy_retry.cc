// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/busy_retry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "corvane/config_lookup.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/outbound.h"
#include "corvane/own_directory.h"
#include "corvane/paths.h"
#include "corvane/strings.h"
#include "deliver/forward.h"
#include "deliver/short_alias.h"
#include "msgbase/file_io.h"
#include "msgbase/file_system.h"
#include "run/durable_commit.h"

namespace movra {
namespace {

using corvane::w_log;

// Eight characters and ".TIC", as forwarding names the files it parks.
bool isParkedTicName(const std::string& name) {
  return name.size() == 12 && corvane::iequals(name.substr(8), ".tic");
}

// Gives the parked TIC file its place in the outbound as a second name (or a copy where the two
// directories cannot share files); the parked one goes only once the flow line is written, so
// that a run killed in between leaves it to a later retry. True also when an earlier retry put
// the same TIC file there. False with `err` set to "path: cause".
bool placeParked(const std::string& parked, const std::string& target, std::string* err) {
  switch (msgbase::linkNoReplace(parked, target)) {
    case msgbase::LinkResult::kDone:
      return true;
    case msgbase::LinkResult::kExists: {
      std::string a, b;
      msgbase::RandomFile one, two;
      int64_t size = -1;
      const bool same = one.open(parked, msgbase::OpenMode::kRead) &&
                        two.open(target, msgbase::OpenMode::kRead) && (size = one.size()) >= 0 &&
                        size == two.size() && one.readAt(0, static_cast<size_t>(size), &a) &&
                        two.readAt(0, static_cast<size_t>(size), &b) && a == b;
      if (!same) *err = target + ": another file of that name is there";
      return same;
    }
    case msgbase::LinkResult::kFailed:
      break;
  }
  return corvane::copy_file(parked, target, err) == 0;
}

}  // namespace

void retryBusyTics(Delivery& delivery) {
  RunContext& context = delivery.context;
  corvane::Config& config = context.config;
  w_log('6', "Checking tmp dir");
  std::vector<std::string> names;
  if (!corvane::listDirectory(config.busyDir, "*", &names)) return;
  for (const std::string& name : names) {
    if (!isParkedTicName(name)) continue;
    std::string parked = config.busyDir + name;
    std::error_code ec;
    if (std::filesystem::file_size(parked, ec) == 0 && !ec) {
      // Work records have had theirs written again: an empty one was left by a killed run.
      msgbase::removeFile(parked);
      w_log('6', "Removed empty TIC file %s left by an interrupted run", parked.c_str());
      continue;
    }
    TicRecord tic;
    readTic(config, parked, &tic);
    corvane::Link* link = corvane::getLinkFromAddr(config, tic.to);
    if (!link) continue;
    corvane::OutboundResult outbound =
        openLinkOutbound(delivery, *link, link->fileFlavour, corvane::kFlowFile);
    if (outbound == corvane::OutboundResult::kOutboundError) ++context.failures;
    if (outbound != corvane::OutboundResult::kOutboundFree) {
      releaseLinkOutbound(delivery, *link, false);
      continue;
    }
    // A run beside this one served it while we waited for the link's busy file; now that we
    // hold it, nobody else can.
    if (!msgbase::fexist(parked)) {
      releaseLinkOutbound(delivery, *link);
      continue;
    }
    corvane::FileArea* area = corvane::getFileArea(config, tic.area);
    if (!area) {
      releaseLinkOutbound(delivery, *link);
      continue;
    }
    // A link that takes 8.3 names only gets the file under the alias its TIC names.
    const bool alias = !tic.lfile.empty() && needsShortAlias(*link, tic.lfile);
    std::string filePath =
        (area->passthrough || area->forwardCopy ? config.passFileAreaDir : area->directory) +
        (alias ? tic.lfile : tic.file);
    corvane::adaptcase(filePath);
    const std::string dir = config.ticDirPerLink ? separateTicDir(*link) : config.ticOutDir;
    const std::string aliasPath = alias ? dir + tic.file : "";
    std::string ticPath;
    if (!link->sendWithoutTic || alias) corvane::makeOwnDirectory(config, dir);
    if (!link->sendWithoutTic) ticPath = dir + name;
    std::string err;  // why placing failed, then why the flow line could not be written
    const bool placed = ticPath.empty() || placeParked(parked, ticPath, &err);
    if (placed && alias && !makeShortAlias(filePath, aliasPath)) {
      err = aliasPath + ": " + std::strerror(errno);
    }
    if (!err.empty()) {
      w_log('9', "File %s not found or not moveable: %s", parked.c_str(), err.c_str());
      ++context.failures;
      releaseLinkOutbound(delivery, *link);
      continue;
    }
    // A run killed after attaching it left the parked TIC file: it is not attached twice.
    const std::string fileLine =
        alias ? "^" + corvane::absolutePath(aliasPath) : corvane::absolutePath(filePath);
    const std::string ticLine = ticPath.empty() ? "" : "^" + corvane::absolutePath(ticPath);
    bool attached = flowFileLists(link->flowFile, ticPath.empty() ? fileLine : ticLine);
    std::string lines = fileLine + "\n";
    if (!ticPath.empty()) lines += ticLine + "\n";
    if (!attached && corvane::appendLines(link->flowFile, lines, &err) != 0) {
      // The TIC file waits in busyDir for the next run.
      w_log('9', "Cannot append to flow file %s: %s", link->flowFile.c_str(), err.c_str());
      ++context.failures;
      if (!ticPath.empty()) msgbase::removeFile(ticPath);
    } else {
      w_log('6', "Forwarding save file %s for %s", tic.file.c_str(),
            corvane::aka2str(link->address).c_str());
      // A retry that finds it attached only removes it.
      removeWhenDurable(context, parked);
    }
    releaseLinkOutbound(delivery, *link);
  }
  settleDoneFiles(context, "the busy-directory retry");
  delivery.queuedTics.forget();  // parked ones moved to the outbound
}

}  // namespace movra
