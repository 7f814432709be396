// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The FileFix robot: movra::filefixScan of a netmail area full of requests, for each backend,
// against reading the same area's headers once; and one "+*" request on nodes of growing size.
//
// The generated node has 1,000 file areas with 10 subscribers each and 100 links, each with a
// robot password. The robot area holds N requests (N is 2,500, 5,000 and 10,000), request i
// from link i % 100 with the right password: half of them "%list", half "+AREAnnnn" for an
// area the link mostly does not have yet (one in ten it has, and is told so). Every request
// gets a reply written into the same area, every "+" that adds a subscription rewrites the
// configuration, and the scan marks each request as received: so every iteration generates
// the configuration and the area afresh before anything is timed. The three sizes show whether
// the time per request stays flat, which it must: a reply may not cost more in a fuller area.
//
// The "+*" case is one request from one link on a node of 2,500, 5,000 and 10,000 areas: it
// subscribes the link to every area it may have, with one pass over the configuration, and
// must take time in proportion to the configuration's size.
//
// Each iteration times a baseline next to the operation so that both see the same machine: for
// the scan, every message of the area opened and its header read (as msgbase_bench does); for
// "+*", the configuration file read line by line. The "ratio" counter is operation time over
// baseline time and is what bench/README.md bounds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "corvane/config_reader.h"
#include "filefix/scan.h"
#include "frame/startup.h"
#include "msgbase/api.h"
#include "run/command_line.h"
#include "run/context.h"

#include "bench_support.h"
#include "robot_node.h"

namespace {

namespace fs = std::filesystem;
using namespace msgbase;

using movra_bench::benchDir;
using namespace movra_bench;

// The baseline of "+*": the configuration read line by line, every line touched.
size_t readLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  size_t touched = 0;
  while (std::getline(in, line)) touched += line.size() + (line.empty() ? 0 : line[0]);
  return touched;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The scan of the node's robot area, timed; the configuration is read first, untimed, as the
// program reads it at start-up. Its seconds, or a negative value with `err`.
double timeScan(const Node& node, std::string* err) {
  std::unique_ptr<corvane::Config> config;
  if (corvane::readConfig(node.config, &config, err) != corvane::ConfigStatus::kOk) return -1;
  movra::fillDefaults(*config);
  movra::CommandLine commandLine;
  commandLine.quiet = true;
  commandLine.doScan = true;
  const std::string version = "movra robot_bench";
  auto start = std::chrono::steady_clock::now();
  {
    movra::RunContext context{*config, commandLine, version};
    movra::Delivery delivery{context};
    movra::scanCommand(delivery);
  }
  double seconds = secondsSince(start);
  corvane::disposeConfig(config);
  return seconds;
}

// How many areas of the configuration at `path` have link 0 as a subscriber; -1 when it
// cannot be read.
int areasOfLinkZero(const std::string& path) {
  std::unique_ptr<corvane::Config> config;
  std::string err;
  if (corvane::readConfig(path, &config, &err) != corvane::ConfigStatus::kOk) return -1;
  int count = 0;
  for (const corvane::FileArea& area : config->fileAreas) {
    for (const corvane::Subscriber& s : area.subscribers) {
      if (s.link() && s.link()->address.node == kFirstLinkNode) {
        ++count;
        break;
      }
    }
  }
  corvane::disposeConfig(config);
  return count;
}

void BM_Scan(benchmark::State& state, const Backend& backend) {
  int requests = static_cast<int>(state.range(0));
  if (benchDir().empty()) return state.SkipWithError("cannot create a temp directory");
  Node node =
      nodeAt(benchDir() + "/scan-" + backend.name + "-" + std::to_string(requests), backend);
  double scanSeconds = 0, baseSeconds = 0;
  for (auto _ : state) {
    if (!makeNode(node, backend, kScanAreas, requests)) {
      return state.SkipWithError("cannot generate the node");
    }
    auto start = std::chrono::steady_clock::now();
    uint32_t read = readHeaders(node, backend);
    baseSeconds += secondsSince(start);
    if (read != static_cast<uint32_t>(requests)) return state.SkipWithError("requests missing");

    std::string err;
    double seconds = timeScan(node, &err);
    if (seconds < 0) return state.SkipWithError(err.c_str());
    scanSeconds += seconds;
    state.SetIterationTime(seconds);
    if (readHeaders(node, backend) != 2 * static_cast<uint32_t>(requests)) {
      return state.SkipWithError("not every request got its reply");
    }
  }
  double n = static_cast<double>(state.iterations()) * requests;
  state.counters["ratio"] = scanSeconds / baseSeconds;
  state.counters["us_per_request"] = scanSeconds * 1e6 / n;
  state.counters["base_us_per_request"] = baseSeconds * 1e6 / n;
}

void BM_SubscribeAll(benchmark::State& state) {
  int areas = static_cast<int>(state.range(0));
  const Backend& backend = kBackends[0];
  if (benchDir().empty()) return state.SkipWithError("cannot create a temp directory");
  Node node = nodeAt(benchDir() + "/all-" + std::to_string(areas), backend);
  double seconds = 0, baseSeconds = 0;
  for (auto _ : state) {
    if (!makeNode(node, backend, areas, 0)) return state.SkipWithError("cannot generate the node");
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(readLines(node.config));
    baseSeconds += secondsSince(start);

    std::string err;
    double elapsed = timeScan(node, &err);
    if (elapsed < 0) return state.SkipWithError(err.c_str());
    seconds += elapsed;
    state.SetIterationTime(elapsed);
    if (readHeaders(node, backend) != 2 || areasOfLinkZero(node.config) != areas) {
      return state.SkipWithError("the link was not subscribed to every area");
    }
  }
  double n = static_cast<double>(state.iterations()) * areas;
  state.counters["ratio"] = seconds / baseSeconds;
  state.counters["us_per_area"] = seconds * 1e6 / n;
  state.counters["base_us_per_area"] = baseSeconds * 1e6 / n;
}

void registerAll() {
  for (const Backend& backend : kBackends) {
    benchmark::RegisterBenchmark((std::string("BM_Scan/") + backend.name).c_str(), BM_Scan, backend)
        ->Arg(2500)
        ->Arg(5000)
        ->Arg(10000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_SubscribeAll", BM_SubscribeAll)
      ->Arg(2500)
      ->Arg(5000)
      ->Arg(10000)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  return movra_bench::runBenchmarks(argc, argv, "0.5", registerAll);
}
