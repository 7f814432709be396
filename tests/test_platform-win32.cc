// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <windows.h>

#include "test_platform.h"

namespace movra_test {

// Answers the tests' platform questions through the Win32 API and the C runtime. Nothing here
// forks: the helpers that would run a body in a child return an empty list, 0 or kNoChildProcesses
// without calling it, and tests take these values as the sign to skip. FileSizeLimit likewise sets
// nothing, so active() stays false.
bool onWindows() {
  return true;
}

// wine's own ntdll exports its version; Windows' does not.
bool underWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

bool permissionBitsApply() {
  return false;
}

namespace {

bool fileInformation(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
  // Zero access is enough to query the file's information, and sharing everything lets this open
  // succeed beside handles that read, write or delete. FILE_FLAG_BACKUP_SEMANTICS is needed to
  // open a directory.
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(file, info);
  CloseHandle(file);
  return ok;
}

}  // namespace

unsigned linkCount(const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  return fileInformation(path, &info) ? info.nNumberOfLinks : 0;
}

bool makeFifo(const std::string&) {
  return false;
}

int openHeldFile(const std::string& path) {
  return _open(path.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

void closeAndRemove(int fd, const std::string& path) {
  _close(fd);
  DeleteFileA(path.c_str());
}

void setEnvironment(const std::string& name, const std::string& value) {
  _putenv_s(name.c_str(), value.c_str());
}

void unsetEnvironment(const std::string& name) {
  // An empty value makes _putenv_s remove the variable, so on this platform setEnvironment with an
  // empty value unsets it too.
  _putenv_s(name.c_str(), "");
}

std::vector<int> runInChildProcesses(const std::vector<std::function<int()>>&) {
  return {};
}

unsigned long endedProcessId() {
  return 0;
}

int runWithFileSizeLimit(size_t, const std::function<int()>&) {
  return kNoChildProcesses;
}

FileSizeLimit::FileSizeLimit(size_t) {}

FileSizeLimit::~FileSizeLimit() {}

}  // namespace movra_test
