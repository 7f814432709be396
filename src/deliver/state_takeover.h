// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Taking over movra's own state from where it was kept before stateDir: beside the busy
// directory, which sysops often put in the mailer's outbound, and the MSGID serial in logFileDir,
// where an outbound clean-up by age or a log rotation would take it.
#ifndef MOVRA_DELIVER_STATE_TAKEOVER_H_
#define MOVRA_DELIVER_STATE_TAKEOVER_H_

#include "run/context.h"

namespace movra {

// With stateDir set, moves into it what is still at the earlier places: the records of runs that
// are over (the busy marks stay: busy files are hard links to them), the dupe base, the records of
// the last toss and the last purge, and the MSGID serial (the last two only where dupeBase and
// msgIdFile name no file of their own). Each move is logged at level 6. A record that cannot be
// moved is logged at level 9 and counted as a failure, since its work waits; a dupe base or MSGID
// serial that cannot be moved is used where it is for this run. A file at the new place is never
// replaced: the earlier one is then left where it is, logged at level 9.
void takeOverEarlierState(RunContext& context);

}  // namespace movra

#endif  // MOVRA_DELIVER_STATE_TAKEOVER_H_
