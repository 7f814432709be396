// The writer that puts every netmail of this program into a netmail area.
#ifndef MOVRA_ANNOUNCE_NETMAIL_H_
#define MOVRA_ANNOUNCE_NETMAIL_H_

#include <string>

#include "corvane/message.h"
#include "run/context.h"

namespace movra {

// Writes a finished message into the netmail area of that name, or into the first netmail area.
// False when it could not be written (logged).
bool writeNetmail(RunContext& context, corvane::Message& message, const std::string& areaName);

}  // namespace movra

#endif  // MOVRA_ANNOUNCE_NETMAIL_H_
