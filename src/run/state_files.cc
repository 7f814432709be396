/*
 * Forms a path beside the busy directory: "/a/busy/" and "x" give "/a/busy", then "/a/", then
 * "/a/x".
 */
#include "run/state_files.h"

#include "corvane/files.h"

namespace movra {

std::string besideBusyDir(const corvane::Config& config, const std::string& name) {
  std::string busy = config.busyDir.substr(0, config.busyDir.size() - 1);
  return busy.substr(0, busy.size() - corvane::GetFilenameFromPathname(busy).size()) + name;
}

}  // namespace movra
