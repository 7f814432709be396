// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/jam_message.h"

#include "msgbase/control.h"
#include "msgbase/netaddr.h"

namespace msgbase::jam {
namespace {

// The fields of `x` that come from the fixed part of the stored header.
void takeHeaderFields(const MsgHeader& h, XMSG* x) {
  x->attr = toFtsAttributes(h.attribute);
  std::tm written = fromUnixStamp(h.dateWritten);
  x->dateWritten = toDosStamp(written);
  x->ftscDate = formatFtsDate(written);
  if (h.dateProcessed) x->dateArrived = toDosStamp(fromUnixStamp(h.dateProcessed));
  x->replyTo = h.replyTo;
  x->umsgid = h.messageNumber;
}

// Addresses, names and subject go to `x`; kludges to `control`; SEEN-BY and PATH lines to
// `trailer`, which follows the text.
void takeSubfields(const std::vector<Subfield>& subfields, XMSG* x, std::string* control,
                   std::string* trailer) {
  for (const Subfield& f : subfields) {
    switch (f.id) {
      case kOAddress:
        if (auto a = parseNetAddr(f.data)) x->orig = *a;
        break;
      case kDAddress:
        if (auto a = parseNetAddr(f.data)) x->dest = *a;
        break;
      case kSenderName:
        x->from = f.data;
        break;
      case kReceiverName:
        x->to = f.data;
        break;
      case kSubject:
        x->subj = f.data;
        break;
      case kMsgId:
        *control += "\x01MSGID: " + f.data;
        break;
      case kReplyId:
        *control += "\x01REPLY: " + f.data;
        break;
      case kPid:
        *control += "\x01PID: " + f.data;
        break;
      case kFtsKludge:
        *control += "\x01" + f.data;
        break;
      case kFlags:
        *control +=
            "\x01"
            "FLAGS " +
            f.data;
        break;
      case kTzutc:
        *control += "\x01TZUTC: " + f.data;
        break;
      case kSeenBy2d:
        *trailer += "SEEN-BY: " + f.data + "\r";
        break;
      case kPath2d:
        *trailer += "\x01PATH: " + f.data + "\r";
        break;
      default:
        break;
    }
  }
}

// The INTL, FMPT and TOPT kludges a netmail message carries, which JAM keeps in the addresses.
std::string netmailAddressing(const XMSG& x) {
  std::string addressing = "\x01INTL " + formatNetAddr3d(x.dest) + " " + formatNetAddr3d(x.orig);
  if (x.orig.point)
    addressing +=
        "\x01"
        "FMPT " +
        std::to_string(x.orig.point);
  if (x.dest.point) addressing += "\x01TOPT " + std::to_string(x.dest.point);
  return addressing;
}

}  // namespace

std::vector<Subfield> subfieldsOf(const XMSG& h, bool netmail, std::string_view control,
                                  std::string* body) {
  std::vector<Subfield> fields;
  fields.push_back({kOAddress, formatNetAddr(h.orig)});
  if (netmail) fields.push_back({kDAddress, formatNetAddr(h.dest)});
  fields.push_back({kSenderName, h.from});
  fields.push_back({kReceiverName, h.to});
  fields.push_back({kSubject, h.subj});
  auto kludge = [&](std::string_view item) {
    struct Known {
      std::string_view prefix;
      uint16_t id;
    };
    for (Known k : {Known{"MSGID: ", kMsgId}, Known{"REPLY: ", kReplyId}, Known{"PID: ", kPid},
                    Known{"TZUTC: ", kTzutc}}) {
      if (item.rfind(k.prefix, 0) == 0) {
        fields.push_back({k.id, std::string(item.substr(k.prefix.size()))});
        return;
      }
    }
    // Zone and point are in the address subfields.
    for (std::string_view skip : {"INTL ", "FMPT ", "TOPT "}) {
      if (item.rfind(skip, 0) == 0) return;
    }
    fields.push_back({kFtsKludge, std::string(item)});
  };
  for (std::string_view item : controlItems(control)) kludge(item);

  // Most bodies hold neither kludge nor SEEN-BY lines (a robot's list reply is a thousand
  // lines): such a body stays as it is, without a pass over its lines.
  if (body->find('\x01') == std::string::npos && body->find("SEEN-BY: ") == std::string::npos) {
    return fields;
  }
  std::string visible;
  std::vector<Subfield> trailer;
  std::string_view text = *body;
  while (!text.empty()) {
    size_t end = text.find('\r');
    std::string_view line = text.substr(0, end);
    std::string_view rest =
        end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.rfind("SEEN-BY: ", 0) == 0) {
      trailer.push_back({kSeenBy2d, std::string(line.substr(9))});
    } else if (line.rfind("\x01PATH: ", 0) == 0) {
      trailer.push_back({kPath2d, std::string(line.substr(7))});
    } else if (!line.empty() && line[0] == '\x01') {
      kludge(line.substr(1));
    } else {
      visible.append(line);
      if (end != std::string_view::npos) visible.push_back('\r');
    }
    text = rest;
  }
  fields.insert(fields.end(), trailer.begin(), trailer.end());
  *body = std::move(visible);
  return fields;
}

LoadedMessage messageOf(const MsgHeader& stored, const std::vector<Subfield>& subfields,
                        std::string text, bool echoArea) {
  LoadedMessage message;
  takeHeaderFields(stored, &message.header);
  std::string trailer;
  takeSubfields(subfields, &message.header, &message.control, &trailer);
  const bool netmail =
      (stored.attribute & JAM_TYPENET) || (!(stored.attribute & JAM_TYPEECHO) && !echoArea);
  if (netmail) message.control = netmailAddressing(message.header) + message.control;
  // Control information never holds a line end or a NUL.
  for (char& c : message.control) {
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  message.body = std::move(text) + trailer;
  return message;
}

}  // namespace msgbase::jam
