// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The notice of a file area the toss created: a "Created new fileareas" message into the
// report area, or instead an entry in the new-areas list ("annfecho").
#ifndef MOVRA_ANNOUNCE_NEW_AREA_H_
#define MOVRA_ANNOUNCE_NEW_AREA_H_

#include <memory>
#include <string>

#include "announce/announcement.h"
#include "run/context.h"

namespace movra {

// Records the notice of `areaName`, which is configured in memory and about to be written into
// the configuration file, created for the link `creator` (its address as text); it is to be
// delivered once the configuration edit is made, or dropped when the edit fails. `*notice` is
// null when this run announces no areas. False when the notice cannot be recorded (logged,
// counted): the area must not be created now.
bool recordNewAreaNotice(RunContext& context, const std::string& areaName,
                         const std::string& creator, std::unique_ptr<Announcement>* notice);

}  // namespace movra

#endif  // MOVRA_ANNOUNCE_NEW_AREA_H_
