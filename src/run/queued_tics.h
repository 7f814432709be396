// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The TIC files waiting for links, by the area and name of the file they go with, read once a
// run when a file of an area is first replaced (deliver/withdraw.h).
#ifndef MOVRA_RUN_QUEUED_TICS_H_
#define MOVRA_RUN_QUEUED_TICS_H_

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "corvane/strings.h"

namespace movra {

// Where a TIC file waits: listed in a flow file (ticOutDir or a link's .sep directory), in a
// link's filebox beside its file, or parked in busyDir for a link that was busy.
enum class QueuedPlace { kOutbound, kFileBox, kParked };

struct QueuedTic {
  std::string path;
  std::string file;     // the file's name in its area
  std::string sentAs;   // the name the link gets it under: its own, or its 8.3 alias
  std::string address;  // the link's, as aka2str writes it
  QueuedPlace place = QueuedPlace::kOutbound;
};

struct QueuedTics {
  bool read = false;  // the directories were read; TIC files written since are added
  // By area name in lower case.
  std::unordered_map<std::string, std::vector<QueuedTic>> byArea = {};

  // A TIC file written for a link, added once the directories were read.
  void note(const std::string& area, QueuedTic queued) {
    if (read) byArea[corvane::lowerCopy(area)].push_back(std::move(queued));
  }
  // The TIC files moved (the busy-directory retry): they are read again when needed.
  void forget() { *this = QueuedTics(); }
};

}  // namespace movra

#endif  // MOVRA_RUN_QUEUED_TICS_H_
