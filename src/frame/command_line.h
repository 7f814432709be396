// The command line: which commands were asked for, with their values.
#ifndef MOVRA_FRAME_COMMAND_LINE_H_
#define MOVRA_FRAME_COMMAND_LINE_H_

#include <cstdio>
#include <string>

#include "corvane/addr.h"

namespace movra {

struct CommandLine {
  bool quiet = false;
  bool doToss = false;
  bool doScan = false;
  bool doHatch = false;
  std::string hatchFile;
  std::string hatchArea;
  std::string hatchDesc;
  bool doReplace = false;
  std::string replaceMask;
  bool doSend = false;
  std::string sendFile;
  std::string sendArea;
  std::string sendAddress;
  bool doFilelist = false;
  std::string filelistFile;  // empty unless given
  std::string dirlistFile;   // empty unless given
  bool doClean = false;
  bool doFfix = false;
  corvane::Addr ffixAddress;
  std::string ffixCommand;  // empty unless given
  bool doAnnounce = false;
  std::string announceAreaArg;
  bool doAnnFile = false;
  std::string annFile;
  bool doAnnFecho = false;
  std::string annFechoFile;
};

extern const char* const kUsageText;

// Fills `commandLine` from the arguments. False when the program must stop with exit code 1:
// no arguments (the usage text went to `out`), a "hatch" without its values, or a word that
// is no option (each reported on `err`; the rest of the line is still examined).
bool parseCommandLine(int argc, const char* const* argv, CommandLine* commandLine, std::FILE* out,
                      std::FILE* err);

}  // namespace movra

#endif  // MOVRA_FRAME_COMMAND_LINE_H_
