// Tossing a big inbound: movra::tossInbound against the bare file work any ticker must do.
//
// The generated node has N received files of 100 KiB with one TIC file each in one inbound,
// 100 file areas and 21 links: the sender and 20 downlinks subscribed to every area, each
// with a normal-flavour flow file in a BSO outbound. TIC files for links go to ticOutDir;
// there is no announce area and no unpacker. Every timed pass runs on a freshly generated
// node, so the baseline and the toss see the same files in the same state. The "ratio"
// counter (toss time over baseline time) is what bench/README.md bounds.
//
// Besides the benchmarks, the program can lay out a node and stop, so that a profiler can run
// the real binary on it, and run the baseline alone on such a node:
//   toss_bench --make-node=DIR [--tics=N]    writes DIR/movra.conf and the inbound
//   toss_bench --baseline=DIR [--tics=N]     the baseline's work on that node
//   toss_bench --toss=DIR [--tics=N] [--log]  the toss of that node, in this process
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "corvane/config_reader.h"
#include "corvane/log.h"
#include "frame/startup.h"
#include "msgbase/api.h"
#include "run/command_line.h"
#include "run/context.h"
#include "toss/toss.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAreas = 100;
constexpr int kDownlinks = 20;
constexpr size_t kFileSize = 100 * 1024;
constexpr size_t kTicSize = 600;  // the baseline's TIC file; the toss writes about 700 bytes here
constexpr unsigned kNet = 5020;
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

unsigned downlinkNode(int link) {
  return kSender + 1 + static_cast<unsigned>(link);
}

std::string flowName(unsigned node, const char* ext) {
  char name[32];
  std::snprintf(name, sizeof name, "%04x%04x.%s", kNet, node, ext);
  return name;
}

bool writeWhole(const std::string& path, const void* data, size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, data, size) == static_cast<ssize_t>(size);
  return ::close(fd) == 0 && ok;
}

bool writeWhole(const std::string& path, const std::string& text) {
  return writeWhole(path, text.data(), text.size());
}

std::string configText(const std::string& root) {
  std::string out;
  out += "address 2:5020/1\n";
  out += "outbound " + root + "/out\n";
  out += "inboundDir " + root + "/in\n";
  out += "fileAreaBaseDir " + root + "/files\n";
  out += "passFileAreaDir " + root + "/pass\n";
  out += "busyBaseDir " + root + "/busy\n";
  out += "ticOutDir " + root + "/ticout\n";
  out += "logFileDir " + root + "/log\n";
  out += "screenLogLevels \"\"\n";
  std::string subscribers;
  for (unsigned node = kSender; node <= kSender + kDownlinks; ++node) {
    out += "Link 2:5020/" + std::to_string(node) + "\n";
    out += "  ticPassword pw" + std::to_string(node) + "\n";
    subscribers += " 2:5020/" + std::to_string(node);
  }
  for (int area = 0; area < kAreas; ++area) {
    out += "FileArea " + areaName(area) + " " + root + "/files/" + areaName(area) +
           " -d \"Bench area " + std::to_string(area) + "\"" + subscribers + "\n";
  }
  return out;
}

// The node under `root` (which exists): directories, configuration, N files and their TICs.
// File i goes to area i % 100.
bool makeNode(const std::string& root, int tics) {
  std::error_code ec;
  for (const char* dir : {"in", "out", "pass", "busy", "ticout", "log"}) {
    fs::create_directories(root + "/" + dir, ec);
    if (ec) return false;
  }
  for (int area = 0; area < kAreas; ++area) {
    fs::create_directories(root + "/files/" + areaName(area), ec);
    if (ec) return false;
  }
  if (!writeWhole(root + "/movra.conf", configText(root))) return false;

  std::vector<unsigned char> content(kFileSize);
  std::mt19937_64 random(20261222);
  for (size_t i = 0; i < content.size(); i += 8) {
    uint64_t word = random();
    std::memcpy(content.data() + i, &word, std::min<size_t>(8, content.size() - i));
  }
  for (int i = 0; i < tics; ++i) {
    std::memcpy(content.data(), &i, sizeof i);  // every file different
    uLong crc = crc32_z(0, content.data(), content.size());
    char crcText[16];
    std::snprintf(crcText, sizeof crcText, "%08lX", crc);
    std::string tic = "Area " + areaName(i % kAreas) + "\r\nFile " + fileName(i) +
                      "\r\nDesc Bench file " + std::to_string(i) + "\r\nSize " +
                      std::to_string(kFileSize) + "\r\nCrc " + crcText +
                      "\r\nFrom 2:5020/2\r\nOrigin 2:222/2\r\nPw pw2\r\nSeenby 2:222/2\r\n"
                      "Seenby 2:5020/2\r\nPath 2:222/2 1766361600 Mon Dec 22 00:00:00 2025 UTC\r\n";
    if (!writeWhole(root + "/in/" + fileName(i), content.data(), content.size()) ||
        !writeWhole(root + "/in/" + ticName(i), tic)) {
      return false;
    }
  }
  return true;
}

// The work no ticker can avoid, with the same files: read and CRC every file, rename it into
// its area, and per downlink write a TIC-sized file, take and drop the busy file (O_EXCL) and
// append one line to the flow file. Reading and removing the received TIC files is left to
// the toss's account. False when a step fails.
bool baseline(const std::string& root, int tics) {
  static std::vector<unsigned char> buffer(1 << 20);
  const std::string ticText(kTicSize - 2, 'x');
  const std::string text = ticText + "\r\n";
  uint64_t ticCounter = 0;
  uint32_t check = 0;
  for (int i = 0; i < tics; ++i) {
    std::string source = root + "/in/" + fileName(i);
    int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    uLong crc = crc32_z(0, Z_NULL, 0);
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
      crc = crc32_z(crc, buffer.data(), static_cast<z_size_t>(n));
    }
    ::close(fd);
    check ^= static_cast<uint32_t>(crc);
    std::string placed = root + "/files/" + areaName(i % kAreas) + "/" + fileName(i);
    if (::rename(source.c_str(), placed.c_str()) != 0) return false;
    const std::string flowLine = placed + "\n";
    for (int link = 0; link < kDownlinks; ++link) {
      unsigned node = downlinkNode(link);
      std::string busy = root + "/out/" + flowName(node, "bsy");
      int busyFd = ::open(busy.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (busyFd < 0) return false;
      ::close(busyFd);
      char name[32];
      std::snprintf(name, sizeof name, "/ticout/%08llx.tic",
                    static_cast<unsigned long long>(ticCounter++));
      int ticFd = ::open((root + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (ticFd < 0) return false;
      bool ok = ::write(ticFd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      if (::close(ticFd) != 0 || !ok) return false;
      std::string flow = root + "/out/" + flowName(node, "flo");
      int flowFd = ::open(flow.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      if (flowFd < 0) return false;
      ok = ::write(flowFd, flowLine.data(), flowLine.size()) ==
           static_cast<ssize_t>(flowLine.size());
      if (::close(flowFd) != 0 || !ok || ::unlink(busy.c_str()) != 0) return false;
    }
  }
  benchmark::DoNotOptimize(check);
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

// Empty when the pass did all its work: `left` entries in the inbound, a TIC file per file
// and downlink, `linesPerFile` lines per file in every downlink's flow file, no busy file left.
std::string checkDone(const std::string& root, int tics, size_t left, size_t linesPerFile) {
  if (size_t found = entriesIn(root + "/in"); found != left) {
    return std::to_string(found) + " entries left in the inbound, not " + std::to_string(left);
  }
  size_t expected = static_cast<size_t>(tics) * kDownlinks;
  if (size_t written = entriesIn(root + "/ticout"); written != expected) {
    return std::to_string(written) + " TIC files written, not " + std::to_string(expected);
  }
  for (int link = 0; link < kDownlinks; ++link) {
    std::string flow = root + "/out/" + flowName(downlinkNode(link), "flo");
    if (size_t lines = linesIn(flow); lines != linesPerFile * static_cast<size_t>(tics)) {
      return flow + " has " + std::to_string(lines) + " lines";
    }
  }
  if (size_t out = entriesIn(root + "/out"); out != kDownlinks) {
    return std::to_string(out) + " entries in the outbound, not only the flow files";
  }
  return "";
}

// A fresh node directory for one pass, removed again by its destructor.
class PassDir {
 public:
  PassDir() {
    std::string pattern = (fs::temp_directory_path() / "movra-toss-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~PassDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  PassDir(const PassDir&) = delete;
  PassDir& operator=(const PassDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Lets the file system forget earlier deletions before a timed pass. Without a journal (as on
// the development machine) ext4 does not hand out an inode freed in the last 5 seconds (300
// while its inode table block is still dirty), and skipping those makes every create slower:
// a pass right after a big removal would pay for it. sync() cleans the blocks, the pause ends
// the 5 seconds.
void settle() {
  sync();
  std::this_thread::sleep_for(std::chrono::seconds(6));
}

// The timed baseline on the node under `root`: its seconds, or a negative value with `err`.
double timeBaseline(const std::string& root, int tics, std::string* err) {
  auto start = std::chrono::steady_clock::now();
  bool ok = baseline(root, tics);
  double seconds = secondsSince(start);
  if (!ok) {
    *err = "baseline failed: " + std::string(std::strerror(errno));
    return -1;
  }
  *err = checkDone(root, tics, static_cast<size_t>(tics), 1);  // the TICs stay
  return err->empty() ? seconds : -1;
}

// The timed toss of the node under `root`, with its configuration read as the program reads
// it (not timed); with `logged` the run writes the log as a sysop's run does. Its seconds, or a
// negative value with `err`.
double timeToss(const std::string& root, int tics, bool logged, std::string* err) {
  std::unique_ptr<corvane::Config> config;
  if (corvane::readConfig(root + "/movra.conf", &config, err) != corvane::ConfigStatus::kOk) {
    return -1;
  }
  movra::fillDefaults(*config);
  movra::CommandLine commandLine;
  commandLine.quiet = true;
  commandLine.doToss = true;
  const std::string version = "movra toss_bench";
  if (logged && !corvane::openLog(config->logFileDir + "movra.log", version, *config, err)) {
    return -1;
  }
  auto start = std::chrono::steady_clock::now();
  {
    movra::RunContext context{*config, commandLine, version};
    movra::tossInbound(context);
  }
  double seconds = secondsSince(start);
  if (logged) corvane::closeLog();
  corvane::disposeConfig(config);
  *err = checkDone(root, tics, 0, 2);
  return err->empty() ? seconds : -1;
}

// Each iteration generates two identical nodes, then times the baseline on one and the toss
// on the other, each after settle(). Only the toss is the benchmark's time.
void tossBenchmark(benchmark::State& state, bool logged) {
  int tics = static_cast<int>(state.range(0));
  double tossSeconds = 0, baseSeconds = 0;
  for (auto _ : state) {
    PassDir baseDir, tossDir;
    if (baseDir.path().empty() || tossDir.path().empty() || !makeNode(baseDir.path(), tics) ||
        !makeNode(tossDir.path(), tics)) {
      return state.SkipWithError("cannot generate the nodes");
    }
    std::string err;
    settle();
    double base = timeBaseline(baseDir.path(), tics, &err);
    if (base < 0) return state.SkipWithError(err.c_str());
    settle();
    double toss = timeToss(tossDir.path(), tics, logged, &err);
    if (toss < 0) return state.SkipWithError(err.c_str());
    baseSeconds += base;
    tossSeconds += toss;
    state.SetIterationTime(toss);
  }
  double n = static_cast<double>(state.iterations()) * tics;
  state.counters["ratio"] = tossSeconds / baseSeconds;
  state.counters["us_per_tic"] = tossSeconds * 1e6 / n;
  state.counters["base_us_per_tic"] = baseSeconds * 1e6 / n;
}

void BM_Toss(benchmark::State& state) {
  tossBenchmark(state, false);
}

void BM_TossLogged(benchmark::State& state) {
  tossBenchmark(state, true);
}

// One iteration is many seconds of filesystem work: a single one per size, repetitions on
// request.
BENCHMARK(BM_Toss)->Arg(2500)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_TossLogged)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The value of `--name=VALUE` among the arguments, or empty.
std::string option(int argc, char** argv, const std::string& name) {
  std::string prefix = "--" + name + "=";
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind(prefix, 0) == 0) return argv[i] + prefix.size();
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  msgbase::MINF minf;
  minf.def_zone = 2;
  if (msgbase::MsgOpenApi(minf) != 0) {
    std::fputs("MsgOpenApi failed\n", stderr);
    return 1;
  }
  std::string ticsText = option(argc, argv, "tics");
  int tics = ticsText.empty() ? 10000 : std::atoi(ticsText.c_str());
  if (std::string dir = option(argc, argv, "make-node"); !dir.empty()) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!makeNode(fs::absolute(dir).string(), tics)) {
      std::fprintf(stderr, "cannot generate the node in %s\n", dir.c_str());
      return 1;
    }
    return 0;
  }
  if (std::string dir = option(argc, argv, "baseline"); !dir.empty()) {
    settle();
    std::string err;
    double seconds = timeBaseline(fs::absolute(dir).string(), tics, &err);
    if (seconds < 0) {
      std::fprintf(stderr, "baseline: %s\n", err.c_str());
      return 1;
    }
    std::printf("baseline: %d files in %.3f s\n", tics, seconds);
    return 0;
  }
  if (std::string dir = option(argc, argv, "toss"); !dir.empty()) {
    bool logged = false;
    for (int i = 1; i < argc; ++i) logged = logged || std::string(argv[i]) == "--log";
    settle();
    std::string err;
    double seconds = timeToss(fs::absolute(dir).string(), tics, logged, &err);
    if (seconds < 0) {
      std::fprintf(stderr, "toss: %s\n", err.c_str());
      return 1;
    }
    std::printf("toss: %d files in %.3f s\n", tics, seconds);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  msgbase::MsgCloseApi();
  return 0;
}
