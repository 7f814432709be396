// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// After a run that did not end (killed, or the power cut), the text files we append lines to may
// end in NUL bytes or half a line. They are cut back to their last whole line before this run
// appends anything, and before the mailer or a BBS reads them again.
#ifndef MOVRA_DELIVER_TORN_TAILS_H_
#define MOVRA_DELIVER_TORN_TAILS_H_

#include "deliver/delivery.h"

namespace movra {

// Cuts the torn ends of the flow files of every configured link (each under the link's busy
// file; a busy link's is left to its next append), of the files.bbs of every area and of the
// announcement lists; each cut is logged at level '9', a file that cannot be cut too (counted
// as a failure).
void repairTornTails(Delivery& delivery);

}  // namespace movra

#endif  // MOVRA_DELIVER_TORN_TAILS_H_
