// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What the fuzz targets that run movra's code on a small node share: a broken promise reported
// and aborted on, a scratch directory, the node's configuration read from a file and the log to
// nowhere (what is logged is formatted but not kept). Each target defines kFuzzTarget, its name,
// which its reports and its log carry.
#ifndef MOVRA_FUZZ_FUZZ_SUPPORT_H_
#define MOVRA_FUZZ_FUZZ_SUPPORT_H_

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "corvane/config.h"
#include "corvane/config_reader.h"
#include "corvane/log.h"

namespace movra_fuzz {

extern const char kFuzzTarget[];

// Aborts with "<target>: broken promise: <what>" unless `condition` holds.
inline void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "%s: broken promise: %s\n", kFuzzTarget, what);
  std::abort();
}

inline std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// tmpfs when there is one, for targets whose every input writes durably; else the temp
// directory.
inline std::filesystem::path tmpfsOrTemp() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// A new directory "<stem>-XXXXXX" under `base`.
inline std::string newScratchDirectory(const std::filesystem::path& base, const char* stem) {
  std::string pattern = (base / (std::string(stem) + "-XXXXXX")).string();
  check(mkdtemp(pattern.data()) != nullptr, "cannot create a temp directory");
  return pattern;
}

// The configuration at `path`; when it does not read, its error is printed and `what` is the
// broken promise.
inline std::unique_ptr<corvane::Config> readNodeConfig(const std::string& path, const char* what) {
  std::unique_ptr<corvane::Config> config;
  std::string err;
  if (corvane::readConfig(path, &config, &err) != corvane::ConfigStatus::kOk) {
    std::fprintf(stderr, "%s\n", err.c_str());
    check(false, what);
  }
  return config;
}

// Opens the log to nowhere with nothing on the screen.
inline void openLogToNowhere(corvane::Config& config) {
  config.screenLogLevels = "";
  std::string err;
  check(corvane::openLog("/dev/null", kFuzzTarget, config, &err) != nullptr, "cannot open the log");
}

// Whether nothing but the entry `name` lies in `dir`.
inline bool holdsOnly(const std::string& dir, const char* name) {
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().filename() != name) return false;
  }
  return true;
}

}  // namespace movra_fuzz

#endif  // MOVRA_FUZZ_FUZZ_SUPPORT_H_
