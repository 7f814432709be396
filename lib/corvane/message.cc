// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/message.h"

#include <ctime>

#include "corvane/msgid_serial.h"
#include "corvane/strings.h"
#include "msgbase/calendar.h"

namespace corvane {
namespace {

std::tm localNow() {
  return msgbase::localTime(std::time(nullptr));
}

// "hhmm" or "-hhmm": the local time's offset from UTC.
std::string tzutc(std::time_t when) {
  long offset = msgbase::utcOffsetSeconds(when) / 60;
  const char* sign = offset < 0 ? "-" : "";
  // The sign is printed apart, so that both parts are divided as positive numbers: -12600 seconds
  // is -210 minutes and gives "-0330", not "-03-30".
  if (offset < 0) offset = -offset;
  return strprintf("%s%02ld%02ld", sign, offset / 60, offset % 60);
}

}  // namespace

std::unique_ptr<Message> makeMessage(const Addr& origin, const Addr& destination,
                                     std::string_view fromName, std::string_view toName,
                                     std::string_view subject, int netmail, int /*option*/) {
  auto message = std::make_unique<Message>();
  message->origAddr = origin;
  message->destAddr = destination;
  message->fromName = fromName;
  message->toName = toName;
  message->subject = subject;
  message->netmail = netmail ? 1 : 0;
  // Echomail starts with no attributes; other bits can be added when the stored header is made.
  message->attributes = netmail ? static_cast<int>(msgbase::MSGPRIVATE) : 0;
  message->dateText = msgbase::formatFtsDate(localNow());
  return message;
}

std::string createKludges(int option, std::string_view areaName, const Addr& origin,
                          const Addr& destination, std::string_view programText) {
  std::string lines;
  if (!areaName.empty()) {
    xscatprintf(&lines, "AREA:%.*s\r", static_cast<int>(areaName.size()), areaName.data());
  } else {
    // The destination comes before the origin, and neither shows its point: the FMPT and TOPT
    // lines carry those.
    xscatprintf(&lines, "\x01INTL %u:%u/%u %u:%u/%u\r", destination.zone, destination.net,
                destination.node, origin.zone, origin.net, origin.node);
    // Point 0 means the node itself and gets no line. The literal is split after \x01 because F is
    // a hex digit and would be taken into the escape.
    if (origin.point)
      xscatprintf(&lines,
                  "\x01"
                  "FMPT %u\r",
                  origin.point);
    if (destination.point) xscatprintf(&lines, "\x01TOPT %u\r", destination.point);
  }
  // Each call takes a new serial, so two calls with the same arguments give different lines.
  xscatprintf(&lines, "\x01MSGID: %s %08x\r", aka2str(origin).c_str(), nextMsgIdSerial());
  xscatprintf(&lines, "\x01%s: %.*s\r", (option & kKludgeTid) ? "TID" : "PID",
              static_cast<int>(programText.size()), programText.data());
  xscatprintf(&lines, "\x01TZUTC: %s\r", tzutc(std::time(nullptr)).c_str());
  return lines;
}

msgbase::NetAddr netAddr(const Addr& a) {
  // A number above 65535 keeps only its low 16 bits: 65537 becomes 1.
  return {static_cast<uint16_t>(a.zone), static_cast<uint16_t>(a.net),
          static_cast<uint16_t>(a.node), static_cast<uint16_t>(a.point)};
}

Addr addrOf(const msgbase::NetAddr& a) {
  Addr addr;
  addr.zone = a.zone;
  addr.net = a.net;
  addr.node = a.node;
  addr.point = a.point;
  return addr;
}

msgbase::XMSG createXMSG(const Message& message, uint32_t forcedAttributes) {
  msgbase::XMSG header;
  // The bits are joined with OR, so the caller can set attributes here but not clear any the
  // message has.
  header.attr = static_cast<uint32_t>(message.attributes) | forcedAttributes;
  header.from = message.fromName;
  header.to = message.toName;
  header.subj = message.subject;
  header.orig = netAddr(message.origAddr);
  header.dest = netAddr(message.destAddr);
  header.ftscDate = message.dateText;
  std::tm now = localNow();
  // The text date is kept as it is in `ftscDate`, even when it does not parse; then the written
  // date falls back to the same `now` as the arrival date.
  std::optional<std::tm> written = msgbase::parseFtsDate(message.dateText);
  header.dateWritten = msgbase::toDosStamp(written ? *written : now);
  header.dateArrived = msgbase::toDosStamp(now);
  return header;
}

// Addresses, attributes and the date stay; the length goes to 0 along with the text it belongs to.
void freeMsgBuffers(Message& message) {
  message.toName.clear();
  message.fromName.clear();
  message.subject.clear();
  message.text.clear();
  message.textLength = 0;
}

std::string makeMsgbFileName(std::string_view areaName) {
  std::string name(areaName);
  for (char& c : name) {
    // Plain ranges keep the result free of the locale. The test is per byte, so a letter that
    // takes two bytes in UTF-8 becomes two underscores.
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '.' || c == '-' || c == '_';
    if (!keep) c = '_';
  }
  return name;
}

}  // namespace corvane
