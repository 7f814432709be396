// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Fuzz target: arbitrary bytes as the files of a message base, read whole through the API, then
// changed (header rewrites, kills, a new message) in a second copy. Nothing may crash, hang or
// touch other files, and the library must keep its promises about results and damage reports.
//
// Input layout. Byte 0: bit 0 selects the backend (0 *.MSG, 1 JAM), bit 1 opens the area as an
// echo area. The rest:
//   JAM:   three parts, .jhr, .jdt and .jdx, each a u32 little-endian length and that many bytes
//          (a length past the end of the input takes what is left).
//   *.MSG: up to 8 files, each one name byte (number = low 7 bits, bit 7 gives the upper-case
//          extension ".MSG"), a u32 little-endian length and that many bytes.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/api.h"

namespace {

namespace fs = std::filesystem;
using namespace msgbase;

constexpr uint32_t kMaxMessages = 10000;  // numbers read per area
constexpr uint32_t kMaxChanged = 16;      // messages rewritten and killed per area

// Stops the run so that the fuzzer reports the input.
void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "msgbase_fuzz: broken promise: %s\n", what);
  std::abort();
}

// Made on first use and removed when the process exits normally.
struct Workspace {
  std::string dir;

  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "msgbase-fuzz-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr, "cannot create a temp directory");
    dir = pattern;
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

struct File {
  std::string name;
  std::string_view bytes;
};

std::string_view takePart(std::string_view* in) {
  if (in->size() < 4) {
    *in = {};
    return {};
  }
  uint32_t length = static_cast<uint8_t>((*in)[0]) | static_cast<uint8_t>((*in)[1]) << 8 |
                    static_cast<uint8_t>((*in)[2]) << 16 |
                    static_cast<uint32_t>(static_cast<uint8_t>((*in)[3])) << 24;
  in->remove_prefix(4);
  std::string_view part = in->substr(0, length);
  in->remove_prefix(part.size());
  return part;
}

std::vector<File> jamFiles(std::string_view in) {
  std::vector<File> files;
  for (const char* ext : {".jhr", ".jdt", ".jdx"})
    files.push_back({std::string("base") + ext, takePart(&in)});
  return files;
}

std::vector<File> sdmFiles(std::string_view in) {
  std::vector<File> files;
  while (!in.empty() && files.size() < 8) {
    uint8_t name = static_cast<uint8_t>(in[0]);
    in.remove_prefix(1);
    std::string ext = name & 0x80 ? ".MSG" : ".msg";
    files.push_back({std::to_string(name & 0x7f) + ext, takePart(&in)});
  }
  return files;
}

// An empty directory `name` in the workspace with `files` in it; the area's path.
std::string layOut(const char* name, const std::vector<File>& files, bool jam) {
  fs::path dir = fs::path(workspace().dir) / name;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  check(!ec, "cannot create the area directory");
  for (const File& f : files) {
    std::ofstream(dir / f.name, std::ios::binary | std::ios::trunc)
        .write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
  }
  return jam ? (dir / "base").string() : dir.string();
}

struct Damage {
  size_t reports = 0;
  Reporter reporter{[](void* self, const std::string& what) {
                      check(!what.empty(), "an empty damage report");
                      ++static_cast<Damage*>(self)->reports;
                    },
                    this};
};

std::unique_ptr<MsgArea> openArea(const std::string& path, int type, Damage& damage) {
  MsgStatus status = MsgStatus::kOk;
  std::string err;
  auto area = MsgOpenArea(path, MSGAREA_NORMAL, type, &damage.reporter, &status, &err);
  if (!area) {
    check(status != MsgStatus::kOk, "no area but kOk");
    check(!err.empty(), "no area and no error text");
    check(status != MsgStatus::kDamaged || damage.reports > 0, "kDamaged but nothing reported");
  } else {
    check(status == MsgStatus::kOk, "an area but not kOk");
  }
  return area;
}

// The numbers to visit: the first kMaxMessages of the walk from the base's first number.
std::vector<uint32_t> numbers(MsgArea& area) {
  std::vector<uint32_t> visit;
  for (uint32_t n = area.nextMsg(0); n != 0 && visit.size() < kMaxMessages; n = area.nextMsg(n)) {
    visit.push_back(n);
  }
  return visit;
}

// Opens message `n`; a failure must say why, and damage must have been reported.
std::unique_ptr<MsgHandle> openMessage(MsgArea& area, int mode, uint32_t n, Damage& damage) {
  size_t before = damage.reports;
  auto msg = area.openMsg(mode, n);
  if (!msg) {
    MsgStatus s = area.status();
    check(s == MsgStatus::kNotFound || s == MsgStatus::kDamaged || s == MsgStatus::kIoError,
          "a message that does not open without a reason");
    check(s != MsgStatus::kDamaged || damage.reports > before, "kDamaged but nothing reported");
  }
  return msg;
}

void readWhole(MsgHandle& msg) {
  XMSG header;
  std::string text, control;
  uint32_t length = msg.textLength();
  long got = msg.read(&header, 0, length, &text, &control);
  check(got == static_cast<long>(length) && text.size() == length, "text shorter than told");
  check(control.size() == msg.controlLength(), "control information longer than told");
  check(control.find('\0') == std::string::npos, "a NUL in the control information");
  // A part of the text from the middle, and a read past its end.
  std::string part;
  long half = msg.read(nullptr, length / 2, length, &part, nullptr);
  check(half == static_cast<long>(length - length / 2) && part == text.substr(length / 2),
        "a part of the text differs from the whole");
  check(msg.read(nullptr, length + 1, 10, &part, nullptr) == 0 && part.empty(),
        "text past the end");
}

void readAll(MsgArea& area, Damage& damage) {
  for (uint32_t n : numbers(area)) {
    if (auto msg = openMessage(area, MOPEN_READ, n, damage)) readWhole(*msg);
  }
}

// Rewrites the headers of the first messages (the subject grows, which moves a JAM header to
// the end), kills every other one, appends a message and reads the area again.
void change(MsgArea& area, Damage& damage) {
  uint32_t changed = 0;
  for (uint32_t n : numbers(area)) {
    if (changed >= kMaxChanged) break;
    auto msg = openMessage(area, MOPEN_RW, n, damage);
    if (!msg) continue;
    XMSG h;
    std::string body;
    check(msg->read(&h, 0, msg->textLength(), &body, nullptr) >= 0,
          "an open message without a header");
    h.attr ^= MSGREAD;
    h.subj += " (changed)";
    bool rewritten = msg->write(false, &h, {}, 0, {}) == 0;
    msg.reset();
    if (rewritten) {
      // The new header is there and the text is as it was.
      auto again = openMessage(area, MOPEN_READ, n, damage);
      check(again != nullptr, "a rewritten message does not open");
      XMSG r;
      std::string text;
      again->read(&r, 0, again->textLength(), &text, nullptr);
      check(h.subj.compare(0, r.subj.size(), r.subj) == 0, "the rewritten subject differs");
      check((r.attr & MSGREAD) == (h.attr & MSGREAD), "the rewritten attribute differs");
      check(text == body, "a header rewrite changed the text");
    }
    if (++changed % 2 == 0) {
      size_t before = damage.reports;
      if (area.killMsg(n) == 0) {
        check(area.openMsg(MOPEN_READ, n) == nullptr, "a killed message still opens");
      } else {
        check(area.status() != MsgStatus::kDamaged || damage.reports > before,
              "kDamaged but nothing reported");
      }
    }
  }

  XMSG h;
  h.from = "Fuzz";
  h.to = "All";
  h.subj = "appended";
  h.ftscDate = "22 Dec 26  01:54:35";
  const std::string body = "appended body\r";
  auto msg = area.openMsg(MOPEN_CREATE, 0);
  check(msg != nullptr, "no handle for a new message");
  if (msg->write(false, &h, body, static_cast<uint32_t>(body.size()), "\x01MSGID: 1:2/3 1") == 0) {
    msg.reset();
    uint32_t number = area.numMsg();
    auto added = openMessage(area, MOPEN_READ, number, damage);
    check(added != nullptr, "the appended message does not open");
    std::string text;
    added->read(nullptr, 0, added->textLength(), &text, nullptr);
    check(text == body, "the appended message reads back differently");
  }
  readAll(area, damage);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static bool started = [] {
    MsgOpenApi({0, 2});
    return true;
  }();
  (void)started;
  bool jam = data[0] & 1;
  int type = (jam ? MSGTYPE_JAM : MSGTYPE_SDM) | (data[0] & 2 ? MSGTYPE_ECHO : 0);
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<File> files = jam ? jamFiles(rest) : sdmFiles(rest);

  Damage damage;
  std::string path = layOut("read", files, jam);
  if (auto area = openArea(path, type, damage)) {
    readAll(*area, damage);
    check(area->close() == 0, "closing a read area failed");
  }
  path = layOut("write", files, jam);
  if (auto area = openArea(path, type, damage)) change(*area, damage);
  // What the changes left is read again from the start.
  if (auto area = openArea(path, type, damage)) readAll(*area, damage);
  return 0;
}
