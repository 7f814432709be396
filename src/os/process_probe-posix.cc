// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <fstream>
#include <string>

#include "msgbase/process.h"
#include "os/process_probe.h"

namespace movra {

ProcessState probeProcess(int64_t pid) {
  if (pid <= 0 || pid > 0x7fffffffLL) return ProcessState::kGone;
  if (msgbase::processEnded(static_cast<unsigned long>(pid))) return ProcessState::kGone;
  // Where there is a /proc, it names the program; elsewhere a live process is another's.
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name == "movra" ? ProcessState::kMovra : ProcessState::kOther;
}

}  // namespace movra
