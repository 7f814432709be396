// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What the delivery keeps for one run: its outbound session (the names and directories it works
// out once, the busy files it holds) and the work records of the run. Made once a run beside the
// run context and handed to every command that places or forwards files (recovery, the
// busy-directory retry, toss, hatch, send and the robot's resends), so that what one of them
// learns or leaves undone the next one sees. Not thread-safe: one thread delivers.
#ifndef MOVRA_DELIVER_DELIVERY_H_
#define MOVRA_DELIVER_DELIVERY_H_

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "corvane/append_file.h"
#include "corvane/config.h"
#include "corvane/outbound.h"
#include "run/context.h"
#include "run/link_names.h"
#include "run/queued_tics.h"

namespace movra {

struct Delivery {
  RunContext& context;
  // Directories made in this run, not made again.
  std::unordered_set<std::string> madeDirectories = {};
  // Per link and per directory, what forwarding needs again for every file: the names in the
  // outbound, and the absolute form of the directories TIC files go to.
  std::unordered_map<const corvane::Link*, LinkNames> linkNames = {};
  std::unordered_map<std::string, std::string> absoluteDirectories = {};
  // The file forwarded last and its absolute path: one file goes to many links in a row.
  std::string forwardedPath = {};
  std::string forwardedAbsolutePath = {};
  int forwarded = 0;  // files given to links in this run (flow-file lines or fileboxes)
  // A link's busy file could not be created: the toss stops, the run ends after the command.
  bool outboundError = false;
  // Work records of this run (deliver/work_record.h): done but for the announcement of their file,
  // left unfinished by a failure, and listed for the new-files report.
  std::vector<std::string> finishedWork = {};
  std::vector<std::string> unfinishedWork = {};
  std::vector<std::string> listedWork = {};
  // Keeps the work records `records` off this run's new-files report, as listed already.
  void keepListed(const std::vector<std::string>& records) {
    for (const std::string& work : records) {
      if (std::find(listedWork.begin(), listedWork.end(), work) == listedWork.end()) {
        listedWork.push_back(work);
      }
    }
  }
  // Hatches of an interrupted run that this run took up: the sysop who asks for the same hatch
  // again (the killed run ended without saying it was done) gets no second forward.
  struct TakenUpHatch {
    std::string source, area;
    uint64_t size = 0;
    uint32_t crc = 0;
  };
  std::vector<TakenUpHatch> takenUpHatches = {};
  // What this run's busy files are made of; made when the first is taken.
  std::unique_ptr<corvane::BusyMark> busyMark = nullptr;
  // While a batch of the toss serves its links, their busy files are kept (flow file and busy
  // file per link) and released together once what was written is durable, so that a mailer
  // never reads a flow file whose lines may not survive a power loss.
  bool holdOutbounds = false;
  std::unordered_map<const corvane::Link*, std::pair<std::string, std::string>> heldOutbounds = {};
  // The flow files of the held outbounds, by path, open from their first line of the batch to
  // its end: their ends are checked once, and each forward costs one write.
  std::unordered_map<std::string, corvane::AppendFile> heldFlowFiles = {};
  // The TIC files waiting for links, once a replaced file needed them (deliver/withdraw.h).
  QueuedTics queuedTics = {};
};

}  // namespace movra

#endif  // MOVRA_DELIVER_DELIVERY_H_
