// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <windows.h>

#include <string>

#include "msgbase/process.h"
#include "os/process_probe.h"

namespace movra {

ProcessState probeProcess(int64_t pid) {
  if (pid <= 0 || pid > 0xffffffffLL) return ProcessState::kGone;  // no process id Windows gives
  if (msgbase::processEnded(static_cast<unsigned long>(pid))) return ProcessState::kGone;
  // A process we may not look into is another's.
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) return ProcessState::kOther;
  char image[MAX_PATH];
  DWORD length = MAX_PATH;
  std::string name;
  if (QueryFullProcessImageNameA(process, 0, image, &length)) {
    name.assign(image, length);
    name = name.substr(name.find_last_of("\\/") + 1);
  }
  CloseHandle(process);
  return _stricmp(name.c_str(), "movra.exe") == 0 ? ProcessState::kMovra : ProcessState::kOther;
}

}  // namespace movra
