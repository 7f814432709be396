// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Netmail the robot writes: replies to requests and requests to uplinks.
#ifndef MOVRA_FILEFIX_REPLY_H_
#define MOVRA_FILEFIX_REPLY_H_

#include <memory>
#include <string>

#include "corvane/message.h"
#include "filefix/robot.h"
#include "run/context.h"

namespace movra {

// Answers `request` from `link`: a netmail from the name the request was addressed to, with
// `text` as its body and the FileFix tear line, into the robot area.
void sendReply(Robot& robot, const corvane::Message& request, const corvane::Link& link,
               const std::string& text, const std::string& subject);

// Writes a finished netmail of the robot into the robot area; while the scan holds a batch,
// the batch takes it and writes it with the batch's replies.
void sendRobotNetmail(Robot& robot, std::unique_ptr<corvane::Message> message);

// Sets the reply's text: kludge lines, the FLAGS NPD line, `text` and the tear line, and puts
// the reply, written in descCharset, into the charset of the robot area.
void finishReply(RunContext& context, const std::string& text, corvane::Message& reply);

// Writes and clears every link's pending request to its uplink robot, in link order.
void flushUplinkRequests(Robot& robot);

// The heading of the status table of a combined reply.
std::string statusHeader();
// `collected` followed by the rows of `reply` ("NAME STATUS\r" lines) with the status at
// column 53.
std::string appendStatusLines(const std::string& reply, const std::string& collected);

}  // namespace movra

#endif  // MOVRA_FILEFIX_REPLY_H_
