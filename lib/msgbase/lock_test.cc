// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "msgbase/file_io.h"
#include "node_process.h"
#include "test_platform.h"
#include "test_support.h"

namespace msgbase {
namespace {

// An open descriptor closed at the end of the scope.
class Fd {
 public:
  Fd(const std::string& path, int flags) : fd_(openRandomAccess(path, flags)) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Another process (tests/lock_holder.cc) that takes a lock on bytes [0, 1) of `path`, then waits
// until told to exit.
class LockingChild {
 public:
  explicit LockingChild(const std::string& path)
      : release_(path + ".release"), out_(path + ".out") {
    pid_ = movra_test::startProgram(MOVRA_LOCK_HOLDER, {path, release_}, dir_.path().string(), "",
                                    out_, dir_.file("err"));
    for (int waited = 0; pid_ > 0 && waited < 1000; ++waited) {
      const std::string said = movra_test::readFile(out_);
      if (!said.empty()) {
        locked_ = said == "L";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~LockingChild() { release(); }
  LockingChild(const LockingChild&) = delete;
  LockingChild& operator=(const LockingChild&) = delete;

  bool locked() const { return locked_; }
  // Lets the child exit (dropping its lock) and waits for it.
  void release() {
    if (pid_ <= 0) return;
    movra_test::writeFile(release_, "");
    if (movra_test::waitProgram(pid_, std::chrono::seconds(30)) == movra_test::kStillRunning) {
      movra_test::killProgram(pid_);
    }
    pid_ = -1;
  }

 private:
  movra_test::ScopedTempDir dir_;
  std::string release_, out_;
  int pid_ = -1;
  bool locked_ = false;
};

TEST(LockTest, FreeRangeIsLockedAgainByTheSameProcess) {
  movra_test::ScopedTempDir tmp;
  movra_test::writeFile(tmp.file("lock"), "");
  Fd fd(tmp.file("lock"), O_RDWR);
  ASSERT_GE(fd.get(), 0);
  EXPECT_EQ(lock(fd.get(), 0, 1), 0);
  // fcntl locks never conflict within one process; a Windows lock belongs to its handle, which
  // cannot take the same bytes twice.
  EXPECT_EQ(!movra_test::onWindows(), lock(fd.get(), 0, 1) == 0);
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
  // A write lock needs a writable descriptor (Windows locks any open handle).
  if (!movra_test::onWindows()) {
    EXPECT_LT(lock(readOnly.get(), 0, 1), 0);
  }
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
