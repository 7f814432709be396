// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Fuzz target: arbitrary bytes as a configuration file, and their first line as a line added to a
// loaded configuration. Neither may crash, hang or leak, and both must keep their promises about
// errors and about the configuration they leave behind.
//
// The process works in one temp dir: the input is written to input.conf, and node.conf holds a
// small valid node that inputs may include (seeds do "include node.conf") and that parseLine is
// applied to. Includes of other files read whatever they name; loops are refused by the reader.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "corvane/config.h"
#include "corvane/config_lookup.h"
#include "corvane/config_reader.h"

namespace {

namespace fs = std::filesystem;

const char kNodeConfig[] =
    "address 2:5020/100\n"
    "address 2:5020/100.1\n"
    "fileAreaBaseDir areas\n"
    "passFileAreaDir pass\n"
    "Link 2:5020/1\n"
    "  ticPassword one\n"
    "  accessGroups A B\n"
    "Link 2:5020/2\n"
    "  exportDefault no\n"
    "  defaultRightsGroups A\n"
    "FileArea OLD.AREA old -g A 2:5020/1 2:5020/2 -mandatory\n";

// Stops the run so that the fuzzer reports the input.
void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "config_fuzz: broken promise: %s\n", what);
  std::abort();
}

// Made on first use and removed when the process exits normally.
struct Workspace {
  std::string dir;
  std::string input;
  std::string node;

  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "config-fuzz-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr, "cannot create a temp directory");
    dir = pattern;
    input = dir + "/input.conf";
    node = dir + "/node.conf";
    std::ofstream(node, std::ios::binary) << kNodeConfig;
  }
  ~Workspace() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const Workspace& workspace() {
  static const Workspace ws;
  return ws;
}

std::unique_ptr<corvane::Config> readNode() {
  std::unique_ptr<corvane::Config> config;
  std::string err;
  check(corvane::readConfig(workspace().node, &config, &err) == corvane::ConfigStatus::kOk,
        "the node config does not load");
  return config;
}

void fuzzReadConfig(std::string_view data) {
  std::ofstream(workspace().input, std::ios::binary | std::ios::trunc)
      .write(data.data(), static_cast<std::streamsize>(data.size()));
  std::unique_ptr<corvane::Config> config;
  std::string err;
  corvane::ConfigStatus status = corvane::readConfig(workspace().input, &config, &err);
  check(status != corvane::ConfigStatus::kNotFound, "kNotFound for an existing file");
  if (status == corvane::ConfigStatus::kError) {
    check(!err.empty(), "an error without a message");
    check(config == nullptr, "a config handed out on error");
    return;
  }
  check(config != nullptr, "no config on success");
  for (corvane::FileArea& area : config->fileAreas) {
    check(corvane::getFileArea(*config, area.name) == &area, "an area not found by its name");
    for (const corvane::Subscriber& s : area.subscribers)
      check(s.link(), "a subscriber without link");
  }
}

// The node is read once; only a line that was accepted changes it, and then it is read again so
// that every input starts from the same configuration.
void fuzzParseLine(std::string_view data) {
  static std::unique_ptr<corvane::Config> node = readNode();
  std::string line(data.substr(0, data.find('\n')));
  size_t areas = node->fileAreas.size();
  size_t indexed = node->index.fileAreas.size();
  std::string err;
  if (corvane::parseLine(line, *node, &err) != 0) {
    check(!err.empty(), "parseLine failed without a message");
    check(node->fileAreas.size() == areas && node->index.fileAreas.size() == indexed,
          "parseLine failed but changed the config");
    check(corvane::getFileArea(*node, "OLD.AREA") == &node->fileAreas.front(),
          "parseLine failed and lost an area");
    return;
  }
  check(node->fileAreas.size() == areas + 1, "parseLine accepted a line but added no area");
  corvane::FileArea& added = node->fileAreas.back();
  check(corvane::getFileArea(*node, added.name) == &added, "the added area is not found");
  for (const corvane::Subscriber& s : added.subscribers)
    check(s.link(), "a subscriber without link");
  node = readNode();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  fuzzReadConfig(input);
  fuzzParseLine(input);
  return 0;
}
