// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Finishing what interrupted runs left: the work records of distributions that did not end,
// and the busy files a dead run held.
#ifndef MOVRA_DELIVER_RECOVER_H_
#define MOVRA_DELIVER_RECOVER_H_

#include <string>
#include <vector>

#include "announce/announcement.h"
#include "deliver/delivery.h"

namespace movra {

// At start-up, under the lock and before the busy-directory retry: removes the busy files of
// runs that died (never a peer's), then finishes every work record they left, announcing what
// they placed.
void finishInterruptedWork(Delivery& delivery);

// Takes up again the records of this run that a failure left unfinished: the fault may have
// been transient.
void retryUnfinishedWork(Delivery& delivery);

// What takes the points of no return of the work records whose files a recorded report lists:
// removes those whose work is done, notes the others reported; when one of them could not be
// removed or noted, it answers false and keeps them off this run's report as listed.
MarkReported removeFinishedWork(Delivery& delivery);

}  // namespace movra

#endif  // MOVRA_DELIVER_RECOVER_H_
