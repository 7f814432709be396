// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Repairing the end of a text file that we append lines to (flow files, files.bbs, announcement
// lists, the log). After a power cut such a file can end in NUL bytes (its size reached the disk,
// its data did not) or in half a line; a line appended to it would be glued onto that. So every
// append first cuts the file back to the end of its last whole line.
#ifndef CORVANE_TAIL_REPAIR_H_
#define CORVANE_TAIL_REPAIR_H_

#include <cstdint>
#include <string>

namespace corvane {

// What cutTornTail took off: the offset the file now ends at and how many bytes followed it.
struct TornTail {
  int64_t offset = 0;
  int64_t bytes = 0;       // 0 when the file ended with a whole line
  bool completed = false;  // the last line was kept and given its line feed instead
};

// How a last line without its line feed is taken. A flow-file line cut short could name another
// file, which the mailer would send and remove: it is cut. In a text a person may have edited
// (files.bbs, an announcement list) an editor often leaves the last line without its line feed:
// one without a NUL byte is kept and given one; NUL bytes are what a power loss leaves.
enum class PartialLine { kCut, kKeepText };

// Cuts the file at `path` back to just past its last line feed when anything else follows it (NUL
// bytes, half a line, a line end of CR alone); a file without any line feed is cut to 0 bytes. A
// file that ends with a line feed, an empty file and a missing one are left as they are (and not
// opened for writing, so not counted as written for the next durable commit). 0 with
// `*cut` filled; -1 with `err` (when not null) "path: cause" when the file cannot be read or cut.
int cutTornTail(const std::string& path, TornTail* cut, std::string* err = nullptr,
                PartialLine partial = PartialLine::kCut);

// Logs a cut at level '9', naming the file and what was cut; nothing when nothing was.
void logTornTail(const std::string& path, const TornTail& cut);

// cutTornTail with the cut logged.
int repairTornTail(const std::string& path, std::string* err = nullptr,
                   PartialLine partial = PartialLine::kCut);

}  // namespace corvane

#endif  // CORVANE_TAIL_REPAIR_H_
