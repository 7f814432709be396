// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filefix/reply.h"

#include "corvane/log.h"
#include "corvane/strings.h"
#include "filefix/batch.h"
#include "mail/message_charset.h"
#include "mail/netmail.h"

namespace movra {
namespace {

using corvane::w_log;

// Builds the netmail the robot sends and hands it on for writing. sendReply turns a request into
// an answer, finishReply gives it its text and charset, and sendRobotNetmail is the one way out,
// either into the current batch or straight into the robot area; flushUplinkRequests uses the same
// way for the requests waiting on the links. The status table is text only: statusHeader starts
// it, and appendStatusLines adds rows that place the status at the same offset as the heading.
constexpr size_t kStatusNameWidth = 50;

// One row of the status table: the name, dots or blanks, the status from column 53.
std::string statusRow(std::string name, const std::string& status) {
  if (name.size() > kStatusNameWidth) name.resize(kStatusNameWidth);
  // This case has to come before the general one: there 49 - 50 would wrap around and ask for a
  // string of impossible length. 1 + 50 + 2 puts the status at offset 53.
  if (name.size() == kStatusNameWidth) return " " + name + "  " + status + "\r";
  if (name.size() == kStatusNameWidth - 1) return " " + name + "   " + status + "\r";
  // For "AREA": 1 + 4 + 1, then 45 periods and 2 blanks, again 53.
  return " " + name + " " + std::string(kStatusNameWidth - 1 - name.size(), '.') + "  " + status +
         "\r";
}

}  // namespace

void finishReply(RunContext& context, const std::string& text, corvane::Message& reply) {
  // Replaces any text the reply had, and reads its addresses, so those must be set before.
  reply.text = corvane::createKludges(context.config.kludgeOption, "", reply.origAddr,
                                      reply.destAddr, context.versionString);
  // Only saves reallocations: the fixed parts below take 26 bytes.
  reply.text.reserve(reply.text.size() + text.size() + context.versionString.size() + 32);
  // The literal is split because a hex escape takes in every hex digit that follows: "\x01F" would
  // be the single character 0x1F.
  reply.text +=
      "\x01"
      "FLAGS NPD\r";
  reply.text += text;
  corvane::xscatprintf(&reply.text, " \r--- %s FileFix\r", context.versionString.c_str());
  // The robot's texts are the configuration's: area names and descriptions, the help file.
  corvane::Config& config = context.config;
  // Has to come last, so that every part of the text is converted.
  encodeForArea(config, netmailAreaFor(config, config.robotArea), config.descCharset, reply);
}

void sendReply(Robot& robot, const corvane::Message& request, const corvane::Link& link,
               const std::string& text, const std::string& subject) {
  RunContext& context = robot.delivery.context;
  corvane::Config& config = context.config;
  corvane::Addr origin = link.ourAddress ? *link.ourAddress : corvane::Addr();
  // The names change places: the robot answers under the name the request was written to.
  auto reply = corvane::makeMessage(origin, link.address, request.toName, request.fromName, subject,
                                    1, config.messageOption);
  finishReply(context, text, *reply);
  sendRobotNetmail(robot, std::move(reply));
}

void sendRobotNetmail(Robot& robot, std::unique_ptr<corvane::Message> message) {
  RunContext& context = robot.delivery.context;
  // The batch becomes the owner, and a failure to write is not counted here.
  if (robot.batch) {
    robot.batch->replies.push_back(std::move(message));
    return;
  }
  // A command-line request has nothing to take it up again: the run says it failed.
  if (!writeNetmail(context, *message, context.config.robotArea)) ++context.failures;
}

void flushUplinkRequests(Robot& robot) {
  RunContext& context = robot.delivery.context;
  for (corvane::Link& link : context.config.links) {
    if (!link.pendingRequest) continue;
    corvane::Message& request = *link.pendingRequest;
    // These requests get only the tear line here, spelled "Filefix", and do not pass through
    // finishReply.
    corvane::xscatprintf(&request.text, " \r--- %s Filefix\r", context.versionString.c_str());
    // The length was set before the tear line was added, so it is taken again.
    request.textLength = static_cast<int>(request.text.size());
    w_log('8', "Filefix: write netmail msg for %s", corvane::aka2str(link.address).c_str());
    // The move leaves the link's pointer null, so a second flush sends nothing; `request` must not
    // be used after it.
    sendRobotNetmail(robot, std::move(link.pendingRequest));
  }
}

std::string statusHeader() {
  // " FileArea" is 9 characters, and 9 + 44 = 53 is where the rows put their status.
  return " FileArea" + std::string(44, ' ') + "Status\r" + " " + std::string(50, '-') +
         "  -------------------------\r";
}

std::string appendStatusLines(const std::string& reply, const std::string& collected) {
  std::string rows;
  size_t start = 0;
  // Only a line ended by CR makes a row; text after the last CR is dropped.
  for (size_t end; (end = reply.find('\r', start)) != std::string::npos; start = end + 1) {
    std::string line = reply.substr(start, end - start);
    // The name ends at the first blank, so "%foo bar Error line" gives the name "%foo" and the
    // status "bar Error line".
    size_t blank = line.find(' ');
    std::string name = blank == std::string::npos ? line : line.substr(0, blank);
    std::string status = blank == std::string::npos ? "" : line.substr(blank + 1);
    rows += statusRow(name, status);
  }
  return collected + rows;
}

}  // namespace movra
