// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "corvane/log.h"
#include "os/process.h"

// Runs programs and shell commands and waits for them, in two ways. runProgram and runShellCommand
// share spawnAndWait, which leaves the standard streams as inherited and waits without limit.
// runShellCommandLimited forks by itself, since it needs a process group and a pipe: it gathers
// the output, then reaps the shell, both against one deadline, and kills the group when that
// passes. Each path flushes the log before it starts a child.
extern char** environ;

namespace movra {
namespace {

// The exit code, 0 to 255, or -1 with `err` when the program could not start, could not be waited
// for or died by a signal. `argv` is taken by value because the spawn calls want writable strings.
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
  // The spawn functions return the error number instead of setting errno.
  if (rc != 0) {
    *err = std::strerror(rc);
    return -1;
  }
  int status = 0;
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

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Never negative, because poll would take a negative timeout as waiting forever.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads what the command writes until it closes its end or the deadline passes; keeps the first
// `keep` bytes. False when the deadline passed first.
bool gatherOutput(int fd, Clock::time_point deadline, size_t keep, std::string* output) {
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, millisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    // Reading goes on after `keep` bytes, or the command would block on a full pipe. With `keep`
    // 5000 and two reads of 4096, the second adds 904 and later ones nothing.
    if (output->size() < keep) {
      output->append(buffer, std::min(static_cast<size_t>(n), keep - output->size()));
    }
  }
}

// Waits for `pid` until the deadline; false when it is still running then.
bool reap(pid_t pid, Clock::time_point deadline, int* status) {
  for (;;) {
    const pid_t done = waitpid(pid, status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return true;
    // Tested after waitpid, so a command that has already ended is reaped even when the deadline
    // has just passed.
    if (millisecondsLeft(deadline) == 0) return false;
    usleep(10 * 1000);
  }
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

LimitedRun runShellCommandLimited(const std::string& commandLine, int timeoutSeconds,
                                  size_t outputBytes) {
  LimitedRun run;
  int pipeEnds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the command; the copies dup2 makes below
  // stay open.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    run.end = LimitedRun::End::kNotStarted;
    run.err = std::strerror(errno);
    return run;
  }
  corvane::flushLog();
  const pid_t pid = fork();
  if (pid < 0) {
    run.end = LimitedRun::End::kNotStarted;
    run.err = std::strerror(errno);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return run;
  }
  if (pid == 0) {
    // A group of its own, so that a timeout ends whatever the command started too.
    setpgid(0, 0);
    // A command that reads its input finds the end at once instead of waiting at the terminal.
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing >= 0) dup2(nothing, 0);
    dup2(pipeEnds[1], 1);
    dup2(pipeEnds[1], 2);
    execl("/bin/sh", "sh", "-c", commandLine.c_str(), static_cast<char*>(nullptr));
    // Reached only when the shell could not be started; _exit skips the exit handlers and buffers
    // copied from the parent.
    _exit(127);
  }
  // Done on both sides of the fork, so that the group exists whichever process runs first.
  setpgid(pid, pid);
  // While the parent held this end open, gatherOutput would never see the end of the output.
  close(pipeEnds[1]);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  const bool closed = gatherOutput(pipeEnds[0], deadline, outputBytes, &run.output);
  close(pipeEnds[0]);
  // A shell that has exited still counts as timed out if something it left in the background keeps
  // the pipe open until the deadline.
  if (!closed || !reap(pid, deadline, &status)) {
    // The negative number addresses the whole group; the wait that follows collects the shell, so
    // no zombie stays behind.
    kill(-pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.end = LimitedRun::End::kTimedOut;
    return run;
  }
  if (WIFEXITED(status)) {
    run.end = LimitedRun::End::kExited;
    run.exitCode = WEXITSTATUS(status);
  } else {
    run.end = LimitedRun::End::kSignalled;
    run.err = "ended by signal " + std::to_string(WTERMSIG(status));
  }
  return run;
}

// Only a single quote is special inside single quotes, so it closes them, adds an escaped quote
// and opens them again: it's becomes 'it'\''s'. Empty text gives '', still one argument.
std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

}  // namespace movra
