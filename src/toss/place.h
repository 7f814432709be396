// Placing an accepted or hatched file into its area: the directory, the name case, Replaces,
// files.bbs, the announcement list, forwarding, the new-files report and the configured
// commands.
#ifndef MOVRA_TOSS_PLACE_H_
#define MOVRA_TOSS_PLACE_H_

#include <string>

#include "run/context.h"
#include "tic/tic.h"
#include "toss/forward.h"

namespace movra {

// Results shared by acceptance and the inbound scan.
enum TicResult : int {
  ticDone = 0,
  ticSec = 1,
  ticAcs = 2,
  ticBad = 3,
  ticNtu = 4,
  ticWait = 5,
  ticDup = 6,  // tossed before (the dupe base): extension changed to "dup"
};

// `mode` is kForwardToss or kForwardHatch. ticDone when placed, ticAcs when the file cannot be
// moved or copied into place, ticBad when an existing file may not be replaced.
int distributeFile(RunContext& context, int mode, corvane::FileArea& area, TicRecord& tic,
                   const std::string& sourcePath);

// Removes the files of `directory` that match `mask`, with their descriptions; the count. The
// description files and directories are never removed.
int removeReplacedFiles(const corvane::Config& config, const std::string& directory,
                        const std::string& mask);

}  // namespace movra

#endif  // MOVRA_TOSS_PLACE_H_
