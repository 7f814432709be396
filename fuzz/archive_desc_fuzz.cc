// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Fuzz target: arbitrary bytes as a received archive whose description is taken out of it (the
// built-in reader, which understands every format libarchive does). Taking the description must
// not crash, hang or leak, and it may only ever give the record a bounded description of lines
// without line ends; the extract directory is left empty, and nothing appears anywhere else.
//
// The first byte picks the description file's name, so that members of other names, cases and
// paths are tried: FILE_ID.DIZ, file_id.diz or DESC.SDI.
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
#include "corvane/config_reader.h"
#include "corvane/log.h"
#include "tic/tic.h"
#include "unpack/unpack.h"

namespace {

namespace fs = std::filesystem;

// Far above any description the reader keeps (64 KiB), counting the line ends taken out.
constexpr size_t kMaxDescription = 64 << 10;

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "archive_desc_fuzz: broken promise: %s\n", what);
  std::abort();
}

struct Workspace {
  std::string root;
  std::string archive;
  std::string extract;
  std::unique_ptr<corvane::Config> config;

  Workspace() {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? "/dev/shm" : fs::temp_directory_path();
    std::string pattern = (base / "archive-desc-fuzz-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr, "cannot create a temp directory");
    root = pattern;
    archive = root + "/in/ARCHIVE.ZIP";
    extract = root + "/extract/";
    fs::create_directories(root + "/in");
    fs::create_directories(extract);
    const std::string conf = root + "/node.conf";
    std::ofstream(conf, std::ios::binary) << "address 2:5020/1\n"
                                             "extractDir "
                                          << extract
                                          << "\n"
                                             "descFileName FILE_ID.DIZ\n"
                                             "Unpacker zipInternal 0 00 00\n";
    std::string err;
    check(corvane::readConfig(conf, &config, &err) == corvane::ConfigStatus::kOk,
          "the node config does not load");
    config->screenLogLevels = "";
    check(corvane::openLog("/dev/null", "archive_desc_fuzz", *config, &err) != nullptr,
          "cannot open the log");
  }
  ~Workspace() {
    corvane::closeLog();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  size_t entriesUnder(const std::string& dir) const {
    size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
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
  const int result = movra::unpackDescription(*ws.config, ws.archive, tic);
  check(result == movra::kUnpacked || result == movra::kUnpackOpen || result == movra::kUnpackNone,
        "an unknown result");
  if (result != movra::kUnpacked) {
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
  check(ws.entriesUnder(ws.root) == 4, "something appeared beside the node");  // in, its archive,
                                                                               // extract, conf
  return 0;
}
