// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "dupe/dupe_base.h"

#include <zlib.h>

#include <algorithm>
#include <random>

#include "corvane/files.h"
#include "corvane/paths.h"
#include "msgbase/backward_scan.h"
#include "msgbase/bytes.h"
#include "msgbase/file_system.h"

namespace movra {
namespace {

// Keeps an append-only file of tossed-file keys and a matching in-memory table, so a caller can
// ask whether a file was seen lately. Opening validates or makes the header, replays the records
// into the table, cuts a torn tail and may rewrite the file. After that, keyOf turns a file's
// identity into a key, contains looks it up and add records it. The hash key read from the header
// ties keys to this one base, so open must succeed before keyOf gives meaningful results.
constexpr std::string_view kSignature = "MovraDup";
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 32;
constexpr size_t kRecordSize = 16;
// A chunk is a whole number of records (65536 * 16 bytes = 1 MiB), so no record straddles two
// reads and a short one can only be at the end of the file.
constexpr size_t kChunkRecords = 65536;
// How many records ahead of the one being inserted its table slot is fetched: enough to cover the
// wait for memory when the table is bigger than the cache.
constexpr size_t kPrefetchAhead = 32 * kRecordSize;

// Covers the first 12 bytes only, so it works both on a full record and on one whose check is
// still to be appended.
uint32_t checkOf(std::string_view record) {
  return static_cast<uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(record.data()), kRecordSize - 4));
}

uint64_t getU64(std::string_view b, size_t at) {
  return static_cast<uint64_t>(msgbase::getU32(b, at)) |
         static_cast<uint64_t>(msgbase::getU32(b, at + 4)) << 32;
}

void appendRecord(std::string& out, uint64_t key, uint32_t time) {
  size_t start = out.size();
  msgbase::appendU32(out, static_cast<uint32_t>(key));
  msgbase::appendU32(out, static_cast<uint32_t>(key >> 32));
  msgbase::appendU32(out, time);
  msgbase::appendU32(out, checkOf(std::string_view(out).substr(start)));
}

std::string headerOf(const SipKey& key) {
  std::string header(kSignature);
  msgbase::appendU32(header, kVersion);
  msgbase::appendU32(header, kRecordSize);
  header.append(key.begin(), key.end());
  return header;
}

// Clamped to what the u32 field holds: a time before 1970 becomes 0 instead of wrapping to a far
// future one.
uint32_t storedTime(int64_t now) {
  return static_cast<uint32_t>(std::clamp<int64_t>(now, 0, UINT32_MAX));
}

// Folds ASCII letters only; other bytes pass unchanged, so keys do not depend on the locale.
void foldCase(std::string& out, std::string_view text) {
  for (char c : text) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
}

// Keeps the trailing separator; a bare file name gives an empty string, for which create makes no
// directory.
std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of(corvane::kPathSeparator);
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// An empty file, or one whose header never reached the disk: without the header's key no
// record can be matched, so the base is made new.
bool headerIsBlank(const std::string& path) {
  msgbase::RandomFile file;
  // A file that cannot be opened does not count as blank, so open reports the error instead of
  // replacing the file.
  if (!file.open(path, msgbase::OpenMode::kRead)) return false;
  const int64_t size = file.size();
  return size >= 0 &&
         msgbase::holdsOnlyNulBytes(file, std::min(size, static_cast<int64_t>(kHeaderSize)));
}

}  // namespace

bool DupeBase::open(const std::string& path, int64_t now, int64_t maxAge, LoadReport* report,
                    std::string* err) {
  path_ = path;
  maxAge_ = maxAge;
  *report = LoadReport();
  if (!msgbase::fexist(path_) || headerIsBlank(path_)) {
    if (!create(err)) return false;
    report->created = true;
  }
  if (!file_.open(path_, msgbase::OpenMode::kReadWrite)) {
    *err = file_.error();
    return false;
  }
  // The header is checked first because readRecords may truncate: a foreign file has to be refused
  // before that.
  if (!readHeader(err) || !readRecords(now, report, err)) return false;
  size_t records = report->entries + report->dropped;
  // With 100 records, 25 dropped ones trigger the rewrite (25 * 4 >= 100) and 24 do not.
  if (report->dropped > 0 && report->dropped * 4 >= records) {
    if (!compact(err)) return false;
    report->compacted = true;
  }
  return true;
}

bool DupeBase::create(std::string* err) {
  std::random_device random;
  for (uint8_t& byte : hashKey_) byte = static_cast<uint8_t>(random());
  std::string dir = directoryOf(path_);
  if (!dir.empty() && msgbase::_createDirectoryTree(dir) != 0) {
    *err = dir + ": cannot make the directory";
    return false;
  }
  // Made whole beside and renamed, so that no run ever sees half a header.
  return corvane::replaceFileContent(path_, headerOf(hashKey_), true, err) == 0;
}

bool DupeBase::readHeader(std::string* err) {
  std::string header;
  if (!file_.readAt(0, kHeaderSize, &header) || header.compare(0, 8, kSignature) != 0) {
    *err = path_ + ": not a dupe base of movra";
    return false;
  }
  if (msgbase::getU32(header, 8) != kVersion || msgbase::getU32(header, 12) != kRecordSize) {
    *err = path_ + ": a dupe base of another version of movra";
    return false;
  }
  // The last 16 of the 32 header bytes: 8 of signature, then 4 each of version and record size,
  // come before them.
  std::copy(header.begin() + 16, header.end(), hashKey_.begin());
  return true;
}

bool DupeBase::readRecords(int64_t now, LoadReport* report, std::string* err) {
  int64_t size = file_.size();
  if (size < 0) {
    *err = file_.error();
    return false;
  }
  // readHeader has read 32 bytes, so the subtraction cannot go negative.
  table_.reserve(static_cast<size_t>(size - static_cast<int64_t>(kHeaderSize)) / kRecordSize);
  int64_t offset = kHeaderSize;
  std::string chunk;
  while (offset < size && report->cutAt < 0) {
    size_t length = static_cast<size_t>(
        std::min<int64_t>(size - offset, static_cast<int64_t>(kChunkRecords * kRecordSize)));
    if (!file_.readAt(offset, length, &chunk)) {
      *err = file_.error();
      return false;
    }
    size_t at = 0;
    for (; at + kRecordSize <= chunk.size(); at += kRecordSize) {
      // The 8 extra bytes keep the whole key of the record ahead inside the chunk.
      if (at + kPrefetchAhead + 8 <= chunk.size()) {
        table_.prefetch(getU64(chunk, at + kPrefetchAhead));
      }
      std::string_view record = std::string_view(chunk).substr(at, kRecordSize);
      if (msgbase::getU32(record, 12) != checkOf(record)) break;
      uint32_t time = msgbase::getU32(record, 8);
      if (now - static_cast<int64_t>(time) < maxAge_) {
        table_.insert(getU64(record, 0), time);
      } else {
        ++report->dropped;
      }
    }
    offset += static_cast<int64_t>(at);
    // The inner loop stops short of the chunk's end on a bad check or a partial record. With three
    // good records and 5 stray bytes (85 in all), the cut is at 32 + 48 = 80 and cutBytes is 5.
    if (at < chunk.size()) report->cutAt = offset;
  }
  report->entries = table_.size();
  // Every kept record that did not add an entry was superseded by a later one.
  size_t kept = static_cast<size_t>(offset - static_cast<int64_t>(kHeaderSize)) / kRecordSize -
                report->dropped;
  // Ten whole records, two of them expired, leave 8 kept; if the table holds 7 keys, one was
  // superseded and dropped becomes 3.
  report->dropped += kept - table_.size();
  end_ = offset;
  if (report->cutAt >= 0) {
    report->cutBytes = size - report->cutAt;
    if (!file_.truncate(report->cutAt)) {
      *err = file_.error();
      return false;
    }
  }
  return true;
}

bool DupeBase::compact(std::string* err) {
  // Reuses the same hash key, since the stored keys were computed with it and could not be matched
  // under another.
  std::string content = headerOf(hashKey_);
  content.reserve(kHeaderSize + table_.size() * kRecordSize);
  table_.forEach([&](uint64_t key, uint32_t time) { appendRecord(content, key, time); });
  // Closed before the replacement, as an open handle would go on referring to the old file.
  file_.close();
  int written = corvane::replaceFileContent(path_, content, true, err);
  // Reopened even if the replacement failed; that failure is returned afterwards, with its own
  // error text.
  if (!file_.open(path_, msgbase::OpenMode::kReadWrite)) {
    *err = file_.error();
    return false;
  }
  if (written != 0) return false;
  end_ = static_cast<int64_t>(content.size());
  return true;
}

uint64_t DupeBase::keyOf(std::string_view area, std::string_view file, uint32_t size,
                         uint32_t crc) const {
  std::string message;
  message.reserve(area.size() + file.size() + 10);
  foldCase(message, area);
  // The NUL keeps the names apart: area "AB" with file "C" must not hash like "A" with "BC". The
  // two separators and two u32 values are the 10 bytes reserved above.
  message.push_back('\0');
  foldCase(message, file);
  message.push_back('\0');
  msgbase::appendU32(message, size);
  msgbase::appendU32(message, crc);
  return siphash24(hashKey_, message);
}

bool DupeBase::contains(uint64_t key, int64_t now) const {
  std::optional<uint32_t> time = table_.find(key);
  // Age is tested again because entries expire while the table is held. With maxAge 100, a key
  // tossed at 1000 is found at 1099 but not at 1100.
  return time && now - static_cast<int64_t>(*time) < maxAge_;
}

bool DupeBase::add(uint64_t key, int64_t now, std::string* err) {
  std::string record;
  appendRecord(record, key, storedTime(now));
  if (!file_.isOpen() || !file_.writeAt(end_, record)) {
    *err = file_.isOpen() ? file_.error() : path_ + ": not open";
    file_.truncate(end_);
    return false;
  }
  // The end and the table move on only after the write succeeded, so a failed append leaves no
  // entry in memory and the next one starts at the same offset.
  end_ += static_cast<int64_t>(kRecordSize);
  table_.insert(key, storedTime(now));
  return true;
}

}  // namespace movra
