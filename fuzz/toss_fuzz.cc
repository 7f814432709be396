// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Fuzz target: arbitrary bytes as a TIC file a link delivered, tossed on a small node with the
// file it names beside it. The toss must not crash, hang or leak, and whatever the TIC says
// (names with wildcards, paths or device names, areas to autocreate, Replaces masks, addresses
// of others), the file is never lost (it is in the inbound, an area or the outbound), the
// configuration still reads, and nothing appears outside the node's directories.
//
// Input layout: the first byte puts lines in front of the rest, so that inputs reach past the
// first checks: bit 0 "From 2:5020/2" and "Pw pw", bit 1 "Area NODELIST", bit 2 "File FILE.ZIP",
// bit 3 the Crc of the delivered files. The rest is the TIC file. FILE.ZIP and a long-named "File
// Of Mine.zip" lie in the inbound.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "corvane/config.h"
#include "corvane/config_reader.h"
#include "corvane/log.h"
#include "frame/startup.h"
#include "intake/toss.h"
#include "msgbase/api.h"
#include "run/command_line.h"
#include "run/context.h"

namespace {

namespace fs = std::filesystem;

const char kContent[] = "the delivered file, not to be lost";

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "toss_fuzz: broken promise: %s\n", what);
  std::abort();
}

// tmpfs when there is one: a toss makes its work durable.
fs::path scratchBase() {
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec)) return "/dev/shm";
  return fs::temp_directory_path();
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Workspace {
  std::string root;
  std::string node;
  std::string conf;
  std::string configText;
  std::string version = "Movra fuzz";
  movra::CommandLine commandLine;

  Workspace() {
    std::string pattern = (scratchBase() / "toss-fuzz-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr, "cannot create a temp directory");
    root = pattern;
    node = root + "/node";
    conf = node + "/movra.conf";
    configText =
        "address 2:5020/1\n"
        "inboundDir " +
        node +
        "/in\n"
        "outbound " +
        node +
        "/out\n"
        "busyDir " +
        node +
        "/busy\n"
        "logFileDir " +
        node +
        "/log\n"
        "fileAreaBaseDir " +
        node +
        "/files\n"
        "passFileAreaDir " +
        node +
        "/pass\n"
        "Link 2:5020/2\n"
        "  ticPassword pw\n"
        "  autoCreate\n"
        "Link 2:5020/3\n"
        "FileArea NODELIST " +
        node + "/files/nodelist 2:5020/2 2:5020/3\n";
    commandLine.quiet = 1;
    msgbase::MINF minf;
    minf.def_zone = 2;
    check(msgbase::MsgOpenApi(minf) == 0, "the message-base library does not open");
  }
  ~Workspace() {
    msgbase::MsgCloseApi();
    corvane::closeLog();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void reset() {
    std::error_code ec;
    fs::remove_all(node, ec);
    for (const char* dir : {"/in", "/out", "/busy", "/log", "/files/nodelist", "/pass"}) {
      fs::create_directories(node + dir, ec);
    }
    std::ofstream(conf, std::ios::binary) << configText;
    std::ofstream(node + "/in/FILE.ZIP", std::ios::binary) << kContent;
    std::ofstream(node + "/in/File Of Mine.zip", std::ios::binary) << kContent;
  }

  // How many files under the node hold the delivered bytes.
  size_t copiesOfTheFile() const {
    size_t n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(node, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      if (it->is_regular_file(ec) && it->file_size(ec) == sizeof kContent - 1 &&
          readAll(it->path()) == kContent) {
        ++n;
      }
    }
    return n;
  }

  bool onlyTheNode() const {
    for (const auto& e : fs::directory_iterator(root)) {
      if (e.path().filename() != "node") return false;
    }
    return true;
  }
};

Workspace& workspace() {
  static Workspace ws;
  return ws;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Workspace& ws = workspace();
  ws.reset();
  std::string tic;
  if (data[0] & 1) tic += "From 2:5020/2\r\nPw pw\r\n";
  if (data[0] & 2) tic += "Area NODELIST\r\n";
  if (data[0] & 4) tic += "File FILE.ZIP\r\n";
  if (data[0] & 8) tic += "Crc 5C35C8E1\r\n";
  tic.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::ofstream(ws.node + "/in/fuzz.tic", std::ios::binary) << tic;

  std::unique_ptr<corvane::Config> config;
  std::string err;
  check(corvane::readConfig(ws.conf, &config, &err) == corvane::ConfigStatus::kOk,
        "the node's configuration does not load");
  movra::fillDefaults(*config);
  config->screenLogLevels = "";
  if (!corvane::openLog("/dev/null", "toss_fuzz", *config, &err)) check(false, "no log");
  {
    movra::RunContext context{*config, ws.commandLine, ws.version};
    movra::tossInbound(context);
  }
  corvane::closeLog();

  std::unique_ptr<corvane::Config> after;
  if (corvane::readConfig(ws.conf, &after, &err) != corvane::ConfigStatus::kOk) {
    std::fprintf(stderr, "%s\n", err.c_str());
    check(false, "the toss left a configuration that does not read");
  }
  check(ws.onlyTheNode(), "something was written outside the node");
  // Both delivered files: each is still in the inbound or went somewhere in the node.
  check(ws.copiesOfTheFile() >= 2, "a delivered file is lost");
  return 0;
}
