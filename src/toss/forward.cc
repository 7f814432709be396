#include "toss/forward.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "corvane/config_lookup.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/outbound.h"
#include "corvane/paths.h"
#include "corvane/strings.h"
#include "msgbase/file_io.h"
#include "msgbase/files.h"
#include "toss/hardlink.h"

namespace movra {
namespace {

using corvane::aka2str;
using corvane::w_log;

const corvane::Subscriber* subscriptionOf(const corvane::FileArea& area,
                                          const corvane::Link& link) {
  for (const corvane::Subscriber& s : area.subscribers) {
    if (s.link == &link) return &s;
  }
  return nullptr;
}

bool sameAddress(const corvane::Addr& a, const corvane::Addr& b) {
  return corvane::addrComp(a, b) == 0;
}

// The forwarded file's absolute path: one file goes to many links in a row.
const std::string& absoluteFilePath(RunContext& context, const std::string& path) {
  if (path != context.forwardedPath) {
    context.forwardedPath = path;
    context.forwardedAbsolutePath = absolutePath(path);
  }
  return context.forwardedAbsolutePath;
}

// For a link that is not busy, separateTicDir reads link.flowFile, so the outbound must have been
// opened before.
std::string ticDirectory(RunContext& context, const corvane::Link& link, bool busy) {
  const corvane::Config& config = context.config;
  if (busy) return config.busyDir;
  return config.ticDirPerLink ? separateTicDir(link) : config.ticOutDir;
}

void releaseOutbound(corvane::Link& link, bool busy) {
  if (!busy) msgbase::removeFile(link.busyFile);
  link.flowFile.clear();
  link.busyFile.clear();
}

}  // namespace

std::string absolutePath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

std::string separateTicDir(const corvane::Link& link) {
  std::string dir = link.flowFile;
  size_t dot = dir.find_last_of('.');
  size_t slash = dir.find_last_of(corvane::kPathSeparator);
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) dir.erase(dot);
  return dir + ".sep" + corvane::kPathSeparator;
}

void ensureDirectory(RunContext& context, const std::string& dir) {
  // Only directories made with success are remembered, so a failed one is tried again at the next
  // call. One removed during the run still counts as made here; forwardToLink makes it again
  // itself when a write fails.
  if (context.madeDirectories.count(dir)) return;
  if (msgbase::_createDirectoryTree(dir) == 0) context.madeDirectories.insert(dir);
}

// The first reason that applies is returned, in the order subscription, pause, level, right.
// Levels are compared as unsigned: a negative readLevel would count as a huge one and shut out
// links of ordinary level.
int checkExport(const corvane::FileArea& area, const corvane::Link& link) {
  const corvane::Subscriber* s = subscriptionOf(area, link);
  if (!s) return kExportNotSubscribed;
  if ((link.pauseFlags & corvane::kFileEchoPause) && !area.ignorePause) return kExportPaused;
  if (static_cast<unsigned>(area.readLevel) > static_cast<unsigned>(link.level)) {
    return kExportLevel;
  }
  if (!s->canExport) return kExportDenied;
  return kExportOk;
}

int checkImport(corvane::Config& config, const corvane::FileArea& area,
                const corvane::Addr& address) {
  if (area.ourAddress && sameAddress(address, *area.ourAddress)) return kExportOk;
  corvane::Link* link = corvane::getLinkForFileArea(config, aka2str(address), area);
  const corvane::Subscriber* s = link ? subscriptionOf(area, *link) : nullptr;
  if (!s) return kExportNotSubscribed;
  // A subscription was found, so link is not null here.
  if (static_cast<unsigned>(area.writeLevel) > static_cast<unsigned>(link->level)) {
    return kExportLevel;
  }
  // The subscription's own right: -import or -noImport on the area line, else the link's
  // importDefault where its defaultRightsGroups let it apply.
  if (!s->canImport) return kExportDenied;
  return kExportOk;
}

bool addrNotInList(const std::vector<corvane::Addr>& list, const corvane::Addr& address) {
  for (const corvane::Addr& a : list) {
    if (sameAddress(a, address)) return false;
  }
  return true;
}

std::string makePathLine(const corvane::Addr& address, const std::string& versionString) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char calendar[64];
  std::strftime(calendar, sizeof calendar, "%a %b %d %H:%M:%S %Y", &utc);
  return corvane::strprintf("%s %lu %s UTC %s", aka2str(address).c_str(),
                            static_cast<unsigned long>(now), calendar, versionString.c_str());
}

int openLinkOutbound(corvane::Config& config, corvane::Link& link, int flavour, int kind) {
  std::string err;
  int result = corvane::NCreateOutboundFileName(config, link, flavour, kind, &err);
  if (result == corvane::kOutboundError) {
    w_log('9', "Outbound of %s: %s", aka2str(link.address).c_str(), err.c_str());
    link.flowFile.clear();
    link.busyFile.clear();
  }
  return result;
}

int forwardToLink(RunContext& context, const std::string& filePath, TicRecord& tic,
                  corvane::Link& link, const TicTextParts* parts) {
  corvane::Config& config = context.config;
  if (link.ourAddress) tic.from = *link.ourAddress;
  tic.to = link.address;
  tic.password = link.ticPassword;
  int outbound = openLinkOutbound(config, link, link.fileFlavour, corvane::kFlowFile);
  if (outbound == corvane::kOutboundError) return kForwardNoOutbound;
  bool busy = outbound == corvane::kOutboundBusy;
  bool fileBox = corvane::needUseFileBoxForLink(config, link);
  std::string dir = ticDirectory(context, link, busy);
  if (fileBox) {
    if (link.fileBoxDir.empty()) link.fileBoxDir = corvane::makeFileBoxName(config, link);
    dir = link.fileBoxDir;
  }
  ensureDirectory(context, dir);
  std::string address = aka2str(link.address);

  // A busy link's forwarding waits as a TIC file in busyDir, also for a link that gets no TIC
  // files: the retry attaches the file and drops the TIC then.
  std::string ticPath;
  if (!link.sendWithoutTic || (busy && !fileBox)) {
    std::string err;
    if (fileBox) {
      ticPath = corvane::makeUniqueDosFileName(dir, "tic");
      if (!ticPath.empty() && !writeTic(ticPath, tic, &err)) ticPath.clear();
    } else {
      // Taken with an exclusive create: it is listed in the flow file only once it is whole.
      std::string text = parts ? ticText(*parts, tic) : ticText(tic);
      ticPath = corvane::writeUniqueDosFile(dir, "tic", text, &err);
      if (ticPath.empty() && msgbase::_createDirectoryTree(dir) == 0) {
        ticPath = corvane::writeUniqueDosFile(dir, "tic", text, &err);  // the directory went
      }
    }
    if (ticPath.empty()) {
      w_log('9', "Cannot write TIC file for %s into %s: %s", address.c_str(), dir.c_str(),
            err.c_str());
      releaseOutbound(link, busy);
      return kForwardFailed;
    }
  }

  if (fileBox) {
    std::string target = link.fileBoxDir + tic.file;
    if (makeHardLink(filePath, target)) {
      w_log('S', "Linked: %s", filePath.c_str());
      w_log('S', "    to: %s", target.c_str());
    } else if (corvane::copy_file(filePath, target) == 0) {
      w_log('S', "Copied: %s", filePath.c_str());
      w_log('S', "    to: %s", target.c_str());
    } else {
      w_log('9', "File %s not found or not copyable", filePath.c_str());
      // A TIC file without its file would be fetched alone, and the file is sent again later.
      if (!ticPath.empty()) msgbase::removeFile(ticPath);
      releaseOutbound(link, busy);
      return kForwardFailed;
    }
  } else if (!busy) {
    std::string lines = absoluteFilePath(context, filePath) + "\n";
    if (!ticPath.empty()) lines += "^" + absolutePath(ticPath) + "\n";
    std::string err;
    if (corvane::appendToFile(link.flowFile, lines, &err) != 0) {
      // The TIC file waits in busyDir, so that a later run attaches it again.
      w_log('9', "Cannot append to flow file %s: %s", link.flowFile.c_str(), err.c_str());
      bool parked = !ticPath.empty() && msgbase::_createDirectoryTree(config.busyDir) == 0 &&
                    corvane::move_file(
                        ticPath, config.busyDir + corvane::GetFilenameFromPathname(ticPath)) == 0;
      if (!parked && !ticPath.empty()) msgbase::removeFile(ticPath);
      releaseOutbound(link, busy);
      return parked ? kForwardDeferred : kForwardFailed;
    }
  }
  if (busy && !fileBox) {
    w_log('7', "Link %s is busy (%s): forwarding of %s waits in %s", address.c_str(),
          link.busyFile.c_str(), tic.file.c_str(), ticPath.c_str());
  } else {
    if (ticPath.empty()) {
      w_log('7', "Forwarding %s for %s", tic.file.c_str(), address.c_str());
    } else {
      w_log('7', "Forwarding %s with tic %s for %s", tic.file.c_str(),
            corvane::GetFilenameFromPathname(ticPath).c_str(), address.c_str());
    }
  }
  releaseOutbound(link, busy);
  return busy && !fileBox ? kForwardParked : kForwarded;
}

int forwardToSubscribers(RunContext& context, int mode, const corvane::FileArea& area,
                         TicRecord& tic, const std::string& forwardPath) {
  bool toss = mode == kForwardToss;
  size_t needed = toss ? 2 : 1;
  if (area.subscribers.size() >= needed && area.ourAddress) {
    tic.path.push_back(makePathLine(*area.ourAddress, context.versionString));
  }
  const corvane::Addr keptFrom = tic.from;
  const corvane::Addr keptTo = tic.to;
  const std::vector<corvane::Addr> receivedSeenby =
      toss ? tic.seenby : std::vector<corvane::Addr>();

  for (const corvane::Subscriber& s : area.subscribers) {
    const corvane::Addr& a = s.link->address;
    bool skip = sameAddress(a, tic.from) || sameAddress(a, tic.origin) ||
                (toss && (sameAddress(a, tic.to) || !addrNotInList(tic.seenby, a)));
    if (!skip) tic.seenby.push_back(a);
  }

  // Only From, To and Pw change from link to link.
  const TicTextParts parts = ticTextParts(tic);
  int worst = kForwarded;
  for (const corvane::Subscriber& s : area.subscribers) {
    corvane::Link& link = *s.link;
    const corvane::Addr& a = link.address;
    if (sameAddress(a, keptFrom) || sameAddress(a, keptTo) || sameAddress(a, tic.origin)) continue;
    std::string address = aka2str(a);
    switch (checkExport(area, link)) {
      case kExportPaused:
        w_log('7', "Link %s paused", address.c_str());
        continue;
      case kExportLevel:
        w_log('7', "Link %s no access level", address.c_str());
        continue;
      case kExportDenied:
        w_log('7', "Not export to link %s", address.c_str());
        continue;
      default:
        break;
    }
    if (toss && !addrNotInList(receivedSeenby, a)) {
      w_log('7', "File %s already seenby %s", tic.file.c_str(), address.c_str());
      continue;
    }
    worst = std::max(worst, forwardToLink(context, forwardPath, tic, link, &parts));
  }
  return worst;
}

}  // namespace movra
