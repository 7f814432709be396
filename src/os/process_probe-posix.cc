#include <errno.h>
#include <signal.h>

#include <fstream>
#include <string>

#include "os/process_probe.h"

namespace movra {

ProcessState probeProcess(int64_t pid) {
  if (pid <= 0 || pid > 0x7fffffffLL) return ProcessState::kGone;
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return ProcessState::kGone;
  // Where there is a /proc, it names the program; elsewhere a live process is another's.
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name == "movra" ? ProcessState::kMovra : ProcessState::kOther;
}

}  // namespace movra
