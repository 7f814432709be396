// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What the robot's scan holds back while it answers a run of requests: the configuration edits
// of their subscriptions, their replies and the requests' numbers. Flushed after every
// kBatchRequests requests and at the end of the scan, through the batch's record
// (filefix/robot_record.h): the edits go into one rewrite of each configuration file, then the
// replies are written, then the requests are marked received. So a scan of thousands of "+AREA"
// requests does not rewrite the configuration for each, and a crash anywhere neither answers a
// change that was not made nor answers a request twice.
#ifndef MOVRA_FILEFIX_BATCH_H_
#define MOVRA_FILEFIX_BATCH_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corvane/addr.h"
#include "corvane/message.h"
#include "msgbase/api.h"

namespace movra {

enum class EditAction {
  kAddLink = 0,  // the number kept in the robot's records
  kRemoveLink = 1,
};

// One change of an area's first FileArea line: the address added (EditAction::kAddLink) or removed.
struct AreaEdit {
  std::string areaName;
  corvane::Addr address;
  EditAction action;
};

struct RobotBatch {
  static constexpr size_t kBatchRequests = 500;  // bounds what is held in memory

  std::vector<AreaEdit> edits;                             // in the order the requests made them
  std::vector<std::unique_ptr<corvane::Message>> replies;  // finished, in the order written
  struct Request {
    uint32_t number;
    bool answered;  // marked received; every request is killed with killRobotRequests
    // The request as the scan read it, opened for a rewrite of its header, so that marking it
    // does not look it up and read it again; null when it could be opened for reading only.
    std::unique_ptr<msgbase::MsgHandle> opened;
    msgbase::XMSG header;
  };
  std::vector<Request> requests;
  // A request of the batch could not be carried out (its pause state not changed): nothing of
  // the batch is answered, a later scan carries it out again.
  bool unfinished = false;
};

}  // namespace movra

#endif  // MOVRA_FILEFIX_BATCH_H_
