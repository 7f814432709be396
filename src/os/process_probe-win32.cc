#include <windows.h>

#include <string>

#include "os/process_probe.h"

namespace movra {

ProcessState probeProcess(int64_t pid) {
  if (pid <= 0 || pid > 0xffffffffLL) return ProcessState::kGone;  // no process id Windows gives
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) {
    return GetLastError() == ERROR_ACCESS_DENIED ? ProcessState::kOther : ProcessState::kGone;
  }
  DWORD code = 0;
  bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  char image[MAX_PATH];
  DWORD length = MAX_PATH;
  std::string name;
  if (running && QueryFullProcessImageNameA(process, 0, image, &length)) {
    name.assign(image, length);
    name = name.substr(name.find_last_of("\\/") + 1);
  }
  CloseHandle(process);
  if (!running) return ProcessState::kGone;
  return _stricmp(name.c_str(), "movra.exe") == 0 ? ProcessState::kMovra : ProcessState::kOther;
}

}  // namespace movra
