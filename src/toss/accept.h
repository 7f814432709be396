// The verdict on one received TIC file.
#ifndef MOVRA_TOSS_ACCEPT_H_
#define MOVRA_TOSS_ACCEPT_H_

#include <string>

#include "run/context.h"

namespace movra {

// Where a TIC file was found.
enum InboundMode : int {
  kInboundLocal = 0,
  kInboundProtected = 1,
  kInboundUnprotected = 2,
};

// Reads, checks and (when accepted) places and forwards the file of the TIC file at `ticPath`.
// A TicResult (toss/place.h).
int acceptTic(RunContext& context, const std::string& ticPath, int mode);

}  // namespace movra

#endif  // MOVRA_TOSS_ACCEPT_H_
