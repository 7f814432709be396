// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Reading the command line into a CommandLine, by the command table (frame/commands.h).
#ifndef MOVRA_FRAME_COMMAND_LINE_PARSER_H_
#define MOVRA_FRAME_COMMAND_LINE_PARSER_H_

#include <cstdio>
#include <span>

#include "frame/commands.h"
#include "run/command_line.h"

namespace movra {

// Fills `commandLine` from the arguments by the commands of `table`. False when the program
// must stop with exit code 1: no arguments (the usage text went to `out`), a "hatch" without
// its values, an "ffix" address that does not read as one, a word that is no option (each
// reported on `err`; the rest of the line is still examined), or "status" beside another
// command (it reads while others work, so it runs alone). "--help" and "--version" only set
// their flags: the caller prints and ends the run.
bool parseCommandLine(int argc, const char* const* argv, std::span<const Command> table,
                      CommandLine* commandLine, std::FILE* out, std::FILE* err);

}  // namespace movra

#endif  // MOVRA_FRAME_COMMAND_LINE_PARSER_H_
