// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A library preloaded into movra (LD_PRELOAD) that makes one file operation fail, for the tests
// that check what a run leaves after a failing write or a kill at a chosen point.
//
// MOVRA_FAULT="KIND:N:WHAT" makes the Nth call (from 1) of KIND fail, KIND one of open, write,
// rename, link, mkdir, unlink, read, fsync (fsync and fdatasync), syncfs, close, ftruncate; WHAT
// is ENOSPC, EIO or EXDEV (the call fails with that errno and does nothing), kill (the process is
// killed before the call) or stop (the process stops itself with SIGSTOP before the Nth call and
// before each later one, and once more at exit, so that a test can step through the calls, look
// at what each left and cut the power at the step it wants; KIND any counts the calls of every
// kind together). A failing close still releases the descriptor, as Linux does when it reports a
// write error at close. MOVRA_FAULT_COUNT=PATH writes, at exit, "KIND COUNT" lines for the calls
// made, so that a test knows how many points there are.
// The shim interposes open and open64 (ftruncate and ftruncate64) by their own names: the headers
// must not rename one into the other, as they do with 64-bit file offsets on 32-bit systems.
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum Kind {
  kOpen,
  kWrite,
  kRename,
  kLink,
  kMkdir,
  kUnlink,
  kRead,
  kFsync,
  kSyncfs,
  kClose,
  kFtruncate,
  kKinds
};
const char* const kKindNames[kKinds] = {"open", "write", "rename", "link",  "mkdir",    "unlink",
                                        "read", "fsync", "syncfs", "close", "ftruncate"};

struct Fault {
  int kind = -1;  // kKinds: any
  long call = 0;
  int errnum = 0;  // 0: kill or stop
  bool stop = false;
};

long counts[kKinds];
long allCalls;
Fault fault;
bool ready;

void readFault() {
  ready = true;
  const char* setting = getenv("MOVRA_FAULT");
  if (!setting) return;
  char kind[16] = {0}, what[16] = {0};
  long call = 0;
  if (sscanf(setting, "%15[a-z]:%ld:%15s", kind, &call, what) != 3) return;
  for (int k = 0; k < kKinds; ++k) {
    if (strcmp(kind, kKindNames[k]) == 0) fault.kind = k;
  }
  if (strcmp(kind, "any") == 0) fault.kind = kKinds;
  fault.call = call;
  fault.errnum = strcmp(what, "EIO") == 0      ? EIO
                 : strcmp(what, "ENOSPC") == 0 ? ENOSPC
                 : strcmp(what, "EXDEV") == 0  ? EXDEV
                                               : 0;
  fault.stop = strcmp(what, "stop") == 0;
}

// True when this call is the one to fail (errno is set then).
bool failNow(Kind kind) {
  if (!ready) readFault();
  long n = ++counts[kind];
  ++allCalls;
  if (fault.stop) {
    if (fault.kind == kind ? n >= fault.call : fault.kind == kKinds && allCalls >= fault.call) {
      kill(getpid(), SIGSTOP);
    }
    return false;
  }
  if (kind != fault.kind || n != fault.call) return false;
  if (fault.errnum == 0) kill(getpid(), SIGKILL);
  errno = fault.errnum;
  return true;
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

__attribute__((destructor)) void writeCounts() {
  if (fault.stop) kill(getpid(), SIGSTOP);
  const char* path = getenv("MOVRA_FAULT_COUNT");
  if (!path) return;
  auto realOpen = next<int (*)(const char*, int, ...)>("open");
  auto realWrite = next<ssize_t (*)(int, const void*, size_t)>("write");
  auto realClose = next<int (*)(int)>("close");
  int fd = realOpen(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  for (int k = 0; k < kKinds; ++k) {
    char line[64];
    int n = snprintf(line, sizeof line, "%s %ld\n", kKindNames[k], counts[k]);
    if (realWrite(fd, line, static_cast<size_t>(n)) != n) break;
  }
  realClose(fd);
}

mode_t modeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = modeOf(flags, args);
  va_end(args);
  if (failNow(kOpen)) return -1;
  return next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = modeOf(flags, args);
  va_end(args);
  if (failNow(kOpen)) return -1;
  return next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = modeOf(flags, args);
  va_end(args);
  if (failNow(kOpen)) return -1;
  return next<int (*)(int, const char*, int, ...)>("openat")(dir, path, flags, mode);
}

ssize_t write(int fd, const void* buf, size_t count) {
  if (failNow(kWrite)) return -1;
  return next<ssize_t (*)(int, const void*, size_t)>("write")(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  if (failNow(kWrite)) return -1;
  return next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, buf, count, offset);
}

ssize_t read(int fd, void* buf, size_t count) {
  if (failNow(kRead)) return -1;
  return next<ssize_t (*)(int, void*, size_t)>("read")(fd, buf, count);
}

ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
  if (failNow(kRead)) return -1;
  return next<ssize_t (*)(int, void*, size_t, off_t)>("pread")(fd, buf, count, offset);
}

int rename(const char* from, const char* to) {
  if (failNow(kRename)) return -1;
  return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  if (failNow(kRename)) return -1;
  return next<int (*)(int, const char*, int, const char*)>("renameat")(fromDir, from, toDir, to);
}

int link(const char* from, const char* to) {
  if (failNow(kLink)) return -1;
  return next<int (*)(const char*, const char*)>("link")(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  if (failNow(kLink)) return -1;
  return next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromDir, from, toDir, to,
                                                                          flags);
}

int mkdir(const char* path, mode_t mode) {
  if (failNow(kMkdir)) return -1;
  return next<int (*)(const char*, mode_t)>("mkdir")(path, mode);
}

int unlink(const char* path) {
  if (failNow(kUnlink)) return -1;
  return next<int (*)(const char*)>("unlink")(path);
}

int unlinkat(int dir, const char* path, int flags) {
  if (failNow(kUnlink)) return -1;
  return next<int (*)(int, const char*, int)>("unlinkat")(dir, path, flags);
}

// The C library's remove() calls its own unlink, which the names above do not reach.
int remove(const char* path) {
  if (failNow(kUnlink)) return -1;
  return next<int (*)(const char*)>("remove")(path);
}

int fsync(int fd) {
  if (failNow(kFsync)) return -1;
  return next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
  if (failNow(kFsync)) return -1;
  return next<int (*)(int)>("fdatasync")(fd);
}

int syncfs(int fd) {
  if (failNow(kSyncfs)) return -1;
  return next<int (*)(int)>("syncfs")(fd);
}

int close(int fd) {
  auto realClose = next<int (*)(int)>("close");
  if (!failNow(kClose)) return realClose(fd);
  int errnum = errno;
  realClose(fd);
  errno = errnum;
  return -1;
}

int ftruncate(int fd, off_t length) {
  if (failNow(kFtruncate)) return -1;
  return next<int (*)(int, off_t)>("ftruncate")(fd, length);
}

int ftruncate64(int fd, off64_t length) {
  if (failNow(kFtruncate)) return -1;
  return next<int (*)(int, off64_t)>("ftruncate64")(fd, length);
}

}  // extern "C"
