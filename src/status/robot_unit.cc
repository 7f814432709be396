// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "status/robot_unit.h"

#include <algorithm>

#include "corvane/addr.h"
#include "filefix/robot_record.h"

namespace movra {
namespace {

// A batch of robot requests: the links whose requests wait for their replies.
bool readRobot(corvane::Config&, const std::string& path, UnfinishedUnit* unit) {
  RobotRecord record;
  std::string err;
  const ReadRobotRecordResult read = readRobotRecord(path, &record, &err);
  if (read == ReadRobotRecordResult::kRobotRecordCut) return false;
  unit->kind = "robot";
  if (read == ReadRobotRecordResult::kRobotRecordUnreadable) {
    unit->state = "unreadable";
    unit->problem = err;
    return true;
  }
  unit->linksChosen = true;
  for (const RobotRecord::Request& request : record.requests) {
    const std::string sender = corvane::aka2str(corvane::addrOf(request.header.orig));
    if (std::find(unit->links.begin(), unit->links.end(), sender) == unit->links.end()) {
      unit->links.push_back(sender);
    }
  }
  unit->state = "waiting";
  return true;
}

}  // namespace

const UnfinishedKind kRobotRecordKind = {kRobotRecordPrefix, readRobot};

}  // namespace movra
