// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Clearing what a power loss left of the messages an interrupted run wrote.
#ifndef MOVRA_MAIL_TORN_MESSAGES_H_
#define MOVRA_MAIL_TORN_MESSAGES_H_

#include <string>

#include "msgbase/api.h"
#include "run/context.h"

namespace movra {

// Removes from `base` (opened for writing; `areaName` for the log) the messages too short to be
// stored messages that were last changed after the record at `recordPath` was written and before
// now: the messages its run was writing when the power went, whose data never reached the disk
// (the record's run is over, and whoever takes the record up writes them again whole). An older
// one is not that run's, a newer one another writer may be filling. A message that cannot be
// removed is logged and counted as a failure.
void removeTornMessages(RunContext& context, msgbase::MsgArea& base, const std::string& areaName,
                        const std::string& recordPath);

}  // namespace movra

#endif  // MOVRA_MAIL_TORN_MESSAGES_H_
