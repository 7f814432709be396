// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/announcement_record.h"

#include <cstdio>

#include "corvane/addr.h"
#include "corvane/decimal.h"
#include "corvane/files.h"
#include "corvane/paths.h"
#include "corvane/plain_name.h"

namespace movra {
namespace {

// Turns an announcement record into text and reads it back. Writing puts every free-form text
// behind its length; reading loads the file, then passes a single RecordCursor through readRecord
// and its helpers, which all move the same position forward. The cursor also remembers whether the
// text ended too early, and readAnnouncement uses that to tell a record cut short from a damaged
// one.
constexpr char kHeader[] = "movra announcement 1";
constexpr char kEnd[] = "end";
// A report of a toss of a hundred thousand files stays well below this.
constexpr size_t kMaxRecordSize = size_t{256} << 20;

// The length counts bytes, so a value may hold line feeds or lines that look like keys: "New
// Files" under "subject" becomes "subject 9", a line feed, the nine bytes and a line feed.
std::string value(const std::string& key, const std::string& bytes) {
  return key + " " + std::to_string(bytes.size()) + "\n" + bytes + "\n";
}

// Reads the lines and values of a record, each checked against the bytes left.
class RecordCursor {
 public:
  explicit RecordCursor(const std::string& text) : text_(text) {}
  // False at the end of the text (ranOut) or, for `key`, when the line is another one.
  bool line(std::string* out) {
    size_t end = text_.find('\n', at_);
    // A last line without its line feed counts as cut short, even when all its characters are
    // there.
    if (end == std::string::npos) return runOut();
    *out = text_.substr(at_, end - at_);
    at_ = end + 1;
    return true;
  }
  bool value(const std::string& key, std::string* out) {
    std::string head;
    if (!line(&head)) return false;
    unsigned long long size = 0;
    char tail = 0;
    // The comparison comes first because it proves that the head reaches past the key and its
    // blank, so the pointer given to sscanf stays inside it. The extra %c makes anything after the
    // number a mismatch.
    if (head.compare(0, key.size() + 1, key + " ") != 0 ||
        std::sscanf(head.c_str() + key.size() + 1, "%llu%c", &size, &tail) != 1) {
      return false;
    }
    // Subtracting from the bytes left, not adding to `size`, keeps a huge length from wrapping
    // around. With 9 bytes left a value of 9 runs out too, as its closing line feed is missing.
    if (size > text_.size() - at_ || text_.size() - at_ - size < 1) return runOut();
    *out = text_.substr(at_, size);
    at_ += size;
    // A length that is too small lands inside the value and fails here without setting ranOut_, so
    // it counts as damage.
    return text_[at_++] == '\n';
  }
  bool ranOut() const { return ranOut_; }

 private:
  bool runOut() {
    ranOut_ = true;
    return false;
  }
  // Held by reference: the text must outlive the cursor.
  const std::string& text_;
  size_t at_ = 0;
  bool ranOut_ = false;
};

// The order of the values is fixed, as readMessage asks for them one after another by key.
std::string messageText(const corvane::Message& m) {
  return "message " + std::to_string(m.netmail) + " " + std::to_string(m.attributes) + " " +
         std::to_string(m.recoded) + " " + corvane::aka2str(m.origAddr) + " " +
         corvane::aka2str(m.destAddr) + "\n" + value("date", m.dateText) + value("to", m.toName) +
         value("from", m.fromName) + value("subject", m.subject) + value("text", m.text);
}

bool readMessage(const std::string& head, RecordCursor& in, corvane::Message* m) {
  int netmail = 0, attributes = 0, recoded = 0;
  char orig[64] = {0}, dest[64] = {0};
  // At most 63 characters are read into each buffer of 64, which leaves room for the closing NUL.
  if (std::sscanf(head.c_str(), "message %d %d %d %63s %63s", &netmail, &attributes, &recoded, orig,
                  dest) != 5 ||
      !corvane::string2addr(orig, &m->origAddr) || !corvane::string2addr(dest, &m->destAddr)) {
    return false;
  }
  m->netmail = netmail ? 1 : 0;
  m->attributes = attributes;
  m->recoded = recoded ? 1 : 0;
  if (!in.value("date", &m->dateText) || !in.value("to", &m->toName) ||
      !in.value("from", &m->fromName) || !in.value("subject", &m->subject) ||
      !in.value("text", &m->text)) {
    return false;
  }
  // The record does not store this length; it follows from the text just read.
  m->textLength = static_cast<int>(m->text.size());
  return true;
}

bool readList(const std::string& head, RecordCursor& in, AnnouncementRecord::List* list) {
  long long from = 0;
  char tail = 0;
  // The number is signed so that -1, a list that did not exist, is accepted.
  if (std::sscanf(head.c_str(), "list %lld%c", &from, &tail) != 1) return false;
  list->from = from;
  return in.value("path", &list->entry.path) && in.value("header", &list->entry.header) &&
         in.value("entry", &list->entry.text);
}

// The record from its text; false when it is damaged or, with in.ranOut(), cut short. The work
// records it covers lie in its own directory, `dir`: a record moved with them (into stateDir)
// finds them there, whatever directory an earlier version wrote before their names.
bool readRecord(RecordCursor& in, const std::string& dir, AnnouncementRecord* r) {
  std::string line;
  // An empty file runs out here and counts as cut short; a whole first line with other words is
  // damage.
  if (!in.line(&line) || line != kHeader) return false;
  while (in.line(&line)) {
    size_t blank = line.find(' ');
    std::string key = line.substr(0, blank);
    std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (key == "pid") {
      r->pid = corvane::parseDecimal(rest).value_or(0);
    } else if (key == "area") {
      r->areaName = rest;
    } else if (key == "newarea") {
      r->newArea = rest;
    } else if (key == "W") {
      const std::string name = corvane::GetFilenameFromPathname(rest);
      // Only the file name is kept and checked before it is joined to `dir`: a line ending in
      // "/.." gives "..", which is refused.
      if (!corvane::plainNameError(name).empty()) return false;
      r->covers.push_back(dir + name);
    } else if (key == "list") {
      r->lists.emplace_back();
      if (!readList(line, in, &r->lists.back())) return false;
    } else if (key == "message") {
      r->messages.emplace_back();
      if (!readMessage(line, in, &r->messages.back())) return false;
    } else if (line == kEnd) {
      // The text may end here: `covered` then stays false and the record still counts as read. A
      // partly written "covered" line gives the same result.
      r->covered = in.line(&line) && line + "\n" == kAnnouncementCovered;
      return true;
    } else {
      return false;
    }
  }
  // Reached only when the lines ended before "end", so ranOut() is true.
  return false;
}

}  // namespace

std::string announcementText(const AnnouncementRecord& r) {
  std::string text = std::string(kHeader) + "\n";
  text += "pid " + std::to_string(r.pid) + "\n";
  text += "area " + r.areaName + "\n";
  if (!r.newArea.empty()) text += "newarea " + r.newArea + "\n";
  for (const std::string& work : r.covers) {
    text += "W " + corvane::GetFilenameFromPathname(work) + "\n";
  }
  for (const AnnouncementRecord::List& list : r.lists) {
    text += "list " + std::to_string(list.from) + "\n" + value("path", list.entry.path) +
            value("header", list.entry.header) + value("entry", list.entry.text);
  }
  for (const corvane::Message& m : r.messages) text += messageText(m);
  return text + kEnd + "\n";
}

ReadAnnouncementResult readAnnouncement(const std::string& path, AnnouncementRecord* record,
                                        std::string* err) {
  std::string text;
  bool cut = false;
  if (corvane::readRegularEntry(path, kMaxRecordSize, &text, &cut, err) != 0) {
    return ReadAnnouncementResult::kAnnouncementUnreadable;
  }
  // A text ended by the size limit must not reach the parser: it would look like a record cut
  // short, which is taken to have posted nothing.
  if (cut) {
    *err = path + ": longer than any announcement record";
    return ReadAnnouncementResult::kAnnouncementUnreadable;
  }
  *record = AnnouncementRecord();
  record->path = path;
  RecordCursor in(text);
  if (readRecord(in, std::string(corvane::directoryPart(path)), record)) {
    return ReadAnnouncementResult::kAnnouncementRead;
  }
  // Asked only after readRecord failed, since a whole record without the "covered" line sets
  // ranOut() as well.
  if (in.ranOut()) return ReadAnnouncementResult::kAnnouncementNotWhole;
  *err = path + ": not an announcement record";
  return ReadAnnouncementResult::kAnnouncementUnreadable;
}

}  // namespace movra
