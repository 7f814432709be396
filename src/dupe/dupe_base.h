// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The dupe base: which files this node tossed lately (area, name, size and CRC), so that a second
// copy of a file, from a second uplink or round a loop, is neither placed nor forwarded again.
//
// The file is movra's own, little-endian throughout:
//   header, 32 bytes: the signature "MovraDup", version (u32, 1), record size (u32, 16), and the
//     16-byte key of the hash, drawn at random when the file is made;
//   then records of 16 bytes, one per tossed file, appended in toss order: the entry's key
//     (u64, SipHash-2-4 of the area and file name folded to lower case, the size and the CRC),
//     the time it was tossed (u32, seconds since 1970), and the CRC-32 of those 12 bytes.
// A record whose check does not match (a run of NUL bytes that a power cut left, say), or a
// short one at the end, is where a killed or failed append stopped: the file is cut back there when
// it is opened. Expired and superseded records stay in the file until they are a quarter of it;
// then it is written anew beside and renamed over the old one. No name is kept in memory: 12 bytes
// per entry in a DupeTable.
#ifndef MOVRA_DUPE_DUPE_BASE_H_
#define MOVRA_DUPE_DUPE_BASE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "dupe/dupe_table.h"
#include "dupe/siphash.h"
#include "msgbase/file_io.h"

namespace movra {

class DupeBase {
 public:
  // What opening the file found.
  struct LoadReport {
    size_t entries = 0;    // entries kept
    size_t dropped = 0;    // records of expired or superseded entries left out
    int64_t cutAt = -1;    // the offset a torn tail was cut back to, or -1
    int64_t cutBytes = 0;  // how many bytes were cut
    bool created = false;  // the file was made
    bool compacted = false;
  };

  // Opens the base at `path`, making it (and its directory) when missing, empty or with a header
  // of NUL bytes (cut off before it reached the disk: no record can be matched), and keeps the
  // entries tossed less than `maxAge` seconds before `now`. False with `err` ("path: cause") when
  // the file cannot be read or made, or is not a dupe base (it is then left as it is).
  bool open(const std::string& path, int64_t now, int64_t maxAge, LoadReport* report,
            std::string* err);

  // The entry key of a file of an area; the same for any letter case of the two names.
  uint64_t keyOf(std::string_view area, std::string_view file, uint32_t size, uint32_t crc) const;

  // True when the key was tossed within the age limit before `now`.
  bool contains(uint64_t key, int64_t now) const;

  // Records the key as tossed at `now`: in memory, and appended to the file. When the append
  // fails the file is cut back to its last whole record; false with `err`.
  bool add(uint64_t key, int64_t now, std::string* err);

  size_t entries() const { return table_.size(); }
  size_t memoryBytes() const { return table_.memoryBytes(); }

 private:
  bool create(std::string* err);
  bool readHeader(std::string* err);
  bool readRecords(int64_t now, LoadReport* report, std::string* err);
  bool compact(std::string* err);

  std::string path_;
  msgbase::RandomFile file_;
  SipKey hashKey_{};
  int64_t maxAge_ = 0;
  int64_t end_ = 0;  // where the next record goes
  DupeTable table_;
};

}  // namespace movra

#endif  // MOVRA_DUPE_DUPE_BASE_H_
