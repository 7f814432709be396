// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "status/status_report.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "corvane/config_lookup.h"
#include "corvane/decimal.h"
#include "corvane/files.h"
#include "corvane/outbound.h"
#include "corvane/strings.h"
#include "deliver/entry_age.h"
#include "deliver/forward.h"
#include "deliver/unfinished_work.h"
#include "gate/scan_hook.h"
#include "gate/space_guard.h"
#include "intake/last_toss.h"
#include "os/process_probe.h"
#include "status/robot_unit.h"
#include "tic/tic.h"

namespace movra {
namespace {

namespace fs = std::filesystem;

using NameTest = bool (*)(const std::string& name);

// Gathers a StatusReport from the configuration and the directories it names. collectStatus first
// sorts the parked and pending TIC files by link, then fills a LinkStatus per link from those
// maps, the flow files and the busy file. The inbounds follow, and the quarantine and space steps
// read their list, so they must run after it. The maps are keyed by the address of a Link inside
// config.links, so that list must not change while they are in use. What cannot be read is mostly
// passed over, so a report still comes out.
bool isTicName(const std::string& name) {
  return corvane::patimat(name, "*.tic");
}

// A forward parked by a toss: an eight-character name with the extension ".tic".
bool isParkedName(const std::string& name) {
  // Eight characters and ".tic" make 12, so abcdef.tic with its 10 is not taken for a parked
  // forward.
  return name.size() == 12 && isTicName(name);
}

// Calls `visit(path)` for each regular file of `dir` whose name passes `accept` as the
// directory is read: the paths of a big outbound are never held together.
template <typename Visit>
void forEachFileIn(const std::string& dir, NameTest accept, Visit visit) {
  std::error_code ec;
  if (dir.empty()) return;
  // Opening and stepping both report through `ec`: a missing directory or a failed read ends the
  // loop without an exception, and what was visited until then still counts.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // An entry whose type cannot be read tests as not regular and is passed over; its error is
    // kept apart from that of the walk.
    std::error_code typeError;
    if (it->is_regular_file(typeError) && accept(it->path().filename().string())) {
      visit(it->path());
    }
  }
}

int countFilesIn(const std::string& dir, NameTest accept) {
  int count = 0;
  forEachFileIn(dir, accept, [&](const fs::path&) { ++count; });
  return count;
}

// The tally of one link. The -1 lies below an age of 0, so the first file's age replaces it in
// std::max.
struct Waiting {
  int count = 0;
  int64_t oldestAge = -1;
};

// The TIC files of `dir` by the link they are meant for (their To line).
std::map<const corvane::Link*, Waiting> ticsByLink(corvane::Config& config, const std::string& dir,
                                                   NameTest accept, int64_t now) {
  std::map<const corvane::Link*, Waiting> byLink;
  forEachFileIn(dir, accept, [&](const fs::path& path) {
    TicRecord tic;
    int64_t modified = 0;
    // A file that cannot be opened, perhaps because a toss has just removed it, is logged by
    // readTicToLook and not counted.
    if (!readTicToLook(config, path.string(), &tic, &modified)) return;
    const corvane::Link* link = corvane::getLinkFromAddr(config, tic.to);
    if (!link) return;
    // The entry is made only after both checks, so a link found in the map has at least one file.
    // Files aged 40 and 300 seconds take oldestAge from -1 to 40 to 300.
    Waiting& w = byLink[link];
    ++w.count;
    w.oldestAge = std::max(w.oldestAge, ageSince(modified, now));
  });
  return byLink;
}

// The lines a mailer has not sent yet (binkd marks a sent line with '~'), and the sizes of the
// files they name.
void countFlowFile(const std::string& flowFile, LinkStatus* status) {
  // A flow file that does not exist leaves the stream failed and the loop without a line. The
  // counts are added to `status`, so calls for several flavours sum up.
  std::ifstream in(flowFile, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // getline removes only the LF; a CR left at the end would become part of the file name and its
    // size would not be found.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '~') continue;
    // Counted before the size is looked up: a line naming a file that is gone still counts as a
    // line but adds no bytes.
    ++status->flowLines;
    // One leading mark is an instruction to the mailer and no part of the path: "^/out/a.zip"
    // names /out/a.zip.
    if (line[0] == '^' || line[0] == '#' || line[0] == '-' || line[0] == '@') line.erase(0, 1);
    std::error_code ec;
    uintmax_t size = fs::file_size(line, ec);
    // On failure file_size returns the largest uintmax_t, which must not reach the sum.
    if (!ec) status->flowBytes += size;
  }
}

BusyFileStatus busyFileStatus(const std::string& busyFile, int64_t now) {
  BusyFileStatus busy;
  std::error_code ec;
  // symlink_status does not follow a link, so a symbolic link whose target is missing still counts
  // as a busy file.
  if (!fs::exists(fs::symlink_status(busyFile, ec))) return busy;
  busy.present = true;
  // An age below 0 becomes 0, as shortAge would print it as "-".
  busy.age = std::max<int64_t>(0, ageOf(busyFile, now));
  // One line of process information at most (FTS-5005): a mailer's or movra's "<pid>\n".
  std::ifstream in(busyFile, std::ios::binary);
  std::string content(64, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  // Cut to the bytes really read, so no padding NULs remain; a file that can no longer be opened
  // leaves an empty text.
  content.resize(static_cast<size_t>(in.gcount()));
  // A text without a number and a negative number both end as 0, the mark for no process id.
  busy.pid = std::max<int64_t>(0, corvane::decimalPrefix(content).value_or(0));
  if (busy.pid == 0) {
    busy.owner = "peer";  // it holds no process id: some other program's
    return busy;
  }
  switch (probeProcess(busy.pid)) {
    case ProcessState::kGone:
      busy.owner = "stale";
      break;
    case ProcessState::kMovra:
      busy.owner = "ours";
      break;
    case ProcessState::kOther:
      busy.owner = "peer";
      break;
  }
  return busy;
}

// The TIC files of a link that has them in a directory of its own.
int ticsInOwnDirectory(corvane::Config& config, corvane::Link& link) {
  if (corvane::needUseFileBoxForLink(config, link)) {
    // A directory set for the link goes before the name made from the configuration.
    std::string box =
        link.fileBoxDir.empty() ? corvane::makeFileBoxName(config, link) : link.fileBoxDir;
    return countFilesIn(box, isTicName);
  }
  // The flow file name is set on the link just for the separateTicDir call, which is why the link
  // comes in non-const. Afterwards it is left empty, whatever it held before.
  link.flowFile = corvane::flowFileName(config, link.address, link.fileFlavour);
  std::string dir = separateTicDir(link);
  link.flowFile.clear();
  return countFilesIn(dir, isTicName);
}

LinkStatus linkStatus(corvane::Config& config, corvane::Link& link,
                      const std::map<const corvane::Link*, Waiting>& parked,
                      const std::map<const corvane::Link*, Waiting>& pending, int64_t now) {
  LinkStatus status;
  status.address = corvane::aka2str(link.address);
  // The lookup is by address, so `link` must be the very element of config.links and not a copy.
  if (auto it = parked.find(&link); it != parked.end()) {
    status.parked = it->second.count;
    status.parkedOldestAge = it->second.oldestAge;
  }
  // Such a link is counted from its own directory alone; what ticOutDir holds for it in `pending`
  // is not added.
  bool ownDirectory = corvane::needUseFileBoxForLink(config, link) || config.ticDirPerLink;
  if (ownDirectory) {
    status.pendingTics = ticsInOwnDirectory(config, link);
  } else if (auto it = pending.find(&link); it != pending.end()) {
    status.pendingTics = it->second.count;
  }
  if (!config.outbound.empty()) {
    // Sums the flow files of each flavour, which relies on the flavours being consecutive integers
    // from flNormal to flImmediate.
    for (int flavour = corvane::flNormal; flavour <= corvane::flImmediate; ++flavour) {
      countFlowFile(corvane::flowFileName(config, link.address, flavour), &status);
    }
    status.busy = busyFileStatus(corvane::busyFileName(config, link.address), now);
  }
  status.pauseFlags = link.pauseFlags;
  status.paused = (link.pauseFlags & corvane::kFileEchoPause) != 0;
  return status;
}

InboundStatus inboundStatus(const char* name, const std::string& dir) {
  InboundStatus status;
  status.name = name;
  status.directory = dir;
  // Ties each mask to the counter it raises through a member pointer, so a further kind needs a
  // field in InboundStatus and a row here.
  struct Kind {
    const char* mask;
    int InboundStatus::*count;
  } kinds[] = {{"*.tic", &InboundStatus::tic}, {"*.sec", &InboundStatus::sec},
               {"*.acs", &InboundStatus::acs}, {"*.bad", &InboundStatus::bad},
               {"*.ntu", &InboundStatus::ntu}, {"*.dup", &InboundStatus::dup}};
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    for (const Kind& kind : kinds) {
      if (corvane::patimat(entry, kind.mask)) ++(status.*kind.count);
    }
  }
  return status;
}

// The quarantine directories serving the inbounds, each once, with the side files in them.
void collectQuarantines(const corvane::Config& config, StatusReport& report) {
  std::set<std::string> seen;
  for (const InboundStatus& in : report.inbounds) {
    const std::string dir = quarantineDirectory(config, in.directory);
    // Inbounds may share a quarantine directory; insert reports a repeated one as not new, and its
    // files are not counted twice.
    if (!seen.insert(dir).second) continue;
    std::vector<std::string> names;
    // A directory that cannot be listed is left out just like one without side files.
    if (!corvane::listDirectory(dir, "*.scan", &names) || names.empty()) continue;
    report.quarantines.push_back({dir, static_cast<int>(names.size())});
  }
}

void collectSpace(const corvane::Config& config, StatusReport& report) {
  // Either form of the limit switches the check on. The flag is kept because an empty shortOfSpace
  // alone does not tell whether a limit is set.
  report.spaceChecked = config.minFreeSpace.mebibytes != 0 || config.minFreeSpace.percent != 0;
  std::vector<std::string> dirs = {config.fileAreaBaseDir, config.passFileAreaDir, config.outbound,
                                   config.ticOutDir};
  for (const InboundStatus& in : report.inbounds) dirs.push_back(in.directory);
  for (const SpaceShortfall& s : shortOfSpace(config, dirs, 0)) {
    report.shortOfSpace.push_back({s.directory, s.available, s.minimum});
  }
}

}  // namespace

StatusReport collectStatus(corvane::Config& config, int64_t now) {
  StatusReport report;
  report.now = now;
  std::map<const corvane::Link*, Waiting> parked =
      ticsByLink(config, config.busyDir, isParkedName, now);
  std::map<const corvane::Link*, Waiting> pending;
  // With a directory per link there is nothing to sort here: ticsInOwnDirectory counts for each
  // link instead.
  if (!config.ticDirPerLink) pending = ticsByLink(config, config.ticOutDir, isTicName, now);
  // By reference, since linkStatus looks the link up by its address.
  for (corvane::Link& link : config.links) {
    report.links.push_back(linkStatus(config, link, parked, pending, now));
  }
  const std::pair<const char*, const std::string*> inbounds[] = {
      {"local", &config.localInboundDir},
      {"protected", &config.protectedInboundDir},
      {"unprotected", &config.inboundDir}};
  for (const auto& [name, dir] : inbounds) {
    // An inbound that is not configured gets no row, while a configured one that cannot be read
    // shows zero counts.
    if (!dir->empty()) report.inbounds.push_back(inboundStatus(name, *dir));
  }
  collectQuarantines(config, report);
  collectSpace(config, report);
  // The flags tell a record that was read from counts that merely hold their defaults.
  report.hasLastPurge = readLastPurge(lastPurgePath(config), &report.lastPurge);
  report.hasLastToss = readLastToss(lastTossPath(config), &report.lastToss);
  // Robot requests are handed in as one additional kind of work, a span over the single
  // kRobotRecordKind.
  collectUnfinishedWork(config, now, std::span(&kRobotRecordKind, 1), &report.unfinished,
                        &report.inProgress);
  return report;
}

}  // namespace movra
