// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Purging the passthrough directory: movra::cleanPassthroughDir against listing the two
// directories it works on.
//
// The generated node has N pending TIC files in ticOutDir, each naming one file that waits in
// passFileAreaDir, and N/10 more files there that no TIC file names (the ones a clean removes).
// N is 25,000, 50,000 and 100,000; 100,000 TIC files and 100,000 passthrough files is the case
// that matters, the smaller sizes show whether the clean grows linearly (the referenced names
// must be looked up in a set, not matched against every pending name).
//
// The clean removes the unreferenced files, so every iteration puts them back before it is
// timed. Each iteration also times the baseline, one readdir of ticOutDir and of
// passFileAreaDir, so that both see the same machine; the "ratio" counter is clean time over
// baseline time and is what bench/README.md bounds.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "corvane/config.h"
#include "deliver/clean.h"

#include "bench_support.h"
#include "command_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAreas = 100;
constexpr int kLinks = 20;

using movra_bench::benchDir;

std::string numbered(const char* format, int i) {
  char name[32];
  std::snprintf(name, sizeof name, format, i);
  return name;
}

std::string passName(int i) {
  return numbered("P%07d.ZIP", i);
}
std::string strayName(int i) {
  return numbered("U%07d.ZIP", i);
}
std::string ticName(int i) {
  return numbered("%08x.tic", i);
}
std::string areaName(int area) {
  return numbered("PASS.AREA%03d", area);
}
std::string linkAddress(int link) {
  return "2:5020/" + std::to_string(100 + link);
}

bool writeWhole(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && ok;
}

std::string configText(const std::string& root) {
  std::string out;
  out += "address 2:5020/1\n";
  out += "outbound " + root + "/out\n";
  out += "inboundDir " + root + "/in\n";
  out += "fileAreaBaseDir " + root + "/files\n";
  out += "passFileAreaDir " + root + "/pass\n";
  out += "busyBaseDir " + root + "/busy\n";
  out += "ticOutDir " + root + "/ticout\n";
  std::string subscribers;
  for (int link = 0; link < kLinks; ++link) {
    out += "Link " + linkAddress(link) + "\n";
    out += "  ticPassword pw" + std::to_string(link) + "\n";
    subscribers += " " + linkAddress(link);
  }
  for (int area = 0; area < kAreas; ++area) {
    out += "FileArea " + areaName(area) + " passthrough -d \"Passthrough area " +
           std::to_string(area) + "\"" + subscribers + "\n";
  }
  return out;
}

// A TIC file as this node writes it for a link: file i of area i % 100, for link i % 20.
std::string ticText(int i) {
  std::string to = linkAddress(i % kLinks);
  return "Created by Movra, written by Vandrel\r\nFile " + passName(i) + "\r\nArea " +
         areaName(i % kAreas) + "\r\nDesc Passthrough file " + std::to_string(i) +
         "\r\nFrom 2:5020/1\r\nTo " + to + "\r\nOrigin 2:222/2\r\nSize " +
         std::to_string(10000 + i) +
         "\r\nCrc 0BADC0DE\r\nPath 2:222/2 1766361600 Mon Dec 22 00:00:00 2025 UTC\r\n"
         "Path 2:5020/1 1766361660 Mon Dec 22 00:01:00 2025 UTC\r\nSeenby 2:222/2\r\n"
         "Seenby 2:5020/1\r\nSeenby " +
         to + "\r\nPw pw" + std::to_string(i % kLinks) + "\r\n";
}

struct Node {
  std::string root;
  std::string config;  // the configuration file
};

// The node for `tics` pending TIC files, written on first use and kept for the process; the
// unreferenced files are left to putBackStrays.
const Node* nodeFor(int tics) {
  static std::map<int, Node> nodes;
  auto found = nodes.find(tics);
  if (found != nodes.end()) return &found->second;
  if (benchDir().empty()) return nullptr;
  Node node;
  node.root = benchDir() + "/node-" + std::to_string(tics);
  std::error_code ec;
  for (const char* dir : {"in", "out", "files", "pass", "busy", "ticout"}) {
    fs::create_directories(node.root + "/" + dir, ec);
    if (ec) return nullptr;
  }
  node.config = node.root + "/movra.conf";
  if (!writeWhole(node.config, configText(node.root))) return nullptr;
  for (int i = 0; i < tics; ++i) {
    if (!writeWhole(node.root + "/ticout/" + ticName(i), ticText(i)) ||
        !writeWhole(node.root + "/pass/" + passName(i), "")) {
      return nullptr;
    }
  }
  return &(nodes[tics] = node);
}

// The N/10 files no TIC file names, as a clean finds them after a toss.
bool putBackStrays(const Node& node, int tics) {
  for (int i = 0; i < tics / 10; ++i) {
    if (!writeWhole(node.root + "/pass/" + strayName(i), "")) return false;
  }
  return true;
}

size_t readDirectory(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  size_t touched = 0;
  while (const dirent* entry = readdir(d))
    touched += 1 + static_cast<unsigned char>(entry->d_name[0]);
  closedir(d);
  return touched;
}

size_t entriesIn(const std::string& dir) {
  size_t count = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) ++count;
  return count;
}

void BM_Clean(benchmark::State& state) {
  int tics = static_cast<int>(state.range(0));
  const Node* node = nodeFor(tics);
  if (!node) return state.SkipWithError("cannot generate the node");
  movra_bench::CommandRun run("movra clean_bench");
  run.commandLine.doClean = true;
  std::string err;
  if (!run.load(node->config, &err)) return state.SkipWithError(err.c_str());
  const corvane::Config& config = *run.config;
  double cleanSeconds = 0, baseSeconds = 0;
  for (auto _ : state) {
    if (!putBackStrays(*node, tics)) return state.SkipWithError("cannot write the strays");

    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(readDirectory(config.ticOutDir) +
                             readDirectory(config.passFileAreaDir));
    baseSeconds += movra_bench::secondsSince(start);

    double seconds = run.timed(movra::cleanPassthroughDir);
    cleanSeconds += seconds;
    state.SetIterationTime(seconds);

    if (entriesIn(config.passFileAreaDir) != static_cast<size_t>(tics) ||
        entriesIn(config.ticOutDir) != static_cast<size_t>(tics)) {
      return state.SkipWithError("the clean removed the wrong files");
    }
  }
  double n = static_cast<double>(state.iterations()) * tics;
  state.counters["ratio"] = cleanSeconds / baseSeconds;
  state.counters["us_per_file"] = cleanSeconds * 1e6 / n;
  state.counters["base_us_per_file"] = baseSeconds * 1e6 / n;
}

BENCHMARK(BM_Clean)->Arg(25000)->Arg(50000)->Arg(100000)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return movra_bench::runBenchmarks(argc, argv, "1");
}
