// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The main of a whole-run benchmark over node sizes: for each size a directory of its own is laid
// out, each mode is measured on it, and in the end each mode's figures are compared from the
// smallest size to the largest. It fails (1) when a size cannot be laid out or measured, and
// with a missed bound says so and returns 1 after the summary.
#ifndef MOVRA_BENCH_SIZE_SERIES_H_
#define MOVRA_BENCH_SIZE_SERIES_H_

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "bench_support.h"
#include "whole_run.h"

namespace movra_bench {

struct SizeSeries {
  const char* stem;  // a size's directory: <benchDir>/<stem>-<size>
  // Lays out what `size` needs in `dir`; false (printed why) when it cannot.
  std::function<bool(int size, const std::string& dir)> prepare;
  // The figure of `mode` at `size`, or nothing after a failure (printed); `withinBound` false
  // when a bound of this size is missed.
  std::function<std::optional<double>(int size, const std::string& dir, const std::string& mode,
                                      bool* withinBound)>
      measure;
  // Prints how the figures of `mode`, one per size, grow; false when that misses its bound.
  std::function<bool(const std::string& mode, const std::vector<double>& figures)> growthWithin;
};

inline int runSizeSeries(const WholeRunOptions& options, const std::vector<std::string>& modes,
                         const SizeSeries& series) {
  const std::string base = benchDir();
  if (base.empty() || options.sizes.empty()) return 1;
  int status = 0;
  std::map<std::string, std::vector<double>> figures;
  for (long size : options.sizes) {
    const int n = static_cast<int>(size);
    const std::string dir = base + "/" + series.stem + "-" + std::to_string(n);
    if (!series.prepare(n, dir)) return 1;
    for (const std::string& mode : modes) {
      bool withinBound = true;
      const std::optional<double> figure = series.measure(n, dir, mode, &withinBound);
      if (!figure) return 1;
      if (!withinBound) status = 1;
      figures[mode].push_back(*figure);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  for (const auto& [mode, values] : figures) {
    if (!series.growthWithin(mode, values)) status = 1;
  }
  if (status != 0) std::puts("FAILED: a bound is missed by more than the machine's noise");
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  return status;
}

}  // namespace movra_bench

#endif  // MOVRA_BENCH_SIZE_SERIES_H_
