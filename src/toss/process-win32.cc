#include <windows.h>

#include <cstdlib>
#include <system_error>

#include "toss/process.h"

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

// /s keeps cmd from guessing which quotes to strip: it takes the outer pair off and runs the rest
// as it stands; /d skips the AutoRun commands of the registry.
int runShellCommand(const std::string& commandLine, std::string* err) {
  const char* comspec = std::getenv("COMSPEC");
  const std::string interpreter = comspec && *comspec ? comspec : "cmd.exe";
  std::string line;
  appendArgument(line, interpreter);
  line += " /d /s /c \"" + commandLine + "\"";
  return startAndWait(comspec && *comspec ? comspec : nullptr, line, "", err);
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
