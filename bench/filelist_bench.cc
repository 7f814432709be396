// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Writing the file list: the movra binary ("movra filelist FILE", the log at the default
// level) against filelist_minimal, which lists every area directory, stats every file in it
// and reads its files.bbs once, as separate processes in alternating order (whole_run.h).
//
// The generated node has 100 file areas of F files each, every file with an entry of two lines
// in its area's files.bbs, so that the list finds every description and changes no files.bbs.
// F is 250 and 1,000; 100 areas of 1,000 files is the case that matters, the smaller size
// shows whether the time per file stays flat (finding a file's description may not cost more
// in a bigger files.bbs).
//
//   filelist_bench [--sizes=250,1000] [--rounds=5] [--movra=PATH] [--minimal=PATH]
//   filelist_bench --make-node=DIR [--files=N]   lays out one node and stops, for a profiler:
//       CORVANE_CONFIG=DIR/movra.conf perf record movra filelist DIR/filelist.txt
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "whole_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAreas = 100;

std::string areaName(int area) {
  char name[16];
  std::snprintf(name, sizeof name, "AREA%03d", area);
  return name;
}

std::string fileName(int area, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d%04d.ZIP", area, i);
  return name;
}

bool writeWhole(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && ok;
}

// A file of `size` bytes that takes no space: the list only looks at its size.
bool writeSparse(const std::string& path, off_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, size) == 0;
  return ::close(fd) == 0 && ok;
}

std::string configText(const std::string& root) {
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
std::string bbsEntry(int area, int i) {
  return fileName(area, i) + " Bench file " + std::to_string(i) + " of area " +
         std::to_string(area) + ", the first line of its description\n" + std::string(31, ' ') +
         "and a second line, as most FILE_ID.DIZ texts have\n";
}

// The node for `files` files per area under `root`.
bool makeNode(const std::string& root, int files) {
  std::error_code ec;
  for (const char* dir : {"in", "pass", "log"}) fs::create_directories(root + "/" + dir, ec);
  if (ec || !writeWhole(root + "/movra.conf", configText(root))) return false;
  for (int area = 0; area < kAreas; ++area) {
    std::string dir = root + "/files/" + areaName(area) + "/";
    fs::create_directories(dir, ec);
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
long listedFiles(const std::string& path) {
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

}  // namespace

int main(int argc, char** argv) {
  using movra_bench::option;
  const std::string movra = option(argc, argv, "movra", MOVRA_BINARY);
  const std::string minimal = option(argc, argv, "minimal", BENCH_BIN_DIR "/filelist_minimal");
  if (std::string dir = option(argc, argv, "make-node"); !dir.empty()) {
    int files = std::atoi(option(argc, argv, "files", "1000").c_str());
    if (!makeNode(fs::absolute(dir).string(), files)) {
      std::fprintf(stderr, "cannot generate the node in %s\n", dir.c_str());
      return 1;
    }
    return 0;
  }
  int rounds = std::atoi(option(argc, argv, "rounds", "5").c_str());
  const std::string base = movra_bench::benchDir();
  if (base.empty()) return 1;
  int status = 0;
  for (long size : movra_bench::numbers(option(argc, argv, "sizes", "250,1000"))) {
    int files = static_cast<int>(size);
    const std::string root = base + "/node-" + std::to_string(files);
    const std::string list = root + "/filelist.txt";
    if (!makeNode(root, files)) {
      std::fprintf(stderr, "cannot generate the node in %s\n", root.c_str());
      status = 1;
      break;
    }
    movra_bench::Side sides[2];
    sides[0].prepare = [&](std::vector<std::string>* args, std::vector<std::string>* env,
                           std::string*) {
      *args = {movra, "filelist", list};
      *env = {"CORVANE_CONFIG=" + root + "/movra.conf"};
      return true;
    };
    sides[0].check = [&] {
      long listed = listedFiles(list);
      return listed == static_cast<long>(kAreas) * files
                 ? std::string()
                 : "the list holds " + std::to_string(listed) + " described files";
    };
    sides[1].prepare = [&](std::vector<std::string>* args, std::vector<std::string>*,
                           std::string*) {
      *args = {minimal, root, std::to_string(kAreas)};
      return true;
    };
    sides[1].check = [] { return std::string(); };
    movra_bench::Rounds result;
    std::string err;
    bool ok = movra_bench::runRounds(sides, rounds, false, &result, &err);
    std::error_code ec;
    fs::remove_all(root, ec);
    if (!ok) {
      std::fprintf(stderr, "filelist of 100 x %d files: %s\n", files, err.c_str());
      status = 1;
      break;
    }
    movra_bench::printRounds("filelist 100 x " + std::to_string(files),
                             static_cast<double>(kAreas) * files, "file", result);
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  return status;
}
