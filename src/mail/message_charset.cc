// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "mail/message_charset.h"

#include "corvane/area_charset.h"
#include "msgbase/xmsg.h"

namespace movra {
namespace {

using corvane::TextCharset;

void convert(std::string& text, TextCharset from, TextCharset to) {
  std::string utf8;
  corvane::appendUtf8(utf8, text, from);
  text.clear();
  corvane::appendFromUtf8(text, utf8, to);
}

// A header field of UTF-8 cut to `bytes` at most, between two characters: the stored header has
// room for so many bytes, and half a character would show as a wrong one.
void fitHeaderField(std::string& text, size_t bytes) {
  size_t fit = 0;
  for (size_t characters = 1; fit < text.size(); ++characters) {
    const size_t next = corvane::utf8Offset(text, characters);
    if (next > bytes) break;
    fit = next;
  }
  text.resize(fit);
}

// Where the leading kludges of a message's text end: past an echomail's AREA line and every
// line that begins with ^A.
size_t endOfLeadingKludges(const std::string& text) {
  size_t at = text.rfind("AREA:", 0) == 0 ? text.find('\r') : 0;
  if (at == std::string::npos) return text.size();
  if (at > 0) ++at;
  while (at < text.size() && text[at] == '\x01') {
    const size_t end = text.find('\r', at);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return at;
}

}  // namespace

void encodeForArea(const corvane::Config& config, const corvane::MessageArea* area,
                   TextCharset from, corvane::Message& message) {
  static const corvane::MessageArea kAreaWithoutCharset;
  const corvane::MessageArea& target = area ? *area : kAreaWithoutCharset;
  const TextCharset to = corvane::messageCharset(config, target);
  for (std::string* text : {&message.fromName, &message.toName, &message.subject, &message.text}) {
    convert(*text, from, to);
  }
  if (to == TextCharset::kUtf8) {
    fitHeaderField(message.fromName, msgbase::kNameSize - 1);
    fitHeaderField(message.toName, msgbase::kNameSize - 1);
    fitHeaderField(message.subject, msgbase::kSubjectSize - 1);
  }
  if (corvane::messageCharsetGiven(config, target)) {
    const std::string chrs = "\001CHRS: " + std::string(corvane::chrsKludge(to)) + "\r";
    message.text.insert(endOfLeadingKludges(message.text), chrs);
  }
  message.textLength = static_cast<int>(message.text.size());
}

}  // namespace movra
