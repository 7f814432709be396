// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// One request to the FileFix robot: who sent it, and its lines carried out one by one.
#ifndef MOVRA_FILEFIX_REQUEST_H_
#define MOVRA_FILEFIX_REQUEST_H_

#include <string>

#include "corvane/message.h"
#include "filefix/robot.h"

namespace movra {

enum class CommandKind {
  kCommandNone = 0,
  kCommandList = 1,
  kCommandHelp = 2,
  kCommandAdd = 3,
  kCommandRemove = 4,
  kCommandAvail = 5,
  kCommandUnlinked = 6,
  kCommandPause = 7,
  kCommandResume = 8,
  kCommandInfo = 9,
  kCommandResend = 10,
  kCommandLinked = 11,
  kCommandError = 255,
};

enum class RequestResult {
  kRequestRefused = 0,   // answered with a security refusal
  kRequestDone = 1,      // the lines were carried out
  kRequestNotForUs = 2,  // sent to another of our addresses than the link's: left alone
};

// The kind of one line; a line that does not begin with "%" is cut at its first blank or tab.
CommandKind classifyLine(std::string& line);
std::string errorLine(const std::string& line);
std::string dispatchCommand(Robot& robot, corvane::Link& link, const corvane::Message& request,
                            const std::string& line, int kind);
RequestResult processRequest(Robot& robot, corvane::Message& request);

}  // namespace movra

#endif  // MOVRA_FILEFIX_REQUEST_H_
