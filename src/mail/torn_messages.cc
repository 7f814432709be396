// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "mail/torn_messages.h"

#include <filesystem>
#include <system_error>

#include "corvane/log.h"

namespace movra {

// Removes from a base the torn messages that one interrupted run left, choosing them by comparing
// their change times with that of the run's record file.
void removeTornMessages(RunContext& context, msgbase::MsgArea& base, const std::string& areaName,
                        const std::string& recordPath) {
  std::error_code ec;
  const auto since = std::filesystem::last_write_time(recordPath, ec);
  if (ec) return;  // without the record's time no message is known to be its run's
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const msgbase::MsgArea::TornMessage& torn : base.tornMessages()) {
    // The start counts and the end does not: with a record of 10:00 and a call at 12:00, a message
    // changed at 10:00 goes, while those of 9:59 and 12:00 stay.
    if (torn.changed < since || torn.changed >= now) continue;
    if (base.killMsg(torn.number) != 0) {
      corvane::w_log('9', "Cannot remove the message %u an interrupted run left empty in %s: %s",
                     torn.number, areaName.c_str(), base.error().c_str());
      ++context.failures;
      continue;
    }
    corvane::w_log('6', "Removed the message %u an interrupted run left empty in %s", torn.number,
                   areaName.c_str());
  }
}

}  // namespace movra
