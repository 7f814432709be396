// Where the files of movra's own state go: by default beside the busy directory, in the
// directory that holds it; the records of unfinished work beside the busy directory itself.
#ifndef MOVRA_RUN_STATE_FILES_H_
#define MOVRA_RUN_STATE_FILES_H_

#include <string>

#include "corvane/config.h"

namespace movra {

// `name` in the directory that holds `busyDir` (which must be set).
std::string besideBusyDir(const corvane::Config& config, const std::string& name);

// The directory of work records, announcement records and busy marks: busyDir's path with
// ".work" appended ("busy.mvr.work" beside "busy.mvr").
std::string workDirectory(const corvane::Config& config);

}  // namespace movra

#endif  // MOVRA_RUN_STATE_FILES_H_
