// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string_view>
#include <thread>

#include "node_process.h"

// Starts, awaits and kills movra processes with the POSIX calls. `startProgram` returns a process
// id that `waitProgram` polls until the process ends or the limit passes; a process that timed out
// or was killed still needs another `waitProgram` call to be reaped.
extern char** environ;

namespace movra_test {

const char* const kPlatformSuffix = "/lnx";

int startProgram(const std::string& binary, const std::vector<std::string>& args,
                 const std::string& directory, const std::string& config,
                 const std::string& outPath, const std::string& errPath) {
  std::vector<std::string> env = {"CORVANE_CONFIG=" + config};
  for (char** e = environ; *e; ++e) {
    // An inherited CORVANE_CONFIG is dropped, so the child sees only the one set for this node.
    if (std::string_view(*e).rfind("CORVANE_CONFIG=", 0) != 0) env.emplace_back(*e);
  }
  std::vector<char*> envp, argv;
  // Pointers are taken only once `env` is complete, since a growing vector moves its strings.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = binary;
  std::vector<std::string> words = args;
  argv.push_back(program.data());
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // File actions run in the order they were added, so the output files are opened before the
  // directory changes.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::string consoleText(const std::string& written) {
  return written;
}

int waitProgram(int pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // Zero means that the child is still running.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) return kStillRunning;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A child ended by SIGKILL, signal 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void killProgram(int pid) {
  kill(pid, SIGKILL);
}

}  // namespace movra_test
