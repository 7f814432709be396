// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What a work record holds: one file's distribution, the steps of it done and the links chosen.
// deliver/work_record.h keeps it in the work directory, deliver/work_record_check.h judges the
// paths it names.
#ifndef MOVRA_DELIVER_WORK_UNIT_H_
#define MOVRA_DELIVER_WORK_UNIT_H_

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tic/tic.h"

namespace movra {

// Identifies a received TIC file, so that a later run removes it only while it is the same file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  time_t mtime = 0;
};

// What a work record distributes: a file of ours to its area's links (hatch, toss), a TIC
// addressed to another node to that node (pass-on), a file of an area to one link (send).
enum class ForwardMode {
  kHatch = 0,
  kToss = 1,
  kPassOn = 2,
  kSend = 3,
};

// kAnnounced: the announcement list entry; kReported: the file went into a new-files report.
enum class WorkStep { kPlaced, kDescribed, kAnnounced, kForwarded, kCommands, kSaved, kReported };

struct WorkRecord {
  std::string path;  // the record's own file
  pid_t pid = 0;     // the process that made it
  int64_t made = 0;  // when it was made (seconds since 1970); 0 in a record made before that
  ForwardMode mode = ForwardMode::kHatch;
  std::string area;
  std::string ticPath;  // toss: the received TIC file
  FileIdentity ticIdentity;
  std::string source, destination, forwardPath;
  std::string annFile;  // the announcement list the file goes to, or empty
  // The list's size before the entry was first written (-1: there was no list), once noted: a
  // later attempt looks there for what an earlier one wrote.
  std::optional<int64_t> annFrom;
  TicRecord tic;  // as accepted, before forwarding
  std::vector<WorkStep> done;
  // Once forwarding began: the TIC as sent, and per link address (aka2str) the TIC file's
  // name chosen for it (eight hex digits) and whether the link is served.
  bool linksChosen = false;
  TicRecord forwarded;
  struct LinkWork {
    std::string ticName;
    bool served = false;
  };
  std::map<std::string, LinkWork> links;
  std::vector<std::string> linkOrder;

  bool isDone(WorkStep step) const;
  // The TIC as sent and the links to serve, each with a new TIC file name.
  void chooseLinks(const TicRecord& tic, const std::vector<std::string>& addresses);
  void addLink(const std::string& address, const std::string& ticName);
};

}  // namespace movra

#endif  // MOVRA_DELIVER_WORK_UNIT_H_
