// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_platform.h"

namespace movra_test {

// Answers the tests' platform questions with POSIX calls and runs test bodies in forked children.
// Each helper that forks hands the child's id to exitCodeOf, which waits for it and reduces its
// end to a number. Once its body returns, a child leaves through _exit, so it neither goes on in
// the test runner nor flushes output buffers copied from the parent.
bool onWindows() {
  return false;
}

bool underWine() {
  return false;
}
namespace {

int exitCodeOf(pid_t pid) {
  int status = 0;
  // A failed fork gives -1, which waitpid would take to mean any child, so it is tested first.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

bool permissionBitsApply() {
  return geteuid() != 0;
}

unsigned linkCount(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_nlink) : 0;
}

bool makeFifo(const std::string& path) {
  return mkfifo(path.c_str(), 0600) == 0;
}

int openHeldFile(const std::string& path) {
  return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

void closeAndRemove(int fd, const std::string& path) {
  unlink(path.c_str());
  close(fd);
}

void setEnvironment(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

void unsetEnvironment(const std::string& name) {
  unsetenv(name.c_str());
}

std::vector<int> runInChildProcesses(const std::vector<std::function<int()>>& bodies) {
  std::vector<pid_t> children;
  // All forks come before the first wait, so the bodies can overlap. A failed fork is stored too,
  // which keeps codes[i] matched to bodies[i].
  for (const std::function<int()>& body : bodies) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body() == 0 ? 0 : 1);
    children.push_back(pid);
  }
  std::vector<int> codes;
  for (pid_t pid : children) codes.push_back(exitCodeOf(pid));
  return codes;
}

unsigned long endedProcessId() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  return exitCodeOf(pid) == 0 ? static_cast<unsigned long>(pid) : 0;
}

int runWithFileSizeLimit(size_t maxFileSize, const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The limit holds for a whole process, so it is set in the child and the test runner's own
    // files stay unlimited.
    FileSizeLimit limit(maxFileSize);
    if (!limit.active()) _exit(2);
    _exit(body() == 0 ? 0 : 1);
  }
  return exitCodeOf(pid);
}

FileSizeLimit::FileSizeLimit(size_t maxFileSize) {
  struct rlimit old {};
  if (getrlimit(RLIMIT_FSIZE, &old) != 0) return;
  previous_ = old.rlim_cur;
  // The hard limit is kept, so the destructor can raise the soft one again without privileges.
  struct rlimit limit = old;
  limit.rlim_cur = maxFileSize;
  previousHandler_ = signal(SIGXFSZ, SIG_IGN);  // get EFBIG from write() instead of being killed
  active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit() {
  if (!active_) return;
  struct rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(previous_);
  setrlimit(RLIMIT_FSIZE, &limit);
  // Restored after the limit is lifted, so SIGXFSZ stays ignored while the limit holds.
  signal(SIGXFSZ, previousHandler_);
}

}  // namespace movra_test
