// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "tic/tic.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "corvane/config_lookup.h"
#include "corvane/file_descriptor.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/plain_name.h"
#include "corvane/strings.h"
#include "corvane/text_lines.h"
#include "msgbase/file_io.h"
#include "os/tic_file.h"

namespace movra {
namespace {

using corvane::iequals;

// Bounds that keep a hostile TIC file from taking unbounded memory.
constexpr size_t kMaxLine = 64 * 1024;
constexpr size_t kMaxFile = 4 * 1024 * 1024;

// Calls `take` with each line of `text` without its line end (LF, CR LF or a lone CR) and
// without NULs, cut to kMaxLine; a Ctrl-Z ends the text as it ends a DOS text file (some pad
// after it).
template <typename Take>
void forEachLine(std::string_view text, Take take) {
  std::string line;
  bool any = false;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == 0x1a) break;
    any = true;
    if (c == '\0') continue;  // no value keeps one: the writer drops them too
    if (c == '\n' || c == '\r') {
      if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
      take(std::move(line));
      line.clear();
      any = false;
      continue;
    }
    if (line.size() < kMaxLine) line.push_back(c);
  }
  if (any) take(std::move(line));
}

// Leading decimal digits with an optional sign; negative values and garbage read as 0, values
// beyond the type's range as its largest value.
template <typename Unsigned>
Unsigned leadingDecimal(const std::string& value) {
  size_t start = value.find_first_not_of(" \t");
  if (start == std::string::npos || value[start] == '-') return 0;
  errno = 0;
  unsigned long long parsed = std::strtoull(value.c_str() + start, nullptr, 10);
  if (errno == ERANGE || parsed > std::numeric_limits<Unsigned>::max()) {
    return std::numeric_limits<Unsigned>::max();
  }
  return static_cast<Unsigned>(parsed);
}

uint32_t leadingHex(const std::string& value) {
  unsigned long long parsed = std::strtoull(value.c_str(), nullptr, 16);
  if (value.size() > 0 && value[0] == '-') return 0;
  return parsed > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                       : static_cast<uint32_t>(parsed);
}

struct ReadState {
  corvane::Config& config;
  const std::string& path;
  TicRecord& tic;
  corvane::Link* sender = nullptr;  // the link named by the last From line
  std::string fromPassword = {};    // a password after the address of From
  bool pwLine = false;
  bool reportsUnknown() const { return sender && !sender->tolerantTic; }
};

// The address part of an address line's value: some tickers write "Name, address", and a From
// line may carry the link's password after the address ("2:5020/1 SECRET"). `rest` gets what
// follows the address.
std::string addressPart(const std::string& value, std::string* rest) {
  std::string text = value.substr(value.find(',') == std::string::npos ? 0 : value.find(',') + 1);
  text.erase(0, text.find_first_not_of(" \t"));
  const size_t end = text.find_first_of(" \t");
  if (end == std::string::npos) return text;
  const size_t more = text.find_first_not_of(" \t", end);
  if (more != std::string::npos) *rest = text.substr(more);
  return text.substr(0, end);
}

// The address of a line; one that does not read as an address (among them one with a part
// above 65535) is logged and gives the empty address, which names no link.
corvane::Addr address(const ReadState& state, const std::string& keyword, const std::string& value,
                      std::string* rest = nullptr) {
  corvane::Addr a;
  std::string after;
  if (!corvane::string2addr(addressPart(value, &after), &a)) {
    corvane::w_log('9', "Bad address '%s' in %s line of Tic File %s", value.c_str(),
                   keyword.c_str(), state.path.c_str());
  }
  if (rest) *rest = after;
  return a;
}

// A line of a keyword this system does not act on: kept to be passed on when it is one line of
// printable text.
void keepOther(ReadState& state, const std::string& keyword, const std::string& value) {
  static const char* const kNeverPassed[] = {"receiptrequest", "magic"};
  for (const char* name : kNeverPassed) {
    if (iequals(keyword, name)) return;
  }
  std::string line = value.empty() ? keyword : keyword + " " + value;
  for (unsigned char c : line) {
    if (c < 0x20 && c != '\t') {
      corvane::w_log('7',
                     "Keyword %s of Tic File %s is not passed on: it holds a control character",
                     corvane::clipForLog(keyword).c_str(), state.path.c_str());
      return;
    }
  }
  state.tic.others.push_back(std::move(line));
}

void applyLine(ReadState& state, const std::string& keyword, const std::string& value) {
  TicRecord& tic = state.tic;
  struct Single {
    const char* name;
    std::string TicRecord::*field;
  };
  static const Single kStrings[] = {
      {"file", &TicRecord::file},      {"lfile", &TicRecord::lfile},
      {"fullname", &TicRecord::lfile}, {"areadesc", &TicRecord::areadesc},
      {"area", &TicRecord::area},      {"replaces", &TicRecord::replaces},
      {"pw", &TicRecord::password}};
  for (const Single& s : kStrings) {
    if (iequals(keyword, s.name)) {
      tic.*s.field = value;
      state.pwLine = state.pwLine || s.field == &TicRecord::password;
      return;
    }
  }
  if (iequals(keyword, "desc")) {
    tic.desc.push_back(value);
    corvane::keepOnOneLine(tic.desc.back());  // a NUL would cut the line short elsewhere
  } else if (iequals(keyword, "ldesc")) {
    tic.ldesc.push_back(value);
    corvane::keepOnOneLine(tic.ldesc.back());
  } else if (iequals(keyword, "path")) {
    tic.path.push_back(value);
  } else if (iequals(keyword, "size")) {
    tic.size = leadingDecimal<uint64_t>(value);
  } else if (iequals(keyword, "date")) {
    tic.date = leadingDecimal<uint32_t>(value);
  } else if (iequals(keyword, "crc")) {
    tic.crc = leadingHex(value);
  } else if (iequals(keyword, "from")) {
    state.fromPassword.clear();
    tic.from = address(state, keyword, value, &state.fromPassword);
    state.sender = corvane::getLinkFromAddr(state.config, tic.from);
  } else if (iequals(keyword, "to")) {
    tic.to = address(state, keyword, value);
  } else if (iequals(keyword, "destination")) {
    if (state.reportsUnknown()) tic.to = address(state, keyword, value);
  } else if (iequals(keyword, "origin")) {
    tic.origin = address(state, keyword, value);
  } else if (iequals(keyword, "seenby")) {
    tic.seenby.push_back(address(state, keyword, value));
  } else {
    if (state.reportsUnknown() && !iequals(keyword, "magic")) {
      corvane::w_log('7', "Unknown Keyword %s in Tic File", keyword.c_str());
    }
    keepOther(state, keyword, value);
  }
}

// A password given after the From address stands for a Pw line when there is none.
void finishRead(ReadState& state) {
  if (!state.pwLine && !state.fromPassword.empty()) state.tic.password = state.fromPassword;
}

// The keywords applyLine acts on.
bool isKnownKeyword(const std::string& keyword) {
  static const char* const kKnown[] = {"file",        "lfile",  "fullname", "area",   "areadesc",
                                       "desc",        "ldesc",  "replaces", "pw",     "path",
                                       "size",        "date",   "crc",      "from",   "to",
                                       "destination", "origin", "seenby",   "created"};
  for (const char* name : kKnown) {
    if (iequals(keyword, name)) return true;
  }
  return false;
}

void takeLine(ReadState& state, std::string line) {
  const corvane::Config& config = state.config;
  corvane::trimLine(line);
  if (config.maxTicLineLength > 0 && line.size() > static_cast<size_t>(config.maxTicLineLength)) {
    line.resize(static_cast<size_t>(config.maxTicLineLength));
    // The cut may end in blanks, or leave nothing but blanks after the keyword.
    line.erase(line.find_last_not_of(" \t") + 1);
  }
  size_t end = line.find_first_of(" \t");
  std::string keyword = line.substr(0, end);
  if (keyword.empty() || iequals(keyword, "created")) return;
  if (end == std::string::npos) {
    // A keyword without data means something only to the programs that know it.
    if (!isKnownKeyword(keyword)) keepOther(state, keyword, "");
    return;
  }
  std::string value = line.substr(end + 1);
  // Extra blanks after the keyword are no part of the value; a description keeps its
  // indentation after the one separating blank.
  bool description = iequals(keyword, "desc") || iequals(keyword, "ldesc");
  value.erase(0, value.find_first_not_of(description ? "\t" : " \t"));
  applyLine(state, keyword, value);
}

}  // namespace

void readTicLines(corvane::Config& config, const std::vector<std::string>& lines,
                  TicRecord* record) {
  *record = TicRecord();
  const std::string source = "a work record";
  ReadState state{config, source, *record};
  for (const std::string& line : lines) takeLine(state, line);
  finishRead(state);
}

namespace {

// Reads the text of the TIC file at `path` into `record`; the text holds at most kMaxFile bytes
// of the file.
void readTicText(corvane::Config& config, const std::string& path, std::string_view text,
                 TicRecord* record) {
  *record = TicRecord();
  ReadState state{config, path, *record};
  forEachLine(text, [&](std::string line) { takeLine(state, std::move(line)); });
  finishRead(state);
  if (text.size() >= kMaxFile && text.find('\x1a') == std::string_view::npos) {
    corvane::w_log('9', "TIC file %s is larger than %zu bytes; the rest is ignored", path.c_str(),
                   kMaxFile);
  }
  if (record->desc.empty()) record->desc.push_back("no desc");
}

void logCannotOpen(const std::string& path, const std::string& err) {
  const int errnum = errno;
  corvane::w_log('A', "Can't open '%s': %s", path.c_str(), err.c_str());
  errno = errnum;
}

}  // namespace

int readTic(corvane::Config& config, const std::string& path, TicRecord* record) {
  std::string err;
  std::FILE* file = openTicShared(path, &err);
  if (!file) {
    logCannotOpen(path, err);
    return 0;
  }
  std::string text;
  char block[16384];
  for (size_t n;
       text.size() < kMaxFile &&
       (n = std::fread(block, 1, std::min(sizeof block, kMaxFile - text.size()), file)) > 0;) {
    text.append(block, n);
  }
  closeTicShared(file);
  readTicText(config, path, text, record);
  return 1;
}

int readTicToLook(corvane::Config& config, const std::string& path, TicRecord* record,
                  int64_t* modifiedNanoseconds) {
  corvane::FileMetadata meta;
  corvane::FileDescriptor fd(corvane::openRegularEntry(path, &meta));
  if (fd.get() < 0) {
    logCannotOpen(path, corvane::regularEntryError(errno));
    return 0;
  }
  // Its size when opened: a file that grows meanwhile is read as it was.
  std::string text(static_cast<size_t>(std::clamp<int64_t>(meta.size, 0, kMaxFile)), '\0');
  size_t length = 0;
  for (ssize_t n;
       length < text.size() &&
       (n = corvane::readSome(fd.get(), reinterpret_cast<unsigned char*>(text.data()) + length,
                              text.size() - length)) > 0;) {
    length += static_cast<size_t>(n);
  }
  fd.reset();
  text.resize(length);
  readTicText(config, path, text, record);
  *modifiedNanoseconds = meta.modifyNanoseconds;
  return 1;
}

namespace {

// Whatever a value holds, it stays the value of its own line: no line of another keyword can
// come out of it at the reader.
void appendLine(std::string& text, const char* keyword, const std::string& value) {
  text += keyword;
  text += ' ';
  const size_t start = text.size();
  text += value;
  corvane::keepOnOneLine(text, start);
  text += "\r\n";
}

}  // namespace

TicTextParts ticTextParts(const TicRecord& t) {
  TicTextParts parts;
  std::string& head = parts.head;
  head = "Created by Movra, written by Vandrel\r\n";
  appendLine(head, "File", t.file);
  if (!t.lfile.empty()) appendLine(head, "Lfile", t.lfile);
  appendLine(head, "Area", t.area);
  if (!t.areadesc.empty()) appendLine(head, "Areadesc", t.areadesc);
  for (const auto& d : t.desc) appendLine(head, "Desc", d);
  for (const auto& d : t.ldesc) appendLine(head, "LDesc", d);
  if (!t.replaces.empty()) appendLine(head, "Replaces", t.replaces);
  std::string& tail = parts.tail;
  if (t.origin.zone) appendLine(tail, "Origin", corvane::aka2str(t.origin));
  if (t.size) appendLine(tail, "Size", std::to_string(t.size));
  if (t.date) appendLine(tail, "Date", std::to_string(t.date));
  if (t.crc) appendLine(tail, "Crc", corvane::strprintf("%08X", t.crc));
  for (const auto& p : t.path) appendLine(tail, "Path", p);
  for (const auto& s : t.seenby) appendLine(tail, "Seenby", corvane::aka2str(s));
  for (const auto& o : t.others) {
    tail += o;
    corvane::keepOnOneLine(tail, tail.size() - o.size());
    tail += "\r\n";
  }
  return parts;
}

std::string ticText(const TicTextParts& parts, const TicRecord& t) {
  std::string text;
  // Room for From, To and Pw too: the text is made once per link.
  text.reserve(parts.head.size() + parts.tail.size() + 128);
  text = parts.head;
  if (t.from.zone) appendLine(text, "From", corvane::aka2str(t.from));
  if (t.to.zone) appendLine(text, "To", corvane::aka2str(t.to));
  text += parts.tail;
  if (!t.password.empty()) appendLine(text, "Pw", t.password);
  return text;
}

std::string ticText(const TicRecord& t) {
  return ticText(ticTextParts(t), t);
}

bool writeTic(const std::string& path, const TicRecord& t, std::string* err) {
  return corvane::replaceFileContent(path, ticText(t), false, err) == 0;
}

void freeTic(TicRecord& record) {
  record.file.clear();
  record.lfile.clear();
  record.others.clear();
  record.area.clear();
  record.areadesc.clear();
  record.desc.clear();
  record.replaces.clear();
  record.password.clear();
  record.ldesc.clear();
  record.seenby.clear();
  record.path.clear();
}

}  // namespace movra
