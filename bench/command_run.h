// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What the benchmarks that run one of movra's commands in their own process share: the node's
// configuration read with start-up's defaults, a quiet command line, and the command timed in a
// run context of its own.
#ifndef MOVRA_BENCH_COMMAND_RUN_H_
#define MOVRA_BENCH_COMMAND_RUN_H_

#include <chrono>
#include <memory>
#include <string>
#include <type_traits>

#include "corvane/config.h"
#include "corvane/config_reader.h"
#include "deliver/delivery.h"
#include "frame/startup.h"
#include "run/command_line.h"
#include "run/context.h"

namespace movra_bench {

inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class CommandRun {
 public:
  explicit CommandRun(std::string version) : version_(std::move(version)) {
    commandLine.quiet = true;
  }
  ~CommandRun() {
    if (config) corvane::disposeConfig(config);
  }
  CommandRun(const CommandRun&) = delete;
  CommandRun& operator=(const CommandRun&) = delete;

  // Reads the configuration at `path`; false with `err` when it does not read.
  bool load(const std::string& path, std::string* err) {
    if (corvane::readConfig(path, &config, err) != corvane::ConfigStatus::kOk) return false;
    movra::fillDefaults(*config);
    return true;
  }

  // The seconds `command` takes; it works with the run context or with the delivery.
  template <typename WorksWith>
  double timed(void (*command)(WorksWith&)) {
    const auto start = std::chrono::steady_clock::now();
    {
      movra::RunContext context{*config, commandLine, version_};
      movra::Delivery delivery{context};
      if constexpr (std::is_same_v<WorksWith, movra::Delivery>) {
        command(delivery);
      } else {
        command(context);
      }
    }
    return secondsSince(start);
  }

  std::unique_ptr<corvane::Config> config;
  movra::CommandLine commandLine;  // the command's flag is the caller's to set

 private:
  std::string version_;
};

}  // namespace movra_bench

#endif  // MOVRA_BENCH_COMMAND_RUN_H_
