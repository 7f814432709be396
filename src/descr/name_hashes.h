// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A set of file names without regard to the case of ASCII letters, kept as their 64-bit hashes
// in one flat table: 8 to 16 bytes a name. It answers "may hold": two names of one hash look
// alike, which a caller that only skips work for a name surely absent can live with.
#ifndef MOVRA_DESCR_NAME_HASHES_H_
#define MOVRA_DESCR_NAME_HASHES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace movra {

class NameHashes {
 public:
  void insert(std::string_view name);
  // False when `name` is surely not in the set.
  bool mayHold(std::string_view name) const;
  size_t size() const { return count_; }

 private:
  std::vector<uint64_t> slots_;  // open addressing, a power of two; 0 is a free slot
  size_t count_ = 0;

  static uint64_t hashOf(std::string_view name);
  size_t slotOf(uint64_t hash) const;
  void grow();
};

}  // namespace movra

#endif  // MOVRA_DESCR_NAME_HASHES_H_
