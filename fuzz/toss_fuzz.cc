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
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "command_node.h"
#include "fuzz_support.h"
#include "intake/toss.h"

const char movra_fuzz::kFuzzTarget[] = "toss_fuzz";

namespace {

namespace fs = std::filesystem;
using movra_fuzz::check;

const char kContent[] = "the delivered file, not to be lost";

struct Workspace : movra_fuzz::CommandNode {
  std::string configText;

  Workspace() : CommandNode("toss-fuzz") {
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
          movra_fuzz::readAll(it->path()) == kContent) {
        ++n;
      }
    }
    return n;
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

  ws.run([](movra::Delivery& delivery) { movra::tossInbound(delivery); });
  ws.configLeft("the toss left a configuration that does not read");
  check(ws.onlyTheNode(), "something was written outside the node");
  // Both delivered files: each is still in the inbound or went somewhere in the node.
  check(ws.copiesOfTheFile() >= 2, "a delivered file is lost");
  return 0;
}
