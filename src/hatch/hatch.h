// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Hatching a local file into a file area, as if it had just arrived there.
#ifndef MOVRA_HATCH_HATCH_H_
#define MOVRA_HATCH_HATCH_H_

#include "deliver/delivery.h"

namespace movra {

// The "hatch" command: hatchFile into hatchArea with hatchDesc (and Replaces when asked).
void hatchToArea(Delivery& delivery);

}  // namespace movra

#endif  // MOVRA_HATCH_HATCH_H_
