// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The toss command: every TIC file of the three inbound directories, then the new-files report.
#ifndef MOVRA_INTAKE_TOSS_H_
#define MOVRA_INTAKE_TOSS_H_

#include "deliver/delivery.h"
#include "run/toss_counts.h"

namespace movra {

// Tosses through `delivery` and keeps the record of the last toss; returns its counts.
TossCounts tossInbound(Delivery& delivery);

}  // namespace movra

#endif  // MOVRA_INTAKE_TOSS_H_
