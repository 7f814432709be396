// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Message bases: appending messages one by one and reading every header, for each backend, against
// reading the same base's files once.
//
// The work is 2,500, 5,000 and 10,000 small netmails (names, subject, three kludges, about 300
// bytes of body), so that the time per message shows whether appending or reading grows with the
// size of the area. Each iteration times the baseline (every byte of every file of the base read
// once with plain read(2), averaged over at least 20 ms) next to the operation, so that both see
// the same machine; the "ratio" counter is operation time over baseline time and is what
// bench/README.md bounds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/api.h"

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;
using namespace msgbase;

struct Backend {
  const char* name;
  int type;
};

const Backend kBackends[] = {{"Msg", MSGTYPE_SDM}, {"Jam", MSGTYPE_JAM}};

using movra_bench::benchDir;

XMSG benchHeader(int i) {
  XMSG h;
  h.from = "Movra Filefix";
  h.to = "Jane Sysop";
  h.subj = "New files in BENCH.AREA" + std::to_string(i % 100);
  h.orig = {2, 5020, 1, 0};
  h.dest = {2, 5020, static_cast<uint16_t>(100 + i % 50), 0};
  h.attr = MSGPRIVATE | MSGLOCAL;
  h.ftscDate = "22 Dec 26  01:54:35";
  return h;
}

std::string benchControl(int i) {
  char msgid[64];
  std::snprintf(msgid, sizeof msgid, "\x01MSGID: 2:5020/1 %08x", i);
  std::string control = msgid;
  control += "\x01PID: Movra 1.0.0\x01TZUTC: 0100";
  return control;
}

const std::string& benchBody() {
  static const std::string body = [] {
    std::string b;
    b += "Hello Jane,\r\r";
    b += "the following files arrived in BENCH.AREA:\r\r";
    b += "NODEDIFF.A23   12345  weekly nodelist difference\r";
    b += "R50FILES.ZIP   67890  file list of region 50\r";
    b += "INFO.TXT        1024  about this area\r\r";
    b += "Reply to this message with %HELP for the list of commands.\r\r";
    b += "--- Movra 1.0.0\r";
    return b;
  }();
  return body;
}

bool appendMessage(MsgArea& area, int i) {
  auto msg = area.openMsg(MOPEN_CREATE, 0);
  if (!msg) return false;
  XMSG h = benchHeader(i);
  const std::string& body = benchBody();
  return msg->write(false, &h, body, static_cast<uint32_t>(body.size()), benchControl(i)) == 0;
}

// The baseline: every byte of every regular file of the base, read once.
size_t readBaseFiles(const fs::path& dir) {
  static std::vector<char> buffer(1 << 16);
  size_t touched = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) touched += n + buffer[0];
    ::close(fd);
  }
  return touched;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One baseline read of the base, as the mean of as many reads as fill 20 ms: a JAM base is read
// in well under a millisecond, too short to time once on a busy machine.
double baselineSeconds(const fs::path& dir) {
  auto start = std::chrono::steady_clock::now();
  int runs = 0;
  double elapsed = 0;
  do {
    benchmark::DoNotOptimize(readBaseFiles(dir));
    ++runs;
    elapsed = secondsSince(start);
  } while (elapsed < 0.02);
  return elapsed / runs;
}

// A directory for one area; the area's path inside it (a directory, or a JAM base name).
struct AreaPlace {
  fs::path dir;
  std::string path;
};

AreaPlace placeFor(const Backend& backend, const std::string& what, int messages) {
  AreaPlace p;
  p.dir = fs::path(benchDir()) / (what + "-" + backend.name + "-" + std::to_string(messages));
  p.path = backend.type == MSGTYPE_JAM ? (p.dir / "base").string() : p.dir.string();
  return p;
}

// An area of `messages` messages, made on first use and kept for the process.
const AreaPlace* filledArea(const Backend& backend, int messages) {
  static std::map<std::string, AreaPlace> made;
  AreaPlace p = placeFor(backend, "read", messages);
  auto found = made.find(p.path);
  if (found != made.end()) return &found->second;
  std::error_code ec;
  fs::create_directories(p.dir, ec);
  auto area = MsgOpenArea(p.path, MSGAREA_CRIFNEC, backend.type);
  if (!area) return nullptr;
  for (int i = 0; i < messages; ++i) {
    if (!appendMessage(*area, i)) return nullptr;
  }
  return &(made[p.path] = p);
}

void BM_Append(benchmark::State& state, const Backend& backend) {
  int messages = static_cast<int>(state.range(0));
  if (benchDir().empty()) return state.SkipWithError("cannot create a temp directory");
  AreaPlace p = placeFor(backend, "append", messages);
  double seconds = 0, baseSeconds = 0;
  for (auto _ : state) {
    std::error_code ec;
    fs::remove_all(p.dir, ec);
    fs::create_directories(p.dir, ec);

    auto start = std::chrono::steady_clock::now();
    auto area = MsgOpenArea(p.path, MSGAREA_CRIFNEC, backend.type);
    if (!area) return state.SkipWithError("cannot create the area");
    for (int i = 0; i < messages; ++i) {
      if (!appendMessage(*area, i)) return state.SkipWithError("appending failed");
    }
    area.reset();
    double elapsed = secondsSince(start);
    seconds += elapsed;
    state.SetIterationTime(elapsed);

    baseSeconds += baselineSeconds(p.dir);
  }
  state.counters["ratio"] = seconds / baseSeconds;
  state.counters["us_per_msg"] = seconds * 1e6 / (state.iterations() * messages);
  state.counters["base_us_per_msg"] = baseSeconds * 1e6 / (state.iterations() * messages);
}

void BM_ReadHeaders(benchmark::State& state, const Backend& backend) {
  int messages = static_cast<int>(state.range(0));
  if (benchDir().empty()) return state.SkipWithError("cannot create a temp directory");
  const AreaPlace* p = filledArea(backend, messages);
  if (!p) return state.SkipWithError("cannot fill the area");
  double seconds = 0, baseSeconds = 0;
  for (auto _ : state) {
    baseSeconds += baselineSeconds(p->dir);

    auto start = std::chrono::steady_clock::now();
    auto area = MsgOpenArea(p->path, MSGAREA_NORMAL, backend.type);
    if (!area) return state.SkipWithError("cannot open the area");
    uint32_t found = 0;
    XMSG header;
    for (uint32_t n = 1, last = area->numMsg(); n <= last; ++n) {
      auto msg = area->openMsg(MOPEN_READ, n);
      if (msg && msg->read(&header, 0, 0, nullptr, nullptr) >= 0) ++found;
    }
    area.reset();
    double elapsed = secondsSince(start);
    if (found != static_cast<uint32_t>(messages)) return state.SkipWithError("messages missing");
    seconds += elapsed;
    state.SetIterationTime(elapsed);
  }
  state.counters["ratio"] = seconds / baseSeconds;
  state.counters["us_per_msg"] = seconds * 1e6 / (state.iterations() * messages);
  state.counters["base_us_per_msg"] = baseSeconds * 1e6 / (state.iterations() * messages);
}

void registerAll() {
  for (const Backend& backend : kBackends) {
    std::string name = backend.name;
    benchmark::RegisterBenchmark(("BM_Append/" + name).c_str(), BM_Append, backend)
        ->Arg(2500)
        ->Arg(5000)
        ->Arg(10000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_ReadHeaders/" + name).c_str(), BM_ReadHeaders, backend)
        ->Arg(2500)
        ->Arg(5000)
        ->Arg(10000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return movra_bench::runBenchmarks(argc, argv, "1", registerAll);
}
