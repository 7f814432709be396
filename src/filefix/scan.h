// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The robot's two ways in: the netmail scan of the robot area, and a request from the command
// line.
#ifndef MOVRA_FILEFIX_SCAN_H_
#define MOVRA_FILEFIX_SCAN_H_

#include <string>

#include "filefix/robot.h"

namespace movra {

// The "scan" command.
void filefixScan(Robot& robot);
void scanRobotArea(Robot& robot, const corvane::MessageArea& area);
// The "ffix" command: `command` as a request of the link at `address`; without a command the
// scan runs.
void filefixCommand(Robot& robot, const corvane::Addr& address, const std::string& command);

// The run-sequence entries.
void scanCommand(Delivery& delivery);
void ffixCommand(Delivery& delivery);

}  // namespace movra

#endif  // MOVRA_FILEFIX_SCAN_H_
