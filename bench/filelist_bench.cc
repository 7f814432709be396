// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Writing the file list: the movra binary ("movra filelist FILE", the log at the default
// level) against filelist_minimal, which lists every area directory, stats every file in it
// and reads its files.bbs once, as separate processes in alternating order (whole_run.h).
//
// The node is filelist_node.h's. F is 250 and 1,000; 100 areas of 1,000 files is the case that
// matters, the smaller size shows whether the time per file stays flat (finding a file's
// description may not cost more in a bigger files.bbs).
//
//   filelist_bench [--sizes=250,1000] [--rounds=5] [--movra=PATH] [--minimal=PATH]
//   filelist_bench --make-node=DIR [--files=N]   lays out one node and stops, for a profiler:
//       CORVANE_CONFIG=DIR/movra.conf perf record movra filelist DIR/filelist.txt
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "filelist_node.h"
#include "whole_run.h"

namespace {

namespace fs = std::filesystem;
using movra_bench::kAreas;
using movra_bench::listedFiles;
using movra_bench::makeNode;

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
