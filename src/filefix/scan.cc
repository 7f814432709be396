#include "filefix/scan.h"

#include "announce/netmail.h"
#include "announce/open_base.h"
#include "corvane/charset.h"
#include "corvane/config_lookup.h"
#include "corvane/config_reader.h"
#include "corvane/log.h"
#include "corvane/msgid_serial.h"
#include "corvane/strings.h"
#include "filefix/batch.h"
#include "filefix/request.h"
#include "filefix/subscribe.h"
#include "msgbase/api.h"
#include "msgbase/control.h"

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

corvane::Addr widen(const msgbase::NetAddr& a) {
  corvane::Addr addr;
  addr.zone = a.zone;
  addr.net = a.net;
  addr.node = a.node;
  addr.point = a.point;
  return addr;
}

// The first of our addresses equal to `address`, in their configured order, or null.
const corvane::Addr* ourAddress(const corvane::Config& config, const corvane::Addr& address) {
  for (const corvane::Addr& ours : config.addresses) {
    if (corvane::addrComp(ours, address) == 0) return &ours;
  }
  return nullptr;
}

corvane::Message requestOf(const corvane::Config& config, const msgbase::XMSG& header,
                           msgbase::MsgHandle& msg) {
  corvane::Message request;
  request.destAddr = widen(header.dest);
  request.origAddr = widen(header.orig);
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
  msg.read(nullptr, 0, msg.textLength(), &body, &control);
  request.textLength = static_cast<int>(body.size());
  request.text = msgbase::CvtCtrlToKludge(control) + body;
  return request;
}

}  // namespace

namespace {

// Marks an answered request received; kills every request with killRobotRequests.
void markReceived(const corvane::Config& config, msgbase::MsgArea& base,
                  const corvane::MessageArea& area, RobotBatch::Request& request) {
  const uint32_t number = request.number;
  if (request.answered) {
    std::unique_ptr<msgbase::MsgHandle> reopened;
    msgbase::MsgHandle* msg = request.opened.get();
    msgbase::XMSG header = request.header;
    if (!msg) {
      reopened = base.openMsg(msgbase::MOPEN_RW, number);
      msg = reopened.get();
      if (msg && msg->read(&header, 0, 0, nullptr, nullptr) < 0) msg = nullptr;
    }
    bool marked = msg != nullptr;
    if (marked) {
      header.attr |= msgbase::MSGREAD;
      marked = msg->write(false, &header, {}, 0, {}) == 0;
    }
    if (!marked) {
      w_log('9', "Could not mark message %u in %s as received", number, area.name.c_str());
    }
  }
  if (config.killRobotRequests) base.killMsg(number);
}

// Carries out what the batch held back, in the order that keeps a crash harmless: the
// configuration edits, then the replies, then the requests marked.
void flushBatch(RunContext& context, msgbase::MsgArea& base, const corvane::MessageArea& area,
                RobotBatch& batch) {
  corvane::Config& config = context.config;
  context.robotBatch = nullptr;
  editAreaLines(context, corvane::getConfigFileName(config), batch.edits);
  for (std::unique_ptr<corvane::Message>& reply : batch.replies) {
    writeNetmail(context, *reply, config.robotArea);
    corvane::freeMsgBuffers(*reply);
  }
  for (RobotBatch::Request& request : batch.requests) {
    markReceived(config, base, area, request);
  }
  batch = RobotBatch();
  context.robotBatch = &batch;
}

}  // namespace

void scanRobotArea(RunContext& context, const corvane::MessageArea& area) {
  corvane::Config& config = context.config;
  // A robot area nobody has written to yet is an empty area, not an error.
  auto base = openBaseForWriting(context, area.basePath, area.baseType & 0xffff);
  if (!base) {
    w_log('9', "Could not open %s", area.name.c_str());
    return;
  }
  w_log('1', "Scanning %s", area.name.c_str());
  RobotBatch batch;
  context.robotBatch = &batch;
  for (uint32_t number = base->nextMsg(0); number != 0; number = base->nextMsg(number)) {
    // Opened for a rewrite at once, for the mark that an answered request gets; a message that
    // may only be read is still read.
    auto msg = base->openMsg(msgbase::MOPEN_RW, number);
    const bool writable = msg != nullptr;
    if (!msg) msg = base->openMsg(msgbase::MOPEN_READ, number);
    if (!msg) continue;
    msgbase::XMSG header;
    if (msg->read(&header, 0, 0, nullptr, nullptr) < 0) continue;
    bool selected = isRobotName(header.to) && ourAddress(config, widen(header.dest)) &&
                    !(header.attr & msgbase::MSGREAD);
    if (!selected) continue;
    // The replies of a batch take their MSGID serials from one reservation, not one locked
    // read and write of the serial file each.
    if (batch.requests.empty()) corvane::reserveMsgIdSerials(RobotBatch::kBatchRequests);
    corvane::Message request = requestOf(config, header, *msg);
    bool answered = processRequest(context, request) != kRequestNotForUs;
    // A handle holds its message whole: kept only for a request of a robot request's size, so
    // that a batch of big messages is not held at once (the others are reopened for the mark).
    const bool kept = writable && msg->textLength() + msg->controlLength() <= kHeldRequest;
    batch.requests.push_back({number, answered, kept ? std::move(msg) : nullptr, header});
    if (batch.requests.size() >= RobotBatch::kBatchRequests)
      flushBatch(context, *base, area, batch);
  }
  flushBatch(context, *base, area, batch);
  context.robotBatch = nullptr;
}

void filefixScan(RunContext& context) {
  corvane::Config& config = context.config;
  w_log('C', "Start filefix scan...");
  corvane::MessageArea* area = corvane::getNetMailArea(config, config.robotArea);
  if (!area && !config.netmailAreas.empty()) area = &config.netmailAreas.front();
  if (!area) {
    w_log('9', "Could not open %s", config.robotArea.c_str());
    return;
  }
  scanRobotArea(context, *area);
}

void filefixCommand(RunContext& context, const corvane::Addr& address, const std::string& command) {
  corvane::Config& config = context.config;
  if (command.empty()) {
    filefixScan(context);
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
  processRequest(context, *request);
  corvane::freeMsgBuffers(*request);
}

void scanCommand(RunContext& context) {
  filefixScan(context);
}

void ffixCommand(RunContext& context) {
  filefixCommand(context, context.commandLine.ffixAddress, context.commandLine.ffixCommand);
}

}  // namespace movra
