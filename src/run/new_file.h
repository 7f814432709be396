// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A file kept for the new-files report.
#ifndef MOVRA_RUN_NEW_FILE_H_
#define MOVRA_RUN_NEW_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "corvane/addr.h"

namespace movra {

struct NewFile {
  const corvane::Addr* ourAddress = nullptr;  // the area's; reports group by this pointer
  uint32_t origin[4] = {0, 0, 0, 0};          // zone, net, node, point
  uint32_t uploader[4] = {0, 0, 0, 0};        // the system that sent the file (From), as origin
  uint32_t date = 0;                          // the file's time, Unix seconds
  std::string areaName;
  std::string areaDescription;
  std::string fileName;
  std::vector<std::string> descLines;
  uint64_t size = 0;
  std::string workRecord;  // the work record of the file, which the report marks reported
};

}  // namespace movra

#endif  // MOVRA_RUN_NEW_FILE_H_
