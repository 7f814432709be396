// The robot's scan as a sysop runs it: the movra binary ("movra scan", the log at the default
// level) on a robot area of N requests, against robot_minimal, which reads every message
// header of the same area once, as separate processes in alternating order (whole_run.h); for
// both backends of the area, *.MSG and JAM.
//
// The node is robot_node.h's: 1,000 file areas of 10 subscribers, 100 links, and N requests,
// half "%list" and half "+AREA". The scan answers every request with a netmail into the same
// area, edits the configuration for the subscriptions it adds and marks every request
// received, so both sides get the node written afresh before each run. N is 2,500 and 10,000;
// 10,000 is the case that matters, the smaller size shows whether the time per request stays
// flat.
//
//   robot_scan_bench [--sizes=2500,10000] [--rounds=5] [--bases=msg,jam] [--movra=PATH]
//                    [--minimal=PATH]
//   robot_scan_bench --make-node=DIR [--requests=N] [--bases=jam]   lays out one node and
//       stops, for a profiler: CORVANE_CONFIG=DIR/movra.conf perf record movra scan
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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

// The rounds of one backend and size; false with `err` at the first failure.
bool compare(const std::string& movra, const std::string& minimal, const Node& node,
             const Backend& backend, int requests, int rounds, movra_bench::Rounds* result,
             std::string* err) {
  auto fresh = [&](std::string* why) {
    if (movra_bench::makeNode(node, backend, movra_bench::kScanAreas, requests)) return true;
    *why = "cannot generate the node in " + node.root;
    return false;
  };
  movra_bench::Side sides[2];
  sides[0].prepare = [&](std::vector<std::string>* args, std::vector<std::string>* env,
                         std::string* why) {
    *args = {movra, "scan"};
    *env = {"CORVANE_CONFIG=" + node.config};
    return fresh(why);
  };
  sides[0].check = [&] {
    uint32_t found = movra_bench::readHeaders(node, backend);
    return found == 2 * static_cast<uint32_t>(requests)
               ? std::string()
               : "the area holds " + std::to_string(found) + " messages after the scan";
  };
  sides[1].prepare = [&](std::vector<std::string>* args, std::vector<std::string>*,
                         std::string* why) {
    *args = {minimal, backend.option, node.areaPath};
    return fresh(why);
  };
  sides[1].check = [] { return std::string(); };
  return movra_bench::runRounds(sides, rounds, true, result, err);
}

}  // namespace

int main(int argc, char** argv) {
  using movra_bench::option;
  const std::string movra = option(argc, argv, "movra", MOVRA_BINARY);
  const std::string minimal = option(argc, argv, "minimal", BENCH_BIN_DIR "/robot_minimal");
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
      movra_bench::printRounds(std::string("scan ") + backend->name + " " + std::to_string(size),
                               static_cast<double>(requests), "req", result);
    }
  }
  msgbase::MsgCloseApi();
  std::error_code ec;
  fs::remove_all(base, ec);
  return status;
}
