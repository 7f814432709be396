// Writing the file list: movra::writeFilelist against listing the same directories once.
//
// The generated node has 100 file areas of F files each, every file with an entry of two lines
// in its area's files.bbs, so that the list finds every description and changes no files.bbs.
// F is 250, 500 and 1,000; 100 areas of 1,000 files is the case that matters, the smaller
// sizes show whether the time per file stays flat (finding a file's description may not cost
// more in a bigger files.bbs).
//
// Each iteration times the baseline, a readdir of every area directory and a stat of every
// file in it, next to the list, so that both see the same machine; the "ratio" counter is list
// time over baseline time and is what bench/README.md bounds.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corvane/config_reader.h"
#include "filelist/filelist.h"
#include "frame/startup.h"
#include "msgbase/api.h"
#include "run/command_line.h"
#include "run/context.h"

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAreas = 100;

using movra_bench::benchDir;

std::string areaName(int area) {
  char name[16];
  std::snprintf(name, sizeof name, "AREA%03d", area);
  return name;
}

std::string fileName(int area, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d%04d.ZIP", area, i);
  return name;
}

bool writeWhole(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && ok;
}

// A file of `size` bytes that takes no space: the list only looks at its size.
bool writeSparse(const std::string& path, off_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, size) == 0;
  return ::close(fd) == 0 && ok;
}

std::string configText(const std::string& root) {
  std::string out;
  out += "address 2:5020/1\n";
  out += "inboundDir " + root + "/in\n";
  out += "fileAreaBaseDir " + root + "/files\n";
  out += "passFileAreaDir " + root + "/pass\n";
  out += "Link 2:5020/2\n";
  out += "  ticPassword pw2\n";
  for (int area = 0; area < kAreas; ++area) {
    out += "FileArea " + areaName(area) + " " + root + "/files/" + areaName(area) +
           " -d \"Bench area " + std::to_string(area) + "\" 2:5020/2\n";
  }
  return out;
}

// An entry as addDescription writes one with descIndent 31: the name in a field of 12, the
// first line, a continuation line.
std::string bbsEntry(int area, int i) {
  return fileName(area, i) + " Bench file " + std::to_string(i) + " of area " +
         std::to_string(area) + ", the first line of its description\n" + std::string(31, ' ') +
         "and a second line, as most FILE_ID.DIZ texts have\n";
}

struct Node {
  std::string root;
  std::string config;
  std::string list;  // the file list written
};

// The node for `files` files per area, written on first use and kept for the process.
const Node* nodeFor(int files) {
  static std::map<int, Node> nodes;
  auto found = nodes.find(files);
  if (found != nodes.end()) return &found->second;
  if (benchDir().empty()) return nullptr;
  Node node;
  node.root = benchDir() + "/node-" + std::to_string(files);
  node.config = node.root + "/movra.conf";
  node.list = node.root + "/filelist.txt";
  std::error_code ec;
  for (const char* dir : {"in", "pass"}) fs::create_directories(node.root + "/" + dir, ec);
  if (ec || !writeWhole(node.config, configText(node.root))) return nullptr;
  for (int area = 0; area < kAreas; ++area) {
    std::string dir = node.root + "/files/" + areaName(area) + "/";
    fs::create_directories(dir, ec);
    if (ec) return nullptr;
    std::string bbs;
    for (int i = 0; i < files; ++i) {
      if (!writeSparse(dir + fileName(area, i), 1000 + (i * 7919) % 4000000)) return nullptr;
      bbs += bbsEntry(area, i);
    }
    if (!writeWhole(dir + "files.bbs", bbs)) return nullptr;
  }
  return &(nodes[files] = node);
}

// The baseline: every area directory read, every file in it stat'ed.
size_t listDirectories(const corvane::Config& config) {
  size_t touched = 0;
  for (const corvane::FileArea& area : config.fileAreas) {
    DIR* d = opendir(area.directory.c_str());
    if (!d) continue;
    while (const dirent* entry = readdir(d)) {
      std::string path = area.directory + entry->d_name;
      struct stat st {};
      if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        touched += static_cast<size_t>(st.st_size);
      }
    }
    closedir(d);
  }
  return touched;
}

// The number in the list's last total line; -1 when the list cannot be read or a file in it
// has no description (the list would have changed a files.bbs).
long listedFiles(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -1;
  char line[256];
  long count = -1;
  bool undescribed = false;
  const char kTotal[] = "Total files in filelist:";
  while (std::fgets(line, sizeof line, file)) {
    if (std::strncmp(line, kTotal, sizeof kTotal - 1) == 0) {
      count = std::strtol(line + sizeof kTotal - 1, nullptr, 10);
    }
    undescribed = undescribed || std::strstr(line, "Description not avaliable") != nullptr;
  }
  std::fclose(file);
  return undescribed ? -1 : count;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Filelist(benchmark::State& state) {
  int files = static_cast<int>(state.range(0));
  const Node* node = nodeFor(files);
  if (!node) return state.SkipWithError("cannot generate the node");
  std::unique_ptr<corvane::Config> config;
  std::string err;
  if (corvane::readConfig(node->config, &config, &err) != corvane::ConfigStatus::kOk) {
    return state.SkipWithError(err.c_str());
  }
  movra::fillDefaults(*config);
  movra::CommandLine commandLine;
  commandLine.quiet = true;
  commandLine.doFilelist = true;
  commandLine.filelistFile = node->list;
  const std::string version = "movra filelist_bench";
  double listSeconds = 0, baseSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(listDirectories(*config));
    baseSeconds += secondsSince(start);

    start = std::chrono::steady_clock::now();
    {
      movra::RunContext context{*config, commandLine, version};
      movra::writeFilelist(context);
    }
    double seconds = secondsSince(start);
    listSeconds += seconds;
    state.SetIterationTime(seconds);
    if (listedFiles(node->list) != static_cast<long>(kAreas) * files) {
      return state.SkipWithError("the list does not hold every file with its description");
    }
  }
  corvane::disposeConfig(config);
  double n = static_cast<double>(state.iterations()) * kAreas * files;
  state.counters["ratio"] = listSeconds / baseSeconds;
  state.counters["us_per_file"] = listSeconds * 1e6 / n;
  state.counters["base_us_per_file"] = baseSeconds * 1e6 / n;
}

BENCHMARK(BM_Filelist)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return movra_bench::runBenchmarks(argc, argv, "1");
}
