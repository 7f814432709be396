// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The state one run shares between its commands.
#ifndef MOVRA_RUN_CONTEXT_H_
#define MOVRA_RUN_CONTEXT_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corvane/config.h"
#include "msgbase/api.h"
#include "run/command_line.h"
#include "run/new_file_list.h"
#include "run/stats_recorder.h"

namespace movra {

struct ReportTemplates;

// What every command works with.
struct RunContext {
  corvane::Config& config;
  const CommandLine& commandLine;
  const std::string& versionString;
  NewFileList newFiles = NewFileList(config.addresses);  // placed in this run, for the report
  // Netmail areas opened for writing, kept open for the run: a robot answering thousands of
  // requests would otherwise open (and for *.MSG list) the area once per reply.
  std::map<std::string, std::unique_ptr<msgbase::MsgArea>> netmailBases = {};
  // The templates of the reports, read at start-up; null: the built-in ones.
  const ReportTemplates* reportTemplates = nullptr;
  // Failures that left work undone (a busy link is none); the run then ends with
  // kExitUnfinished.
  int failures = 0;
  // Files that go once what the run wrote is durable (run/durable_commit.h): received TIC files
  // and work records whose work is done, parked TIC files that are attached.
  std::vector<std::string> doneFiles = {};
  // The files this run tossed, hatched and sent, for the statistics record.
  StatsRecorder stats = {};
};

}  // namespace movra

#endif  // MOVRA_RUN_CONTEXT_H_
