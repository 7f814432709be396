// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/posted_message.h"

#include "msgbase/api.h"

namespace movra {
namespace {

constexpr char kMsgId[] = "\x01MSGID: ";

// Whether the kludge lines `control` (each begun by the character 1) hold the MSGID `msgId`.
bool holdsMsgId(const std::string& control, const std::string& msgId) {
  const std::string line = kMsgId + msgId;
  for (size_t at = control.find(line); at != std::string::npos; at = control.find(line, at + 1)) {
    size_t end = at + line.size();
    if (end == control.size() || control[end] == '\x01' || control[end] == '\r') return true;
  }
  return false;
}

}  // namespace

std::string msgIdOf(const std::string& text) {
  size_t at = text.find(kMsgId);
  if (at == std::string::npos) return "";
  at += sizeof kMsgId - 1;
  return text.substr(at, text.find('\r', at) - at);
}

Posted findPosted(const corvane::MessageArea& area, const corvane::Message& message,
                  const std::string& msgId, std::string* err) {
  int type = (area.baseType & 0xffff) | (message.netmail ? 0 : msgbase::MSGTYPE_ECHO);
  // Opened as the post opens it: a base cut short while it was made is completed, a missing one
  // made, and either holds nothing.
  auto base =
      msgbase::MsgOpenArea(area.basePath, msgbase::MSGAREA_CRIFNEC, type, nullptr, nullptr, err);
  if (!base) return Posted::kUnknown;
  const uint32_t last = base->numMsg();
  for (uint32_t n = last; n > 0 && last - n < kPostedLookBack; --n) {
    auto msg = base->openMsg(msgbase::MOPEN_READ, n);
    std::string control;
    if (msg && msg->read(nullptr, 0, 0, nullptr, &control) >= 0 && holdsMsgId(control, msgId)) {
      return Posted::kYes;
    }
    // A killed message, or one damaged: neither is the report, which was stored whole.
    msgbase::MsgStatus why = msg ? msg->status() : base->status();
    if (why == msgbase::MsgStatus::kIoError || why == msgbase::MsgStatus::kLocked) {
      *err = base->error();
      return Posted::kUnknown;
    }
  }
  return Posted::kNo;
}

}  // namespace movra
