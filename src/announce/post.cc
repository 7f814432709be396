// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/post.h"

#include "corvane/area_charset.h"
#include "corvane/charset.h"
#include "corvane/config_lookup.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "mail/message_charset.h"
#include "mail/netmail.h"
#include "mail/open_base.h"
#include "msgbase/api.h"
#include "msgbase/control.h"

namespace movra {
namespace {

using corvane::w_log;

// Removes SEEN-BY lines (and, for dropSeenByPath, everything after them) behind the origin line.
void dropSeenBys(const corvane::MessageArea& area, std::string& text) {
  // An area that asks for neither option keeps its text byte for byte.
  if (!area.dropSeenBy && !area.dropSeenByPath) return;
  // The search starts at the last origin line, so a SEEN-BY line quoted higher up in the message
  // stays. A text without an origin line is searched from its beginning.
  size_t origin = text.rfind(" * Origin:");
  size_t from = origin == std::string::npos ? 0 : origin;
  size_t seenBy = text.find("\rSEEN-BY: ", from);
  if (seenBy == std::string::npos) return;
  size_t path = text.find("\x01PATH: ", seenBy);
  if (area.dropSeenByPath || path == std::string::npos) {
    // The CR before SEEN-BY ends the line above it and is kept, hence the + 1. With no PATH line
    // behind it, all text from SEEN-BY on goes, even for plain dropSeenBy.
    text.erase(seenBy + 1);
  } else {
    // Cuts exactly from after that CR up to the PATH kludge: "\rSEEN-BY: 5020/1 2\r\x01PATH:
    // 5020/1\r" becomes "\r\x01PATH: 5020/1\r".
    text.erase(seenBy + 1, path - seenBy - 1);
  }
}

}  // namespace

int storeMessage(RunContext& context, corvane::MessageArea& area, corvane::Message& message,
                 int stripAreaLine, uint32_t attributes) {
  corvane::Config& config = context.config;
  // Answered before any base is opened and before the message is recoded. The caller gets the same
  // 0 as for a failed write and has to look at baseType to tell them apart.
  if (area.baseType == msgbase::MSGTYPE_PASSTHROUGH) {
    w_log('9', "Can't put message to passthrough area %s!", area.name.c_str());
    return 0;
  }
  int type = (area.baseType & 0xffff) | (message.netmail ? 0 : msgbase::MSGTYPE_ECHO);
  auto base = openBaseForWriting(context, area.basePath, type);
  if (!base) {
    w_log('9', "Could not open/create EchoArea %s!", area.basePath.c_str());
    return 0;
  }
  auto msg = base->openMsg(msgbase::MOPEN_CREATE, 0);
  if (!msg) {
    w_log('9', "Could not create new msg in %s!", area.basePath.c_str());
    return 0;
  }
  // The recoding changes the caller's message itself, so the flag has to be set with it: a message
  // stored a second time would otherwise be converted twice.
  if (!message.recoded && !config.inCharsetTable.empty()) {
    for (std::string* text :
         {&message.toName, &message.fromName, &message.subject, &message.text}) {
      corvane::recodeToInternalCharset(config.charsets, *text);
    }
    message.recoded = 1;
  }
  // A negative length would turn into a huge size_t and let the whole text through, so it counts
  // as 0. A length beyond the text stops at its end.
  std::string text = message.text.substr(0, static_cast<size_t>(std::max(message.textLength, 0)));
  // Only a line at the very start counts. It goes together with its CR; when there is no CR, the
  // line is the whole text and nothing remains.
  if (stripAreaLine && text.rfind("AREA:", 0) == 0) {
    size_t end = text.find('\r');
    text.erase(0, end == std::string::npos ? text.size() : end + 1);
  }
  dropSeenBys(area, text);
  std::string_view body;
  // The body is only a view, so text must stay alive and unchanged until write has used it.
  std::string control = msgbase::CopyToControlBuf(text, &body);
  msgbase::XMSG header = corvane::createXMSG(message, attributes);
  int result = 1;
  if (msg->write(false, &header, body, static_cast<uint32_t>(body.size()), control) != 0) {
    w_log('9', "Could not write msg in %s!", area.basePath.c_str());
    result = 0;
  }
  // The message is closed even after a failed write, and a failure of either step alone makes the
  // result 0.
  if (msg->close() != 0) {
    w_log('9', "Could not close msg in %s!", area.basePath.c_str());
    result = 0;
  }
  return result;
}

void finishReport(RunContext& context, corvane::Message& message, const std::string& areaName) {
  corvane::Config& config = context.config;
  // These lines are added while the text is still UTF-8, so the conversion below takes in the
  // origin text as well. Called after that conversion, the append would mix two charsets in one
  // message.
  corvane::xscatprintf(&message.text, " \r--- %s\r * Origin: %s (%s)\r",
                       context.versionString.c_str(),
                       corvane::configTextUtf8(config, config.originLine).c_str(),
                       corvane::aka2str(message.origAddr).c_str());
  encodeForArea(config, reportArea(config, message, areaName), corvane::TextCharset::kUtf8,
                message);
}

corvane::MessageArea* reportArea(corvane::Config& config, const corvane::Message& message,
                                 const std::string& areaName) {
  if (message.netmail) return netmailAreaFor(config, areaName);
  corvane::MessageArea* area = corvane::getArea(config, areaName);
  // An unknown name is answered with config.badArea, which exists even when none is configured;
  // its empty base path is what shows that.
  return area == &config.badArea && area->basePath.empty() ? nullptr : area;
}

PostResult postReport(RunContext& context, corvane::Message& message, const std::string& areaName) {
  corvane::Config& config = context.config;
  if (message.netmail) {
    return writeNetmail(context, message, areaName) ? PostResult::kPosted : PostResult::kFailed;
  }
  corvane::MessageArea* area = reportArea(config, message, areaName);
  if (!area) {
    // A misspelt area name must not make the report vanish in silence.
    w_log('9', "No EchoArea %s and no BadArea: the report is not posted", areaName.c_str());
    return PostResult::kNotStored;
  }
  bool bad = area == &config.badArea;
  if (bad) {
    w_log('9', "No EchoArea %s: the report goes to BadArea %s", areaName.c_str(),
          area->name.c_str());
  }
  // The bad area keeps the AREA line, which names the area the message was meant for.
  if (!storeMessage(context, *area, message, bad ? 0 : 1, msgbase::MSGLOCAL)) {
    // storeMessage returns 0 both for an area that keeps nothing and for a base that failed. Only
    // the second is worth another try, so the two must not be reported alike.
    return area->baseType == msgbase::MSGTYPE_PASSTHROUGH ? PostResult::kNotStored
                                                          : PostResult::kFailed;
  }
  area->hasNewMessages = 1;
  w_log('7', "Post report message to %s area", area->name.c_str());
  return PostResult::kPosted;
}

}  // namespace movra
