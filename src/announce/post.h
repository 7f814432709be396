// Posting the program's reports into message areas.
#ifndef MOVRA_ANNOUNCE_POST_H_
#define MOVRA_ANNOUNCE_POST_H_

#include <string>

#include "corvane/message.h"
#include "run/context.h"

namespace movra {

// Adds the tear and origin lines and posts the message: netmail through writeNetmail, echomail
// into the echo area of that name, or into the BadArea (logged at level '9') when no echo area
// has it. A passthrough area stores nothing (logged).
void postReport(RunContext& context, corvane::Message& message, const std::string& areaName);

// Stores an echomail message into `area`; with `stripAreaLine` a leading "AREA:" line is not
// stored. SEEN-BY (and PATH) lines are dropped as the area says. 1 when stored, 0 otherwise.
int storeMessage(RunContext& context, corvane::MessageArea& area, corvane::Message& message,
                 int stripAreaLine, uint32_t attributes);

}  // namespace movra

#endif  // MOVRA_ANNOUNCE_POST_H_
