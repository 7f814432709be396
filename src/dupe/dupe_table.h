// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The dupe base in memory: 64-bit keys with the time each was last tossed, in one open-addressed
// table (12 bytes a slot, key and time side by side, at most 70% full), so that a million entries
// cost about 24 MB and a look-up or insert touches one or two slots, mostly in one cache line.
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
  // Starts bringing the key's first slot into the cache, so that an insert or find of it a few
  // keys later does not wait for memory: a load into a table bigger than the cache then waits
  // for many slots at once instead of one after another.
  void prefetch(uint64_t key) const;
  size_t size() const { return used_; }
  size_t memoryBytes() const { return slots_.capacity() * sizeof(Slot); }

  // Calls `visit(key, time)` for every entry, in no particular order.
  template <typename Visit>
  void forEach(Visit visit) const {
    for (const Slot& slot : slots_) {
      if (slot.key() != kEmpty) visit(slot.key(), slot.time);
    }
  }

 private:
  // Key 0 marks a free slot; a real key 0 is kept as 1 (the two become one entry, a collision
  // as unlikely as any other).
  static constexpr uint64_t kEmpty = 0;

  // The key in two halves, so that a slot is 12 bytes with no padding.
  struct Slot {
    uint32_t keyLow = 0, keyHigh = 0, time = 0;
    uint64_t key() const { return uint64_t{keyHigh} << 32 | keyLow; }
    void setKey(uint64_t key) {
      keyLow = static_cast<uint32_t>(key);
      keyHigh = static_cast<uint32_t>(key >> 32);
    }
  };

  size_t firstSlot(uint64_t stored) const;
  size_t slotOf(uint64_t stored) const;
  void rehash(size_t capacity);

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace movra

#endif  // MOVRA_DUPE_DUPE_TABLE_H_
