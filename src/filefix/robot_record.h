// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The record of a batch of robot requests, kept in the work directory from before the batch's
// configuration edits are made until every request of it is marked received. It holds what the
// batch has to do: its edits, its replies whole, and its requests. A scan killed or failing in
// between leaves it behind; the next scan takes it up before it reads any request, makes the
// edits not made yet, writes the replies that are not in the robot area yet and marks the
// requests, so that no edit is left unmade behind its reply, no reply is written twice and no
// request is carried out again or after a later one.
//
// Text, one statement a line, every value escaped so that it holds no blank and no line end:
//
//     movra robot 1
//     area /node/msg/robot           the message base the replies go to
//     first 41                       its highest message number before the replies
//     E 0 2:5020/2 AREA1             a configuration edit: action (0 add, 1 remove), address,
//                                    area, in the order the requests made them
//     Q 17 1 2:5020/2.0 2:5020/1.0 Ivan%20Link FileFix 22%20Dec%2026%20%2001:00:00
//                                    a request: number, answered (1) or only to be killed (0),
//                                    origin, destination, from, to, date, in scan order
//     R 2:5020/1.0 2:5020/2.0 256 FileFix Ivan%20Link FileFix%20reply... 02%20Jan%2027... TEXT
//                                    a reply: origin, destination, attributes, from, to,
//                                    subject, date and text, in the order they go out
//     end                            the record is whole: its work may begin
//
// A record without its "end" line was cut short before any of its work began and is removed.
#ifndef MOVRA_FILEFIX_ROBOT_RECORD_H_
#define MOVRA_FILEFIX_ROBOT_RECORD_H_

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "corvane/config.h"
#include "corvane/message.h"
#include "filefix/batch.h"
#include "msgbase/xmsg.h"

namespace movra {

// The records' names: "robot-PID-N".
constexpr char kRobotRecordPrefix[] = "robot-";

struct RobotRecord {
  std::string path;  // the record's own file
  std::string basePath;
  uint32_t firstNumber = 0;  // replies are looked for behind it
  struct Request {
    uint32_t number = 0;
    bool answered = false;
    msgbase::XMSG header;  // origin, destination, from, to and date: no password
  };
  std::vector<Request> requests;
  std::vector<AreaEdit> edits;
  std::vector<std::unique_ptr<corvane::Message>> replies;
};

// The records of runs that are over, oldest first.
std::vector<std::string> robotRecordsLeft(const corvane::Config& config);

// Writes `record` as a new file "robot-PID-N" in the work directory and sets its path; false
// with `err` when it cannot be written, in which case no file is left.
bool writeRobotRecord(const corvane::Config& config, RobotRecord& record, std::string* err);

enum class ReadRobotRecordResult {
  kRobotRecordRead = 0,
  kRobotRecordCut = 1,          // no "end" line: nothing of it went out
  kRobotRecordUnreadable = -1,  // with `err`
};
// Reads the record at `path`; a ReadRobotRecordResult.
ReadRobotRecordResult readRobotRecord(const std::string& path, RobotRecord* record,
                                      std::string* err);

// Whether the stored request `header` is the one the record names.
bool sameRequest(const msgbase::XMSG& header, const msgbase::XMSG& recorded);

}  // namespace movra

#endif  // MOVRA_FILEFIX_ROBOT_RECORD_H_
