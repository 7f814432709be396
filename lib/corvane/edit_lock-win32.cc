// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "corvane/edit_lock.h"
#include "msgbase/win32_system.h"

namespace corvane {
namespace {

constexpr DWORD kWaitMs = 30000;

int fail(std::string* err, const std::string& path, const std::string& cause) {
  if (err != nullptr) *err = path + ": " + cause;
  return -1;
}

// The mutex name of a file: FNV-1a of its full path without regard to case, as the file system
// names it. A lock on an open handle would keep the new content from being renamed over it.
std::string mutexName(const std::string& path) {
  char full[MAX_PATH * 2];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  const std::string name = length > 0 && length < sizeof full ? std::string(full, length) : path;
  uint64_t hash = 14695981039346656037ULL;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    hash *= 1099511628211ULL;
  }
  return "movra-edit-" + std::to_string(hash);
}

}  // namespace

EditLock::~EditLock() {
  release();
}

// The mutex handle is kept in fd_: kernel handles fit in 32 bits.
void EditLock::release() {
  if (fd_ < 0) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd_));
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  fd_ = -1;
}

int EditLock::acquire(const std::string& path, std::string* err) {
  release();
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return fail(err, path, std::strerror(msgbase::errnoOfLastError()));
  }
  HANDLE mutex = CreateMutexA(nullptr, FALSE, mutexName(path).c_str());
  if (mutex == nullptr) return fail(err, path, "cannot lock for editing");
  // An abandoned mutex (its holder ended) is ours as well.
  const DWORD waited = WaitForSingleObject(mutex, kWaitMs);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return fail(err, path, "another process keeps it locked for editing");
  }
  fd_ = static_cast<int>(reinterpret_cast<intptr_t>(mutex));
  return 0;
}

}  // namespace corvane
