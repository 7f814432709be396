// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The received files of one batch of the toss. Their work records are written first and made
// durable together, so that no file leaves the inbound before its record is on disk; then the
// work of each is done, made durable together, and only then are their TIC files and finished
// records removed. A batch costs four commits (records, placing, forwarding, the links noted
// served), not four per file.
#ifndef MOVRA_INTAKE_TOSS_BATCH_H_
#define MOVRA_INTAKE_TOSS_BATCH_H_

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "corvane/config.h"
#include "deliver/work_record.h"
#include "gate/space_guard.h"

namespace movra {

// An accepted file whose record is written and whose file still lies in the inbound: one for
// its area, or, with passOnTo set and no area, one whose TIC file is passed on to that link.
struct PendingFile {
  std::unique_ptr<WorkJournal> journal;
  corvane::FileArea* area = nullptr;
  std::string ticPath;
  std::optional<uint64_t> dupeKey;  // remembered in the dupe base once the file is tossed
  corvane::Link* passOnTo = nullptr;
};

class TossBatch {
 public:
  // A batch ends at this many files or after this many seconds, so that a huge inbound, or
  // one of big files whose checksums take long, is not held.
  static constexpr size_t kMaxFiles = 500;
  static constexpr time_t kMaxSeconds = 5;

  void add(PendingFile file);
  // Whether a file of the batch has the name `fileName` or one of its neighbours (the same name
  // before the last dot, as a mailer names a second file of one name): the checks of a TIC file
  // naming it would see, take or rename the other's file, and a second copy of a file would
  // escape the dupe check, so that TIC file waits until the batch is settled.
  bool holds(const std::string& fileName) const;
  // Whether a file of the batch matches the Replaces mask `replaces` (a path's last part): the
  // TIC file saying so waits too, or its replacing would remove that file before it is sent.
  bool holdsMatch(const std::string& replaces) const;
  bool full() const;
  bool empty() const { return files_.empty(); }
  std::vector<PendingFile> take();
  // The room the batch's files claim until they are placed.
  SpaceGuard& space() { return space_; }

 private:
  std::vector<PendingFile> files_;
  std::vector<std::string> names_;
  std::unordered_set<std::string> stems_;
  time_t started_ = 0;
  SpaceGuard space_;
};

}  // namespace movra

#endif  // MOVRA_INTAKE_TOSS_BATCH_H_
