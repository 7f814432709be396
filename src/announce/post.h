// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Posting the program's reports into message areas.
#ifndef MOVRA_ANNOUNCE_POST_H_
#define MOVRA_ANNOUNCE_POST_H_

#include <string>

#include "corvane/message.h"
#include "run/context.h"

namespace movra {

// Adds the tear and origin lines to a report built in UTF-8 with makeMessage and createKludges,
// and puts it into the charset of the area it goes to (reportArea's for `areaName`).
void finishReport(RunContext& context, corvane::Message& message, const std::string& areaName);

// The area a report for `areaName` goes to: the netmail area (writeNetmail's choice), the echo
// area of that name or, when there is none, the BadArea; null when there is no such area at
// all. The area may be a passthrough one, which stores nothing.
corvane::MessageArea* reportArea(corvane::Config& config, const corvane::Message& message,
                                 const std::string& areaName);

enum class PostResult {
  kPosted,
  kNotStored,  // the report has no message base to go to (logged): nothing to do, ever
  kFailed,     // the base could not be opened or written (logged): a later run tries again
};

// Posts a finished report: netmail through writeNetmail, echomail into reportArea's base (the
// BadArea's logged at level '9'). A passthrough area stores nothing (logged).
PostResult postReport(RunContext& context, corvane::Message& message, const std::string& areaName);

// Stores an echomail message into `area`; with `stripAreaLine` a leading "AREA:" line is not
// stored. SEEN-BY (and PATH) lines are dropped as the area says. 1 when stored, 0 otherwise.
int storeMessage(RunContext& context, corvane::MessageArea& area, corvane::Message& message,
                 int stripAreaLine, uint32_t attributes);

}  // namespace movra

#endif  // MOVRA_ANNOUNCE_POST_H_
