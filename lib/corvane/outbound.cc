// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/outbound.h"

#include <errno.h>
#include <time.h>
#include <unistd.h>

#include "corvane/file_descriptor.h"
#include "corvane/file_status.h"
#include "corvane/files.h"
#include "corvane/own_directory.h"
#include "corvane/paths.h"
#include "corvane/strings.h"
#include "msgbase/file_io.h"
#include "msgbase/file_system.h"

namespace corvane {
namespace {

const char* const kFlowExtensions[] = {"flo", "hlo", "clo", "dlo", "ilo"};  // by Flavour

// At least three hex digits, four above 0xfff: zone 2 gives ".002", zone 4096 gives ".1000".
std::string zoneExtension(uint32_t zone) {
  return strprintf(zone > 0xfff ? ".%04x" : ".%03x", zone);
}

// Strips the trailing separator so that an extension can follow.
std::string withoutSeparator(std::string dir) {
  while (dir.size() > 1 && isPathSeparator(dir.back())) dir.pop_back();
  // A path of one character is left alone, so a root of "/" does not become empty.
  return dir;
}

// A domain missing on either side counts as ours, so "2:5020/2" stays in the main outbound
// whatever our domain is.
bool sameDomain(const Config& config, const Addr& address) {
  if (address.domain.empty() || config.addresses.empty()) return true;
  const std::string& ours = config.addresses.front().domain;
  return ours.empty() || iequals(ours, address.domain);
}

// Setting the wall clock does not move this one, so the mark's age stays right.
long monotonicSeconds() {
  struct timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec);
}

}  // namespace

std::string outboundDirectory(const Config& config, const Addr& address) {
  std::string root = withoutSeparator(config.outbound);
  // With no address of ours configured, the address's own zone passes for the main one and gets no
  // extension.
  uint32_t mainZone = config.addresses.empty() ? address.zone : config.addresses.front().zone;
  std::string dir;
  if (!sameDomain(config, address)) {
    // Cut to eight characters: "averylongdomain" in zone 2 gives "averylon.002" beside the root
    // directory.
    std::string domain = lowerCopy(address.domain).substr(0, 8);
    dir = std::string(directoryPart(root)) + domain + zoneExtension(address.zone);
  } else {
    dir = address.zone == mainZone ? root : root + zoneExtension(address.zone);
  }
  dir += kPathSeparator;
  if (address.point) dir += strprintf("%04x%04x.pnt%c", address.net, address.node, kPathSeparator);
  return dir;
}

namespace {

// The flow-file name of the address without its extension.
std::string outboundBase(const Config& config, const Addr& a) {
  // Node 2:5020/2 ends in "139c0002"; its point 7 ends in "00000007", inside the directory that
  // already names the node.
  return outboundDirectory(config, a) +
         (a.point ? strprintf("%08x", a.point) : strprintf("%04x%04x", a.net, a.node));
}

}  // namespace

BusyMark::BusyMark(std::string path, std::vector<std::string> kept)
    : path_(std::move(path)),
      keptDirectories_(std::move(kept)),
      content_(std::to_string(currentProcessId()) + "\n") {}

BusyMark::~BusyMark() {
  if (made_ && !kept_) removeFileEntry(path_);
}

bool BusyMark::ensureMark() {
  if (made_) return true;
  if (!linkable_) return false;
  size_t slash = path_.find_last_of(kPathSeparator);
  if (slash != std::string::npos)
    makeDirectoryKeeping(path_.substr(0, slash + 1), keptDirectories_);
  removeFileEntry(path_);  // a mark of an earlier process of the same id
  made_ = writeNewFile(path_, content_) == 0;
  if (!made_) linkable_ = false;
  touched_ = monotonicSeconds();
  return made_;
}

int BusyMark::take(const std::string& busyPath, std::string* err) {
  if (ensureMark()) {
    // Mailers may remove busy files older than a limit (binkd's kill-old-bsy): a busy file has
    // the mark's time, which is kept recent.
    long now = monotonicSeconds();
    // Hard links share one inode, so touching the mark also renews every busy file linked to it;
    // once a minute is enough.
    if (now - touched_ >= 60) {
      (void)touchFile(path_);
      touched_ = now;
    }
    if (linkFile(path_, busyPath) == 0) return 0;
    if (errno == EEXIST) return 1;
    if (errno == ENOENT && ::access(path_.c_str(), F_OK) != 0) {
      made_ = false;  // the mark went away: made again next time
      return writeNewFile(busyPath, content_, err);
    }
    // The mark is still there, so the busy file's directory is what is missing. errno must reach
    // the caller unchanged, as ENOENT makes it create the directory and retry.
    if (errno == ENOENT || errno == ENOTDIR) return failWithErrno(err, busyPath, errno);
    linkable_ = false;  // no hard links between the two places: the mark is written in
  }
  return writeNewFile(busyPath, content_, err);
}

bool BusyMark::release(const std::string& busyPath, std::string* err) {
  // A busy file already gone counts as released.
  if (removeFileEntry(busyPath) == 0 || errno == ENOENT) return true;
  // Saved because writing the mark below may overwrite errno before the message is built.
  int errnum = errno;
  kept_ = true;
  // A busy file written without a link has no mark yet; one is made now so that isBusyFileOf can
  // later match it by content.
  if (!made_) made_ = writeNewFile(path_, content_) == 0;
  failWithErrno(err, busyPath, errnum);
  return false;
}

bool isBusyFileOf(const std::string& busyPath, const std::string& markPath,
                  const std::string& markContent) {
  int64_t size = 0;
  if (!isRegularFileEntry(busyPath, &size)) return false;
  // Covers hard links; what follows covers written copies, with the size compared first to spare
  // opening files that cannot match.
  if (sameFile(busyPath, markPath)) return true;
  if (size != static_cast<int64_t>(markContent.size())) return false;
  msgbase::RandomFile file;
  std::string content;
  return file.open(busyPath, msgbase::OpenMode::kRead) &&
         file.readAt(0, markContent.size(), &content) && content == markContent;
}

std::string busyFileName(const Config& config, const Addr& address) {
  return outboundBase(config, address) + ".bsy";
}

std::string flowFileName(const Config& config, const Addr& address, int flavour) {
  // An unknown flavour falls back to normal here, which also keeps the array index in range;
  // NCreateOutboundFileName refuses it instead.
  if (flavour < flNormal || flavour > flImmediate) flavour = flNormal;
  return outboundBase(config, address) + "." + kFlowExtensions[flavour];
}

OutboundNames outboundNames(const Config& config, const Addr& a) {
  OutboundNames names;
  if (config.outbound.empty()) {
    names.error = "no outbound directory is configured (keyword \"outbound\")";
    return names;
  }
  // Names hold each part in four hex digits: a larger part would make a name no mailer reads.
  if (a.zone > 0xffff || a.net > 0xffff || a.node > 0xffff || a.point > 0xffff) {
    names.error = aka2str(a) + ": the address has a part above 65535";
    return names;
  }
  names.directory = outboundDirectory(config, a);
  names.outbound = config.outbound;
  names.busyFile = busyFileName(config, a);
  for (int flavour = flNormal; flavour <= flImmediate; ++flavour) {
    names.flowFiles[flavour] = flowFileName(config, a, flavour);
  }
  return names;
}

OutboundResult NCreateOutboundFileName(const Config& config, Link& link, int flavour, int kind,
                                       std::string* err, BusyMark* mark) {
  return NCreateOutboundFileName(outboundNames(config, link.address), link, flavour, kind, err,
                                 mark);
}

OutboundResult NCreateOutboundFileName(const OutboundNames& names, Link& link, int flavour,
                                       int kind, std::string* err, BusyMark* mark) {
  if (kind != kFlowFile || flavour < flNormal || flavour > flImmediate) {
    *err = "unknown outbound file kind or flavour";
    return OutboundResult::kOutboundError;
  }
  if (!names.error.empty()) {
    *err = names.error;
    return OutboundResult::kOutboundError;
  }
  link.flowFile = names.flowFiles[flavour];
  link.busyFile = names.busyFile;
  // The directory usually exists: create it only when the busy file cannot be made for want of
  // it. The mailer may remove an empty point directory between our mkdir and our open: try again.
  // The outbound itself is the mailer's: when it went, nothing is made in its place.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (mark) {
      int taken = mark->take(link.busyFile, err);
      if (taken >= 0)
        return taken == 0 ? OutboundResult::kOutboundFree : OutboundResult::kOutboundBusy;
      if (errno != ENOENT) break;
    } else {
      msgbase::RandomFile busy;
      if (busy.open(link.busyFile, msgbase::OpenMode::kExclusive))
        return OutboundResult::kOutboundFree;
      if (busy.existsError()) return OutboundResult::kOutboundBusy;
      *err = busy.error();
      if (!busy.missingError()) break;
    }
    if (makeDirectoryKeeping(names.directory, {names.outbound}) != 0) {
      failWithErrno(err, names.directory, errno);
      break;
    }
  }
  return OutboundResult::kOutboundError;
}

bool needUseFileBoxForLink(const Config& config, const Link& link) {
  return !link.fileBox.empty() || (link.useFileBox && !config.fileBoxesDir.empty());
}

std::string makeFileBoxName(const Config& config, const Link& link) {
  // Returned as configured: no separator or ".h" is added to a link's own filebox.
  if (!link.fileBox.empty()) return link.fileBox;
  const Addr& a = link.address;
  std::string name = config.fileBoxesDir + strprintf("%u.%u.%u.%u", a.zone, a.net, a.node, a.point);
  if (link.fileFlavour == flHold) name += ".h";
  name += kPathSeparator;
  return name;
}

}  // namespace corvane
