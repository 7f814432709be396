// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/tail_repair.h"

#include "corvane/line_end.h"
#include "corvane/log.h"
#include "msgbase/backward_scan.h"
#include "msgbase/file_io.h"

namespace corvane {
namespace {

bool isLineFeed(unsigned char c) {
  return c == '\n';
}

int fail(std::string* err, const msgbase::RandomFile& file) {
  if (err != nullptr) *err = file.error();
  return -1;
}

// Where the last whole line of the open file ends and what follows it; false when it cannot be
// read.
bool findTornTail(msgbase::RandomFile& file, TornTail* cut) {
  const int64_t size = file.size();
  const int64_t whole = size < 0 ? -1 : msgbase::endOfLastByte(file, size, isLineFeed);
  if (whole < 0) return false;
  cut->offset = whole;
  cut->bytes = size - whole;
  return true;
}

// A last line without its line feed that a person may have left so: no NUL byte in it, and of
// a sane size.
bool keptText(msgbase::RandomFile& file, const TornTail& cut) {
  constexpr int64_t kLongestLine = 1 << 20;
  std::string tail;
  return cut.bytes <= kLongestLine &&
         file.readAt(cut.offset, static_cast<size_t>(cut.bytes), &tail) &&
         tail.find('\0') == std::string::npos;
}

}  // namespace

int cutTornTail(const std::string& path, TornTail* cut, std::string* err, PartialLine partial) {
  *cut = TornTail();
  // Looked at read-only first: a file opened for writing counts as written (it would be synced
  // before the next point of no return), and nearly every file ends as it should.
  msgbase::RandomFile file;
  if (!file.open(path, msgbase::OpenMode::kRead)) {
    return file.missingError() ? 0 : fail(err, file);
  }
  if (!findTornTail(file, cut)) return fail(err, file);
  if (cut->bytes == 0) return 0;
  if (!file.open(path, msgbase::OpenMode::kReadWrite) || !findTornTail(file, cut)) {
    return fail(err, file);
  }
  if (cut->bytes > 0 && partial == PartialLine::kKeepText && keptText(file, *cut)) {
    cut->completed = true;
    // The line end the lines before have, as an append would write it; a CR the kept line
    // already ends with is the first half of a CR LF.
    std::string_view lineEnd = lineEndBefore(file, cut->offset);
    std::string last;
    const int64_t end = cut->offset + cut->bytes;
    if (lineEnd == "\r\n" && file.readAt(end - 1, 1, &last) && last == "\r") lineEnd = "\n";
    return file.writeAt(end, lineEnd) ? 0 : fail(err, file);
  }
  if (cut->bytes > 0 && !file.truncate(cut->offset)) return fail(err, file);
  return 0;
}

void logTornTail(const std::string& path, const TornTail& cut) {
  if (cut.bytes == 0) return;
  if (cut.completed) {
    w_log('6', "Added the line end that the last line of %s lacked", path.c_str());
    return;
  }
  w_log('9', "Cut off %lld bytes of a torn end of %s at offset %lld",
        static_cast<long long>(cut.bytes), path.c_str(), static_cast<long long>(cut.offset));
}

int repairTornTail(const std::string& path, std::string* err, PartialLine partial) {
  TornTail cut;
  if (cutTornTail(path, &cut, err, partial) != 0) return -1;
  logTornTail(path, cut);
  return 0;
}

}  // namespace corvane
