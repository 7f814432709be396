// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "run/state_files.h"

#include "corvane/files.h"
#include "corvane/paths.h"

namespace movra {

// Derives the paths of state files and directories from stateDir, or from busyDir when stateDir is
// empty. Names are appended to stateDir as it stands, so it must already end with a separator.
std::string stateFile(const corvane::Config& config, const std::string& name) {
  return config.stateDir.empty() ? besideBusyDir(config, name) : config.stateDir + name;
}

std::string besideBusyDir(const corvane::Config& config, const std::string& name) {
  // Drops one trailing character, the separator: "/a/busy/" becomes "/a/busy", and cutting its
  // last part leaves "/a/" for the name.
  std::string busy = config.busyDir.substr(0, config.busyDir.size() - 1);
  return busy.substr(0, busy.size() - corvane::GetFilenameFromPathname(busy).size()) + name;
}

std::string workDirectory(const corvane::Config& config) {
  if (config.stateDir.empty()) return markDirectory(config);
  return config.stateDir + "work" + corvane::kPathSeparator;
}

std::string markDirectory(const corvane::Config& config) {
  std::string dir = config.busyDir;
  while (dir.size() > 1 && dir.back() == corvane::kPathSeparator) dir.pop_back();
  return dir + ".work" + corvane::kPathSeparator;
}

}  // namespace movra
