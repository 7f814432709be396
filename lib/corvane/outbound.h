// The BinkleyTerm-style outbound (FTS-5005) shared with the mailer: flow-file and busy-file names
// of a link, and fileboxes.
//
// A node's files are named by its net and node in lower-case hex ("139c0002" for 2:5020/2), a
// point's by its number inside the node's ".pnt" directory. Our main address's zone has the
// configured outbound; other zones have "<outbound>.zzz" (the zone in hex); another domain has a
// sibling directory named after the domain, always with the zone extension.
#ifndef CORVANE_OUTBOUND_H_
#define CORVANE_OUTBOUND_H_

#include <string>

#include "corvane/config.h"

namespace corvane {

enum OutboundKind : int {
  kFlowFile = 2,  // the reference file listing files to send
};

enum OutboundResult : int {
  kOutboundFree = 0,    // names set, busy file created
  kOutboundBusy = 1,    // names set; another process holds the busy file
  kOutboundError = -1,  // the busy file cannot be created; `err` says why
};

// Sets the link's `flowFile` and `busyFile` for `flavour` and tries to create the busy file
// exclusively.
int NCreateOutboundFileName(const Config& config, Link& link, int flavour, int kind,
                            std::string* err);

// The outbound directory (with a trailing separator) that holds the files of `address`.
std::string outboundDirectory(const Config& config, const Addr& address);

// True when files for the link go to a filebox instead of the flow file.
bool needUseFileBoxForLink(const Config& config, const Link& link);
// The link's filebox directory, with a trailing separator: its own `fileBox`, or under
// `fileBoxesDir` the T-Mail long form "zone.net.node.point", with ".h" for the hold flavour.
std::string makeFileBoxName(const Config& config, const Link& link);

}  // namespace corvane

#endif  // CORVANE_OUTBOUND_H_
