// Where the files of movra's own state go by default: beside the busy directory, in the
// directory that holds it.
#ifndef MOVRA_RUN_STATE_FILES_H_
#define MOVRA_RUN_STATE_FILES_H_

#include <string>

#include "corvane/config.h"

namespace movra {

// `name` in the directory that holds `busyDir` (which must be set).
std::string besideBusyDir(const corvane::Config& config, const std::string& name);

}  // namespace movra

#endif  // MOVRA_RUN_STATE_FILES_H_
