// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/annfile.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "corvane/charset.h"
#include "corvane/files.h"
#include "corvane/line_end.h"
#include "corvane/strings.h"
#include "corvane/tail_repair.h"
#include "msgbase/durable.h"
#include "msgbase/file_io.h"

namespace movra {
namespace {

constexpr std::string_view kAnnFileTitle =
    "File             Size         Area                 Origin\n";
constexpr std::string_view kAnnFileRule =
    "---------------- ------------ -------------------- ----------------\n";

// What is read of a list file to find an entry written before: the entries of one run, not the
// history of years.
constexpr int64_t kLookLimit = 4 << 20;

// The bytes of `path` from `offset` on, at most kLookLimit of them; false with `err`.
bool readFrom(const std::string& path, int64_t offset, int64_t size, std::string* text,
              std::string* err) {
  msgbase::RandomFile file;
  size_t length = static_cast<size_t>(std::min(size - offset, kLookLimit));
  if (file.open(path, msgbase::OpenMode::kRead) && file.readAt(offset, length, text)) {
    return true;
  }
  *err = file.error();
  return false;
}

// What an earlier attempt left of the entry: 1 the whole entry is there, 0 nothing of it, or a
// part that is now cut off; -1 with `err`.
int lookForEarlierAttempt(const ListEntry& entry, int64_t from, int64_t size, std::string* err) {
  const int64_t start = std::max<int64_t>(from, 0);
  std::string after;
  if (size <= start) {
    // Cleared since (by the tool that reads it): the entry may be in what is left.
    return size > 0 && readFrom(entry.path, 0, size, &after, err) &&
                   after.find(entry.text) != std::string::npos
               ? 1
               : 0;
  }
  if (!readFrom(entry.path, start, size, &after, err)) return -1;
  const std::string written = (from < 0 ? entry.header : "") + entry.text;
  if (after.compare(0, written.size(), written) == 0) return 1;
  if (after.size() < written.size() && written.compare(0, after.size(), after) == 0) {
    std::error_code ec;
    std::filesystem::resize_file(entry.path, static_cast<uintmax_t>(start), ec);
    if (ec) {
      *err = entry.path + ": " + ec.message();
      return -1;
    }
    msgbase::noteWritten(entry.path);
    return 0;
  }
  return after.find(entry.text) != std::string::npos ? 1 : 0;
}

// The size of the file at `path`, -1 when there is none.
int64_t fileSize(const std::string& path) {
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(size);
}

}  // namespace

ListEntry annFileEntry(const corvane::Config& config, const std::string& path,
                       const std::string& fileName, uint64_t size, const std::string& areaName,
                       const corvane::Addr& origin, const std::vector<std::string>& lines) {
  ListEntry entry{path, std::string(kAnnFileTitle) + std::string(kAnnFileRule),
                  corvane::strprintf("%-16s %-12llu %-20s %u:%u/%u.%u\n", fileName.c_str(),
                                     static_cast<unsigned long long>(size), areaName.c_str(),
                                     origin.zone, origin.net, origin.node, origin.point)};
  for (std::string line : lines) {
    if (!config.inCharsetTable.empty()) corvane::recodeToInternalCharset(config.charsets, line);
    entry.text += line + "\n";
  }
  entry.text += std::string(67, '-') + "\n";
  return entry;
}

bool isAnnFileList(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return true;
  std::string start;
  if (corvane::readRegularEntry(path, kAnnFileTitle.size(), &start, nullptr) != 0) return false;
  // Only NUL bytes: a list begun just before a power loss, whose data never reached the disk.
  if (start.find_first_not_of('\0') == std::string::npos) return true;
  // The title line, with either line end: the list may have been begun in text mode on Windows.
  const size_t text = kAnnFileTitle.size() - 1;
  return start.size() > text && start.compare(0, text, kAnnFileTitle, 0, text) == 0 &&
         (start[text] == '\n' || start[text] == '\r');
}

ListEntry annFechoEntry(const std::string& path, const std::string& areaName,
                        const std::string& creator) {
  return {path,
          "Action   Name                                                 By\n" +
              std::string(79, '-') + "\n",
          corvane::strprintf("Created  %-52s %s\n", areaName.c_str(), creator.c_str())};
}

int64_t listFileEnd(const std::string& path) {
  corvane::TornTail cut;
  if (corvane::cutTornTail(path, &cut, nullptr, corvane::PartialLine::kKeepText) == 0) {
    corvane::logTornTail(path, cut);
  }
  const int64_t size = fileSize(path);
  // A list that was nothing but a torn end never had its header on disk.
  return size == 0 && cut.bytes > 0 && !cut.completed ? -1 : size;
}

int appendListEntry(const ListEntry& given, int64_t from, bool lookFirst, std::string* err) {
  // In the line end the list has, as an earlier attempt wrote the entry.
  const std::string_view lineEnd = corvane::lineEndOf(given.path);
  const ListEntry entry{given.path, corvane::withLineEnd(given.header, lineEnd),
                        corvane::withLineEnd(given.text, lineEnd)};
  if (lookFirst) {
    // What the earlier attempt left whole is looked at; a torn end of it goes first.
    corvane::TornTail cut;
    if (corvane::cutTornTail(entry.path, &cut, err) != 0) return -1;
    corvane::logTornTail(entry.path, cut);
    int found = lookForEarlierAttempt(entry, from, fileSize(entry.path), err);
    if (found != 0) return found > 0 ? 0 : -1;
  }
  // A list this entry begins gets the header: one that did not exist, or that the first attempt
  // made and which is empty again.
  const int64_t size = fileSize(entry.path);
  const bool created = size < 0 || (from < 0 && size == 0);
  if (corvane::appendToFile(entry.path, (created ? entry.header : "") + entry.text, err) == 0) {
    return 0;
  }
  // The entry that would have begun the file is not in it: neither is the file, or the next
  // entry would take it for an existing one and give it no header.
  if (created && fileSize(entry.path) == 0) msgbase::removeFile(entry.path);
  return -1;
}

}  // namespace movra
