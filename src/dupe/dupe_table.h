// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The dupe base in memory: 64-bit keys with the time each was last tossed, in one open-addressed
// table (12 bytes a slot, at most 70% full), so that a million entries cost about 24 MB and a
// look-up touches one or two slots.
#ifndef MOVRA_DUPE_DUPE_TABLE_H_
#define MOVRA_DUPE_DUPE_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace movra {

class DupeTable {
 public:
  // Room for `entries` without growing.
  void reserve(size_t entries);
  // Adds the key, or moves its time forward when the key is there with an older one.
  void insert(uint64_t key, uint32_t time);
  std::optional<uint32_t> find(uint64_t key) const;
  size_t size() const { return used_; }
  size_t memoryBytes() const { return keys_.capacity() * 8 + times_.capacity() * 4; }

  // Calls `visit(key, time)` for every entry, in no particular order.
  template <typename Visit>
  void forEach(Visit visit) const {
    for (size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] != kEmpty) visit(keys_[i], times_[i]);
    }
  }

 private:
  // Key 0 marks a free slot; a real key 0 is kept as 1 (the two become one entry, a collision
  // as unlikely as any other).
  static constexpr uint64_t kEmpty = 0;

  size_t slotOf(uint64_t stored) const;
  void rehash(size_t capacity);

  std::vector<uint64_t> keys_;
  std::vector<uint32_t> times_;
  size_t used_ = 0;
};

}  // namespace movra

#endif  // MOVRA_DUPE_DUPE_TABLE_H_
