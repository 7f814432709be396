// Reading the command line into a CommandLine.
#ifndef MOVRA_FRAME_COMMAND_LINE_H_
#define MOVRA_FRAME_COMMAND_LINE_H_

#include <cstdio>

#include "run/command_line.h"

namespace movra {

extern const char* const kUsageText;

// Fills `commandLine` from the arguments. False when the program must stop with exit code 1:
// no arguments (the usage text went to `out`), a "hatch" without its values, an "ffix" address
// that does not read as one, a word that is no option (each reported on `err`; the rest of the
// line is still examined), or "status" beside another command (it reads while others work, so it
// runs alone). "--help" and "--version" only set their flags: the caller prints and ends the run.
bool parseCommandLine(int argc, const char* const* argv, CommandLine* commandLine, std::FILE* out,
                      std::FILE* err);

}  // namespace movra

#endif  // MOVRA_FRAME_COMMAND_LINE_H_
