// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "run/stats_record.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "run/state_files.h"

namespace movra {
namespace {

// Turns statistics entries into lines of text and back, and reads a record file block by block,
// handing each complete line to a visitor. The kind names stand in the order of StatsKind, because
// the enum value serves as the index when writing and the index becomes the enum value when
// parsing; a new kind needs its name at the same position.
constexpr std::string_view kKindNames[] = {"toss", "hatch", "forward", "send", "pass"};
constexpr std::string_view kNone = "-";

// The next blank-separated field of `line`, taken off its front; empty when there is none.
std::string_view takeField(std::string_view& line) {
  size_t end = line.find(' ');
  std::string_view field = line.substr(0, end);
  // Only one blank is taken, so two in a row give an empty field: "a  b" yields "a", "" and "b".
  line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
  return field;
}

template <typename Number>
bool parseNumber(std::string_view text, Number* value) {
  // from_chars accepts a minus sign for signed types such as the time, so signs are refused
  // beforehand.
  if (text.empty() || text.front() == '-' || text.front() == '+') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  // A number that does not fit sets ec; "1x" parses as 1 but stops before the end.
  return ec == std::errc() && end == text.data() + text.size();
}

bool parseKind(std::string_view text, StatsKind* kind) {
  for (size_t i = 0; i < std::size(kKindNames); ++i) {
    if (text == kKindNames[i]) {
      *kind = static_cast<StatsKind>(i);
      return true;
    }
  }
  return false;
}

// A field of the record: no blank, no control character, so that a line reads back as written.
bool isField(std::string_view text) {
  if (text.empty()) return false;
  // Unsigned, so that bytes from 0x80 up pass instead of comparing as negative and below the
  // blank.
  for (unsigned char c : text) {
    if (c <= ' ' || c == 0x7f) return false;
  }
  return true;
}

std::string_view orNone(std::string_view text) {
  return text.empty() ? kNone : text;
}

std::string_view fromNone(std::string_view text) {
  return text == kNone ? std::string_view() : text;
}

}  // namespace

std::string_view statsKindName(StatsKind kind) {
  return kKindNames[static_cast<size_t>(kind)];
}

std::string statsLine(const StatsEntry& entry) {
  std::string line = std::to_string(entry.time);
  for (std::string_view field :
       {statsKindName(entry.kind), orNone(entry.area), orNone(entry.link)}) {
    line += ' ';
    line += field;
  }
  line += ' ' + std::to_string(entry.bytes) + ' ';
  line += orNone(entry.unit);
  return line + '\n';
}

bool parseStatsLine(std::string_view line, StatsEntry* entry) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on Windows
  // The initialisers run from left to right, each taking the next field off the front of line, so
  // their order is the order of the format.
  std::string_view time = takeField(line), kind = takeField(line), area = takeField(line),
                   link = takeField(line), bytes = takeField(line), unit = takeField(line);
  // Text still in line means a field too many; missing fields come out empty and are refused here
  // or by the parsers below.
  if (!line.empty() || !isField(area) || !isField(link) || !isField(unit)) return false;
  // A refused line may already have changed entry, so callers must not use it after false.
  if (!parseNumber(time, &entry->time) || !parseKind(kind, &entry->kind) ||
      !parseNumber(bytes, &entry->bytes)) {
    return false;
  }
  entry->area = fromNone(area);
  entry->link = fromNone(link);
  entry->unit = unit;
  return true;
}

bool readStatsLines(const std::string& path, const std::function<void(std::string_view)>& visit,
                    std::string* err, uint64_t* torn) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    if (errno == ENOENT) return true;  // nothing recorded yet
    *err = path + ": " + std::generic_category().message(errno);
    return false;
  }
  constexpr size_t kBlock = 1 << 20;
  std::string buffer;
  size_t start = 0;  // of the first line not visited yet
  for (;;) {
    // Moves the unfinished line to the front and reads the next block behind it, so a line may
    // span several blocks.
    buffer.erase(0, start);
    start = 0;
    const size_t had = buffer.size();
    buffer.resize(had + kBlock);
    const size_t got = std::fread(buffer.data() + had, 1, kBlock, file);
    buffer.resize(had + got);
    if (got == 0) break;
    std::string_view text(buffer);
    for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
      // The view points into buffer, which the next round changes; visit must copy what it wants
      // to keep.
      visit(text.substr(start, end - start));
    }
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  // What remains is a tail without a line feed: "a\nb" visits "a" and counts "b" once.
  if (!failed && start < buffer.size() && torn) ++*torn;
  if (failed) *err = path + ": cannot be read";
  return !failed;
}

std::string statsRecordPath(const corvane::Config& config) {
  return stateFile(config, "stats.mvr");
}

}  // namespace movra
