// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// `movra purge` of 100 areas of 1,000 files, a tenth of each past its purgeDays, against
// listing the areas and rewriting each files.bbs once (beside and renamed), with the one sync
// of the file system at the end that a durable rewrite needs.
//
// Each iteration first puts the purged files and their entries back (not timed), then times the
// baseline and the purge on the same node. The "ratio" counter is purge time over baseline
// time; bench/README.md gives its bound, and the program exits 1 when the smallest ratio of
// its iterations is above the bound by more than this machine's noise.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "purge/purge.h"

#include "bench_support.h"
#include "command_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAreas = 100;
constexpr int kFiles = 1000;
constexpr int kOld = kFiles / 10;
constexpr double kBound = 2.0;
constexpr double kNoise = 1.25;  // a busy machine's spread between interleaved runs

double smallestRatio = 1e9;

std::string areaDir(const std::string& root, int area) {
  return root + "/files/a" + std::to_string(area) + "/";
}

std::string fileName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%05d.ZIP", i);
  return name;
}

bool writeWhole(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && ok;
}

std::string listing() {
  std::string text;
  for (int i = 0; i < kFiles; ++i) text += fileName(i) + " File number " + std::to_string(i) + "\n";
  return text;
}

// The node as a purge finds it: every area full, its first tenth of files 400 days old.
bool restore(const std::string& root) {
  const std::string text = listing();
  const timeval old[2] = {{std::time(nullptr) - 400 * 86400, 0},
                          {std::time(nullptr) - 400 * 86400, 0}};
  for (int area = 0; area < kAreas; ++area) {
    const std::string dir = areaDir(root, area);
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (int i = 0; i < kFiles; ++i) {
      const std::string path = dir + fileName(i);
      if (i >= kOld && fs::exists(path)) continue;
      if (!writeWhole(path, "") || (i < kOld && ::utimes(path.c_str(), old) != 0)) return false;
    }
    if (!writeWhole(dir + "files.bbs", text)) return false;
  }
  return true;
}

std::string configText(const std::string& root) {
  std::string out = "address 2:5020/1\noutbound " + root + "/out\ninboundDir " + root +
                    "/in\nfileAreaBaseDir " + root + "/files\npassFileAreaDir " + root +
                    "/pass\nbusyBaseDir " + root + "/busy\nlogFileDir " + root +
                    "/log\npurgeDays 365\nLink 2:5020/2\n";
  for (int area = 0; area < kAreas; ++area) {
    out += "FileArea AREA" + std::to_string(area) + " " + areaDir(root, area) + " 2:5020/2\n";
  }
  return out;
}

// Lists each area and rewrites its files.bbs once, beside and renamed; one sync at the end.
size_t baseline(const std::string& root) {
  size_t touched = 0;
  for (int area = 0; area < kAreas; ++area) {
    const std::string dir = areaDir(root, area);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) ++touched;
    std::string text;
    {
      std::FILE* in = std::fopen((dir + "files.bbs").c_str(), "rb");
      if (!in) continue;
      char buffer[65536];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
      std::fclose(in);
    }
    writeWhole(dir + ".files.bbs.tmp", text);
    ::rename((dir + ".files.bbs.tmp").c_str(), (dir + "files.bbs").c_str());
  }
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
  return touched;
}

void BM_Purge(benchmark::State& state) {
  const std::string root = movra_bench::benchDir() + "/purge";
  std::error_code ec;
  for (const char* dir : {"in", "out", "pass", "busy", "log"})
    fs::create_directories(root + "/" + dir, ec);
  if (!writeWhole(root + "/movra.conf", configText(root)) || !restore(root)) {
    return state.SkipWithError("cannot write the node");
  }
  movra_bench::CommandRun run("movra purge_bench");
  run.commandLine.doPurge = true;
  std::string err;
  if (!run.load(root + "/movra.conf", &err)) return state.SkipWithError(err.c_str());
  double purgeSeconds = 0, baseSeconds = 0;
  for (auto _ : state) {
    if (!restore(root)) return state.SkipWithError("cannot put the files back");
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(baseline(root));
    const double base = movra_bench::secondsSince(start);
    baseSeconds += base;
    const double seconds = run.timed(movra::purgeAreas);
    purgeSeconds += seconds;
    state.SetIterationTime(seconds);
    smallestRatio = std::min(smallestRatio, seconds / base);
    if (fs::exists(areaDir(root, 0) + fileName(0)) ||
        !fs::exists(areaDir(root, 0) + fileName(kOld))) {
      return state.SkipWithError("the purge removed the wrong files");
    }
  }
  state.counters["ratio"] = purgeSeconds / baseSeconds;
  state.counters["smallest_ratio"] = smallestRatio;
}

BENCHMARK(BM_Purge)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = movra_bench::runBenchmarks(argc, argv, "3");
  if (result == 0 && smallestRatio > kBound * kNoise) {
    std::fprintf(stderr, "purge_bench: ratio %.2f, bound %.1f\n", smallestRatio, kBound);
    return 1;
  }
  return result;
}
