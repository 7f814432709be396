// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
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
#include <vector>

#include "corvane/config.h"

namespace corvane {

enum OutboundKind : int {
  kFlowFile = 2,  // the reference file listing files to send
};

enum class OutboundResult {
  kOutboundFree = 0,    // names set, busy file created
  kOutboundBusy = 1,    // names set; another process holds the busy file
  kOutboundError = -1,  // the busy file cannot be created; `err` says why
};

// What one process's busy files hold: its id, "<pid>\n". Each busy file is made as a further
// name (a hard link) of one mark file holding it, which costs one call and tells after a crash
// which busy files a dead process left; where the outbound cannot have hard links to the mark,
// the busy file is created and the id written into it.
class BusyMark {
 public:
  // `path`: where the mark file goes (a directory of the program's own, made when missing unless
  // that would make one of `kept`, the mailer's directories).
  explicit BusyMark(std::string path, std::vector<std::string> kept = {});
  ~BusyMark();  // removes the mark file, unless a busy file made through it stays
  BusyMark(const BusyMark&) = delete;
  BusyMark& operator=(const BusyMark&) = delete;

  const std::string& path() const { return path_; }
  // Creates the busy file `busyPath` exclusively: 0 made, 1 it exists, -1 with `err`.
  int take(const std::string& busyPath, std::string* err);
  // Removes the busy file `busyPath` made by take; false (with `err`) when it stays, in which
  // case the mark stays too, so that a later process knows the busy file for a dead one's.
  bool release(const std::string& busyPath, std::string* err);

 private:
  bool ensureMark();

  std::string path_;
  std::vector<std::string> keptDirectories_;
  std::string content_;
  bool made_ = false;
  bool linkable_ = true;
  bool kept_ = false;  // a busy file could not be removed
  long touched_ = 0;   // when the mark's time was last set, in seconds of the monotonic clock
};

// True when the busy file `busyPath` was made through the mark file `markPath` of a process
// that holds `markContent` ("<pid>\n"): the same file, or a busy file of that content.
bool isBusyFileOf(const std::string& busyPath, const std::string& markPath,
                  const std::string& markContent);

// The busy file's and the flow file's paths for `address` (what NCreateOutboundFileName sets
// as `busyFile` and `flowFile`); `flavour` a Flavour.
std::string busyFileName(const Config& config, const Addr& address);
std::string flowFileName(const Config& config, const Addr& address, int flavour);

// The outbound names of one address, worked out once for a run that takes the outbound of
// one link many times.
struct OutboundNames {
  std::string directory;     // outboundDirectory
  std::string outbound;      // the configured outbound: the mailer's, never made
  std::string busyFile;      // busyFileName
  std::string flowFiles[5];  // flowFileName by Flavour
  std::string error;         // why the address has no outbound; the names are empty then
};
OutboundNames outboundNames(const Config& config, const Addr& address);

// Sets the link's `flowFile` and `busyFile` for `flavour` and tries to create the busy file
// exclusively (through `mark` when given, else as an empty file).
OutboundResult NCreateOutboundFileName(const Config& config, Link& link, int flavour, int kind,
                                       std::string* err, BusyMark* mark = nullptr);
// The same with the link's names worked out before (outboundNames of its address).
OutboundResult NCreateOutboundFileName(const OutboundNames& names, Link& link, int flavour,
                                       int kind, std::string* err, BusyMark* mark = nullptr);

// The outbound directory (with a trailing separator) that holds the files of `address`.
std::string outboundDirectory(const Config& config, const Addr& address);

// True when files for the link go to a filebox instead of the flow file.
bool needUseFileBoxForLink(const Config& config, const Link& link);
// The link's filebox directory, with a trailing separator: its own `fileBox`, or under
// `fileBoxesDir` the T-Mail long form "zone.net.node.point", with ".h" for the hold flavour.
std::string makeFileBoxName(const Config& config, const Link& link);

}  // namespace corvane

#endif  // CORVANE_OUTBOUND_H_
