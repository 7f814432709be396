// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Purging the passthrough directory of files that no pending TIC file names any more.
#ifndef MOVRA_DELIVER_CLEAN_H_
#define MOVRA_DELIVER_CLEAN_H_

#include "deliver/delivery.h"

namespace movra {

// When a place of pending TIC files cannot be read, nothing is removed in this run.
void cleanPassthroughDir(Delivery& delivery);

}  // namespace movra

#endif  // MOVRA_DELIVER_CLEAN_H_
