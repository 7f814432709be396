// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filefix/scan.h"

#include "corvane/charset.h"
#include "corvane/config_lookup.h"
#include "corvane/config_reader.h"
#include "corvane/log.h"
#include "corvane/msgid_serial.h"
#include "corvane/strings.h"
#include "filefix/batch.h"
#include "filefix/request.h"
#include "filefix/robot_record.h"
#include "filefix/subscribe.h"
#include "mail/netmail.h"
#include "mail/open_base.h"
#include "mail/torn_messages.h"
#include "msgbase/api.h"
#include "msgbase/control.h"
#include "msgbase/file_io.h"
#include "run/durable_commit.h"

namespace movra {
namespace {

using corvane::w_log;

constexpr uint32_t kHeldRequest = 64 << 10;  // bytes; far more than a robot request takes

const char* const kRobotNames[] = {"filefix", "allfix", "filemgr", "movra", "filescan"};

bool isRobotName(const std::string& name) {
  for (const char* robot : kRobotNames) {
    if (corvane::iequals(name, robot)) return true;
  }
  return false;
}

// The first of our addresses equal to `address`, in their configured order, or null.
const corvane::Addr* ourAddress(const corvane::Config& config, const corvane::Addr& address) {
  for (const corvane::Addr& ours : config.addresses) {
    if (corvane::addrComp(ours, address) == 0) return &ours;
  }
  return nullptr;
}

// The request in the message `msg` whose header is `header`; false when its text cannot be read.
bool requestOf(const corvane::Config& config, const msgbase::XMSG& header, msgbase::MsgHandle& msg,
               corvane::Message* out) {
  corvane::Message& request = *out;
  request.destAddr = corvane::addrOf(header.dest);
  request.origAddr = corvane::addrOf(header.orig);
  request.attributes = static_cast<int>(header.attr);
  request.dateText = header.ftscDate.substr(0, msgbase::kDateSize - 1);
  request.toName = header.to;
  request.fromName = header.from;
  request.subject = header.subj;
  if (!config.outCharsetTable.empty()) {
    corvane::recodeToTransportCharset(config.charsets, request.subject);
    corvane::recodeToTransportCharset(config.charsets, request.fromName);
    corvane::recodeToTransportCharset(config.charsets, request.toName);
  }
  std::string control, body;
  if (msg.read(nullptr, 0, msg.textLength(), &body, &control) < 0) return false;
  request.textLength = static_cast<int>(body.size());
  request.text = msgbase::CvtCtrlToKludge(control) + body;
  return true;
}

// Whether a message that cannot be read is passed over: one that is damaged or gone is no
// request to wait for, where one that a failing disk or another program's lock keeps from us now
// may be.
bool passedOver(msgbase::MsgStatus why) {
  return why != msgbase::MsgStatus::kIoError && why != msgbase::MsgStatus::kLocked;
}

// Marks an answered request received; kills every request with killRobotRequests. True when
// that is done, or when the request is no longer there (a kill of an earlier attempt).
bool markReceived(const corvane::Config& config, msgbase::MsgArea& base,
                  const corvane::MessageArea& area, RobotBatch::Request& request) {
  const uint32_t number = request.number;
  msgbase::MsgHandle* msg = request.opened.get();
  msgbase::XMSG header = request.header;
  std::unique_ptr<msgbase::MsgHandle> reopened;
  if (!msg) {
    // Taken up from a record, or not held: the number must still name the same request.
    reopened = base.openMsg(msgbase::MOPEN_RW, number);
    if (!reopened && !base.openMsg(msgbase::MOPEN_READ, number)) return true;
    msgbase::XMSG stored;
    if (reopened && reopened->read(&stored, 0, 0, nullptr, nullptr) >= 0) {
      if (!sameRequest(stored, request.header)) return true;
      header = stored;
      msg = reopened.get();
    }
  }
  bool marked = !request.answered || (header.attr & msgbase::MSGREAD);
  if (!marked && msg) {
    header.attr |= msgbase::MSGREAD;
    marked = msg->write(false, &header, {}, 0, {}) == 0;
  }
  if (!marked) {
    w_log('9', "Could not mark message %u in %s as received", number, area.name.c_str());
    return false;
  }
  if (config.killRobotRequests && base.killMsg(number) != 0) {
    w_log('9', "Could not kill message %u in %s", number, area.name.c_str());
    return false;
  }
  return true;
}

// Requests whose work failed stay unanswered or unmarked, and so do all after them: the scan
// stops. Always false.
bool leaveForLaterScan(RunContext& context, size_t requests, const corvane::MessageArea& area) {
  w_log('9', "FileFix: %zu request(s) in %s wait for a later scan", requests, area.name.c_str());
  ++context.failures;
  return false;
}

// Whether the stored message `number` is `reply`.
bool isStored(msgbase::MsgArea& base, uint32_t number, const corvane::Message& reply) {
  auto msg = base.openMsg(msgbase::MOPEN_READ, number);
  msgbase::XMSG header;
  std::string body;
  if (!msg || msg->read(&header, 0, msg->textLength(), &body, nullptr) < 0) return false;
  std::string_view expected;
  msgbase::CopyToControlBuf(reply.text, &expected);
  return header.to == reply.toName && header.from == reply.fromName &&
         header.subj == reply.subject && header.dest == corvane::netAddr(reply.destAddr) &&
         body == expected;
}

// How many of the record's replies are in the robot area already: they went out in their order,
// so they are found in it among the messages behind the record's first number.
size_t repliesStored(const corvane::MessageArea& area, const RobotRecord& record) {
  auto base = msgbase::MsgOpenArea(area.basePath, msgbase::MSGAREA_NORMAL, area.baseType & 0xffff);
  size_t found = 0;
  if (!base) return found;
  for (uint32_t number = base->nextMsg(record.firstNumber);
       number != 0 && found < record.replies.size(); number = base->nextMsg(number)) {
    if (isStored(*base, number, *record.replies[found])) ++found;
  }
  return found;
}

// Carries out what the record holds, each step made durable before the next: the configuration
// edits (an address added where it is not yet, so that doing them again changes nothing), the
// replies from `first` on, the requests marked; the record goes with the next commit, which
// makes the marks durable (the next batch's record, or the end of the scan): a sync per batch
// fewer, and a scan cut before it takes the record up and finds its work done. False (logged,
// counted as a failure) when a step failed: the record stays for a later scan.
bool finishRecord(RunContext& context, msgbase::MsgArea& base, const corvane::MessageArea& area,
                  RobotRecord& record, std::vector<RobotBatch::Request>& requests, size_t first) {
  corvane::Config& config = context.config;
  bool done = editAreaLines(context, corvane::getConfigFileName(config), record.edits) !=
              EditResult::kEditsNotWritten;
  for (size_t i = first; done && i < record.replies.size(); ++i) {
    done = writeNetmail(context, *record.replies[i], config.robotArea);
  }
  if (done && !commitWork(context, "the robot's replies")) return false;
  for (RobotBatch::Request& request : requests) {
    if (!done) break;
    done = markReceived(config, base, area, request);
  }
  if (!done) return leaveForLaterScan(context, requests.size(), area);
  removeWhenDurable(context, record.path);
  return true;
}

// Takes up the records earlier scans left, oldest first. False when one stays: its requests
// come before any other, so the scan waits.
bool takeUpRecords(Robot& robot, msgbase::MsgArea& base, const corvane::MessageArea& area) {
  RunContext& context = robot.delivery.context;
  for (const std::string& path : robotRecordsLeft(context.config)) {
    RobotRecord record;
    std::string err;
    ReadRobotRecordResult read = readRobotRecord(path, &record, &err);
    if (read == ReadRobotRecordResult::kRobotRecordCut) {
      msgbase::removeFile(path);  // nothing of it was done: its requests are read again
      continue;
    }
    if (read == ReadRobotRecordResult::kRobotRecordRead && record.basePath != area.basePath) {
      err = path + ": its requests are in " + record.basePath + ", not in " + area.basePath;
      read = ReadRobotRecordResult::kRobotRecordUnreadable;
    }
    if (read != ReadRobotRecordResult::kRobotRecordRead) {
      w_log('9', "FileFix: cannot take up the requests an earlier scan left: %s", err.c_str());
      ++context.failures;
      return false;
    }
    w_log('6', "FileFix: taking up the requests an earlier scan left in %s", path.c_str());
    removeTornMessages(context, base, area.name, path);
    std::vector<RobotBatch::Request> requests;
    for (const RobotRecord::Request& q : record.requests) {
      requests.push_back({q.number, q.answered, nullptr, q.header});
    }
    if (!finishRecord(context, base, area, record, requests, repliesStored(area, record))) {
      return false;
    }
  }
  return true;
}

// Carries out what the batch held back: first its record (the edits, the replies and the
// requests) is made durable, then finishRecord does it. A kill, a failure or a power loss
// anywhere leaves either nothing done but what reads back the same when done again (a pause
// changed), or the record, which the next scan finishes. False when the scan must stop: the
// batch's requests (and every later one) wait for a later scan.
bool flushBatch(Robot& robot, msgbase::MsgArea& base, const corvane::MessageArea& area,
                RobotBatch& batch) {
  RunContext& context = robot.delivery.context;
  corvane::Config& config = context.config;
  robot.batch = nullptr;
  RobotBatch held = std::move(batch);
  batch = RobotBatch();
  if (held.requests.empty()) return true;
  RobotRecord record;
  std::string err;
  bool written = false;
  if (!held.unfinished) {
    record.basePath = area.basePath;
    auto counted =
        msgbase::MsgOpenArea(area.basePath, msgbase::MSGAREA_CRIFNEC, area.baseType & 0xffff);
    record.firstNumber = counted ? counted->numMsg() : 0;
    for (const RobotBatch::Request& request : held.requests) {
      record.requests.push_back({request.number, request.answered, request.header});
    }
    record.edits = std::move(held.edits);
    record.replies = std::move(held.replies);
    written = writeRobotRecord(config, record, &err);
    if (!written) w_log('9', "FileFix: cannot write the record of the requests: %s", err.c_str());
  }
  if (!written) return leaveForLaterScan(context, held.requests.size(), area);
  if (!commitAndSettle(context, "the robot's requests") ||
      !finishRecord(context, base, area, record, held.requests, 0)) {
    return false;
  }
  robot.batch = &batch;
  return true;
}

// `what` (a message, or the base's list of messages) may hold requests and cannot be read now:
// the requests before it are carried out, those in it and after it wait for a later scan. Always
// false.
bool waitForUnreadable(Robot& robot, msgbase::MsgArea& base, const corvane::MessageArea& area,
                       RobotBatch& batch, const std::string& what) {
  RunContext& context = robot.delivery.context;
  if (!flushBatch(robot, base, area, batch)) return false;
  w_log('9', "FileFix: cannot read %s in %s; the requests from there wait for a later scan",
        what.c_str(), area.name.c_str());
  ++context.failures;
  return false;
}

}  // namespace

void scanRobotArea(Robot& robot, const corvane::MessageArea& area) {
  RunContext& context = robot.delivery.context;
  corvane::Config& config = context.config;
  // A robot area nobody has written to yet is an empty area, not an error.
  auto base = openBaseForWriting(context, area.basePath, area.baseType & 0xffff);
  if (!base) {
    // Its requests wait for a later scan.
    w_log('9', "Could not open %s", area.name.c_str());
    ++context.failures;
    return;
  }
  if (!takeUpRecords(robot, *base, area)) {
    settleDoneFiles(context, "the robot's requests");
    return;
  }
  w_log('1', "Scanning %s", area.name.c_str());
  RobotBatch batch;
  robot.batch = &batch;
  bool goOn = true;
  for (uint32_t number = base->nextMsg(0); goOn && number != 0; number = base->nextMsg(number)) {
    // Opened for a rewrite at once, for the mark that an answered request gets; a message that
    // may only be read is still read.
    auto msg = base->openMsg(msgbase::MOPEN_RW, number);
    const bool writable = msg != nullptr;
    if (!msg) msg = base->openMsg(msgbase::MOPEN_READ, number);
    // A message that cannot be read is passed over, or the scan stops before it.
    auto stopsHere = [&](msgbase::MsgStatus why) {
      if (passedOver(why)) return false;
      goOn = waitForUnreadable(robot, *base, area, batch, "message " + std::to_string(number));
      return true;
    };
    msgbase::XMSG header;
    if (!msg || msg->read(&header, 0, 0, nullptr, nullptr) < 0) {
      if (stopsHere(msg ? msg->status() : base->status())) break;
      continue;
    }
    bool selected = isRobotName(header.to) && ourAddress(config, corvane::addrOf(header.dest)) &&
                    !(header.attr & msgbase::MSGREAD);
    if (!selected) continue;
    // The replies of a batch take their MSGID serials from one reservation, not one locked
    // read and write of the serial file each.
    if (batch.requests.empty()) corvane::reserveMsgIdSerials(RobotBatch::kBatchRequests);
    corvane::Message request;
    if (!requestOf(config, header, *msg, &request)) {
      if (stopsHere(msg->status())) break;
      continue;
    }
    bool answered = processRequest(robot, request) != RequestResult::kRequestNotForUs;
    // A handle holds its message whole: kept only for a request of a robot request's size, so
    // that a batch of big messages is not held at once (the others are reopened for the mark).
    const bool kept = writable && msg->textLength() + msg->controlLength() <= kHeldRequest;
    batch.requests.push_back({number, answered, kept ? std::move(msg) : nullptr, header});
    if (batch.requests.size() >= RobotBatch::kBatchRequests || batch.unfinished) {
      goOn = flushBatch(robot, *base, area, batch);
    }
  }
  if (goOn && !passedOver(base->status())) {
    goOn = waitForUnreadable(robot, *base, area, batch, "the list of messages");
  }
  if (goOn) flushBatch(robot, *base, area, batch);
  robot.batch = nullptr;
  settleDoneFiles(context, "the robot's requests");
}

void filefixScan(Robot& robot) {
  RunContext& context = robot.delivery.context;
  corvane::Config& config = context.config;
  w_log('C', "Start filefix scan...");
  corvane::MessageArea* area = corvane::getNetMailArea(config, config.robotArea);
  if (!area && !config.netmailAreas.empty()) area = &config.netmailAreas.front();
  if (!area) {
    w_log('9', "Could not open %s", config.robotArea.c_str());
    return;
  }
  scanRobotArea(robot, *area);
}

void filefixCommand(Robot& robot, const corvane::Addr& address, const std::string& command) {
  RunContext& context = robot.delivery.context;
  corvane::Config& config = context.config;
  if (command.empty()) {
    filefixScan(robot);
    return;
  }
  corvane::Link* link = corvane::getLinkFromAddr(config, address);
  if (!link) {
    w_log('A', "FileFix: no such link in config: %s!", corvane::aka2str(address).c_str());
    return;
  }
  corvane::Addr destination = link->ourAddress ? *link->ourAddress : corvane::Addr();
  auto request = corvane::makeMessage(
      address, destination, link->name,
      link->commandLineRobotName.empty() ? "Filefix" : link->commandLineRobotName,
      link->robotPassword, 1, config.commandLineMessageOption);
  request->text = command;
  request->textLength = static_cast<int>(command.size());
  RobotBatch batch;
  robot.batch = &batch;
  processRequest(robot, *request);
  robot.batch = nullptr;
  corvane::freeMsgBuffers(*request);
  // Nothing takes a request of the command line up again: one whose changes cannot be made is
  // not answered, and the run says so.
  if (batch.unfinished || editAreaLines(context, corvane::getConfigFileName(config), batch.edits) ==
                              EditResult::kEditsNotWritten) {
    w_log('9', "FileFix: the request of %s is not carried out", corvane::aka2str(address).c_str());
    ++context.failures;
    return;
  }
  for (std::unique_ptr<corvane::Message>& reply : batch.replies) {
    if (!writeNetmail(context, *reply, config.robotArea)) ++context.failures;
  }
}

void scanCommand(Delivery& delivery) {
  Robot robot{delivery};
  filefixScan(robot);
}

void ffixCommand(Delivery& delivery) {
  const CommandLine& cl = delivery.context.commandLine;
  Robot robot{delivery};
  filefixCommand(robot, cl.ffixAddress, cl.ffixCommand);
}

}  // namespace movra
