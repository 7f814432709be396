// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filefix/robot_record.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sstream>
#include <system_error>

#include "corvane/addr.h"
#include "corvane/decimal.h"
#include "corvane/file_descriptor.h"
#include "corvane/files.h"
#include "deliver/work_record.h"
#include "msgbase/durable.h"
#include "msgbase/file_io.h"
#include "msgbase/file_system.h"

namespace movra {
namespace {

// Turns a batch of robot requests into a text file and reads it back. Free text is escaped into
// single words on the way out, so the reader can split a line at blanks and undo the escapes word
// by word. The "end" line is written last and tells a whole record from one cut short. A later
// scan finds the files of runs that are over, reads them, and compares each recorded request with
// the stored message before marking it.
constexpr char kHeader[] = "movra robot 1";

// The parameter is unsigned so that bytes from 0x80 up compare as large values and are escaped,
// even where plain char is signed.
bool keptAsItIs(unsigned char c) {
  return c > ' ' && c < 0x7f && c != '%';
}

// Appends a value as one word: blanks, line ends, other control bytes, bytes above 0x7e and "%"
// become "%XX"; the empty value is "%" alone. A reply's text is most of a record and has a
// blank or a line end every few bytes: the word's length is counted first and its bytes are
// written in place, with no temporary and no growth of `out` on the way.
void appendEscaped(std::string& out, std::string_view value) {
  // An empty value must still be a word, or the reader would count one word too few and refuse the
  // line.
  if (value.empty()) {
    out += '%';
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  size_t escapes = 0;
  for (unsigned char c : value) escapes += !keptAsItIs(c);
  const size_t start = out.size();
  // An escaped byte takes three characters instead of one, hence two more for each: "a b" has one
  // escape and grows from 3 to 5, "a%20b".
  out.resize(start + value.size() + 2 * escapes);
  // Taken after the resize, which may move the buffer.
  char* to = out.data() + start;
  for (unsigned char c : value) {
    if (keptAsItIs(c)) {
      *to++ = static_cast<char>(c);
    } else {
      *to++ = '%';
      *to++ = kHex[c >> 4];
      *to++ = kHex[c & 0xf];
    }
  }
}

// A value as a word followed by `after`.
void appendWord(std::string& out, std::string_view value, char after = ' ') {
  appendEscaped(out, value);
  out += after;
}

// Accepts upper-case digits only, the form appendEscaped writes.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes appendEscaped. On false, `value` holds what was decoded before the bad escape.
bool unescaped(std::string_view word, std::string* value) {
  value->clear();
  if (word == "%") return true;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '%') {
      *value += word[i];
      continue;
    }
    // Both digits must lie inside the word: in "%4" i + 2 is 2, not below the size, so the word is
    // refused. The second digit is read only after the first has passed this check.
    const int high = i + 2 < word.size() ? hexValue(word[i + 1]) : -1;
    const int low = high < 0 ? -1 : hexValue(word[i + 2]);
    if (low < 0) return false;
    *value += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

// The point is written even when it is 0, because parseAddress wants all four numbers.
std::string addressText(const msgbase::NetAddr& a) {
  return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node) + "." +
         std::to_string(a.point);
}

// The final %c catches text behind the point: "2:5020/1.0x" converts five items instead of four
// and is refused. Parts above 0xffff are refused too, since the casts would cut them.
bool parseAddress(const std::string& text, msgbase::NetAddr* a) {
  unsigned zone, net, node, point;
  char end;
  if (std::sscanf(text.c_str(), "%u:%u/%u.%u%c", &zone, &net, &node, &point, &end) != 4 ||
      std::max({zone, net, node, point}) > 0xffff) {
    return false;
  }
  *a = {static_cast<uint16_t>(zone), static_cast<uint16_t>(net), static_cast<uint16_t>(node),
        static_cast<uint16_t>(point)};
  return true;
}

// Writes the record's text to `fd` in blocks of about kWriteBlock bytes, so that a batch's
// replies are not held a second time, escaped, in memory. False when a write failed.
bool writeRecordText(int fd, const RobotRecord& record) {
  constexpr size_t kWriteBlock = 1 << 20;
  std::string text;
  text.reserve(2 * kWriteBlock);
  bool written = true;
  // Unless `always` is set, the text waits until a block is full. After a failed write nothing
  // more is written, but the text is still cleared, so memory use stays low and the result stays
  // false.
  auto flushFull = [&](bool always) {
    if (!always && text.size() < kWriteBlock) return;
    written = written && corvane::writeAll(fd, text);
    text.clear();
  };
  text += kHeader;
  text += "\narea ";
  appendWord(text, record.basePath, '\n');
  text += "first " + std::to_string(record.firstNumber) + "\n";
  for (const AreaEdit& e : record.edits) {
    text += "E " + std::to_string(static_cast<int>(e.action)) + " ";
    appendWord(text, corvane::aka2str(e.address));
    appendWord(text, e.areaName, '\n');
    flushFull(false);
  }
  for (const RobotRecord::Request& q : record.requests) {
    const msgbase::XMSG& h = q.header;
    text += "Q " + std::to_string(q.number) + " " + (q.answered ? "1 " : "0 ") +
            addressText(h.orig) + " " + addressText(h.dest) + " ";
    appendWord(text, h.from);
    appendWord(text, h.to);
    appendWord(text, h.ftscDate, '\n');
    flushFull(false);
  }
  for (const auto& reply : record.replies) {
    const corvane::Message& m = *reply;
    // textLength is clamped to the range from 0 to the text's size: 20 for a text of 12 bytes
    // gives 12, and -1 gives an empty text.
    const size_t length = std::min(m.text.size(), static_cast<size_t>(std::max(m.textLength, 0)));
    text += "R " + addressText(corvane::netAddr(m.origAddr)) + " " +
            addressText(corvane::netAddr(m.destAddr)) + " " + std::to_string(m.attributes) + " ";
    appendWord(text, m.fromName);
    appendWord(text, m.toName);
    appendWord(text, m.subject);
    appendWord(text, m.dateText);
    appendWord(text, std::string_view(m.text).substr(0, length), '\n');
    flushFull(false);
  }
  text += "end\n";
  // Writes the last, partly filled block, the one that holds the "end" line.
  flushFull(true);
  return written;
}

std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The word count must match the Q line of writeRecordText: the tag and seven values.
bool parseRequest(const std::vector<std::string>& w, RobotRecord::Request* q) {
  if (w.size() != 8 || (w[2] != "0" && w[2] != "1")) return false;
  const std::optional<int64_t> number = corvane::parseDecimal(w[1]);
  // Zero is refused because the scan uses it for "no more messages"; the upper bound keeps the
  // cast to 32 bits exact.
  if (!number || *number <= 0 || *number > 0xffffffffLL) return false;
  q->number = static_cast<uint32_t>(*number);
  q->answered = w[2] == "1";
  return parseAddress(w[3], &q->header.orig) && parseAddress(w[4], &q->header.dest) &&
         unescaped(w[5], &q->header.from) && unescaped(w[6], &q->header.to) &&
         unescaped(w[7], &q->header.ftscDate);
}

// Expects the tag and eight values of an R line. The netmail flag and the text length are not in
// the record: they are set here, the length from the unescaped text.
bool parseReply(const std::vector<std::string>& w, corvane::Message* m) {
  if (w.size() != 9) return false;
  msgbase::NetAddr orig, dest;
  const std::optional<int64_t> attributes = corvane::parseDecimal(w[3]);
  if (!attributes || !parseAddress(w[1], &orig) || !parseAddress(w[2], &dest) ||
      !unescaped(w[4], &m->fromName) || !unescaped(w[5], &m->toName) ||
      !unescaped(w[6], &m->subject) || !unescaped(w[7], &m->dateText) ||
      !unescaped(w[8], &m->text)) {
    return false;
  }
  m->origAddr = corvane::addrOf(orig);
  m->destAddr = corvane::addrOf(dest);
  m->attributes = static_cast<int>(*attributes);
  m->netmail = 1;
  m->textLength = static_cast<int>(m->text.size());
  return true;
}

ReadRobotRecordResult unreadable(const std::string& path, const std::string& why,
                                 std::string* err) {
  if (err) *err = path + ": " + why;
  return ReadRobotRecordResult::kRobotRecordUnreadable;
}

}  // namespace

std::vector<std::string> robotRecordsLeft(const corvane::Config& config) {
  const std::string dir = workDirectory(config);
  std::vector<std::string> names, paths;
  // A directory that cannot be listed gives the same empty result as one without records.
  if (!corvane::listDirectory(dir, std::string(kRobotRecordPrefix) + "*", &names)) return paths;
  for (const std::string& name : names) {
    if (runIsOver(workFileOwner(name, kRobotRecordPrefix))) paths.push_back(dir + name);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

bool writeRobotRecord(const corvane::Config& config, RobotRecord& record, std::string* err) {
  // Shared by all calls in the process, so that each attempt gets a name of its own under the same
  // process id.
  static std::atomic<unsigned> counter{0};
  const std::string dir = workDirectory(config);
  for (int attempt = 0; attempt < 3; ++attempt) {
    record.path = dir + kRobotRecordPrefix + std::to_string(getpid()) + "-" +
                  std::to_string(counter.fetch_add(1));
    // Its replies may hold an uplink's robot password.
    const int fd = corvane::createNewFile(record.path, 0600);
    // The work directory may not exist yet: once it is made, the next attempt creates the file
    // under a new number.
    if (fd < 0 && errno == ENOENT && msgbase::_createDirectoryTree(dir) == 0) continue;
    if (fd < 0 && errno == EEXIST) continue;  // a record of an earlier process of the same id
    if (fd < 0) break;
    const bool written = writeRecordText(fd, record);
    // Kept before close and removeFile, which may change errno.
    const int errnum = errno;
    // close stands first in the condition so that it runs even after a failed write; its own
    // failure also discards the record.
    if (::close(fd) == 0 && written) {
      // flushBatch commits after this and before it carries out any of the record's work.
      msgbase::noteWritten(record.path);
      return true;
    }
    msgbase::removeFile(record.path);
    errno = written ? errno : errnum;
    break;
  }
  if (err) *err = record.path + ": " + std::generic_category().message(errno);
  return false;
}

ReadRobotRecordResult readRobotRecord(const std::string& path, RobotRecord* record,
                                      std::string* err) {
  std::string text;
  if (corvane::readRegularEntry(path, SIZE_MAX, &text, nullptr, err) != 0) {
    return ReadRobotRecordResult::kRobotRecordUnreadable;
  }
  record->path = path;
  size_t start = 0;
  bool first = true;
  // Only lines with their line end are parsed. A record torn in the middle of a line, or an empty
  // file, therefore counts as cut and not as unreadable.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    if (first) {
      if (line != kHeader) return unreadable(path, "not a record of the robot", err);
      first = false;
      continue;
    }
    if (line == "end")
      return end + 1 == text.size() ? ReadRobotRecordResult::kRobotRecordRead
                                    : unreadable(path, "text after its end", err);
    const std::vector<std::string> w = wordsOf(line);
    // Stays false for a statement no branch below knows, so such a line makes the record
    // unreadable.
    bool read = false;
    if (w.size() == 2 && w[0] == "area") {
      read = unescaped(w[1], &record->basePath);
    } else if (w.size() == 2 && w[0] == "first") {
      const std::optional<int64_t> number = corvane::parseDecimal(w[1]);
      // Zero is allowed here, unlike in a request: flushBatch stores it when the message base
      // cannot be opened to be counted.
      read = number && *number >= 0 && *number <= 0xffffffffLL;
      record->firstNumber = static_cast<uint32_t>(number.value_or(0));
    } else if (w.size() == 4 && w[0] == "E" && (w[1] == "0" || w[1] == "1")) {
      AreaEdit edit;
      std::string address;
      edit.action = w[1] == "0" ? EditAction::kAddLink : EditAction::kRemoveLink;
      read = unescaped(w[2], &address) && corvane::string2addr(address, &edit.address) &&
             unescaped(w[3], &edit.areaName);
      record->edits.push_back(std::move(edit));
    } else if (!w.empty() && w[0] == "Q") {
      // Added before it is parsed, so a refused line leaves a partly filled entry; the contents
      // count only with kRobotRecordRead.
      record->requests.emplace_back();
      read = parseRequest(w, &record->requests.back());
    } else if (!w.empty() && w[0] == "R") {
      record->replies.push_back(std::make_unique<corvane::Message>());
      read = parseReply(w, record->replies.back().get());
    }
    // Shortened because a reply's line holds its whole text.
    if (!read) return unreadable(path, "a line it cannot hold: " + line.substr(0, 80), err);
  }
  // Cut short while it was written: no reply of it went out.
  return ReadRobotRecordResult::kRobotRecordCut;
}

// Compares the header fields a Q line keeps. markReceived relies on it when it reopens a message
// by number: if another message now has that number, it is left unmarked and the request counts as
// done.
bool sameRequest(const msgbase::XMSG& header, const msgbase::XMSG& recorded) {
  return header.orig == recorded.orig && header.dest == recorded.dest &&
         header.from == recorded.from && header.to == recorded.to &&
         header.ftscDate == recorded.ftscDate;
}

}  // namespace movra
