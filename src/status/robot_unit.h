// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// How a batch of robot requests left in the work directory (filefix/robot_record.h) shows among
// the unfinished work: the links whose requests wait for their replies.
#ifndef MOVRA_STATUS_ROBOT_UNIT_H_
#define MOVRA_STATUS_ROBOT_UNIT_H_

#include "deliver/unfinished_work.h"

namespace movra {

extern const UnfinishedKind kRobotRecordKind;

}  // namespace movra

#endif  // MOVRA_STATUS_ROBOT_UNIT_H_
