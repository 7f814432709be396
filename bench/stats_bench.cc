// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// `movra stats --days 400` and `movra stats --days 400 --json` over a statistics record of N
// lines: the movra binary, run as a sysop runs it, against stats_minimal, which reads the record
// and splits its lines once (see whole_run.h for how the two are run and compared).
//
// The record has the lines of 400 days, oldest first: files tossed into 100 areas from 40 links
// and forwarded to them, as a hub's toss writes them. The goal is a second for a million lines;
// the run fails when movra's median at the largest size is past it by more than the machine's
// noise (bench/README.md), or when movra's peak grows by more than a MiB from the smallest size
// to the largest. The ratio to the yardstick is printed beside it.
//
//   stats_bench [--sizes=100000,1000000] [--rounds=5] [--movra=PATH] [--minimal=PATH]
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "size_series.h"
#include "whole_run.h"

namespace {

namespace fs = std::filesystem;
using movra_bench::writeWhole;

constexpr double kGoalSeconds = 1.0;
constexpr double kNoiseSeconds = 0.25;
constexpr int kDays = 400;
// Blocks of the record held at once, and the sums: nothing that grows with the record.
constexpr double kMaxGrowthKiB = 1024;

std::string configText(const std::string& root) {
  return "address 2:5020/1\n"
         "inboundDir " +
         root + "/in\noutbound " + root + "/out\nbusyBaseDir " + root + "/busy\nlogFileDir " +
         root + "/log\nstateDir " + root + "/state\n";
}

// `lines` lines over the last kDays days, evenly spaced.
std::string recordText(int lines) {
  const long long now = static_cast<long long>(std::time(nullptr));
  const long long first = now - kDays * 86400LL;
  std::string text;
  text.reserve(static_cast<size_t>(lines) * 72);
  char line[160];
  for (int i = 0; i < lines; ++i) {
    const long long time = first + (now - first) * i / lines;
    const bool tossed = i % 3 == 0;
    std::snprintf(line, sizeof line, "%lld %s AREA%02d 2:5020/%d %d job-%d-%d.%lld\n", time,
                  tossed ? "toss" : "forward", i / 3 % 100, 100 + (i % 40), 1000 + i % 500000,
                  100000 + i / 3 / 500, i / 3 % 500, time);
    text += line;
  }
  return text;
}

bool makeNode(const std::string& root, int lines) {
  std::error_code ec;
  for (const char* dir : {"in", "out", "busy", "log", "state"}) {
    fs::create_directories(root + "/" + dir, ec);
    if (ec) return false;
  }
  return writeWhole(root + "/movra.conf", configText(root)) &&
         writeWhole(root + "/state/stats.mvr", recordText(lines));
}

struct Measured {
  double seconds = -1;  // movra's median per run; negative when a run failed
  double peakKiB = 0;   // movra's median peak
};

Measured compare(const movra_bench::WholeRunOptions& programs, const std::string& root, int lines,
                 const std::string& mode, int rounds) {
  movra_bench::Side sides[2];
  sides[0].prepare = [&](std::vector<std::string>* args, std::vector<std::string>* env,
                         std::string*) {
    *args = {programs.movra, "-q", "stats", "--days", std::to_string(kDays)};
    if (mode == "json") args->push_back("--json");
    *env = {"CORVANE_CONFIG=" + root + "/movra.conf"};
    return true;
  };
  sides[0].check = [] { return std::string(); };
  sides[1].prepare = [&](std::vector<std::string>* args, std::vector<std::string>*, std::string*) {
    *args = {programs.minimal, root + "/state/stats.mvr"};
    return true;
  };
  sides[1].check = [] { return std::string(); };
  movra_bench::Rounds result;
  std::string err;
  Measured measured;
  if (!movra_bench::runRounds(sides, rounds, false, &result, &err)) {
    std::fprintf(stderr, "stats %s of %d lines: %s\n", mode.c_str(), lines, err.c_str());
    return measured;
  }
  movra_bench::printRounds("stats " + mode + " " + std::to_string(lines), lines, "line", result);
  measured.seconds = movra_bench::spreadOf(result.seconds[0]).median;
  measured.peakKiB = movra_bench::spreadOf(result.peakKiB[0]).median;
  return measured;
}

}  // namespace

int main(int argc, char** argv) {
  const movra_bench::WholeRunOptions options =
      movra_bench::wholeRunOptions(argc, argv, "stats_minimal", "100000,1000000");
  movra_bench::SizeSeries series;
  series.stem = "node";
  series.prepare = [](int lines, const std::string& root) {
    if (makeNode(root, lines)) return true;
    std::fprintf(stderr, "cannot write the node under %s\n", root.c_str());
    return false;
  };
  // The goal holds at the largest size; the smaller ones show how the time grows.
  series.measure = [&](int lines, const std::string& root, const std::string& mode,
                       bool* withinBound) -> std::optional<double> {
    const Measured m = compare(options, root, lines, mode, options.rounds);
    if (m.seconds < 0) return std::nullopt;
    if (lines != options.sizes.back()) return m.peakKiB;
    *withinBound = m.seconds <= kGoalSeconds + kNoiseSeconds;
    std::printf(
        "stats %-5s %d lines: %.3f s, goal %.2f s (failing above %.2f): %s\n", mode.c_str(), lines,
        m.seconds, kGoalSeconds, kGoalSeconds + kNoiseSeconds,
        *withinBound ? (m.seconds <= kGoalSeconds ? "kept" : "within the noise") : "MISSED");
    return m.peakKiB;
  };
  // The record is read block by block: the peak does not grow with it.
  series.growthWithin = [&](const std::string& mode, const std::vector<double>& peak) {
    const double growth = peak.back() - peak.front();
    std::printf("stats %-5s movra peak at %ld less at %ld: %.0f KiB (fails above %.0f)\n",
                mode.c_str(), options.sizes.back(), options.sizes.front(), growth, kMaxGrowthKiB);
    return growth <= kMaxGrowthKiB;
  };
  return movra_bench::runSizeSeries(options, {"text", "json"}, series);
}
