// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The command line as read: which commands were asked for, with their values.
#ifndef MOVRA_RUN_COMMAND_LINE_H_
#define MOVRA_RUN_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "corvane/addr.h"

namespace movra {

struct CommandLine {
  bool quiet = false;
  bool showHelp = false;     // "--help": the usage text, then exit 0
  bool showVersion = false;  // "--version": the banner, then exit 0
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
  std::string htmlDir;       // "--html DIR": the site of the file areas; empty unless given
  std::string jsonFile;      // "--json FILE": the file list as JSON; empty unless given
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
  bool doRetoss = false;
  std::vector<std::string> retossSuffixes;  // the reject extensions whose TICs are put back
  bool doPurge = false;
  std::vector<std::string> purgeAreas;  // empty: every area
  bool purgeDryRun = false;
  bool doStatus = false;
  bool statusJson = false;
  bool doStats = false;
  int statsDays = 0;  // the days to sum; 0: the command's default
  bool statsJson = false;
};

}  // namespace movra

#endif  // MOVRA_RUN_COMMAND_LINE_H_
