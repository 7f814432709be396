// The run sequence: the commands in the one order they always run in. Each command's entry
// names the command-line flag that asks for it and the operation that carries it out.
#ifndef MOVRA_FRAME_RUN_SEQUENCE_H_
#define MOVRA_FRAME_RUN_SEQUENCE_H_

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "announce/new_file.h"
#include "corvane/config.h"
#include "frame/command_line.h"
#include "msgbase/api.h"

namespace movra {

// What every command works with.
struct RunContext {
  corvane::Config& config;
  const CommandLine& commandLine;
  const std::string& versionString;
  std::vector<NewFile> newFiles = {};  // files placed in this run, for the new-files report
  // Netmail areas opened for writing, kept open for the run: a robot answering thousands of
  // requests would otherwise open (and for *.MSG list) the area once per reply.
  std::map<std::string, std::unique_ptr<msgbase::MsgArea>> netmailBases = {};
};

using Operation = void (*)(RunContext& context);

struct CommandEntry {
  const char* name;
  bool CommandLine::*flag;  // null: runs on every start
  Operation operation;
};

// The program's commands, in their order.
std::span<const CommandEntry> runSequence();

// Runs, in table order, the entries whose flag is set (or that have none), each once.
void runCommands(std::span<const CommandEntry> entries, RunContext& context);

}  // namespace movra

#endif  // MOVRA_FRAME_RUN_SEQUENCE_H_
