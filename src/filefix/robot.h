// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What the FileFix robot works with while it answers requests, handed from the scan down to
// each command of a request. Not thread-safe: one thread answers.
#ifndef MOVRA_FILEFIX_ROBOT_H_
#define MOVRA_FILEFIX_ROBOT_H_

#include "deliver/delivery.h"
#include "filefix/batch.h"

namespace movra {

struct Robot {
  Delivery& delivery;           // what the files it resends go through
  RobotBatch* batch = nullptr;  // while the robot answers a run of requests: edits and replies wait
};

}  // namespace movra

#endif  // MOVRA_FILEFIX_ROBOT_H_
