// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What tests need from the system that differs by platform; tests/test_platform-<platform>.cc
// holds it.
#ifndef MOVRA_TESTS_TEST_PLATFORM_H_
#define MOVRA_TESTS_TEST_PLATFORM_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace movra_test {

// Whether this is Windows, and whether it is wine's: a test that cannot hold there skips, with
// the reason, rather than fail.
bool onWindows();
bool underWine();

// Whether taking the write permission bits from a file or directory keeps this process out:
// not for root, and not on Windows, where access lists decide.
bool permissionBitsApply();

// The number of names the file `path` has; 0 when it cannot be looked at.
unsigned linkCount(const std::string& path);

// Makes a FIFO at `path`; false where the platform has none.
bool makeFifo(const std::string& path);

// Opens `path` for reading and writing, created when missing, as a run holds its lock file; the
// descriptor is not inherited by the runs started meanwhile. -1 on failure.
int openHeldFile(const std::string& path);
// Closes `fd`, open on `path`, and removes the file, as a run ends that held the lock file: on
// POSIX the file goes while still open, on Windows (where an open file may not be removable) once
// closed.
void closeAndRemove(int fd, const std::string& path);

void setEnvironment(const std::string& name, const std::string& value);
void unsetEnvironment(const std::string& name);

// Whether child processes can run a body of the test itself (fork); where not, the helpers
// below return kNoChildProcesses and the test skips.
constexpr int kNoChildProcesses = -2;

// Runs each body in a child process of its own, all at once, and waits for them; their exit
// codes (0 when the body returned 0, 1 otherwise, -1 when a child ended abnormally). Empty where
// there are no such child processes.
std::vector<int> runInChildProcesses(const std::vector<std::function<int()>>& bodies);

// The id of a child process that has ended and been waited for, so that no process has it
// (until the system gives the id out again); 0 where there are no such child processes.
unsigned long endedProcessId();

// Runs `body` in a child process whose files cannot grow beyond `maxFileSize` bytes, as on a
// full disk: 0 when `body` returned 0, 1 otherwise, -1 on a failure of the child.
int runWithFileSizeLimit(size_t maxFileSize, const std::function<int()>& body);

// While it lives, files of this process cannot grow beyond `maxFileSize` bytes (a write past it
// fails, as on a full disk); not active where the platform has no such limit.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(size_t maxFileSize);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool active() const { return active_; }

 private:
  bool active_ = false;
  unsigned long long previous_ = 0;
  void (*previousHandler_)(int) = nullptr;
};

}  // namespace movra_test

#endif  // MOVRA_TESTS_TEST_PLATFORM_H_
