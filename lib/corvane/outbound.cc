#include "corvane/outbound.h"

#include "corvane/paths.h"
#include "corvane/strings.h"
#include "msgbase/file_io.h"
#include "msgbase/files.h"

namespace corvane {
namespace {

const char* const kFlowExtensions[] = {"flo", "hlo", "clo", "dlo", "ilo"};  // by Flavour

std::string zoneExtension(uint32_t zone) {
  return strprintf(zone > 0xfff ? ".%04x" : ".%03x", zone);
}

// Strips the trailing separator so that an extension can follow.
std::string withoutSeparator(std::string dir) {
  while (dir.size() > 1 && dir.back() == kPathSeparator) dir.pop_back();
  return dir;
}

bool sameDomain(const Config& config, const Addr& address) {
  if (address.domain.empty() || config.addresses.empty()) return true;
  const std::string& ours = config.addresses.front().domain;
  return ours.empty() || iequals(ours, address.domain);
}

}  // namespace

std::string outboundDirectory(const Config& config, const Addr& address) {
  std::string root = withoutSeparator(config.outbound);
  uint32_t mainZone = config.addresses.empty() ? address.zone : config.addresses.front().zone;
  std::string dir;
  if (!sameDomain(config, address)) {
    size_t parent = root.find_last_of(kPathSeparator);
    std::string domain = lowerCopy(address.domain).substr(0, 8);
    dir = (parent == std::string::npos ? "" : root.substr(0, parent + 1)) + domain +
          zoneExtension(address.zone);
  } else {
    dir = address.zone == mainZone ? root : root + zoneExtension(address.zone);
  }
  dir += kPathSeparator;
  if (address.point) dir += strprintf("%04x%04x.pnt%c", address.net, address.node, kPathSeparator);
  return dir;
}

int NCreateOutboundFileName(const Config& config, Link& link, int flavour, int kind,
                            std::string* err) {
  if (kind != kFlowFile || flavour < flNormal || flavour > flImmediate) {
    *err = "unknown outbound file kind or flavour";
    return kOutboundError;
  }
  if (config.outbound.empty()) {
    *err = "no outbound directory is configured (keyword \"outbound\")";
    return kOutboundError;
  }
  const Addr& a = link.address;
  // Names hold each part in four hex digits: a larger part would make a name no mailer reads.
  if (a.zone > 0xffff || a.net > 0xffff || a.node > 0xffff || a.point > 0xffff) {
    *err = aka2str(a) + ": the address has a part above 65535";
    return kOutboundError;
  }
  std::string dir = outboundDirectory(config, a);
  std::string base =
      dir + (a.point ? strprintf("%08x", a.point) : strprintf("%04x%04x", a.net, a.node));
  link.flowFile = base + "." + kFlowExtensions[flavour];
  link.busyFile = base + ".bsy";
  // The directory usually exists: create it only when the busy file cannot be made for want of
  // it. The mailer may remove an empty point directory between our mkdir and our open: try again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    msgbase::RandomFile busy;
    // Its existence is the lock; it stays empty (a line of process information is optional, and
    // writing it would cost a toss a write per link for a file that lives for milliseconds).
    if (busy.open(link.busyFile, msgbase::OpenMode::kExclusive)) return kOutboundFree;
    if (busy.existsError()) return kOutboundBusy;
    *err = busy.error();
    if (!busy.missingError()) break;
    if (msgbase::_createDirectoryTree(dir) != 0) {
      *err = dir + ": cannot create the outbound directory";
      break;
    }
  }
  return kOutboundError;
}

bool needUseFileBoxForLink(const Config& config, const Link& link) {
  return !link.fileBox.empty() || (link.useFileBox && !config.fileBoxesDir.empty());
}

std::string makeFileBoxName(const Config& config, const Link& link) {
  if (!link.fileBox.empty()) return link.fileBox;
  const Addr& a = link.address;
  std::string name = config.fileBoxesDir + strprintf("%u.%u.%u.%u", a.zone, a.net, a.node, a.point);
  if (link.fileFlavour == flHold) name += ".h";
  name += kPathSeparator;
  return name;
}

}  // namespace corvane
