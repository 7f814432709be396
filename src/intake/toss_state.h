// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What one toss keeps while it runs, handed from the inbound scan down to each TIC file's
// verdict. Not thread-safe: one thread tosses.
#ifndef MOVRA_INTAKE_TOSS_STATE_H_
#define MOVRA_INTAKE_TOSS_STATE_H_

#include "deliver/delivery.h"
#include "dupe/dupe_base.h"
#include "run/toss_counts.h"

namespace movra {

struct Toss {
  Delivery& delivery;            // what the accepted files are placed and forwarded through
  DupeBase* dupeBase = nullptr;  // open while the toss runs, when dupeHistory is set
  TossCounts counts = {};        // for the record of the last toss
};

}  // namespace movra

#endif  // MOVRA_INTAKE_TOSS_STATE_H_
