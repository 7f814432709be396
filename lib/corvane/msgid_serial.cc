// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/msgid_serial.h"

#include <cstdio>
#include <ctime>
#include <optional>

#include "corvane/log.h"
#include "corvane/strings.h"
#include "msgbase/file_io.h"

namespace corvane {
namespace {

// The file's one record: a signature with its version, then the serial in hex.
constexpr char kRecordFormat[] = "msgid 1 %08x\n";
constexpr size_t kRecordSize = 17;
constexpr int kLockWaitMs = 10000;

struct SerialState {
  std::string path;
  std::optional<uint32_t> last;  // of this process
  uint32_t reserved = 0;         // serials after `last` already taken from the file
  bool reported = false;         // a failing file is logged once
};

SerialState& state() {
  static SerialState s;
  return s;
}

uint32_t clockSerial() {
  constexpr std::time_t kEpoch2000 = 946684800;
  return static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr) - kEpoch2000) * 16);
}

// Serials wrap around; `a` is later than `b` when it lies less than half the range ahead.
bool later(uint32_t a, uint32_t b) {
  return static_cast<int32_t>(a - b) > 0;
}

uint32_t after(std::optional<uint32_t> last) {
  uint32_t fromClock = clockSerial();
  if (!last || later(fromClock, *last)) return fromClock;
  return *last + 1;
}

std::optional<uint32_t> parseRecord(const std::string& data) {
  unsigned value = 0;
  char end = 0;
  if (std::sscanf(data.c_str(), "msgid 1 %8x%c", &value, &end) != 2 || end != '\n') {
    return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// The next serial taken under the file's lock, with `more` after it kept for this process;
// nullopt when the file cannot be used.
std::optional<uint32_t> nextFromFile(SerialState& s, uint32_t more, std::string* err) {
  msgbase::RandomFile file;
  if (!file.open(s.path, msgbase::OpenMode::kCreate) || !file.lockFirstByte(kLockWaitMs)) {
    *err = file.error();
    return std::nullopt;
  }
  std::string data;
  std::optional<uint32_t> stored;
  if (file.readAt(0, kRecordSize, &data)) stored = parseRecord(data);
  std::optional<uint32_t> last = s.last;
  if (stored && (!last || later(*stored, *last))) last = stored;
  uint32_t next = after(last);
  bool written = file.writeAt(0, strprintf(kRecordFormat, next + more));
  if (!written) *err = file.error();
  file.unlockFirstByte();
  if (!written) return std::nullopt;
  return next;
}

}  // namespace

void setMsgIdSerialFile(const std::string& path) {
  state().path = path;
  state().reserved = 0;
  state().reported = false;
}

void reserveMsgIdSerials(uint32_t count) {
  SerialState& s = state();
  if (s.path.empty() || count <= s.reserved + 1) return;
  std::string err;
  std::optional<uint32_t> first = nextFromFile(s, count - 1, &err);
  if (!first) return;  // nextMsgIdSerial takes them one by one and reports the file
  s.last = *first - 1;
  s.reserved = count;
}

uint32_t nextMsgIdSerial() {
  SerialState& s = state();
  if (s.reserved > 0 && s.last) {
    --s.reserved;
    return *(s.last = *s.last + 1);
  }
  std::optional<uint32_t> next;
  if (!s.path.empty()) {
    std::string err;
    next = nextFromFile(s, 0, &err);
    if (!next && !s.reported) {
      w_log('9', "Cannot keep MSGID serials in %s: %s", s.path.c_str(), err.c_str());
      s.reported = true;
    }
  }
  if (!next) next = after(s.last);
  s.last = next;
  return *next;
}

}  // namespace corvane
