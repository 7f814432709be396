// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <windows.h>

#include <cstdlib>
#include <system_error>

#include "os/process.h"

namespace movra {
namespace {

// One argument as the C runtime's command-line parser reads it back: in quotes when it has
// blanks or quotes, a quote escaped by a backslash, and backslashes doubled only before a quote.
void appendArgument(std::string& line, const std::string& arg) {
  if (!line.empty()) line.push_back(' ');
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
    line += arg;
    return;
  }
  line.push_back('"');
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    line.push_back(c);
  }
  line.append(2 * backslashes, '\\');
  line.push_back('"');
}

int startAndWait(const char* program, std::string commandLine, const std::string& directory,
                 std::string* err) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      directory.empty() ? nullptr : directory.c_str(), &startup, &process)) {
    *err = std::system_category().message(static_cast<int>(GetLastError()));
    return -1;
  }
  CloseHandle(process.hThread);
  DWORD code = 0;
  const bool ended = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                     GetExitCodeProcess(process.hProcess, &code);
  if (!ended) *err = std::system_category().message(static_cast<int>(GetLastError()));
  CloseHandle(process.hProcess);
  return ended ? static_cast<int>(code) : -1;
}

// The interpreter's command line that runs `commandLine`.
// /s keeps cmd from guessing which quotes to strip: it takes the outer pair off and runs the rest
// as it stands; /d skips the AutoRun commands of the registry.
std::string shellCommandLine(const std::string& commandLine) {
  const char* comspec = std::getenv("COMSPEC");
  std::string line;
  appendArgument(line, comspec && *comspec ? comspec : "cmd.exe");
  return line + " /d /s /c \"" + commandLine + "\"";
}

std::string lastError() {
  return std::system_category().message(static_cast<int>(GetLastError()));
}

// A temporary file the command writes its output into; deleted when the handle closes.
HANDLE outputFile() {
  char dir[MAX_PATH + 1], name[MAX_PATH + 1];
  if (!GetTempPathA(sizeof dir, dir) || !GetTempFileNameA(dir, "mvr", 0, name)) {
    return INVALID_HANDLE_VALUE;
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                     nullptr);
}

std::string firstBytes(HANDLE file, size_t keep) {
  std::string text(keep, '\0');
  DWORD got = 0;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  if (!ReadFile(file, text.data(), static_cast<DWORD>(keep), &got, nullptr)) got = 0;
  text.resize(got);
  return text;
}

}  // namespace

int runProgram(const std::vector<std::string>& argv, const std::string& directory,
               std::string* err) {
  if (argv.empty()) {
    *err = "empty command";
    return -1;
  }
  std::string commandLine;
  for (const std::string& arg : argv) appendArgument(commandLine, arg);
  // No program name: CreateProcess finds the first word along the search path.
  return startAndWait(nullptr, commandLine, directory, err);
}

int runShellCommand(const std::string& commandLine, std::string* err) {
  const char* comspec = std::getenv("COMSPEC");
  return startAndWait(comspec && *comspec ? comspec : nullptr, shellCommandLine(commandLine), "",
                      err);
}

LimitedRun runShellCommandLimited(const std::string& commandLine, int timeoutSeconds,
                                  size_t outputBytes) {
  LimitedRun run;
  run.end = LimitedRun::End::kNotStarted;
  HANDLE output = outputFile();
  if (output == INVALID_HANDLE_VALUE) {
    run.err = lastError();
    return run;
  }
  // A job ends whatever the command started when the time is up.
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  std::string line = shellCommandLine(commandLine);
  if (!job || !CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                              nullptr, nullptr, &startup, &process)) {
    run.err = lastError();
    if (job) CloseHandle(job);
    CloseHandle(output);
    return run;
  }
  AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  const DWORD waited =
      WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeoutSeconds) * 1000);
  DWORD code = 0;
  if (waited == WAIT_TIMEOUT) {
    TerminateJobObject(job, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    run.end = LimitedRun::End::kTimedOut;
  } else if (waited == WAIT_OBJECT_0 && GetExitCodeProcess(process.hProcess, &code)) {
    run.end = LimitedRun::End::kExited;
    run.exitCode = static_cast<int>(code);
  } else {
    run.end = LimitedRun::End::kSignalled;
    run.err = lastError();
  }
  run.output = firstBytes(output, outputBytes);
  CloseHandle(process.hProcess);
  CloseHandle(job);
  CloseHandle(output);
  return run;
}

// Inside quotes cmd takes & | < > ^ and blanks literally. A quote is doubled, which leaves cmd
// inside quotes; % still expands there, so each becomes "%%cd:~,%": a % and then an empty part
// of the variable cd, so that no name between two of them is looked up.
std::string shellQuote(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '%') {
      quoted += "%%cd:~,%";
    } else if (c == '"') {
      quoted += "\"\"";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "\"";
}

}  // namespace movra
