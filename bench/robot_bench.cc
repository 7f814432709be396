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

namespace {

namespace fs = std::filesystem;
using namespace msgbase;

constexpr int kLinks = 100;
constexpr int kSubscribersPerArea = 10;
constexpr int kScanAreas = 1000;
constexpr uint16_t kNet = 5020;
constexpr uint16_t kOurNode = 1;
constexpr uint16_t kFirstLinkNode = 100;  // link l is 2:5020/(100 + l)

struct Backend {
  const char* name;
  const char* option;  // of NetmailArea -b
  int type;
};

const Backend kBackends[] = {{"Msg", "msg", MSGTYPE_SDM}, {"Jam", "jam", MSGTYPE_JAM}};

using movra_bench::benchDir;

std::string areaName(int area) {
  char name[16];
  std::snprintf(name, sizeof name, "AREA%04d", area);
  return name;
}

std::string linkAddress(int link) {
  return "2:5020/" + std::to_string(kFirstLinkNode + link);
}

std::string robotPassword(int link) {
  return "fix" + std::to_string(link);
}

bool writeWhole(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && ok;
}

// A node under `root` and its robot area.
struct Node {
  std::string root;
  std::string config;    // the configuration file
  std::string areaDir;   // removed and made again for every pass
  std::string areaPath;  // the message base: areaDir for *.MSG, a base name in it for JAM
};

Node nodeAt(const std::string& root, const Backend& backend) {
  Node node;
  node.root = root;
  node.config = root + "/movra.conf";
  node.areaDir = root + "/robot";
  node.areaPath = backend.type == MSGTYPE_JAM ? node.areaDir + "/netmail" : node.areaDir;
  return node;
}

// Area a has the links a % 10, a % 10 + 10, ... as subscribers.
std::string configText(const Node& node, const Backend& backend, int areas) {
  std::string out;
  out += "address 2:5020/1\n";
  out += "sysopName \"Bench Sysop\"\n";
  out += "inboundDir " + node.root + "/in\n";
  out += "outbound " + node.root + "/out\n";
  out += "fileAreaBaseDir " + node.root + "/files\n";
  out += "passFileAreaDir " + node.root + "/pass\n";
  out += "NetmailArea NETMAIL " + node.areaPath + " -b " + backend.option + "\n";
  out += "robotArea NETMAIL\n\n";
  for (int link = 0; link < kLinks; ++link) {
    out += "Link " + linkAddress(link) + "\n";
    out += "  name \"Sysop " + std::to_string(link) + "\"\n";
    out += "  ticPassword tic" + std::to_string(link) + "\n";
    out += "  robotPassword " + robotPassword(link) + "\n\n";
  }
  for (int area = 0; area < areas; ++area) {
    out += "FileArea " + areaName(area) + " " + node.root + "/files/" + areaName(area) +
           " -d \"Files of area " + std::to_string(area) + "\"";
    for (int s = 0; s < kSubscribersPerArea; ++s) {
      out += " " + linkAddress((area + s * (kLinks / kSubscribersPerArea)) % kLinks);
    }
    out += "\n";
  }
  return out;
}

// Request i's link and text. Link l's j-th "+" request names area l * 10 + j, which it has
// when j % 10 == l % 10.
int requestLink(int i) {
  return i % kLinks;
}

std::string requestText(int i, int areas) {
  int link = requestLink(i);
  int round = i / kLinks;
  std::string command = round % 2 == 0 ? "%list" : "+" + areaName((link * 10 + round / 2) % areas);
  return command + "\r\r--- GoldED+/LNX 1.1.5\r";
}

bool writeRequest(MsgArea& area, int link, const std::string& text, uint32_t serial) {
  auto msg = area.openMsg(MOPEN_CREATE, 0);
  if (!msg) return false;
  XMSG h;
  h.from = "Sysop " + std::to_string(link);
  h.to = "FileFix";
  h.subj = robotPassword(link);
  h.orig = {2, kNet, static_cast<uint16_t>(kFirstLinkNode + link), 0};
  h.dest = {2, kNet, kOurNode, 0};
  h.attr = MSGPRIVATE;
  h.ftscDate = "22 Dec 26  01:54:35";
  char control[96];
  std::snprintf(control, sizeof control, "\x01MSGID: %s %08x\x01PID: GoldED+/LNX 1.1.5",
                linkAddress(link).c_str(), serial);
  return msg->write(false, &h, text, static_cast<uint32_t>(text.size()), control) == 0;
}

// The configuration and the robot area for one pass, from scratch: `requests` requests of the
// mix above, or with `requests` 0 the one "+*" request of link 0.
bool makeNode(const Node& node, const Backend& backend, int areas, int requests) {
  std::error_code ec;
  fs::remove_all(node.areaDir, ec);
  for (const std::string& dir : {node.areaDir, node.root + "/in", node.root + "/out"}) {
    fs::create_directories(dir, ec);
    if (ec) return false;
  }
  if (!writeWhole(node.config, configText(node, backend, areas))) return false;
  auto area = MsgOpenArea(node.areaPath, MSGAREA_CRIFNEC, backend.type);
  if (!area) return false;
  if (requests == 0) return writeRequest(*area, 0, "+*\r\r--- GoldED+/LNX 1.1.5\r", 1);
  for (int i = 0; i < requests; ++i) {
    if (!writeRequest(*area, requestLink(i), requestText(i, areas), static_cast<uint32_t>(i))) {
      return false;
    }
  }
  return true;
}

// The baseline of the scan: every message of the area opened and its header read. Gives the
// number of messages found, which also checks a scan afterwards.
uint32_t readHeaders(const Node& node, const Backend& backend) {
  auto area = MsgOpenArea(node.areaPath, MSGAREA_NORMAL, backend.type);
  if (!area) return 0;
  uint32_t found = 0;
  XMSG header;
  for (uint32_t n = 1, last = area->numMsg(); n <= last; ++n) {
    auto msg = area->openMsg(MOPEN_READ, n);
    if (msg && msg->read(&header, 0, 0, nullptr, nullptr) >= 0) ++found;
  }
  return found;
}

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
    movra::filefixScan(context);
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
      if (s.link && s.link->address.node == kFirstLinkNode) {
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
