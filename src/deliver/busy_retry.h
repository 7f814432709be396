// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Finishing forwardings parked in busyDir while their links were busy.
#ifndef MOVRA_DELIVER_BUSY_RETRY_H_
#define MOVRA_DELIVER_BUSY_RETRY_H_

#include "deliver/delivery.h"

namespace movra {

// Runs at every start: each waiting TIC file whose link is free now goes into the outbound.
void retryBusyTics(Delivery& delivery);

}  // namespace movra

#endif  // MOVRA_DELIVER_BUSY_RETRY_H_
