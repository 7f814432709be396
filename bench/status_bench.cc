// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// `movra status` and `movra status --json` over a node where many TIC files wait: the movra
// binary, run as a sysop runs it, against status_minimal, which lists the directories once and
// reads each TIC file in them once (see whole_run.h for how the two are run and compared).
//
// The node has 20 links and N TIC files in ticOutDir, each addressed to one of the links in
// turn, and N/10 forwards parked in busyDir; the log at the default level. Status only reads,
// so one node per size serves every round of both sides.
//
// Besides the ratio to the yardstick, the report gives movra's peak resident size at the
// largest size less that at the smallest. The run fails when a bound is missed by more than the
// machine's noise (see bench/README.md): a ratio above kMaxRatio at the largest size (at the
// smallest, movra's start-up is much of the time), or a growth above kMaxGrowthKiB.
//
//   status_bench [--sizes=2000,100000] [--rounds=5] [--movra=PATH] [--minimal=PATH]
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "size_series.h"
#include "whole_run.h"

namespace {

namespace fs = std::filesystem;
using movra_bench::option;
using movra_bench::writeWhole;

constexpr int kLinks = 20;
// The goals are 1.5 and 2 MiB; the margins are what noise alone did not reach (bench/README.md).
constexpr double kMaxRatio = 1.5 * 1.25;
constexpr double kMaxGrowthKiB = 2048 + 256;

std::string linkAddress(int link) {
  return "2:5020/" + std::to_string(3 + link);
}

std::string configText(const std::string& root) {
  std::string out =
      "address 2:5020/1\n"
      "inboundDir " +
      root +
      "/in\n"
      "outbound " +
      root +
      "/out\n"
      "ticOutDir " +
      root +
      "/ticout\n"
      "busyBaseDir " +
      root +
      "/busy\n"
      "logFileDir " +
      root +
      "/log\n"
      "lockFile " +
      root +
      "/movra.lock\n"
      "advisoryLock yes\n";
  for (int link = 0; link < kLinks; ++link) out += "Link " + linkAddress(link) + "\n";
  return out;
}

std::string ticText(int i) {
  const std::string file = "F" + std::to_string(i) + ".ZIP";
  return "Area AREA" + std::to_string(i % 100) + "\r\nFile " + file + "\r\nDesc Waiting file " +
         std::to_string(i) + "\r\nSize 102400\r\nCrc 1234ABCD\r\nFrom 2:5020/1\r\nTo " +
         linkAddress(i % kLinks) +
         "\r\nOrigin 2:222/2\r\nPath 2:222/2 1766361600 Mon Dec 22 00:00:00 2025 UTC\r\n"
         "Path 2:5020/1 1766361700 Mon Dec 22 00:01:40 2025 UTC\r\nSeenby 2:222/2\r\n"
         "Seenby 2:5020/1\r\nSeenby " +
         linkAddress(i % kLinks) + "\r\nPw secret\r\n";
}

// The node of `tics` waiting TIC files under `root`; false when it cannot be written.
bool makeNode(const std::string& root, int tics) {
  std::error_code ec;
  for (const char* dir : {"in", "out", "ticout", "busy/busy.mvr", "log"}) {
    fs::create_directories(root + "/" + dir, ec);
    if (ec) return false;
  }
  if (!writeWhole(root + "/movra.conf", configText(root))) return false;
  for (int i = 0; i < tics; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%08x.tic", i);
    if (!writeWhole(root + "/ticout/" + name, ticText(i))) return false;
    if (i % 10 == 0 && !writeWhole(root + "/busy/busy.mvr/" + name, ticText(i))) return false;
  }
  return true;
}

struct Measured {
  bool ok = false;
  double peakKiB = 0;  // movra's median
};

Measured compare(const movra_bench::WholeRunOptions& programs, const std::string& root, int tics,
                 const std::string& mode, int rounds) {
  movra_bench::Side sides[2];
  sides[0].prepare = [&](std::vector<std::string>* args, std::vector<std::string>* env,
                         std::string*) {
    *args = {programs.movra, "status"};
    if (mode == "json") args->push_back("--json");
    *env = {"CORVANE_CONFIG=" + root + "/movra.conf"};
    return true;
  };
  sides[0].check = [] { return std::string(); };
  sides[1].prepare = [&](std::vector<std::string>* args, std::vector<std::string>*, std::string*) {
    *args = {programs.minimal, root + "/ticout", root + "/busy/busy.mvr"};
    return true;
  };
  sides[1].check = [] { return std::string(); };
  movra_bench::Rounds result;
  std::string err;
  Measured measured;
  if (!movra_bench::runRounds(sides, rounds, false, &result, &err)) {
    std::fprintf(stderr, "status %s of %d TICs: %s\n", mode.c_str(), tics, err.c_str());
    return measured;
  }
  movra_bench::printRounds("status " + mode + " " + std::to_string(tics), tics + tics / 10, "TIC",
                           result);
  measured.ok = movra_bench::spreadOf(result.ratio[1]).median <= kMaxRatio;
  measured.peakKiB = movra_bench::spreadOf(result.peakKiB[0]).median;
  return measured;
}

}  // namespace

int main(int argc, char** argv) {
  const movra_bench::WholeRunOptions options =
      movra_bench::wholeRunOptions(argc, argv, "status_minimal", "2000,100000");
  movra_bench::SizeSeries series;
  series.stem = "node";
  series.prepare = [](int tics, const std::string& root) {
    if (!makeNode(root, tics)) {
      std::fprintf(stderr, "cannot write the node under %s\n", root.c_str());
      return false;
    }
    movra_bench::settle();
    return true;
  };
  // The peak's bound holds at the largest size; the smaller ones show how it grows.
  series.measure = [&](int tics, const std::string& root, const std::string& mode,
                       bool* withinBound) -> std::optional<double> {
    const Measured m = compare(options, root, tics, mode, options.rounds);
    if (m.peakKiB == 0) return std::nullopt;
    *withinBound = m.ok || tics != options.sizes.back();
    return m.peakKiB;
  };
  series.growthWithin = [&](const std::string& mode, const std::vector<double>& peak) {
    const double growth = peak.back() - peak.front();
    std::printf("status %-6s movra peak at %ld less at %ld: %.0f KiB (fails above %.0f)\n",
                mode.c_str(), options.sizes.back(), options.sizes.front(), growth, kMaxGrowthKiB);
    return growth <= kMaxGrowthKiB;
  };
  return movra_bench::runSizeSeries(options, {"text", "json"}, series);
}
