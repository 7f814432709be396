// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "test_support.h"

namespace msgbase {
namespace {

// An open descriptor closed at the end of the scope.
class Fd {
 public:
  Fd(const std::string& path, int flags) : fd_(open(path.c_str(), flags | O_CLOEXEC, 0644)) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A child process that takes a lock on bytes [0, 1) of `path`, then waits until told to exit.
class LockingChild {
 public:
  explicit LockingChild(const std::string& path) {
    if (pipe(ready_) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready_[0]);
      close(release_[1]);
      const int fd = open(path.c_str(), O_RDWR);
      const char status = (fd >= 0 && lock(fd, 0, 1) == 0) ? 'L' : 'F';
      if (write(ready_[1], &status, 1) != 1) _exit(2);
      char ignored;
      while (read(release_[0], &ignored, 1) < 0 && errno == EINTR) {
      }
      _exit(0);
    }
    close(ready_[1]);
    close(release_[0]);
    char status = 0;
    if (pid_ > 0 && read(ready_[0], &status, 1) == 1) locked_ = status == 'L';
  }
  ~LockingChild() { release(); }
  LockingChild(const LockingChild&) = delete;
  LockingChild& operator=(const LockingChild&) = delete;

  bool locked() const { return locked_; }
  // Lets the child exit (dropping its lock) and waits for it.
  void release() {
    if (pid_ <= 0) return;
    close(release_[1]);
    close(ready_[0]);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool locked_ = false;
};

TEST(LockTest, FreeRangeIsLockedAgainByTheSameProcess) {
  movra_test::ScopedTempDir tmp;
  movra_test::writeFile(tmp.file("lock"), "");
  Fd fd(tmp.file("lock"), O_RDWR);
  ASSERT_GE(fd.get(), 0);
  EXPECT_EQ(lock(fd.get(), 0, 1), 0);
  EXPECT_EQ(lock(fd.get(), 0, 1), 0);  // fcntl locks never conflict within one process
}

TEST(LockTest, RangeHeldByAnotherProcess) {
  movra_test::ScopedTempDir tmp;
  const std::string path = tmp.file("lock");
  movra_test::writeFile(path, "");
  Fd fd(path, O_RDWR);
  ASSERT_GE(fd.get(), 0);

  LockingChild child(path);
  ASSERT_TRUE(child.locked());
  EXPECT_LT(lock(fd.get(), 0, 1), 0);
  EXPECT_LT(lock(fd.get(), 0, 0), 0);  // to the end of the file, overlapping byte 0
  EXPECT_EQ(lock(fd.get(), 1, 1), 0);  // a byte next to the held one is free

  child.release();
  EXPECT_EQ(lock(fd.get(), 0, 1), 0);
}

TEST(LockTest, Errors) {
  movra_test::ScopedTempDir tmp;
  movra_test::writeFile(tmp.file("lock"), "");
  Fd readOnly(tmp.file("lock"), O_RDONLY);
  ASSERT_GE(readOnly.get(), 0);
  EXPECT_LT(lock(readOnly.get(), 0, 1), 0);  // a write lock needs a writable descriptor
  EXPECT_LT(lock(-1, 0, 1), 0);
  Fd fd(tmp.file("lock"), O_RDWR);
  EXPECT_LT(lock(fd.get(), -5, 1), 0);
}

TEST(SetFileSizeTest, CutsAndExtends) {
  movra_test::ScopedTempDir tmp;
  const std::string path = tmp.file("f");
  movra_test::writeFile(path, "0123456789");
  Fd fd(path, O_RDWR);
  ASSERT_GE(fd.get(), 0);

  EXPECT_EQ(setfsize(fd.get(), 4), 0);
  EXPECT_EQ(movra_test::readFile(path), "0123");
  EXPECT_EQ(setfsize(fd.get(), 6), 0);
  EXPECT_EQ(movra_test::readFile(path), std::string("0123\0\0", 6));
  EXPECT_EQ(setfsize(fd.get(), 0), 0);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(SetFileSizeTest, Errors) {
  movra_test::ScopedTempDir tmp;
  const std::string path = tmp.file("f");
  movra_test::writeFile(path, "0123456789");
  Fd readOnly(path, O_RDONLY);
  EXPECT_LT(setfsize(readOnly.get(), 2), 0);
  Fd fd(path, O_RDWR);
  EXPECT_LT(setfsize(fd.get(), -1), 0);
  EXPECT_LT(setfsize(-1, 0), 0);
  EXPECT_EQ(movra_test::readFile(path), "0123456789");
}

}  // namespace
}  // namespace msgbase
