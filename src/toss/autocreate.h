// Creating a file area that a link sends into, or that a link requests from an uplink.
#ifndef MOVRA_TOSS_AUTOCREATE_H_
#define MOVRA_TOSS_AUTOCREATE_H_

#include <string>

#include "run/context.h"

namespace movra {

// Appends a FileArea line for `areaName` (whose case is set in place) to the creating link's
// autoCreateFile or the main configuration file, adds it to the configuration in memory and
// announces it. 0 when the line was written and read; 1 when the name is not fit for a
// configuration line, the directory cannot be made or no configuration file can be opened.
int autoCreateArea(RunContext& context, std::string& areaName, const std::string& description,
                   const corvane::Addr& creator, const corvane::Addr* extra);

}  // namespace movra

#endif  // MOVRA_TOSS_AUTOCREATE_H_
