// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Fuzz target: arbitrary bytes as a received archive whose description is taken out of it (the
// built-in reader, which understands every format libarchive does). Taking the description must
// not crash, hang or leak, and it may only ever give the record a bounded description of lines
// without line ends; the extract directory is left empty, and nothing appears anywhere else.
//
// The first byte picks the description file's name, so that members of other names, cases and
// paths are tried: FILE_ID.DIZ, file_id.diz or DESC.SDI.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "corvane/config.h"
#include "fuzz_support.h"
#include "scratch_node.h"
#include "tic/tic.h"
#include "unpack/unpack.h"

const char movra_fuzz::kFuzzTarget[] = "archive_desc_fuzz";

namespace {

namespace fs = std::filesystem;
using movra_fuzz::check;

// Far above any description the reader keeps (64 KiB), counting the line ends taken out.
constexpr size_t kMaxDescription = 64 << 10;

struct Workspace : movra_fuzz::ScratchNode {
  std::string archive = dir + "/in/ARCHIVE.ZIP";
  std::string extract = dir + "/extract/";

  Workspace() : ScratchNode(movra_fuzz::tmpfsOrTemp(), "archive-desc-fuzz") {
    fs::create_directories(dir + "/in");
    fs::create_directories(extract);
    configure(
        "address 2:5020/1\n"
        "extractDir " +
        extract +
        "\n"
        "descFileName FILE_ID.DIZ\n"
        "Unpacker zipInternal 0 00 00\n");
  }

  size_t entriesUnder(const std::string& where) const {
    size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(where)) {
      (void)e;
      ++n;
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
  static const char* const kNames[] = {"FILE_ID.DIZ", "file_id.diz", "DESC.SDI"};
  ws.config->descFileName = kNames[data[0] % 3];
  std::ofstream(ws.archive, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));

  movra::TicRecord tic;
  tic.ldesc = {"kept unless replaced"};
  const movra::UnpackResult result = movra::unpackDescription(*ws.config, ws.archive, tic);
  check(result == movra::UnpackResult::kUnpacked || result == movra::UnpackResult::kCannotOpen ||
            result == movra::UnpackResult::kNone,
        "an unknown result");
  if (result != movra::UnpackResult::kUnpacked) {
    check(tic.ldesc.size() == 1 && tic.ldesc[0] == "kept unless replaced",
          "a failure changed the description");
  }
  size_t total = 0;
  for (const std::string& line : tic.ldesc) {
    check(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
          "a description line holds a line end or a NUL");
    total += line.size();
  }
  check(total <= kMaxDescription, "the description is larger than the bound");
  check(ws.entriesUnder(ws.extract) == 0, "the extract directory is not left empty");
  check(ws.entriesUnder(ws.dir) == 4, "something appeared beside the node");  // in, its archive,
                                                                              // extract, conf
  return 0;
}
