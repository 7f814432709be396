// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Creating a file area that a link sends into, or that a link requests from an uplink.
#ifndef MOVRA_AREAS_AUTOCREATE_H_
#define MOVRA_AREAS_AUTOCREATE_H_

#include <string>

#include "run/context.h"

namespace movra {

// Appends a FileArea line for `areaName` (whose case is set in place) to the creating link's
// autoCreateFile or the main configuration file, adds it to the configuration in memory and
// announces it. Every value is written so that the reader reads it back as it is, and the line is
// parsed before it is committed. An AutoCreateResult; when the area is not created a level-9 log
// line names the reason.
enum class AutoCreateResult {
  kAreaCreated = 0,
  // The name is no plain name fit for a configuration line and a directory, or the line would
  // not be accepted.
  kAreaRefused = 1,
  // The directory cannot be made for a reason that may pass, or no configuration file can be
  // edited: a later try may do.
  kAreaNotWritten = 2,
  // The directory cannot be made for a reason that stays (a level of it is a file, say).
  kAreaNoDirectory = 3,
};
AutoCreateResult autoCreateArea(RunContext& context, std::string& areaName,
                                const std::string& description, const corvane::Addr& creator,
                                const corvane::Addr* extra);

}  // namespace movra

#endif  // MOVRA_AREAS_AUTOCREATE_H_
