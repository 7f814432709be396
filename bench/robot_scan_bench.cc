// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The robot's scan as a sysop runs it: the movra binary ("movra scan", the log at the default
// level) on a robot area of N requests, against two yardsticks on the same area: robot_minimal,
// which reads every message header once, and robot_reply_minimal, which does the file work of
// answering (reads each request, writes a reply of the size of movra's reply to it, marks the
// request, rewrites a file of the configuration's size once per 500 requests and makes the
// replies durable before the marks, as a robot that survives a power cut must). All three run
// as separate processes in rotating order (whole_run.h); for both backends of the area, *.MSG
// and JAM. The reply sizes come from one scan of movra's before the rounds (not timed).
//
// The node is robot_node.h's: 1,000 file areas of 10 subscribers, 100 links, and N requests,
// half "%list" and half "+AREA". The scan answers every request with a netmail into the same
// area, edits the configuration for the subscriptions it adds and marks every request
// received, so both sides get the node written afresh before each run. N is 2,500 and 10,000;
// 10,000 is the case that matters, the smaller size shows whether the time per request stays
// flat.
//
//   robot_scan_bench [--sizes=2500,10000] [--rounds=5] [--bases=msg,jam] [--movra=PATH]
//                    [--minimal=PATH] [--reply-minimal=PATH]
//   robot_scan_bench --make-node=DIR [--requests=N] [--bases=jam]   lays out one node and
//       stops, for a profiler: CORVANE_CONFIG=DIR/movra.conf perf record movra scan
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "robot_node.h"
#include "whole_run.h"

namespace {

namespace fs = std::filesystem;
using movra_bench::Backend;
using movra_bench::Node;

const Backend* backendNamed(const std::string& option) {
  for (const Backend& backend : movra_bench::kBackends) {
    if (option == backend.option) return &backend;
  }
  return nullptr;
}

std::vector<const Backend*> backendsOf(const std::string& list) {
  std::vector<const Backend*> out;
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    out.push_back(backendNamed(list.substr(at, end - at)));
    at = end + 1;
  }
  return out;
}

using Sizes = std::vector<std::pair<uint32_t, uint32_t>>;  // header and text bytes

uint32_t le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The *.MSG replies: the messages numbered above the requests (the lowest `requests`), in
// order.
Sizes msgReplySizes(const Node& node, uint32_t requests) {
  std::vector<std::pair<uint32_t, uint32_t>> numbered;  // number, file size
  for (const auto& entry : fs::directory_iterator(node.areaDir)) {
    const std::string stem = entry.path().stem().string();
    if (entry.path().extension() != ".msg" || stem.empty() ||
        stem.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    numbered.emplace_back(std::stoul(stem), fs::file_size(entry.path()));
  }
  std::sort(numbered.begin(), numbered.end());
  Sizes sizes;
  for (size_t i = requests; i < numbered.size(); ++i) {
    sizes.emplace_back(190, numbered[i].second - 190);
  }
  return sizes;
}

// The JAM replies: the index entries after the requests' and their headers' lengths.
Sizes jamReplySizes(const Node& node, uint32_t requests) {
  const std::string index = contentsOf(node.areaPath + ".jdx");
  const std::string headers = contentsOf(node.areaPath + ".jhr");
  Sizes sizes;
  for (size_t at = 8 * static_cast<size_t>(requests); at + 8 <= index.size(); at += 8) {
    uint32_t offset = le32(index, at + 4);
    if (offset == 0xffffffffu || offset + 76 > headers.size()) continue;
    sizes.emplace_back(76 + le32(headers, offset + 8), le32(headers, offset + 64));
  }
  return sizes;
}

// Runs one scan of movra's on a fresh node and writes the sizes of its replies to `path`, a
// line "HEADER TEXT" per reply, for robot_reply_minimal.
bool writeReplySizes(const std::string& movra, const Node& node, const Backend& backend,
                     int requests, const std::string& path, std::string* err) {
  if (!movra_bench::makeNode(node, backend, movra_bench::kScanAreas, requests)) {
    *err = "cannot generate the node in " + node.root;
    return false;
  }
  movra_bench::ProcessRun run =
      movra_bench::runProcess({movra, "scan"}, {"CORVANE_CONFIG=" + node.config});
  if (!run.error.empty()) {
    *err = run.error;
    return false;
  }
  uint32_t count = static_cast<uint32_t>(requests);
  Sizes sizes = backend.type == msgbase::MSGTYPE_JAM ? jamReplySizes(node, count)
                                                     : msgReplySizes(node, count);
  if (sizes.size() != count) {
    *err = "movra wrote " + std::to_string(sizes.size()) + " replies";
    return false;
  }
  std::string text;
  for (const auto& [header, body] : sizes) {
    text += std::to_string(header) + " " + std::to_string(body) + "\n";
  }
  if (movra_bench::writeWhole(path, text)) return true;
  *err = "cannot write " + path;
  return false;
}

// The goal at 10,000 requests and more: movra's scan at most 1.5 times the replies yardstick
// (median ratio). The run fails only past the failing mark, which leaves room for how far this
// noisy machine moves the median on its own (bench/README.md).
constexpr double kRepliesGoal = 1.5, kRepliesFails = 1.8;
constexpr int kGoalRequests = 10000;

struct Yardsticks {
  std::string headers;  // robot_minimal
  std::string replies;  // robot_reply_minimal
};

// The rounds of one backend and size; false with `err` at the first failure.
bool compare(const std::string& movra, const Yardsticks& minimal, const Node& node,
             const Backend& backend, int requests, int rounds, movra_bench::Rounds* result,
             std::string* err) {
  const std::string sizes = node.root + "/reply-sizes";
  if (!writeReplySizes(movra, node, backend, requests, sizes, err)) return false;
  auto fresh = [&](std::string* why) {
    if (movra_bench::makeNode(node, backend, movra_bench::kScanAreas, requests)) return true;
    *why = "cannot generate the node in " + node.root;
    return false;
  };
  movra_bench::Side sides[3];
  sides[0].prepare = [&](std::vector<std::string>* args, std::vector<std::string>* env,
                         std::string* why) {
    *args = {movra, "scan"};
    *env = {"CORVANE_CONFIG=" + node.config};
    return fresh(why);
  };
  auto answered = [&] {
    uint32_t found = movra_bench::readHeaders(node, backend);
    return found == 2 * static_cast<uint32_t>(requests)
               ? std::string()
               : "the area holds " + std::to_string(found) + " messages after the scan";
  };
  sides[0].check = answered;
  sides[1].prepare = [&](std::vector<std::string>* args, std::vector<std::string>*,
                         std::string* why) {
    *args = {minimal.headers, backend.option, node.areaPath};
    return fresh(why);
  };
  sides[1].check = [] { return std::string(); };
  sides[2].prepare = [&](std::vector<std::string>* args, std::vector<std::string>*,
                         std::string* why) {
    *args = {minimal.replies, backend.option, node.areaPath, sizes, node.config};
    return fresh(why);
  };
  sides[2].check = [] { return std::string(); };
  return movra_bench::runRounds(sides, rounds, true, result, err, 3);
}

}  // namespace

int main(int argc, char** argv) {
  using movra_bench::option;
  const std::string movra = option(argc, argv, "movra", MOVRA_BINARY);
  const Yardsticks minimal = {
      option(argc, argv, "minimal", BENCH_BIN_DIR "/robot_minimal"),
      option(argc, argv, "reply-minimal", BENCH_BIN_DIR "/robot_reply_minimal")};
  int rounds = std::atoi(option(argc, argv, "rounds", "5").c_str());
  std::vector<const Backend*> backends = backendsOf(option(argc, argv, "bases", "msg,jam"));
  for (const Backend* backend : backends) {
    if (!backend) {
      std::fputs("--bases takes msg and jam\n", stderr);
      return 2;
    }
  }
  msgbase::MINF minf;
  minf.def_zone = 2;
  if (msgbase::MsgOpenApi(minf) != 0) {
    std::fputs("MsgOpenApi failed\n", stderr);
    return 1;
  }
  const std::string makeNodeDir = option(argc, argv, "make-node");
  if (!makeNodeDir.empty()) {
    int requests = std::atoi(option(argc, argv, "requests", "10000").c_str());
    Node node = movra_bench::nodeAt(fs::absolute(makeNodeDir).string(), *backends.front());
    bool made = movra_bench::makeNode(node, *backends.front(), movra_bench::kScanAreas, requests);
    msgbase::MsgCloseApi();
    return made ? 0 : 1;
  }
  const std::string base = movra_bench::benchDir();
  if (base.empty()) return 1;
  int status = 0;
  for (const Backend* backend : backends) {
    for (long size : movra_bench::numbers(option(argc, argv, "sizes", "2500,10000"))) {
      int requests = static_cast<int>(size);
      Node node = movra_bench::nodeAt(base + "/node-" + backend->option, *backend);
      movra_bench::Rounds result;
      std::string err;
      bool ok = compare(movra, minimal, node, *backend, requests, rounds, &result, &err);
      std::error_code ec;
      fs::remove_all(node.root, ec);
      if (!ok) {
        std::fprintf(stderr, "scan of %d requests (%s): %s\n", requests, backend->name,
                     err.c_str());
        status = 1;
        break;
      }
      const std::string work = std::string("scan ") + backend->name + " " + std::to_string(size);
      movra_bench::printRounds(work + " headers", static_cast<double>(requests), "req", result, 1);
      movra_bench::printRounds(work + " replies", static_cast<double>(requests), "req", result, 2);
      const double ratio = movra_bench::spreadOf(result.ratio[2]).median;
      std::printf("%-22s replies ratio %.2f (goal %.1f, fails above %.1f)\n", "", ratio,
                  kRepliesGoal, kRepliesFails);
      if (requests >= kGoalRequests && ratio > kRepliesFails) status = 1;
    }
  }
  msgbase::MsgCloseApi();
  std::error_code ec;
  fs::remove_all(base, ec);
  return status;
}
