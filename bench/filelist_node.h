// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The node the file-list benchmarks list: 100 file areas of F files each, every file with an
// entry of two lines in its area's files.bbs, so that a list finds every description and
// changes no files.bbs.
#ifndef MOVRA_BENCH_FILELIST_NODE_H_
#define MOVRA_BENCH_FILELIST_NODE_H_

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "whole_run.h"

namespace movra_bench {

constexpr int kAreas = 100;

inline std::string areaName(int area) {
  char name[16];
  std::snprintf(name, sizeof name, "AREA%03d", area);
  return name;
}

inline std::string fileName(int area, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d%04d.ZIP", area, i);
  return name;
}

// A file of `size` bytes that takes no space: the list only looks at its size.
inline bool writeSparse(const std::string& path, off_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, size) == 0;
  return ::close(fd) == 0 && ok;
}

inline std::string configText(const std::string& root) {
  std::string out;
  out += "address 2:5020/1\n";
  out += "inboundDir " + root + "/in\n";
  out += "fileAreaBaseDir " + root + "/files\n";
  out += "passFileAreaDir " + root + "/pass\n";
  out += "logFileDir " + root + "/log\n";
  out += "Link 2:5020/2\n";
  out += "  ticPassword pw2\n";
  for (int area = 0; area < kAreas; ++area) {
    out += "FileArea " + areaName(area) + " " + root + "/files/" + areaName(area) +
           " -d \"Bench area " + std::to_string(area) + "\" 2:5020/2\n";
  }
  return out;
}

// An entry as addDescription writes one with descIndent 31: the name in a field of 12, the
// first line, a continuation line.
inline std::string bbsEntry(int area, int i) {
  return fileName(area, i) + " Bench file " + std::to_string(i) + " of area " +
         std::to_string(area) + ", the first line of its description\n" + std::string(31, ' ') +
         "and a second line, as most FILE_ID.DIZ texts have\n";
}

// The node for `files` files per area under `root`.
inline bool makeNode(const std::string& root, int files) {
  std::error_code ec;
  for (const char* dir : {"in", "pass", "log"})
    std::filesystem::create_directories(root + "/" + dir, ec);
  if (ec || !writeWhole(root + "/movra.conf", configText(root))) return false;
  for (int area = 0; area < kAreas; ++area) {
    std::string dir = root + "/files/" + areaName(area) + "/";
    std::filesystem::create_directories(dir, ec);
    if (ec) return false;
    std::string bbs;
    for (int i = 0; i < files; ++i) {
      if (!writeSparse(dir + fileName(area, i), 1000 + (i * 7919) % 4000000)) return false;
      bbs += bbsEntry(area, i);
    }
    if (!writeWhole(dir + "files.bbs", bbs)) return false;
  }
  return true;
}

// The number in the list's last total line; -1 when the list cannot be read or a file in it
// has no description (the list would have changed a files.bbs).
inline long listedFiles(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -1;
  char line[256];
  long count = -1;
  bool undescribed = false;
  const char kTotal[] = "Total files in filelist:";
  while (std::fgets(line, sizeof line, file)) {
    if (std::strncmp(line, kTotal, sizeof kTotal - 1) == 0) {
      count = std::strtol(line + sizeof kTotal - 1, nullptr, 10);
    }
    undescribed = undescribed || std::strstr(line, "Description not avaliable") != nullptr;
  }
  std::fclose(file);
  return undescribed ? -1 : count;
}

}  // namespace movra_bench

#endif  // MOVRA_BENCH_FILELIST_NODE_H_
