// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What `movra status` shows: per link what waits for it, per inbound the refused TIC files, the
// record of the last toss, and the work that runs left unfinished. Collected by reading only:
// nothing is created, locked or removed, so that it may run beside a toss.
#ifndef MOVRA_STATUS_STATUS_REPORT_H_
#define MOVRA_STATUS_STATUS_REPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "corvane/config.h"
#include "deliver/unfinished_work.h"
#include "purge/last_purge.h"
#include "run/toss_counts.h"

namespace movra {

struct BusyFileStatus {
  bool present = false;
  std::string owner;  // "ours" (a running movra), "peer" (another program), "stale" (no process)
  int64_t pid = 0;    // the process id the file holds; 0 when it holds none
  int64_t age = 0;    // seconds since it was made
};

struct LinkStatus {
  std::string address;
  int parked = 0;                // forwards waiting in busyDir
  int64_t parkedOldestAge = -1;  // seconds; -1 when none waits
  int pendingTics = 0;           // TIC files not yet sent: ticOutDir, its .sep directory or filebox
  int flowLines = 0;             // lines of its flow files not yet sent
  uint64_t flowBytes = 0;        // the sizes of the files those lines name
  BusyFileStatus busy;
  int pauseFlags = 0;
  bool paused = false;  // file-echo traffic paused
};

struct InboundStatus {
  std::string name;  // "local", "protected" or "unprotected"
  std::string directory;
  int tic = 0;  // TIC files waiting to be tossed
  int sec = 0, acs = 0, bad = 0, ntu = 0, dup = 0;
};

// A quarantine directory and the refused files waiting in it.
struct QuarantineStatus {
  std::string directory;
  int files = 0;
};

// A file system that keeps less than minFreeSpace.
struct SpaceStatus {
  std::string directory;
  uint64_t available = 0;
  uint64_t minimum = 0;
};

struct StatusReport {
  int64_t now = 0;
  std::vector<LinkStatus> links;
  std::vector<InboundStatus> inbounds;
  std::vector<QuarantineStatus> quarantines;  // those holding files
  bool spaceChecked = false;                  // minFreeSpace is set
  std::vector<SpaceStatus> shortOfSpace;
  bool hasLastPurge = false;
  PurgeCounts lastPurge;
  bool hasLastToss = false;
  TossCounts lastToss;
  std::vector<UnfinishedUnit> unfinished;  // left by runs that are over
  std::vector<UnfinishedUnit> inProgress;  // of runs still alive
};

StatusReport collectStatus(corvane::Config& config, int64_t now);

}  // namespace movra

#endif  // MOVRA_STATUS_STATUS_REPORT_H_
