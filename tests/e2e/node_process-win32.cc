// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <windows.h>

#include <map>

#include "node_process.h"

namespace movra_test {
namespace {

// The handles of the started programs by process id, until they are waited for.
std::map<int, HANDLE>& started() {
  // A static inside the function is constructed on first use, so it is ready whenever a program is
  // started.
  static std::map<int, HANDLE> handles;
  return handles;
}

// Every word in quotes: the words of the tests hold no quotes and end in no backslash.
std::string commandLine(const std::string& binary, const std::vector<std::string>& args) {
  std::string line = "\"" + binary + "\"";
  for (const std::string& arg : args) line += " \"" + arg + "\"";
  return line;
}

HANDLE createOutput(const std::string& path) {
  // TRUE makes the handle inheritable, without which the child could not write through it. Sharing
  // for writing lets runs of the same node that overlap open the same output files.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

const char* const kPlatformSuffix = "/w32";

int startProgram(const std::string& binary, const std::vector<std::string>& args,
                 const std::string& directory, const std::string& config,
                 const std::string& outPath, const std::string& errPath) {
  // The child takes a copy of our environment when it is created.
  SetEnvironmentVariableA("CORVANE_CONFIG", config.c_str());
  HANDLE out = createOutput(outPath);
  HANDLE err = createOutput(errPath);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // A named string, because CreateProcessA takes the command line as a pointer to writable
  // characters.
  std::string line = commandLine(binary, args);
  const bool ok = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                  CreateProcessA(binary.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 directory.c_str(), &startup, &process);
  // The child has inherited its own copies, so ours are closed whether or not it started.
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (!ok) return -1;
  CloseHandle(process.hThread);
  const int pid = static_cast<int>(process.dwProcessId);
  // The process handle stays open for waiting, killing and reading the exit code. While it is
  // open, Windows does not give the id to another process.
  started()[pid] = process.hProcess;
  return pid;
}

std::string consoleText(const std::string& written) {
  std::string text;
  for (size_t i = 0; i < written.size(); ++i) {
    // Drops a CR only directly before an LF, so "a\r\nb\r" becomes "a\nb\r" and tests can compare
    // with plain line ends.
    if (written[i] != '\r' || i + 1 >= written.size() || written[i + 1] != '\n') {
      text.push_back(written[i]);
    }
  }
  return text;
}

int waitProgram(int pid, std::chrono::milliseconds limit) {
  auto it = started().find(pid);
  // Covers an id that was never started here and one whose exit code has already been collected.
  if (it == started().end()) return -1;
  DWORD code = 0;
  if (WaitForSingleObject(it->second, static_cast<DWORD>(limit.count())) == WAIT_TIMEOUT) {
    // The entry stays in the map, so the caller can kill the program and wait for it again.
    return kStillRunning;
  }
  GetExitCodeProcess(it->second, &code);
  CloseHandle(it->second);
  started().erase(it);
  return static_cast<int>(code);
}

void killProgram(int pid) {
  auto it = started().find(pid);
  // 137 is the code that the POSIX side reports for a killed process, 128 + 9. The handle is left
  // for `waitProgram` to close.
  if (it != started().end()) TerminateProcess(it->second, 137);
}

}  // namespace movra_test
