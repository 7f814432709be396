// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What the whole-run benchmarks share: they time the movra binary as a sysop runs it against a
// small program that does only the unavoidable work, both as separate processes on the same
// machine in the same call, in alternating order (A B, B A, ...) so that a drift of the
// machine's speed hits both sides alike. Each round prepares both sides (not timed), lets the
// file system settle, runs them, checks their work and keeps the wall time and the peak
// resident size (getrusage of the child) of each; the summary is the median with the range.
#ifndef MOVRA_BENCH_WHOLE_RUN_H_
#define MOVRA_BENCH_WHOLE_RUN_H_

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"

extern char** environ;

namespace movra_bench {

struct ProcessRun {
  double seconds = -1;
  long peakKiB = 0;
  std::string error;  // empty when the program ran and exited with 0
};

// Runs `argv` with `env` added to the environment, its output thrown away, and waits for it.
// It runs under peak_rss, so that its peak size is its own and not this program's.
inline ProcessRun runProcess(const std::vector<std::string>& argv,
                             const std::vector<std::string>& env) {
  ProcessRun run;
  const std::string report = benchDir() + "/peak_rss.out";
  std::vector<std::string> command = {BENCH_BIN_DIR "/peak_rss", report};
  command.insert(command.end(), argv.begin(), argv.end());
  std::vector<char*> args, envp;
  for (const std::string& a : command) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    run.error = command[0] + ": " + std::strerror(rc);
    return run;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      run.error = std::string("waitpid: ") + std::strerror(errno);
      return run;
    }
  }
  std::FILE* file = std::fopen(report.c_str(), "r");
  int commandStatus = -1;
  bool read =
      file && std::fscanf(file, "%lf %ld %d", &run.seconds, &run.peakKiB, &commandStatus) == 3;
  if (file) std::fclose(file);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !read) {
    run.error = "cannot run " + argv[0];
  } else if (!WIFEXITED(commandStatus) || WEXITSTATUS(commandStatus) != 0) {
    run.error = argv[0] + " ended with status " + std::to_string(commandStatus);
  }
  return run;
}

// Lets the file system forget earlier deletions before a timed run. Without a journal (as on
// the development machine) ext4 does not hand out an inode freed in the last 5 seconds, and
// skipping those makes every create slower: a run right after a big removal would pay for
// it. sync() cleans the blocks, the pause ends the 5 seconds.
inline void settle() {
  sync();
  std::this_thread::sleep_for(std::chrono::seconds(6));
}

struct Spread {
  double median = 0, min = 0, max = 0;
};

inline Spread spreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  s.min = values.front();
  s.max = values.back();
  return s;
}

// One side of a comparison: `prepare` lays out its work (not timed) and returns the command
// and environment to run; `check` tells, after the run, what was not done (empty: all).
struct Side {
  std::function<bool(std::vector<std::string>* argv, std::vector<std::string>* env,
                     std::string* err)>
      prepare;
  std::function<std::string()> check;
  std::function<void()> cleanUp;
};

// Side 0 is movra, the others are yardsticks; most benchmarks have one.
constexpr int kMaxSides = 3;

struct Rounds {
  std::vector<double> seconds[kMaxSides];
  std::vector<double> peakKiB[kMaxSides];
  std::vector<double> ratio[kMaxSides];  // side 0 over side s, round by round
};

// `rounds` rounds of the first `count` sides in rotating order (A B, B A for two). False with
// `err` at the first failure.
inline bool runRounds(Side sides[], int rounds, bool settleFirst, Rounds* out, std::string* err,
                      int count = 2) {
  for (int round = 0; round < rounds; ++round) {
    double seconds[kMaxSides];
    for (int turn = 0; turn < count; ++turn) {
      int side = (round + turn) % count;
      std::vector<std::string> argv, env;
      if (!sides[side].prepare(&argv, &env, err)) return false;
      if (settleFirst) settle();
      ProcessRun run = runProcess(argv, env);
      std::string missing = run.error.empty() ? sides[side].check() : run.error;
      if (sides[side].cleanUp) sides[side].cleanUp();
      if (!missing.empty()) {
        *err = missing;
        return false;
      }
      seconds[side] = run.seconds;
      out->seconds[side].push_back(run.seconds);
      out->peakKiB[side].push_back(static_cast<double>(run.peakKiB));
    }
    for (int side = 1; side < count; ++side) out->ratio[side].push_back(seconds[0] / seconds[side]);
  }
  return true;
}

// One line of the report: the work, the median time of movra and of the yardstick `side` with
// the range, the ratio, the peak sizes.
inline void printRounds(const std::string& work, double units, const char* unit, const Rounds& r,
                        int side = 1) {
  Spread a = spreadOf(r.seconds[0]), b = spreadOf(r.seconds[side]), q = spreadOf(r.ratio[side]);
  Spread pa = spreadOf(r.peakKiB[0]), pb = spreadOf(r.peakKiB[side]);
  double per = 1e6 / units;
  std::printf(
      "%-22s movra %9.1f us/%s (%.1f-%.1f)  bare %9.1f (%.1f-%.1f)  ratio %.2f (%.2f-%.2f)  "
      "peak %.0f KiB (bare %.0f)\n",
      work.c_str(), a.median * per, unit, a.min * per, a.max * per, b.median * per, b.min * per,
      b.max * per, q.median, q.min, q.max, pa.max, pb.max);
  std::fflush(stdout);
}

// Writes `size` bytes of `data` as the whole content of the file at `path`.
inline bool writeWhole(const std::string& path, const void* data, size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, data, size) == static_cast<ssize_t>(size);
  return ::close(fd) == 0 && ok;
}

inline bool writeWhole(const std::string& path, const std::string& text) {
  return writeWhole(path, text.data(), text.size());
}

// Whether the median ratio of movra over the yardstick `side` keeps to `bound`, missed by no
// more than `noise` (what the machine's noise moves a median by on its own); prints the verdict.
inline bool keepsBound(const std::string& work, const Rounds& r, double bound, double noise,
                       int side = 1) {
  const double median = spreadOf(r.ratio[side]).median;
  const bool kept = median <= bound + noise;
  std::printf("%-22s ratio %.2f, bound %.2f (failing above %.2f): %s\n", work.c_str(), median,
              bound, bound + noise,
              kept ? (median <= bound ? "kept" : "within the noise") : "MISSED");
  std::fflush(stdout);
  return kept;
}

// The value of `--name=VALUE` among the arguments, or `fallback`.
inline std::string option(int argc, char** argv, const std::string& name,
                          const std::string& fallback = "") {
  std::string prefix = "--" + name + "=";
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind(prefix, 0) == 0) return argv[i] + prefix.size();
  }
  return fallback;
}

// The comma-separated items of `text`.
inline std::vector<std::string> items(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// The comma-separated numbers of `text`.
inline std::vector<long> numbers(const std::string& text) {
  std::vector<long> out;
  for (const std::string& item : items(text)) out.push_back(std::atol(item.c_str()));
  return out;
}

// What a whole-run benchmark takes from its command line: --movra, --minimal (the yardstick,
// by default `minimal` in the build directory), --rounds (5) and --sizes (`sizes`).
struct WholeRunOptions {
  std::string movra, minimal;
  int rounds = 5;
  std::vector<long> sizes;
};

inline WholeRunOptions wholeRunOptions(int argc, char** argv, const std::string& minimal,
                                       const std::string& sizes) {
  WholeRunOptions o;
  o.movra = option(argc, argv, "movra", MOVRA_BINARY);
  o.minimal = option(argc, argv, "minimal", BENCH_BIN_DIR "/" + minimal);
  o.rounds = std::atoi(option(argc, argv, "rounds", "5").c_str());
  o.sizes = numbers(option(argc, argv, "sizes", sizes));
  return o;
}

}  // namespace movra_bench

#endif  // MOVRA_BENCH_WHOLE_RUN_H_
