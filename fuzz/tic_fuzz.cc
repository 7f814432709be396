// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Fuzz target: arbitrary bytes as a received TIC file. Reading must not crash, hang or leak, and
// what was read must survive being written and read again: that is how a forwarded TIC carries
// what arrived.
//
// The first byte is the setting, not part of the file: its value mod 3 picks maxTicLineLength
// (0, 80 or 200), and its value / 3 mod 3 puts a From line of no link, of the strict link
// 2:5020/2 or of the tolerant link 2:5020/3 in front, so that each input is read the ways a
// sender's flags make the reader behave. Inputs may carry their own From lines too.
//
// What the round trip must keep: every string and list as it was read, the numbers, the Seenby
// addresses, and the From, To and Origin addresses that are present (zone not 0; an absent one
// is not written and reads back absent). Lines end at CR or LF and lose their blanks at both
// ends when read, so values never hold a line end, never end in a blank and never start with a
// tab; anything else in them must come back unchanged. The written file is read with no cut
// (maxTicLineLength 0): the round trip is about the writer, not about the configured limit.
// Both ways of writing (a new file, a replaced one) must give the same bytes.
//
// Then the same bytes, split at 0x1e, become values no reader made: descriptions (as an archive's
// FILE_ID.DIZ or a link's TIC hands them in), an area description and passed-on lines, with CR,
// LF, NUL, Ctrl-Z inside, some repeated past any line bound. Written and read again, they must
// stay the values of their own lines: every other line of the TIC reads back as it was written.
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

const char movra_fuzz::kFuzzTarget[] = "tic_fuzz";

namespace {

namespace fs = std::filesystem;
using movra_fuzz::check;
using movra_fuzz::readAll;

const char kNodeConfig[] =
    "address 2:5020/1\n"
    "Link 2:5020/2\n"
    "Link 2:5020/3\n"
    "  tolerantTic\n";

// The TIC files of one input beside the node's configuration (the log to nowhere, so that the
// unknown keyword reports are formatted but not kept).
struct Workspace : movra_fuzz::ScratchNode {
  std::string input = dir + "/input.tic";
  std::string output = dir + "/output.tic";

  Workspace() : ScratchNode(fs::temp_directory_path(), "tic-fuzz") { configure(kNodeConfig); }
};

Workspace& workspace() {
  static Workspace ws;
  return ws;
}

bool sameAddr(const corvane::Addr& a, const corvane::Addr& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point &&
         a.domain == b.domain;
}

// A From, To or Origin address: absent on both sides, or the same address.
bool sameOptionalAddr(const corvane::Addr& read, const corvane::Addr& reread) {
  return read.zone == 0 ? reread.zone == 0 : sameAddr(read, reread);
}

bool sameSeenby(const movra::TicRecord& a, const movra::TicRecord& b) {
  if (a.seenby.size() != b.seenby.size()) return false;
  for (size_t i = 0; i < a.seenby.size(); ++i) {
    if (!sameAddr(a.seenby[i], b.seenby[i])) return false;
  }
  return true;
}

// What a value read from a TIC line is like.
bool readValueShape(const std::string& value) {
  if (value.find_first_of("\r\n") != std::string::npos) return false;
  if (value.empty()) return true;
  return value.front() != '\t' && value.back() != ' ' && value.back() != '\t';
}

void checkShapes(const movra::TicRecord& t) {
  for (const std::string* s : {&t.file, &t.area, &t.areadesc, &t.replaces, &t.password}) {
    check(readValueShape(*s), "a value with a line end or blanks at its ends");
  }
  for (const auto* list : {&t.desc, &t.ldesc, &t.path}) {
    for (const std::string& s : *list) {
      check(!s.empty(), "an empty list entry");
      check(readValueShape(s), "a list entry with a line end or blanks at its ends");
    }
  }
}

constexpr size_t kLongValue = 70 * 1024;  // past the reader's line bound

// A record of known lines around values taken from `in`.
movra::TicRecord craftedRecord(std::string_view in) {
  movra::TicRecord t;
  t.file = "SAFE.ZIP";
  t.area = "SAFE.AREA";
  t.password = "pw";
  t.from = {2, 5020, 2, 0, ""};
  t.to = {2, 5020, 1, 0, ""};
  t.origin = {2, 5020, 3, 0, ""};
  t.size = 1234;
  t.crc = 0xdeadbeef;
  for (int i = 0; i < 16; ++i) {
    size_t end = in.find('\x1e');
    std::string value(in.substr(0, end));
    if (!value.empty() && value[0] == 'L') {
      while (value.size() < kLongValue) value += value;
    }
    switch (i % 4) {
      case 0:
        t.desc.push_back(value);
        break;
      case 1:
        t.ldesc.push_back(value);
        break;
      case 2:
        t.areadesc = value;
        break;
      case 3:
        t.others.push_back("X-Fuzz " + value);
        break;
    }
    if (end == std::string_view::npos) break;
    in.remove_prefix(end + 1);
  }
  return t;
}

void checkCrafted(Workspace& ws, std::string_view in) {
  const movra::TicRecord t = craftedRecord(in);
  std::string err;
  check(movra::writeTic(ws.output, t, &err), "a crafted record cannot be written");
  ws.config->maxTicLineLength = 0;
  movra::TicRecord r;
  check(movra::readTic(*ws.config, ws.output, &r) == 1, "a crafted TIC file is not read");
  checkShapes(r);
  check(r.file == t.file && r.lfile.empty(), "a value changed the File lines");
  check(r.area == t.area, "a value changed the Area line");
  check(r.replaces.empty(), "a value made a Replaces line");
  check(r.password == t.password, "a value changed the Pw line");
  check(sameAddr(r.from, t.from) && sameAddr(r.to, t.to) && sameAddr(r.origin, t.origin),
        "a value changed an address line");
  check(r.size == t.size && r.crc == t.crc, "a value changed the Size or Crc line");
  check(r.path.empty() && r.seenby.empty(), "a value made a Path or Seenby line");
  check(r.desc.size() <= t.desc.size() && r.ldesc.size() <= t.ldesc.size(),
        "a value made description lines");
  check(r.others.size() <= t.others.size(), "a value made passed-on lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Workspace& ws = workspace();
  static const int kLineLengths[] = {0, 80, 200};
  static const char* const kFromLines[] = {"", "From 2:5020/2\r\n", "From 2:5020/3\r\n"};
  std::string text = kFromLines[data[0] / 3 % 3];
  text.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::ofstream(ws.input, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));

  ws.config->maxTicLineLength = kLineLengths[data[0] % 3];
  movra::TicRecord read;
  check(movra::readTic(*ws.config, ws.input, &read) == 1, "an existing TIC file is not read");
  check(!read.desc.empty(), "a record without a desc line");
  checkShapes(read);

  std::string err;
  check(movra::writeTic(ws.output, read, &err), "a read record cannot be written");
  ws.config->maxTicLineLength = 0;
  movra::TicRecord reread;
  check(movra::readTic(*ws.config, ws.output, &reread) == 1, "a written TIC file is not read");

  check(read.file == reread.file, "File changed");
  check(read.area == reread.area, "Area changed");
  check(read.areadesc == reread.areadesc, "Areadesc changed");
  check(read.desc == reread.desc, "Desc lines changed");
  check(read.ldesc == reread.ldesc, "LDesc lines changed");
  check(read.replaces == reread.replaces, "Replaces changed");
  check(read.size == reread.size, "Size changed");
  check(read.crc == reread.crc, "Crc changed");
  check(read.date == reread.date, "Date changed");
  check(sameOptionalAddr(read.from, reread.from), "From changed");
  check(sameOptionalAddr(read.to, reread.to), "To changed");
  check(sameOptionalAddr(read.origin, reread.origin), "Origin changed");
  check(read.password == reread.password, "Pw changed");
  check(read.path == reread.path, "Path lines changed");
  check(sameSeenby(read, reread), "Seenby lines changed");

  // Writing is a function of the record: the re-read record gives the same file again.
  std::string first = readAll(ws.output);
  std::error_code ec;
  fs::remove(ws.output, ec);
  check(movra::writeTic(ws.output, reread, &err), "a re-read record cannot be written");
  check(first == readAll(ws.output), "the re-read record is written differently");

  checkCrafted(ws, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  return 0;
}
