// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A toss and a retoss of an inbound whose received files all have a wrong CRC (a link sending
// truncated files): the movra binary, run as a sysop runs it, against wrong_crc_minimal, which
// reads every TIC file and its file once and looks up each file's neighbours in one listing of
// the inbound (see whole_run.h for how the two are run and compared).
//
// The node has N received files of 1 KiB, each with a TIC file declaring another CRC, in one
// inbound, one link sending them and one area; the log is open at the default level ("*").
// "toss" starts with the TIC files as received, "retoss" with them refused before (*.bad), to
// be put back and refused again. Every TIC file ends as *.bad, every file stays.
//
// Besides the ratio to the yardstick at each size, the report gives movra's cost per TIC
// file at the largest size over that at the smallest. The run fails when a bound is missed by
// more than the machine's noise (see bench/README.md): ratio above kMaxRatio, or growth above
// kMaxGrowth.
//
//   wrong_crc_bench [--sizes=1000,10000] [--modes=toss,retoss] [--rounds=5] [--movra=PATH]
//                   [--minimal=PATH]
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "size_series.h"
#include "whole_run.h"

namespace {

namespace fs = std::filesystem;
using movra_bench::option;
using movra_bench::writeWhole;

constexpr size_t kFileSize = 1024;
// The goals are 3 and 1.3; the margins are what noise alone did not reach (bench/README.md).
constexpr double kMaxRatio = 3.0 * 1.25;
constexpr double kMaxGrowth = 1.3 * 1.25;

std::string numbered(const char* format, int i) {
  char name[32];
  std::snprintf(name, sizeof name, format, i);
  return name;
}

std::string configText(const std::string& root) {
  return "address 2:5020/1\n"
         "inboundDir " +
         root +
         "/in\n"
         "fileAreaBaseDir " +
         root +
         "/files\n"
         "passFileAreaDir " +
         root +
         "/pass\n"
         "busyBaseDir " +
         root +
         "/busy\n"
         "logFileDir " +
         root +
         "/log\n"
         "lockFile " +
         root +
         "/movra.lock\n"
         "advisoryLock yes\n"
         "Link 2:5020/2\n"
         "  ticPassword pw2\n"
         "FileArea AREA " +
         root + "/files/area 2:5020/2\n";
}

// The received files and their TIC files (named T%07d.TIC) in `dir`.
bool writeInbound(const std::string& dir, int tics) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::vector<unsigned char> content(kFileSize);
  std::mt19937 random(20270103);
  for (unsigned char& byte : content) byte = static_cast<unsigned char>(random());
  for (int i = 0; i < tics; ++i) {
    std::memcpy(content.data(), &i, sizeof i);
    char crcText[16];
    std::snprintf(crcText, sizeof crcText, "%08lX", crc32_z(0, content.data(), content.size()) ^ 1);
    std::string tic = "Area AREA\r\nFile " + numbered("F%07d.ZIP", i) + "\r\nDesc Truncated " +
                      std::to_string(i) + "\r\nSize " + std::to_string(kFileSize) + "\r\nCrc " +
                      crcText + "\r\nFrom 2:5020/2\r\nOrigin 2:222/2\r\nPw pw2\r\n";
    if (!writeWhole(dir + "/" + numbered("F%07d.ZIP", i), content.data(), content.size()) ||
        !writeWhole(dir + "/" + numbered("T%07d.TIC", i), tic)) {
      return false;
    }
  }
  return true;
}

// A fresh node under `root` whose inbound holds hard links to the files of `received`, the TIC
// files under *.bad for a retoss.
bool makeNode(const std::string& root, const std::string& received, int tics, bool retoss) {
  std::error_code ec;
  for (const char* dir : {"in", "pass", "busy", "log", "files/area"}) {
    fs::create_directories(root + "/" + dir, ec);
    if (ec) return false;
  }
  if (!writeWhole(root + "/movra.conf", configText(root))) return false;
  for (int i = 0; i < tics; ++i) {
    const std::string file = numbered("F%07d.ZIP", i);
    const std::string tic = numbered("T%07d.TIC", i);
    const std::string ticThere = retoss ? numbered("T%07d.bad", i) : tic;
    if (::link((received + "/" + file).c_str(), (root + "/in/" + file).c_str()) != 0 ||
        ::link((received + "/" + tic).c_str(), (root + "/in/" + ticThere).c_str()) != 0) {
      return false;
    }
  }
  return true;
}

// Empty when every TIC file of the node was refused and every file stayed.
std::string checkRefused(const std::string& root, int tics) {
  size_t bad = 0, files = 0, other = 0;
  std::error_code ec;
  for (fs::directory_iterator it(root + "/in", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string ext = it->path().extension().string();
    bad += ext == ".bad";
    files += ext == ".ZIP";
    other += ext != ".bad" && ext != ".ZIP";
  }
  if (bad != static_cast<size_t>(tics) || files != static_cast<size_t>(tics) || other != 0) {
    return root + "/in: " + std::to_string(bad) + " refused TIC files, " + std::to_string(files) +
           " files, " + std::to_string(other) + " other entries";
  }
  return "";
}

// Movra's median seconds per TIC file, or a negative number after a failure (printed).
double compare(const movra_bench::WholeRunOptions& programs, const std::string& base,
               const std::string& received, int tics, const std::string& mode, int rounds,
               bool* withinRatio) {
  const bool retoss = mode == "retoss";
  const std::string root[2] = {base + "/movra", base + "/bare"};
  movra_bench::Side sides[2];
  for (int side = 0; side < 2; ++side) {
    sides[side].prepare = [&, side](std::vector<std::string>* args, std::vector<std::string>* env,
                                    std::string* why) {
      if (side == 0) {
        *args = {programs.movra, retoss ? "retoss" : "toss"};
        *env = {"CORVANE_CONFIG=" + root[0] + "/movra.conf"};
      } else {
        *args = {programs.minimal, root[1] + "/in", std::to_string(tics)};
        if (retoss) args->push_back("retoss");
      }
      if (makeNode(root[side], received, tics, retoss)) return true;
      *why = "cannot lay out " + root[side];
      return false;
    };
    sides[side].check = [&, side] { return checkRefused(root[side], tics); };
    sides[side].cleanUp = [&, side] {
      std::error_code ec;
      fs::remove_all(root[side], ec);
    };
  }
  movra_bench::Rounds result;
  std::string err;
  if (!movra_bench::runRounds(sides, rounds, true, &result, &err)) {
    std::fprintf(stderr, "%s of %d TICs: %s\n", mode.c_str(), tics, err.c_str());
    return -1;
  }
  movra_bench::printRounds(mode + " " + std::to_string(tics) + " wrong CRC", tics, "TIC", result);
  *withinRatio = movra_bench::spreadOf(result.ratio[1]).median <= kMaxRatio;
  return movra_bench::spreadOf(result.seconds[0]).median / tics;
}

}  // namespace

int main(int argc, char** argv) {
  const movra_bench::WholeRunOptions options =
      movra_bench::wholeRunOptions(argc, argv, "wrong_crc_minimal", "1000,10000");
  const std::string base = movra_bench::benchDir();
  movra_bench::SizeSeries series;
  series.stem = "received";
  series.prepare = [&](int tics, const std::string& received) {
    if (writeInbound(received, tics)) return true;
    std::fprintf(stderr, "cannot write the received files under %s\n", base.c_str());
    return false;
  };
  series.measure = [&](int tics, const std::string& received, const std::string& mode,
                       bool* withinBound) -> std::optional<double> {
    const double seconds =
        compare(options, base, received, tics, mode, options.rounds, withinBound);
    if (seconds < 0) return std::nullopt;
    return seconds;
  };
  series.growthWithin = [&](const std::string& mode, const std::vector<double>& seconds) {
    const double growth = seconds.back() / seconds.front();
    std::printf("%-22s movra per TIC at %ld over at %ld: %.2f (bound %.2f)\n", mode.c_str(),
                options.sizes.back(), options.sizes.front(), growth, kMaxGrowth);
    return growth <= kMaxGrowth;
  };
  return movra_bench::runSizeSeries(
      options, movra_bench::items(option(argc, argv, "modes", "toss,retoss")), series);
}
