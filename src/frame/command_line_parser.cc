// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "frame/command_line_parser.h"

#include "corvane/strings.h"

namespace movra {
namespace {

const Command* findCommand(std::span<const Command> table, std::string_view word) {
  for (const Command& command : table) {
    if (!command.asked) continue;
    // Options are written as they are; commands in any case.
    bool matches =
        command.name.starts_with('-') ? word == command.name : corvane::iequals(word, command.name);
    if (matches) return &command;
  }
  return nullptr;
}

// Whether a command that is a step of the run was asked for.
bool anyStepAsked(std::span<const Command> table, const CommandLine& cl) {
  for (const Command& command : table) {
    if (command.asked && command.operation && cl.*command.asked) return true;
  }
  return false;
}

}  // namespace

bool parseCommandLine(int argc, const char* const* argv, std::span<const Command> table,
                      CommandLine* cl, std::FILE* out, std::FILE* err) {
  if (argc <= 1) {
    std::fputs(usageText(table).c_str(), out);
    return false;
  }
  bool ok = true;
  CommandWords words(argc, argv, out, err);
  for (std::string word; words.take(&word);) {
    const Command* command = findCommand(table, word);
    if (!command) {
      std::fprintf(err, "Unrecognized Commandline Option %s!\n", word.c_str());
      ok = false;
      continue;
    }
    WordsRead read = command->readWords ? command->readWords(words, *cl) : WordsRead::kTaken;
    if (read == WordsRead::kStop) return false;
    if (read != WordsRead::kMissing) cl->*command->asked = true;
    if (read == WordsRead::kRefused) ok = false;
  }
  // The commands that only read: they run beside a toss, without the run's start.
  const char* alone = cl->doStatus ? "status" : cl->doStats ? "stats" : nullptr;
  if (alone && (anyStepAsked(table, *cl) || (cl->doStatus && cl->doStats))) {
    std::fprintf(err, "%s runs alone, without other commands\n", alone);
    ok = false;
  }
  return ok;
}

}  // namespace movra
