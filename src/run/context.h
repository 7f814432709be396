// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The state one run shares between its commands.
#ifndef MOVRA_RUN_CONTEXT_H_
#define MOVRA_RUN_CONTEXT_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "corvane/append_file.h"
#include "corvane/config.h"
#include "corvane/outbound.h"
#include "msgbase/api.h"
#include "run/command_line.h"
#include "run/link_names.h"
#include "run/new_file_list.h"
#include "run/queued_tics.h"
#include "run/stats_recorder.h"
#include "run/toss_counts.h"

namespace movra {

class DupeBase;
struct ReportTemplates;
struct RobotBatch;

// What every command works with.
struct RunContext {
  corvane::Config& config;
  const CommandLine& commandLine;
  const std::string& versionString;
  NewFileList newFiles = NewFileList(config.addresses);  // placed in this run, for the report
  // Netmail areas opened for writing, kept open for the run: a robot answering thousands of
  // requests would otherwise open (and for *.MSG list) the area once per reply.
  std::map<std::string, std::unique_ptr<msgbase::MsgArea>> netmailBases = {};
  DupeBase* dupeBase = nullptr;  // open while the toss runs, when dupeHistory is set
  // The templates of the reports, read at start-up; null: the built-in ones.
  const ReportTemplates* reportTemplates = nullptr;
  RobotBatch* robotBatch = nullptr;  // while the robot scans its area: edits and replies wait
  // Directories made in this run, not made again.
  std::unordered_set<std::string> madeDirectories = {};
  // Per link and per directory, what forwarding needs again for every file: the names in the
  // outbound, and the absolute form of the directories TIC files go to.
  std::unordered_map<const corvane::Link*, LinkNames> linkNames = {};
  std::unordered_map<std::string, std::string> absoluteDirectories = {};
  // The file forwarded last and its absolute path: one file goes to many links in a row.
  std::string forwardedPath = {};
  std::string forwardedAbsolutePath = {};
  // Failures that left work undone (a busy link is none); the run then ends with
  // kExitUnfinished.
  int failures = 0;
  // A link's busy file could not be created: the toss stops, the run ends after the command.
  bool outboundError = false;
  // Work records of this run (deliver/work_record.h): done but for the announcement of their file,
  // left unfinished by a failure, and listed for the new-files report.
  std::vector<std::string> finishedWork = {};
  std::vector<std::string> unfinishedWork = {};
  std::vector<std::string> listedWork = {};
  // Files that go once what the run wrote is durable (run/durable_commit.h): received TIC files
  // and work records whose work is done, parked TIC files that are attached.
  std::vector<std::string> doneFiles = {};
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
  TossCounts tossCounts = {};  // of the toss of this run
  // The files this run tossed, hatched and sent, for the statistics record.
  StatsRecorder stats = {};
  // The TIC files waiting for links, once a replaced file needed them (deliver/withdraw.h).
  QueuedTics queuedTics = {};
};

}  // namespace movra

#endif  // MOVRA_RUN_CONTEXT_H_
