// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The files of the areas that work still waiting needs: named by a line of a flow file not sent
// yet, by a TIC file parked for a busy link, or by a unit of work a run left unfinished. Purge
// leaves them alone.
#ifndef MOVRA_PURGE_FILES_IN_USE_H_
#define MOVRA_PURGE_FILES_IN_USE_H_

#include <string>
#include <unordered_set>

#include "corvane/config.h"

namespace movra {

class FilesInUse {
 public:
  // Reads the flow files of every link, busyDir and the work directory.
  static FilesInUse collect(corvane::Config& config);

  // Whether the file `name` of `area` is needed.
  bool contains(const corvane::FileArea& area, const std::string& name) const;

 private:
  void addPath(const std::string& path);
  void addAreaFile(corvane::Config& config, const std::string& areaName, const std::string& name);

  std::unordered_set<std::string> paths_;  // absolute and normal
};

}  // namespace movra

#endif  // MOVRA_PURGE_FILES_IN_USE_H_
