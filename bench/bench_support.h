// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What every benchmark program shares: one temporary directory for the process, and a main
// that gives a short default minimum time (so that a full run stays short; the flag still
// overrides it) and opens the message-base library around the run.
#ifndef MOVRA_BENCH_BENCH_SUPPORT_H_
#define MOVRA_BENCH_BENCH_SUPPORT_H_

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/api.h"

namespace movra_bench {

// One temporary directory for the process, removed when runBenchmarks ends.
inline const std::string& benchDir() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "movra-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::string();
    return pattern;
  }();
  return dir;
}

// Runs the registered benchmarks; `registerAll` (when given) registers more first.
inline int runBenchmarks(int argc, char** argv, const char* defaultMinTime,
                         void (*registerAll)() = nullptr) {
  std::vector<char*> args(argv, argv + argc);
  std::string minTime = std::string("--benchmark_min_time=") + defaultMinTime;
  bool given = false;
  for (int i = 1; i < argc; ++i) {
    given = given || std::string(argv[i]).rfind("--benchmark_min_time", 0) == 0;
  }
  if (!given) args.insert(args.begin() + 1, minTime.data());
  int count = static_cast<int>(args.size());
  msgbase::MINF minf;
  minf.def_zone = 2;
  if (msgbase::MsgOpenApi(minf) != 0) {
    std::fputs("MsgOpenApi failed\n", stderr);
    return 1;
  }
  if (registerAll) registerAll();
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  msgbase::MsgCloseApi();
  if (!benchDir().empty()) {
    std::error_code ec;
    std::filesystem::remove_all(benchDir(), ec);
  }
  return 0;
}

}  // namespace movra_bench

#endif  // MOVRA_BENCH_BENCH_SUPPORT_H_
