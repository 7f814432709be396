// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Linked into movra_with_faults, the movra the fault tests run where the fault shim
// (tests/fault/fault_shim.cc) cannot be preloaded: the shim's MOVRA_FAULT="KIND:N:WHAT" and
// MOVRA_FAULT_COUNT=PATH, taken through the libraries' file-call seam (msgbase/file_faults.h),
// which sees the calls of their file helpers. WHAT is ENOSPC, EIO or EXDEV (the call fails with
// it) or kill (the program ends before the call, as a crash would); the shim's "stop" and "any"
// step through a run for the power-cut tests, which need the shim anyway.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "msgbase/file_faults.h"
#include "sudden_exit.h"

namespace movra_test {
namespace {

// In the order of msgbase::FileCall, as the shim names the kinds.
const char* const kKindNames[msgbase::kFileCallKinds] = {"open",   "write",  "rename",   "link",
                                                         "mkdir",  "unlink", "read",     "fsync",
                                                         "syncfs", "close",  "ftruncate"};

struct Fault {
  int kind = -1;  // none
  long call = 0;
  int errnum = 0;  // 0: kill
};

Fault fault;
std::atomic<long> counts[msgbase::kFileCallKinds];
std::string countFile;

int decide(msgbase::FileCall call) {
  const int kind = static_cast<int>(call);
  const long n = ++counts[kind];
  if (kind != fault.kind || n != fault.call) return 0;
  if (fault.errnum == 0) exitSuddenly();
  return fault.errnum;
}

void writeCounts() {
  std::FILE* out = std::fopen(countFile.c_str(), "wb");
  if (out == nullptr) return;
  for (int k = 0; k < msgbase::kFileCallKinds; ++k) {
    std::fprintf(out, "%s %ld\n", kKindNames[k], counts[k].load());
  }
  std::fclose(out);
}

// "KIND:N:WHAT"; a setting that is not of that form sets no fault.
Fault faultOf(const char* setting) {
  Fault f;
  char kind[16] = {0}, what[16] = {0};
  long call = 0;
  if (std::sscanf(setting, "%15[a-z]:%ld:%15s", kind, &call, what) != 3) return f;
  const int errnum = std::strcmp(what, "EIO") == 0      ? EIO
                     : std::strcmp(what, "ENOSPC") == 0 ? ENOSPC
                     : std::strcmp(what, "EXDEV") == 0  ? EXDEV
                                                        : 0;
  if (errnum == 0 && std::strcmp(what, "kill") != 0) return f;
  for (int k = 0; k < msgbase::kFileCallKinds; ++k) {
    if (std::strcmp(kind, kKindNames[k]) == 0) f.kind = k;
  }
  f.call = call;
  f.errnum = errnum;
  return f;
}

// Puts the hook in place before main, before the program touches a file.
struct Installer {
  Installer() {
    const char* setting = std::getenv("MOVRA_FAULT");
    const char* counted = std::getenv("MOVRA_FAULT_COUNT");
    if (setting == nullptr && counted == nullptr) return;
    if (setting != nullptr) fault = faultOf(setting);
    msgbase::setFileFaultHook(&decide);
    if (counted != nullptr) {
      countFile = counted;
      std::atexit(&writeCounts);
    }
  }
} installer;

}  // namespace
}  // namespace movra_test
