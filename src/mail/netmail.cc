// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "mail/netmail.h"

#include <algorithm>

#include "corvane/config_lookup.h"
#include "corvane/log.h"
#include "mail/open_base.h"
#include "msgbase/api.h"
#include "msgbase/control.h"

namespace movra {

using corvane::w_log;

// Stores a finished message in a netmail area, through a message base that stays open in the run
// context. writeNetmail gets the area from netmailAreaFor, opens its base on first use, splits the
// control part from the text, then writes and closes one new message. Later messages for the same
// base path reuse the entry in context.netmailBases.
corvane::MessageArea* netmailAreaFor(corvane::Config& config, const std::string& areaName) {
  corvane::MessageArea* area = corvane::getNetMailArea(config, areaName);
  if (!area && !config.netmailAreas.empty()) area = &config.netmailAreas.front();
  return area;
}

bool writeNetmail(RunContext& context, corvane::Message& message, const std::string& areaName) {
  corvane::MessageArea* area = netmailAreaFor(context.config, areaName);
  if (!area) {
    w_log('9', "Could not open netmailarea %s", areaName.c_str());
    return false;
  }
  // operator[] adds a null entry for a new path and base refers to that slot, so assigning to it
  // below is what keeps the opened base.
  std::unique_ptr<msgbase::MsgArea>& base = context.netmailBases[area->basePath];
  if (!base) {
    base = openBaseForWriting(context, area->basePath, area->baseType & 0xffff);
  }
  if (!base) {
    // The null slot goes again; base dangles from here on and must not be used.
    context.netmailBases.erase(area->basePath);
    w_log('9', "Could not open netmailarea %s", areaName.c_str());
    return false;
  }
  auto msg = base->openMsg(msgbase::MOPEN_CREATE, 0);
  if (!msg) {
    w_log('9', "Could not write message to %s", areaName.c_str());
    return false;
  }
  area->hasNewMessages = 1;
  msgbase::XMSG header = corvane::createXMSG(message, msgbase::MSGLOCAL);
  std::string_view text(message.text);
  // A negative textLength counts as 0, and substr stops at the end of the text when it is too
  // large.
  text = text.substr(0, static_cast<size_t>(std::max(message.textLength, 0)));
  std::string_view body;
  std::string control = msgbase::CopyToControlBuf(text, &body);
  if (msg->write(false, &header, body, static_cast<uint32_t>(body.size()), control) != 0 ||
      msg->close() != 0) {
    w_log('9', "Could not write message to %s: %s", areaName.c_str(), base->error().c_str());
    return false;
  }
  const corvane::Addr& d = message.destAddr;
  w_log('6', "Wrote Netmail to: %u:%u/%u.%u", d.zone, d.net, d.node, d.point);
  return true;
}

}  // namespace movra
