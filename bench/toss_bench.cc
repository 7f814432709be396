// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Tossing a big inbound: the movra binary, run as a sysop runs it, against toss_minimal, a
// small C program doing only the bare file work any ticker must do, on the same machine and
// file system in the same call (see whole_run.h for how the two are run and compared).
//
// The generated node has N received files of 100 KiB with one TIC file each in one inbound,
// 100 file areas (one in ten passthrough) and 21 links: the sender and 20 downlinks
// subscribed to every area, each with a normal-flavour flow file in a BSO outbound. TIC
// files for links go to ticOutDir; the log is open at the default level ("*"), the lock file
// advisory, as on the sample node; there is no announce area and no unpacker. The received
// files are written once per size and hard-linked into a fresh node for every run.
//
// Each size is measured for each way of making the work durable (--sync): syncfs (the default)
// and fsync (movra with syncEachFile; some 20 times slower), each against the yardstick making
// its work durable the same way once per batch of as many files as movra's batch, and no
// (syncWrites no, nothing synced). The yardstick makes the toss's three commits of a batch: after
// checking the batch's files, after placing them and after forwarding them.
//
//   toss_bench [--sizes=1000,10000] [--sync=syncfs,no] [--rounds=5] [--bound=1.05]
//              [--noise=0.20] [--batch=N] [--movra=PATH] [--minimal=PATH]
// The run fails (exit 1) when a syncfs row's median ratio is above bound + noise.
//   toss_bench --make-node=DIR [--tics=N]    lays out one node and stops, for a profiler:
//       CORVANE_CONFIG=DIR/movra.conf strace -c movra toss
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "intake/toss_batch.h"
#include "whole_run.h"

namespace {

namespace fs = std::filesystem;
using movra_bench::option;
using movra_bench::writeWhole;

constexpr int kAreas = 100;
constexpr int kPassEvery = 10;  // areas 0, 10, 20, ... are passthrough
constexpr int kDownlinks = 20;
constexpr size_t kFileSize = 100 * 1024;
constexpr unsigned kSender = 2;  // 2:5020/2 sends; 2:5020/3 .. /22 receive

std::string areaName(int area) {
  char name[16];
  std::snprintf(name, sizeof name, "AREA%03d", area);
  return name;
}

std::string fileName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%07d.ZIP", i);
  return name;
}

std::string ticName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "T%07d.TIC", i);
  return name;
}

std::string flowName(int link, const char* ext) {
  char name[32];
  std::snprintf(name, sizeof name, "139c%04x.%s", kSender + 1 + link, ext);  // net 5020
  return name;
}

// The configuration lines that make movra sync as `sync` names it.
std::string syncSetting(const std::string& sync) {
  if (sync == "fsync") return "syncEachFile yes\n";
  return sync == "no" ? "syncWrites no\n" : "";
}

std::string configText(const std::string& root, const std::string& sync) {
  std::string out;
  out += "address 2:5020/1\n";
  out += syncSetting(sync);
  out += "outbound " + root + "/out\n";
  out += "inboundDir " + root + "/in\n";
  out += "fileAreaBaseDir " + root + "/files\n";
  out += "passFileAreaDir " + root + "/pass\n";
  out += "busyBaseDir " + root + "/busy\n";
  out += "ticOutDir " + root + "/ticout\n";
  out += "logFileDir " + root + "/log\n";
  out += "lockFile " + root + "/movra.lock\n";
  out += "advisoryLock yes\n";
  std::string subscribers;
  for (unsigned node = kSender; node <= kSender + kDownlinks; ++node) {
    out += "Link 2:5020/" + std::to_string(node) + "\n";
    out += "  ticPassword pw" + std::to_string(node) + "\n";
    subscribers += " 2:5020/" + std::to_string(node);
  }
  for (int area = 0; area < kAreas; ++area) {
    std::string dir = area % kPassEvery ? root + "/files/" + areaName(area) : "passthrough";
    out += "FileArea " + areaName(area) + " " + dir + " -d \"Bench area " + std::to_string(area) +
           "\"" + subscribers + "\n";
  }
  return out;
}

// The received files and their TICs in `dir`; file i goes to area i % 100.
bool writeInbound(const std::string& dir, int tics) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::vector<unsigned char> content(kFileSize);
  std::mt19937_64 random(20261222);
  for (size_t i = 0; i < content.size(); i += 8) {
    uint64_t word = random();
    std::memcpy(content.data() + i, &word, std::min<size_t>(8, content.size() - i));
  }
  for (int i = 0; i < tics; ++i) {
    std::memcpy(content.data(), &i, sizeof i);  // every file different
    char crcText[16];
    std::snprintf(crcText, sizeof crcText, "%08lX", crc32_z(0, content.data(), content.size()));
    std::string tic = "Area " + areaName(i % kAreas) + "\r\nFile " + fileName(i) +
                      "\r\nDesc Bench file " + std::to_string(i) + "\r\nSize " +
                      std::to_string(kFileSize) + "\r\nCrc " + crcText +
                      "\r\nFrom 2:5020/2\r\nOrigin 2:222/2\r\nPw pw2\r\nSeenby 2:222/2\r\n"
                      "Seenby 2:5020/2\r\nPath 2:222/2 1766361600 Mon Dec 22 00:00:00 2025 UTC\r\n";
    if (!writeWhole(dir + "/" + fileName(i), content.data(), content.size()) ||
        !writeWhole(dir + "/" + ticName(i), tic)) {
      return false;
    }
  }
  return true;
}

// A node under `root` (fresh) whose inbound holds hard links to the files of `inbound`.
bool makeNode(const std::string& root, const std::string& inbound, int tics,
              const std::string& sync) {
  std::error_code ec;
  for (const char* dir : {"in", "out", "pass", "busy", "ticout", "log"}) {
    fs::create_directories(root + "/" + dir, ec);
    if (ec) return false;
  }
  for (int area = 0; area < kAreas; ++area) {
    if (area % kPassEvery) fs::create_directories(root + "/files/" + areaName(area), ec);
    if (ec) return false;
  }
  if (!writeWhole(root + "/movra.conf", configText(root, sync))) return false;
  for (int i = 0; i < tics; ++i) {
    for (const std::string& name : {fileName(i), ticName(i)}) {
      if (::link((inbound + "/" + name).c_str(), (root + "/in/" + name).c_str()) != 0) {
        return false;
      }
    }
  }
  return true;
}

size_t entriesIn(const std::string& dir) {
  size_t count = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) ++count;
  return count;
}

size_t linesIn(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return 0;
  size_t lines = 0;
  for (int c; (c = std::fgetc(file)) != EOF;) lines += c == '\n';
  std::fclose(file);
  return lines;
}

// Empty when the run did all its work: `left` entries in the inbound, a TIC file per file and
// downlink, `linesPerFile` lines per file in every downlink's flow file, no busy file left.
std::string checkDone(const std::string& root, int tics, size_t left, size_t linesPerFile) {
  if (size_t found = entriesIn(root + "/in"); found != left) {
    return std::to_string(found) + " entries left in the inbound, not " + std::to_string(left);
  }
  size_t expected = static_cast<size_t>(tics) * kDownlinks;
  if (size_t written = entriesIn(root + "/ticout"); written != expected) {
    return std::to_string(written) + " TIC files written, not " + std::to_string(expected);
  }
  for (int link = 0; link < kDownlinks; ++link) {
    std::string flow = root + "/out/" + flowName(link, "flo");
    if (size_t lines = linesIn(flow); lines != linesPerFile * static_cast<size_t>(tics)) {
      return flow + " has " + std::to_string(lines) + " lines";
    }
  }
  if (size_t out = entriesIn(root + "/out"); out != kDownlinks) {
    return std::to_string(out) + " entries in the outbound, not only the flow files";
  }
  return "";
}

struct Programs {
  std::string movra, minimal;
};

// `rounds` rounds of movra against the yardstick on a node of `tics` TICs from `inbound`, both
// making their work durable as `sync` says, the yardstick with the toss's commits of a batch of
// `batch` files; prints the line of the report.
bool compare(const Programs& programs, const std::string& base, const std::string& inbound,
             int tics, const std::string& sync, const std::string& batch, int rounds,
             movra_bench::Rounds* result, std::string* err) {
  const std::string root[2] = {base + "/movra", base + "/bare"};
  auto removeNode = [](const std::string& dir) {
    return [dir] {
      std::error_code ec;
      fs::remove_all(dir, ec);
    };
  };
  movra_bench::Side sides[2];
  sides[0].prepare = [&](std::vector<std::string>* args, std::vector<std::string>* env,
                         std::string* why) {
    *args = {programs.movra, "toss"};
    *env = {"CORVANE_CONFIG=" + root[0] + "/movra.conf"};
    if (makeNode(root[0], inbound, tics, sync)) return true;
    *why = "cannot lay out " + root[0];
    return false;
  };
  sides[0].check = [&] { return checkDone(root[0], tics, 0, 2); };
  sides[0].cleanUp = removeNode(root[0]);
  sides[1].prepare = [&](std::vector<std::string>* args, std::vector<std::string>*,
                         std::string* why) {
    *args = {programs.minimal,
             root[1],
             std::to_string(tics),
             std::to_string(kDownlinks),
             std::to_string(kAreas),
             std::to_string(kPassEvery),
             batch,
             sync};
    if (makeNode(root[1], inbound, tics, sync)) return true;
    *why = "cannot lay out " + root[1];
    return false;
  };
  sides[1].check = [&] { return checkDone(root[1], tics, static_cast<size_t>(tics), 1); };
  sides[1].cleanUp = removeNode(root[1]);
  if (!movra_bench::runRounds(sides, rounds, true, result, err)) return false;
  movra_bench::printRounds("toss " + std::to_string(tics) + " x 20 " + sync, tics, "TIC", *result);
  return true;
}

// What movra's peak may grow by per 1,000 TICs beyond the smallest size: what a toss holds may
// not grow with the files it tosses. The peak of a run varies by far less than the margin above
// the bound (bench/README.md).
constexpr double kGrowthBoundKiB = 64, kGrowthFailKiB = 80;

// Prints the growth of movra's median peak from the smallest size to the largest, per 1,000
// TICs, with the peaks' ranges; false when it passes the failing mark.
bool peakGrowthHeld(const std::vector<std::pair<long, movra_bench::Spread>>& peaks) {
  if (peaks.size() < 2) return true;
  const auto& [fewest, low] = peaks.front();
  const auto& [most, high] = peaks.back();
  const double perThousand =
      (high.median - low.median) / (static_cast<double>(most - fewest) / 1000);
  std::printf(
      "toss peak %.0f KiB (%.0f-%.0f) at %ld, %.0f KiB (%.0f-%.0f) at %ld: %.1f KiB more per "
      "1,000 TICs (bound %.0f, fails above %.0f)\n",
      low.median, low.min, low.max, fewest, high.median, high.min, high.max, most, perThousand,
      kGrowthBoundKiB, kGrowthFailKiB);
  return perThousand <= kGrowthFailKiB;
}

}  // namespace

int main(int argc, char** argv) {
  const Programs programs = {option(argc, argv, "movra", MOVRA_BINARY),
                             option(argc, argv, "minimal", BENCH_BIN_DIR "/toss_minimal")};
  if (std::string dir = option(argc, argv, "make-node"); !dir.empty()) {
    int tics = std::atoi(option(argc, argv, "tics", "10000").c_str());
    std::string root = fs::absolute(dir).string();
    if (!writeInbound(root + "/received", tics) ||
        !makeNode(root, root + "/received", tics, "syncfs")) {
      std::fprintf(stderr, "cannot generate the node in %s\n", dir.c_str());
      return 1;
    }
    return 0;
  }
  int rounds = std::atoi(option(argc, argv, "rounds", "5").c_str());
  const std::string batch =
      option(argc, argv, "batch", std::to_string(movra::TossBatch::kMaxFiles));
  const std::vector<std::string> syncs =
      movra_bench::items(option(argc, argv, "sync", "syncfs,no"));
  // The goal for the toss with its default sync, and how far this machine's noise moves the
  // median ratio of movra over the yardstick on its own (bench/README.md).
  const double bound = std::atof(option(argc, argv, "bound", "1.05").c_str());
  const double noise = std::atof(option(argc, argv, "noise", "0.20").c_str());
  const std::string base = movra_bench::benchDir();
  if (base.empty()) return 1;
  int status = 0;
  std::vector<std::pair<long, movra_bench::Spread>> peaks;  // movra's with the first sync
  for (long size : movra_bench::numbers(option(argc, argv, "sizes", "1000,10000"))) {
    int tics = static_cast<int>(size);
    std::string inbound = base + "/received-" + std::to_string(tics);
    if (!writeInbound(inbound, tics)) {
      std::fprintf(stderr, "cannot write the received files under %s\n", base.c_str());
      status = 1;
      break;
    }
    bool ok = true;
    for (const std::string& sync : syncs) {
      std::string err;
      movra_bench::Rounds result;
      ok = compare(programs, base, inbound, tics, sync, batch, rounds, &result, &err);
      if (ok && sync == syncs.front()) {
        peaks.emplace_back(size, movra_bench::spreadOf(result.peakKiB[0]));
      }
      if (!ok) {
        std::fprintf(stderr, "toss of %d TICs, sync %s: %s\n", tics, sync.c_str(), err.c_str());
        break;
      }
      const std::string work = "toss " + std::to_string(tics) + " x 20 " + sync;
      if (sync == "syncfs" && !movra_bench::keepsBound(work, result, bound, noise)) status = 1;
    }
    std::error_code ec;
    fs::remove_all(inbound, ec);
    if (!ok) {
      status = 1;
      break;
    }
  }
  if (!peakGrowthHeld(peaks)) status = 1;
  std::error_code ec;
  fs::remove_all(base, ec);
  return status;
}
