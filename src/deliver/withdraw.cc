// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/withdraw.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <vector>

#include "corvane/config_lookup.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/outbound.h"
#include "corvane/paths.h"
#include "corvane/strings.h"
#include "corvane/tail_repair.h"
#include "deliver/forward.h"
#include "deliver/short_alias.h"
#include "msgbase/durable.h"
#include "msgbase/file_io.h"
#include "msgbase/file_system.h"
#include "run/durable_commit.h"
#include "tic/tic.h"

namespace movra {
namespace {

using corvane::w_log;

void readDirectory(Delivery& delivery, const std::string& dir, QueuedPlace place,
                   const std::string& owner) {
  RunContext& context = delivery.context;
  std::vector<std::string> names;
  if (!msgbase::direxist(dir) || !corvane::listDirectory(dir, "*.TIC", &names)) return;
  for (const std::string& name : names) {
    TicRecord tic;
    if (!readTic(context.config, dir + name, &tic) || tic.area.empty() || tic.file.empty()) {
      continue;
    }
    std::string address = owner.empty() ? corvane::aka2str(tic.to) : owner;
    // A link that takes 8.3 names only has its TIC name the alias in File, the file in Lfile.
    const corvane::Link* link = corvane::getLink(context.config, address);
    bool alias = link && !tic.lfile.empty() && needsShortAlias(*link, tic.lfile);
    delivery.queuedTics.note(tic.area,
                             {dir + name, alias ? tic.lfile : tic.file, tic.file, address, place});
  }
}

// Every directory a TIC file waits in, each read once: busyDir and ticOutDir (their TIC files
// name the link in To), the links' .sep directories of every flavour and their fileboxes.
void readQueuedTics(Delivery& delivery) {
  RunContext& context = delivery.context;
  corvane::Config& config = context.config;
  delivery.queuedTics.read = true;
  std::unordered_set<std::string> seen;
  auto read = [&](const std::string& dir, QueuedPlace place, const std::string& owner) {
    if (!dir.empty() && seen.insert(dir).second) readDirectory(delivery, dir, place, owner);
  };
  read(config.busyDir, QueuedPlace::kParked, "");
  read(config.ticOutDir, QueuedPlace::kOutbound, "");
  for (corvane::Link& link : config.links) {
    const LinkNames& names = linkNamesOf(delivery, link);
    if (config.ticDirPerLink) {
      for (const std::string& flow : names.outbound.flowFiles) {
        if (!flow.empty()) read(separateTicDir(flow), QueuedPlace::kOutbound, names.address);
      }
    }
    if (corvane::needUseFileBoxForLink(config, link)) {
      if (link.fileBoxDir.empty()) link.fileBoxDir = corvane::makeFileBoxName(config, link);
      read(link.fileBoxDir, QueuedPlace::kFileBox, names.address);
    }
  }
}

// An alias made for the file beside its TIC file, or none.
std::string aliasBeside(const QueuedTic& queued) {
  if (corvane::iequals(queued.sentAs, queued.file)) return "";
  return std::string(corvane::directoryPart(queued.path)) + queued.sentAs;
}

void logWithdrawn(const QueuedTic& queued) {
  w_log('7', "Withdrew tic %s of replaced %s for %s", queued.path.c_str(), queued.file.c_str(),
        queued.address.c_str());
}

// Whether the flow-file line `line` names a file called `file` (after a mailer's directive
// character, if any).
bool namesFile(const std::string& line, const std::string& file) {
  size_t start = !line.empty() && std::string("^#~!@-").find(line[0]) != std::string::npos;
  return corvane::iequals(corvane::GetFilenameFromPathname(line.substr(start)), file);
}

bool removeFlowFile(const std::string& flow) {
  if (!msgbase::removeFile(flow)) return false;
  msgbase::noteEntryChanged(flow);  // before its TIC files go
  return true;
}

// Rewrites the link's flow files without the lines of `tics` and the file line written before
// each (beside, then renamed; a flow file left empty goes); false (logged) when one that lists
// them cannot be written.
bool unlist(const LinkNames& names, const std::vector<QueuedTic>& tics) {
  std::map<std::string, std::string> fileOfLine;
  for (const QueuedTic& queued : tics)
    fileOfLine["^" + corvane::absolutePath(queued.path)] = queued.sentAs;
  bool unlisted = true;
  for (const std::string& flow : names.outbound.flowFiles) {
    if (flow.empty() || !msgbase::fexist(flow)) continue;
    std::string err;
    // A torn end goes first, as before an append: the rewrite keeps whole lines only.
    if (corvane::repairTornTail(flow, &err) != 0) {
      w_log('9', "Cannot rewrite flow file %s: %s", flow.c_str(), err.c_str());
      unlisted = false;
      continue;
    }
    std::vector<std::string> kept;
    bool changed = false;
    for (std::string& line : flowLines(flow)) {
      auto found = fileOfLine.find(line);
      if (found == fileOfLine.end()) {
        kept.push_back(std::move(line));
        continue;
      }
      changed = true;
      if (!kept.empty() && namesFile(kept.back(), found->second)) kept.pop_back();
    }
    if (!changed) continue;
    std::string text;
    for (const std::string& line : kept) text += line + "\n";
    bool written =
        text.empty() ? removeFlowFile(flow) : corvane::replaceLines(flow, text, false, &err) == 0;
    if (!written) {
      w_log('9', "Cannot rewrite flow file %s: %s", flow.c_str(),
            err.empty() ? "cannot remove it" : err.c_str());
      unlisted = false;
    }
  }
  return unlisted;
}

// The TIC file goes, then its file: a file fetched alone waits at the link harmlessly, a TIC
// file alone would wait there for ever.
void withdrawFromFileBox(const corvane::Link& link, const QueuedTic& queued) {
  if (!msgbase::removeFile(queued.path)) return;
  std::string file = link.fileBoxDir + queued.sentAs;
  if (msgbase::fexist(file)) msgbase::removeFile(file);
  logWithdrawn(queued);
}

// Withdraws the link's `tics` that its outbound lets go.
void withdrawForLink(Delivery& delivery, const std::string& address,
                     const std::vector<QueuedTic>& tics) {
  RunContext& context = delivery.context;
  std::vector<QueuedTic> listed;
  std::vector<QueuedTic> inFileBox;
  for (const QueuedTic& queued : tics) {
    if (queued.place == QueuedPlace::kParked) {
      // The mailer never reads busyDir, and runs never overlap: no busy file guards it.
      if (msgbase::removeFile(queued.path)) logWithdrawn(queued);
    } else {
      (queued.place == QueuedPlace::kFileBox ? inFileBox : listed).push_back(queued);
    }
  }
  corvane::Link* link = corvane::getLink(context.config, address);
  if (!link || (listed.empty() && inFileBox.empty())) return;
  corvane::OutboundResult outbound =
      openLinkOutbound(delivery, *link, link->fileFlavour, corvane::kFlowFile);
  if (outbound != corvane::OutboundResult::kOutboundFree) {
    if (outbound == corvane::OutboundResult::kOutboundBusy) {
      for (const std::vector<QueuedTic>* kept : {&listed, &inFileBox}) {
        for (const QueuedTic& queued : *kept) {
          w_log('7', "Link %s is busy (%s): tic %s of replaced %s stays queued", address.c_str(),
                link->busyFile.c_str(), queued.path.c_str(), queued.file.c_str());
        }
      }
    }
    releaseLinkOutbound(delivery, *link, false);
    return;
  }
  for (const QueuedTic& queued : inFileBox) withdrawFromFileBox(*link, queued);
  if (!listed.empty() && unlist(linkNamesOf(delivery, *link), listed)) {
    for (const QueuedTic& queued : listed) {
      removeWhenDurable(context, queued.path);
      if (std::string alias = aliasBeside(queued); !alias.empty()) {
        removeWhenDurable(context, alias);
      }
      logWithdrawn(queued);
    }
  }
  releaseLinkOutbound(delivery, *link);
}

}  // namespace

void withdrawQueuedTics(Delivery& delivery, const corvane::FileArea& area,
                        const std::string& mask) {
  if (!delivery.queuedTics.read) readQueuedTics(delivery);
  auto found = delivery.queuedTics.byArea.find(corvane::lowerCopy(area.name));
  if (found == delivery.queuedTics.byArea.end()) return;
  std::vector<QueuedTic>& queued = found->second;
  auto replaced = std::stable_partition(queued.begin(), queued.end(), [&](const QueuedTic& q) {
    return !corvane::patimat(q.file, mask);
  });
  std::map<std::string, std::vector<QueuedTic>> byLink;
  for (auto it = replaced; it != queued.end(); ++it) byLink[it->address].push_back(*it);
  // What a busy link keeps is not asked for again: its newer TIC file follows it.
  queued.erase(replaced, queued.end());
  for (const auto& [address, tics] : byLink) withdrawForLink(delivery, address, tics);
}

}  // namespace movra
