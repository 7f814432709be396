// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Withdrawing the TIC files still queued for a file that a newer one replaces in its area, so
// that a link that had not fetched the old version gets the new one with a TIC that matches it
// rather than the old Size and Crc beside the new bytes.
#ifndef MOVRA_DELIVER_WITHDRAW_H_
#define MOVRA_DELIVER_WITHDRAW_H_

#include <string>

#include "corvane/config.h"
#include "deliver/delivery.h"

namespace movra {

// Withdraws, for every link, the TIC files queued for the files of `area` whose name matches
// `mask` (a name, or the mask of a Replaces line), each logged at level '7'. The TIC files are
// read once a run, when this is first asked (delivery.queuedTics).
// A TIC file parked in busyDir goes at once. One in a filebox goes, then its file. One listed in
// a flow file goes once the flow file, rewritten without its line and the file line before it,
// is durable: a power loss never leaves a line naming a TIC file that is gone. A link busy with
// the mailer keeps what is listed for it (logged) and gets the new TIC file after it.
void withdrawQueuedTics(Delivery& delivery, const corvane::FileArea& area, const std::string& mask);

}  // namespace movra

#endif  // MOVRA_DELIVER_WITHDRAW_H_
