#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "corvane/log.h"
#include "toss/process.h"

extern char** environ;

namespace movra {
namespace {

int spawnAndWait(const char* program, std::vector<std::string> argv, bool searchPath,
                 const std::string& directory, std::string* err) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  corvane::flushLog();  // the log up to here is on disk while the program runs
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = 0;
  int rc = searchPath ? posix_spawnp(&pid, program, &actions, nullptr, args.data(), environ)
                      : posix_spawn(&pid, program, &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    *err = std::strerror(rc);
    return -1;
  }
  int status = 0;
  // A signal handled in this process can interrupt the wait with EINTR; waiting again still
  // collects the child and its status.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      *err = std::strerror(errno);
      return -1;
    }
  }
  if (!WIFEXITED(status)) {
    *err = "ended by signal " + std::to_string(WTERMSIG(status));
    return -1;
  }
  return WEXITSTATUS(status);
}

}  // namespace

int runProgram(const std::vector<std::string>& argv, const std::string& directory,
               std::string* err) {
  if (argv.empty()) {
    *err = "empty command";
    return -1;
  }
  return spawnAndWait(argv[0].c_str(), argv, true, directory, err);
}

int runShellCommand(const std::string& commandLine, std::string* err) {
  return spawnAndWait("/bin/sh", {"sh", "-c", commandLine}, false, "", err);
}

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
      // added and the quoting reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

}  // namespace movra
