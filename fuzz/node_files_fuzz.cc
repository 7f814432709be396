// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Fuzz target: arbitrary bytes as one of the files a node keeps between runs, which a crash, a
// power cut, a disk error or a hand edit may have left in any state. Reading must not crash,
// hang or leak, and each reader keeps its promise on whatever it found:
//   0 files.bbs: an entry added is found whole; an entry removed is gone, and the rest of the
//     file reads as before for another name;
//   1 the dupe base: it opens or says why; a key added is there, also after opening it again;
//   2 a work record: read, not begun, or refused or unreadable with a reason;
//   3 the MSGID serial file: serials taken one after another differ and grow;
//   4 a flow file after a power cut: cut back to just past its last line feed, no more;
//   5 a link's busy file: ours only when it holds our mark's content;
//   6 an uplink's list of areas: each area read is one word, and the list offers it.
// The first byte picks the file (its value mod 7, in this order); the rest is its content.
#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/area_list.h"
#include "corvane/config.h"
#include "corvane/msgid_serial.h"
#include "corvane/outbound.h"
#include "corvane/strings.h"
#include "corvane/tail_repair.h"
#include "deliver/work_record.h"
#include "descr/descr.h"
#include "dupe/dupe_base.h"
#include "fuzz_support.h"
#include "scratch_node.h"
#include "tic/tic.h"

const char movra_fuzz::kFuzzTarget[] = "node_files_fuzz";

namespace {

namespace fs = std::filesystem;
using movra_fuzz::check;
using movra_fuzz::readAll;

// A node's directories and configuration, made on first use and removed at normal exit.
struct Workspace : movra_fuzz::ScratchNode {
  Workspace() : ScratchNode(fs::temp_directory_path(), "node-files-fuzz") {
    for (const char* sub : {"/in", "/busy", "/busy.work", "/files", "/out"}) {
      fs::create_directories(dir + sub);
    }
    configure(
        "address 2:5020/1\n"
        "inboundDir " +
        dir +
        "/in\n"
        "busyDir " +
        dir +
        "/busy\n"
        "outbound " +
        dir +
        "/out\n"
        "fileAreaBaseDir " +
        dir +
        "/files\n"
        "Link 2:5020/2\n");
  }
};

Workspace& workspace() {
  static Workspace ws;
  return ws;
}

void put(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> descriptionOf(corvane::Config& config, const std::string& path,
                                       const std::string& name) {
  movra::TicRecord tic;
  movra::getDesc(config, path, name, tic);
  // As a rewrite leaves them: no NULs, no CR line ends, no lines of nothing but blanks and tabs
  // (the rewrite drops a line without a word, continuation lines of other entries too).
  std::vector<std::string> lines;
  for (std::string line : tic.desc) {
    std::erase(line, '\0');
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// Whether a line of `text` that begins with a blank or a tab has one of `names` as its first
// word. The reader and the rewrite take such a line differently, as the format has it: for the
// reader it starts an entry of that name when it follows no entry of its own name, for the
// rewrite it belongs to the entry before it (dropped with a removed one), or, naming the removed
// file, starts an entry that is dropped with the lines after it.
bool indentedLineNames(const std::string& text, std::initializer_list<std::string> names) {
  // Split as files.bbs is read: at each line feed, a Ctrl-Z being a byte like any other.
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    if (line.empty() || (line[0] != ' ' && line[0] != '\t')) continue;
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    // A name with a blank is written in quotes.
    const std::string first = line[start] == '"'
                                  ? line.substr(start + 1, line.find('"', start + 1) - start - 1)
                                  : line.substr(start, line.find_first_of(" \t", start) - start);
    for (const std::string& name : names) {
      if (corvane::iequals(first, name)) return true;
    }
  }
  return false;
}

void filesBbs(Workspace& ws, std::string_view bytes) {
  const std::string path = ws.dir + "/files/files.bbs";
  // A last line without its line feed is taken for the torn end of an append and cut before the
  // next change (corvane/tail_repair.h): the file ends with a whole line here.
  std::string content(bytes);
  if (!content.empty() && content.back() != '\n') content += '\n';
  put(path, content);
  movra::forgetDescriptions(path);
  // A name of a blank, written in quotes, and a plain one.
  for (const std::string name : {"A.ZIP", "Big File.zip"}) {
    const std::vector<std::string> other = descriptionOf(*ws.config, path, "OTHER.ZIP");
    const std::string before = readAll(path);
    if (movra::removeDescription(*ws.config, path, name) == 0) {
      check(descriptionOf(*ws.config, path, name).empty(), "a removed entry is still found");
      // A line ending in two CRs loses one to each read and one more to the rewrite (which
      // ends it in CR LF), so what it names may change: as with a text file converted twice.
      check(indentedLineNames(before, {name, "OTHER.ZIP"}) ||
                before.find("\r\r") != std::string::npos ||
                descriptionOf(*ws.config, path, "OTHER.ZIP") == other,
            "removing an entry changed another one");
    }
    const std::vector<std::string> lines = {"a fuzzed file", "its second line"};
    std::string err;
    if (movra::addDescription(*ws.config, path, name, lines, &err) == 0) {
      std::vector<std::string> found = descriptionOf(*ws.config, path, name);
      check(found.size() >= lines.size() &&
                std::vector<std::string>(found.end() - 2, found.end()) == lines,
            "an added entry is not found whole");
    }
  }
}

void dupeBase(Workspace& ws, std::string_view bytes) {
  const std::string path = ws.dir + "/dupes";
  put(path, bytes);
  const int64_t now = 1800000000, maxAge = 86400 * 30;
  std::string err;
  uint64_t key = 0;
  {
    movra::DupeBase base;
    movra::DupeBase::LoadReport report;
    if (!base.open(path, now, maxAge, &report, &err)) {
      check(!err.empty(), "a dupe base that does not open without a reason");
      return;
    }
    key = base.keyOf("AREA", "FILE.ZIP", 1234, 0xdeadbeef);
    if (!base.add(key, now, &err)) return;
    check(base.contains(key, now), "an added key is not there");
  }
  movra::DupeBase again;
  movra::DupeBase::LoadReport report;
  check(again.open(path, now, maxAge, &report, &err), "a dupe base written here does not open");
  check(again.contains(key, now), "an added key is lost on reopening");
}

void workRecord(Workspace& ws, std::string_view bytes) {
  const std::string path = movra::workDirectory(*ws.config) + "job-1-1";
  put(path, bytes);
  movra::WorkRecord record;
  std::string err;
  const movra::ReadWorkResult result = movra::readWorkRecord(*ws.config, path, &record, &err);
  check(result == movra::ReadWorkResult::kRead || result == movra::ReadWorkResult::kNotBegun ||
            result == movra::ReadWorkResult::kUnreadable ||
            result == movra::ReadWorkResult::kRefused,
        "a work record read as nothing known");
  if (result == movra::ReadWorkResult::kUnreadable || result == movra::ReadWorkResult::kRefused) {
    check(!err.empty(), "a work record refused without a reason");
  }
}

void msgIdSerial(Workspace& ws, std::string_view bytes) {
  const std::string path = ws.dir + "/msgid.serial";
  put(path, bytes);
  corvane::setMsgIdSerialFile(path);
  const uint32_t first = corvane::nextMsgIdSerial();
  const uint32_t second = corvane::nextMsgIdSerial();
  // Unsigned difference: serials go on past 2^32 as the clock does.
  check(second != first && second - first < 0x80000000u, "a serial repeats or goes back");
  corvane::setMsgIdSerialFile("");
}

void flowFile(Workspace& ws, std::string_view bytes) {
  const std::string path = ws.dir + "/out/00010002.flo";
  put(path, bytes);
  corvane::TornTail cut;
  std::string err;
  check(corvane::cutTornTail(path, &cut, &err) == 0, "a flow file is not cut");
  const size_t kept = bytes.rfind('\n') == std::string_view::npos ? 0 : bytes.rfind('\n') + 1;
  const size_t expected = bytes.empty() || bytes.back() == '\n' ? bytes.size() : kept;
  std::ifstream in(path, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  check(after == bytes.substr(0, expected), "a flow file is not cut at its last line feed");
  check(cut.bytes == static_cast<int64_t>(bytes.size() - expected), "the cut is told wrong");
}

void busyFile(Workspace& ws, std::string_view bytes) {
  const std::string busy = ws.dir + "/out/00010002.bsy", mark = ws.dir + "/out/mark";
  put(busy, bytes);
  put(mark, "4242\n");
  check(corvane::isBusyFileOf(busy, mark, "4242\n") == (bytes == "4242\n"),
        "a busy file taken for ours or another's wrongly");
}

void areaList(Workspace& ws, std::string_view bytes) {
  const std::string path = ws.dir + "/uplink.lst";
  put(path, bytes);
  corvane::AreaList list;
  std::string err;
  check(corvane::readAreaListFile(path, &list, &err), "an area list is not read");
  for (const corvane::AreaListItem& item : list) {
    check(!item.name.empty() && item.name.find_first_of(" \t\r\n") == std::string::npos,
          "an area name that is not one word");
    if (item.name.find_first_of("*?") != std::string::npos) continue;
    std::string name = item.name, description;
    check(corvane::IsAreaAvailable(name, path, &description, 1), "a listed area is not offered");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Workspace& ws = workspace();
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  using Reader = void (*)(Workspace&, std::string_view);
  static const Reader kReaders[] = {filesBbs, dupeBase, workRecord, msgIdSerial,
                                    flowFile, busyFile, areaList};
  kReaders[data[0] % std::size(kReaders)](ws, bytes);
  return 0;
}
