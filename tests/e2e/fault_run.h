// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Runs of movra with the fault shim (tests/fault/fault_shim.cc) preloaded: a probe run counts the
// calls of each kind, and each later run makes one of them fail or kills the run before it.
#ifndef MOVRA_TESTS_E2E_FAULT_RUN_H_
#define MOVRA_TESTS_E2E_FAULT_RUN_H_

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "node.h"
#include "test_platform.h"

namespace movra_test {

// The shim interposes the C library's calls through LD_PRELOAD, which only a dynamically linked
// POSIX program takes; the build names it where there is one.
#ifdef MOVRA_FAULT_SHIM
constexpr const char* kFaultShim = MOVRA_FAULT_SHIM;
#else
constexpr const char* kFaultShim = "";
#endif

// Where the shim can be preloaded the faults go through it, for it fails the real system calls,
// those made past the libraries' file helpers too. Elsewhere (and with MOVRA_FAULTS_THROUGH_SEAM
// set) the runs start movra_with_faults, whose file-call seam fails the helpers' calls: both read
// the fault and count the calls alike.
inline bool faultsThroughShim() {
  return kFaultShim[0] != '\0' && std::getenv("MOVRA_FAULTS_THROUGH_SEAM") == nullptr;
}

inline void setFaultVariables(const std::string& fault, const std::string& countFile) {
  if (!fault.empty()) setEnvironment("MOVRA_FAULT", fault);
  if (!countFile.empty()) setEnvironment("MOVRA_FAULT_COUNT", countFile);
}

// The runs started from now on have the shim preloaded, with `fault` and `countFile` as below.
inline void preloadShim(const std::string& fault, const std::string& countFile = "") {
  setEnvironment("LD_PRELOAD", kFaultShim);
  setEnvironment("ASAN_OPTIONS", "verify_asan_link_order=0");
  setFaultVariables(fault, countFile);
}
// The runs started from now on have no shim and no fault.
inline void unloadShim() {
  unsetEnvironment("MOVRA_FAULT");
  unsetEnvironment("MOVRA_FAULT_COUNT");
  unsetEnvironment("LD_PRELOAD");
}

// Runs movra_with_faults on `node` with `fault` ("KIND:N:WHAT"; none when empty), counting the
// calls of each kind into `countFile` when one is named. `writeConfig`: movra.conf is written
// first (Node::run); otherwise the run takes what the configuration file holds now.
inline RunResult runThroughSeam(Node& node, const std::vector<std::string>& args,
                                const std::string& fault, const std::string& countFile = "",
                                bool writeConfig = false) {
  setFaultVariables(fault, countFile);
  node.useBinary(MOVRA_FAULT_BINARY);
  RunResult r = writeConfig ? node.run(args) : node.runAsIs(args);
  unloadShim();
  node.useBinary(MOVRA_BINARY);
  return r;
}

// As runThroughSeam, through the shim where it can be preloaded.
inline RunResult runWithFault(Node& node, const std::vector<std::string>& args,
                              const std::string& fault, const std::string& countFile = "",
                              bool writeConfig = false) {
  if (!faultsThroughShim()) return runThroughSeam(node, args, fault, countFile, writeConfig);
  preloadShim(fault, countFile);
  RunResult r = writeConfig ? node.run(args) : node.runAsIs(args);
  unloadShim();
  return r;
}

// The calls of each kind a run counted into `path`.
inline std::map<std::string, long> readFaultCounts(const std::string& path) {
  std::map<std::string, long> counts;
  for (const std::string& l : splitLines(readFile(path))) {
    size_t blank = l.find(' ');
    if (blank != std::string::npos) counts[l.substr(0, blank)] = std::atol(l.c_str() + blank + 1);
  }
  return counts;
}

// A run under wine costs about thirty times what it costs on Linux, where every point is tried:
// a sweep there tries an even spread of this many of its points.
constexpr size_t kPointsUnderWine = 80;

// Every fault of a sweep: "KIND:N:WHAT" for each action (ENOSPC, EIO, kill) and each call N of
// each kind counted (under wine an even spread of them).
inline std::vector<std::string> faultPoints(const std::map<std::string, long>& counts,
                                            const std::vector<std::string>& actions) {
  std::vector<std::string> points;
  for (const std::string& what : actions) {
    for (const auto& [kind, n] : counts) {
      for (long call = 1; call <= n; ++call) {
        points.push_back(kind + ":" + std::to_string(call) + ":" + what);
      }
    }
  }
  if (!underWine() || points.size() <= kPointsUnderWine) return points;
  std::vector<std::string> spread;
  for (size_t i = 0; i < kPointsUnderWine; ++i) {
    spread.push_back(points[i * points.size() / kPointsUnderWine]);
  }
  return spread;
}

}  // namespace movra_test

#endif  // MOVRA_TESTS_E2E_FAULT_RUN_H_
