// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The other formats of the file list against the text list of the same node: "movra filelist
// --html DIR" and "movra filelist --json FILE" against "movra filelist FILE", all the movra
// binary with the log at the default level, as separate processes in alternating order
// (whole_run.h), on filelist_node.h's node of 100 areas of 1,000 files. Each format may take at
// most twice the text list's time: the ratio is printed, and the program exits 1 when a median
// ratio passes 2 by more than the noise.
//
//   filelist_formats_bench [--files=1000] [--rounds=5] [--noise=0.15] [--movra=PATH]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "filelist_node.h"
#include "whole_run.h"

namespace {

namespace fs = std::filesystem;

constexpr double kBound = 2.0;

// The last bytes of `path`, where the JSON list has its totals; empty when it cannot be read.
std::string tailOf(const std::string& path, size_t bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return "";
  std::string text(bytes, '\0');
  std::fseek(file, -static_cast<long>(bytes), SEEK_END);
  text.resize(std::fread(text.data(), 1, bytes, file));
  std::fclose(file);
  return text;
}

struct Format {
  const char* name;
  std::vector<std::string> words;  // after "filelist"
  std::string (*check)(const std::string& root, long files);
};

// The index and the last page of the last area: "AREA099" has the pages area-area099.html and
// on past every htmlFilesPerPage (200) files.
std::string checkHtml(const std::string& root, long files) {
  const long pages = (files / movra_bench::kAreas + 199) / 200;
  const std::string last = root + "/site/area-area099" +
                           (pages > 1 ? "." + std::to_string(pages) : std::string()) + ".html";
  return fs::exists(root + "/site/index.html") && fs::exists(last) ? "" : "no page " + last;
}

std::string checkJson(const std::string& root, long files) {
  const std::string total = "\"fileCount\":" + std::to_string(files) + ",";
  return tailOf(root + "/list.json", 64).find(total) != std::string::npos
             ? ""
             : "the JSON list does not end with " + total;
}

std::string checkText(const std::string& root, long files) {
  long listed = movra_bench::listedFiles(root + "/filelist.txt");
  return listed == files ? "" : "the list holds " + std::to_string(listed) + " described files";
}

}  // namespace

int main(int argc, char** argv) {
  using movra_bench::option;
  const std::string movra = option(argc, argv, "movra", MOVRA_BINARY);
  const int files = std::atoi(option(argc, argv, "files", "1000").c_str());
  const int rounds = std::atoi(option(argc, argv, "rounds", "5").c_str());
  const double noise = std::atof(option(argc, argv, "noise", "0.15").c_str());
  const std::string base = movra_bench::benchDir();
  if (base.empty()) return 1;
  const std::string root = base + "/node";
  const long total = static_cast<long>(movra_bench::kAreas) * files;
  if (!movra_bench::makeNode(root, files)) {
    std::fprintf(stderr, "cannot generate the node in %s\n", root.c_str());
    return 1;
  }
  const Format text = {"text", {root + "/filelist.txt"}, checkText};
  const Format formats[] = {{"html", {"--html", root + "/site"}, checkHtml},
                            {"json", {"--json", root + "/list.json"}, checkJson}};
  int status = 0;
  for (const Format& format : formats) {
    movra_bench::Side sides[2];
    const Format* both[2] = {&format, &text};
    for (int side = 0; side < 2; ++side) {
      const Format* f = both[side];
      sides[side].prepare = [&, f](std::vector<std::string>* args, std::vector<std::string>* env,
                                   std::string*) {
        *args = {movra, "filelist"};
        args->insert(args->end(), f->words.begin(), f->words.end());
        *env = {"CORVANE_CONFIG=" + root + "/movra.conf"};
        return true;
      };
      sides[side].check = [&, f] { return f->check(root, total); };
    }
    movra_bench::Rounds result;
    std::string err;
    const std::string work = std::string(format.name) + " 100 x " + std::to_string(files);
    if (!movra_bench::runRounds(sides, rounds, false, &result, &err)) {
      std::fprintf(stderr, "%s: %s\n", work.c_str(), err.c_str());
      status = 1;
      break;
    }
    // The yardstick here is the text list, printed as "bare".
    movra_bench::printRounds(work, static_cast<double>(total), "file", result);
    if (!movra_bench::keepsBound(work, result, kBound, noise)) status = 1;
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  return status;
}
