// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The dupe base: loading a base of N entries at the start of a toss, and the look-up and append
// that every tossed file costs, each against the bare operation underneath it.
//
// N is 250,000 and 1,000,000; a million entries (a big hub keeping a long history) is the case
// that matters, the smaller size shows whether loading grows linearly and look-ups stay flat.
// The base is written once per size through DupeBase::add, one entry per tossed file a few
// seconds apart, with names, sizes and CRCs as a file echo carries them.
//
// - BM_Load/N: each iteration reads the whole file with read(2) in 1 MiB blocks (the baseline),
//   then opens it with DupeBase::open, which checks every record and builds the table.
// - BM_Toss/N: per simulated toss, the key of a file (half of them in the base), the look-up
//   and, for the new half, the append; in batches of 20,000, against the baseline of one
//   16-byte write(2) per new file at the end of a plain file. The base is a copy, so that the
//   load benchmark always reads N entries.
// - BM_Growth: whether loading is linear and looking up flat. Each iteration is one round that
//   opens both bases, the smaller first in odd rounds and the larger first in even ones, each
//   with the CPU's caches swept first (a toss opens the base once, cold), then looks up the same
//   keys in each. The program exits 1 when the median over the rounds of the load time at
//   1,000,000 over that at 250,000, or of the look-up time, is past its bound by more than this
//   shared machine's noise.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dupe/dupe_base.h"

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;
using movra_bench::benchDir;

constexpr int64_t kStart = 1'800'000'000;
constexpr int64_t kHistory = 3650LL * 86400;
constexpr int kBatch = 20000;
constexpr int kSmall = 250000, kLarge = 1000000;
constexpr int kLookups = 200000;
constexpr int kRounds = 41;
constexpr double kGrowthBound = 4.5;  // for 4 times the entries
constexpr double kLookupBound = 2.0;
constexpr double kNoise = 1.1;  // how far the median of the rounds moves between calls here

std::vector<double> loadGrowths, lookupGrowths;

struct FileOfEcho {
  std::string area, name;
  uint32_t size, crc;
};

FileOfEcho fileNumber(int64_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "F%07lld.ZIP", static_cast<long long>(i));
  return {"FECHO.AREA" + std::to_string(i % 500), name, static_cast<uint32_t>(10000 + i % 90000),
          static_cast<uint32_t>(i * 2654435761u)};
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The base of `entries` entries, written on first use and kept for the process.
const std::string* baseFor(int entries, double* fillSeconds) {
  static std::map<int, std::pair<std::string, double>> bases;
  auto found = bases.find(entries);
  if (found == bases.end()) {
    if (benchDir().empty()) return nullptr;
    std::string path = benchDir() + "/dupes-" + std::to_string(entries) + ".mvr";
    movra::DupeBase base;
    movra::DupeBase::LoadReport report;
    std::string err;
    if (!base.open(path, kStart, kHistory, &report, &err)) return nullptr;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < entries; ++i) {
      FileOfEcho f = fileNumber(i);
      if (!base.add(base.keyOf(f.area, f.name, f.size, f.crc), kStart + i * 3, &err)) {
        return nullptr;
      }
    }
    found = bases.emplace(entries, std::make_pair(path, secondsSince(start))).first;
  }
  *fillSeconds = found->second.second;
  return &found->second.first;
}

size_t readWhole(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::vector<char> block(1 << 20);
  size_t total = 0;
  for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;) total += block[0] + n;
  ::close(fd);
  return total;
}

int64_t endOfFill(int entries) {
  return kStart + int64_t{entries} * 3;
}

void BM_Load(benchmark::State& state) {
  int entries = static_cast<int>(state.range(0));
  double fillSeconds = 0;
  const std::string* path = baseFor(entries, &fillSeconds);
  if (!path) return state.SkipWithError("cannot write the base");
  double loadSeconds = 0, baseSeconds = 0;
  size_t memory = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(readWhole(*path));
    baseSeconds += secondsSince(start);

    start = std::chrono::steady_clock::now();
    movra::DupeBase base;
    movra::DupeBase::LoadReport report;
    std::string err;
    bool opened = base.open(*path, endOfFill(entries), kHistory, &report, &err);
    double seconds = secondsSince(start);
    loadSeconds += seconds;
    state.SetIterationTime(seconds);
    if (!opened || report.entries != static_cast<size_t>(entries) || report.compacted) {
      return state.SkipWithError(opened ? "the base lost entries" : err.c_str());
    }
    memory = base.memoryBytes();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  double n = static_cast<double>(state.iterations());
  state.counters["ratio"] = loadSeconds / baseSeconds;
  state.counters["load_ms"] = loadSeconds * 1e3 / n;
  state.counters["base_ms"] = baseSeconds * 1e3 / n;
  state.counters["table_MB"] = static_cast<double>(memory) / 1e6;
  state.counters["bytes_per_entry"] = static_cast<double>(memory) / entries;
  state.counters["file_MB"] = static_cast<double>(fs::file_size(*path)) / 1e6;
  state.counters["maxrss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
  state.counters["fill_us_per_entry"] = fillSeconds * 1e6 / entries;
}

void BM_Toss(benchmark::State& state) {
  int entries = static_cast<int>(state.range(0));
  double fillSeconds = 0;
  const std::string* original = baseFor(entries, &fillSeconds);
  if (!original) return state.SkipWithError("cannot write the base");
  std::string path = *original + ".copy";
  std::string plain = benchDir() + "/plain-" + std::to_string(entries);
  std::error_code ec;
  fs::copy_file(*original, path, fs::copy_options::overwrite_existing, ec);
  if (ec) return state.SkipWithError("cannot copy the base");
  int64_t now = endOfFill(entries);
  movra::DupeBase base;
  movra::DupeBase::LoadReport report;
  std::string err;
  if (!base.open(path, now, kHistory, &report, &err)) return state.SkipWithError(err.c_str());
  int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return state.SkipWithError("cannot make the plain file");

  double tossSeconds = 0, baseSeconds = 0;
  int64_t next = entries;  // the next new file
  size_t dupes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    char record[16] = {};
    for (int i = 0; i < kBatch / 2; ++i) {
      if (::write(fd, record, sizeof record) != sizeof record) {
        return state.SkipWithError("cannot write the plain file");
      }
    }
    baseSeconds += secondsSince(start);

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) {
      // Even: a file tossed before; odd: a new one.
      FileOfEcho f = fileNumber(i % 2 == 0 ? (next * 7919 + i) % entries : next++);
      uint64_t key = base.keyOf(f.area, f.name, f.size, f.crc);
      if (base.contains(key, now)) {
        ++dupes;
      } else if (!base.add(key, now, &err)) {
        return state.SkipWithError(err.c_str());
      }
    }
    double seconds = secondsSince(start);
    tossSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  ::close(fd);
  double n = static_cast<double>(state.iterations()) * kBatch;
  if (dupes != static_cast<size_t>(n / 2)) return state.SkipWithError("dupes missed");
  state.counters["ratio"] = tossSeconds / baseSeconds;
  state.counters["us_per_toss"] = tossSeconds * 1e6 / n;
  state.counters["us_per_new_file"] = tossSeconds * 1e6 / (n / 2);
  state.counters["base_us_per_write"] = baseSeconds * 1e6 / (n / 2);
}

// Touches a buffer larger than the last-level cache, so that what is measured next starts cold.
void sweepCaches() {
  static std::vector<char> buffer(128 << 20);
  for (size_t i = 0; i < buffer.size(); i += 64) ++buffer[i];
  benchmark::ClobberMemory();
}

struct Timed {
  double loadSeconds = 0, lookupSeconds = 0;
};

// Opens the base of `entries` cold, then looks up kLookups keys, half of them in the base.
bool timeBase(int entries, Timed* timed, std::string* err) {
  double fillSeconds = 0;
  const std::string* path = baseFor(entries, &fillSeconds);
  if (!path) {
    *err = "cannot write the base";
    return false;
  }
  sweepCaches();
  auto start = std::chrono::steady_clock::now();
  movra::DupeBase base;
  movra::DupeBase::LoadReport report;
  int64_t now = endOfFill(entries);
  if (!base.open(*path, now, kHistory, &report, err)) return false;
  timed->loadSeconds = secondsSince(start);
  start = std::chrono::steady_clock::now();
  size_t found = 0;
  for (int i = 0; i < kLookups; ++i) {
    FileOfEcho f = fileNumber(i % 2 == 0 ? (int64_t{i} * 7919) % entries : entries + i);
    found += base.contains(base.keyOf(f.area, f.name, f.size, f.crc), now);
  }
  timed->lookupSeconds = secondsSince(start);
  if (found != kLookups / 2) *err = "look-ups missed";
  return found == kLookups / 2;
}

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void BM_Growth(benchmark::State& state) {
  std::string err;
  for (auto _ : state) {
    bool smallFirst = loadGrowths.size() % 2 == 0;
    Timed small, large;
    bool ok = smallFirst ? timeBase(kSmall, &small, &err) && timeBase(kLarge, &large, &err)
                         : timeBase(kLarge, &large, &err) && timeBase(kSmall, &small, &err);
    if (!ok) return state.SkipWithError(err.c_str());
    state.SetIterationTime(small.loadSeconds + large.loadSeconds);
    loadGrowths.push_back(large.loadSeconds / small.loadSeconds);
    lookupGrowths.push_back(large.lookupSeconds / small.lookupSeconds);
  }
  auto [loadMin, loadMax] = std::minmax_element(loadGrowths.begin(), loadGrowths.end());
  auto [lookupMin, lookupMax] = std::minmax_element(lookupGrowths.begin(), lookupGrowths.end());
  state.counters["load_growth"] = medianOf(loadGrowths);
  state.counters["load_growth_min"] = *loadMin;
  state.counters["load_growth_max"] = *loadMax;
  state.counters["lookup_growth"] = medianOf(lookupGrowths);
  state.counters["lookup_growth_min"] = *lookupMin;
  state.counters["lookup_growth_max"] = *lookupMax;
}

BENCHMARK(BM_Load)->Arg(250000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Toss)->Arg(250000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Growth)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = movra_bench::runBenchmarks(argc, argv, "1");
  if (result != 0 || loadGrowths.empty()) return result;
  double load = medianOf(loadGrowths), lookup = medianOf(lookupGrowths);
  std::printf(
      "dupe base, %d over %d entries: load %.2fx (bound %.1f), look-up %.2fx (bound %.1f)\n",
      kLarge, kSmall, load, kGrowthBound, lookup, kLookupBound);
  return load > kGrowthBound * kNoise || lookup > kLookupBound * kNoise ? 1 : 0;
}
