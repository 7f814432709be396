// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Records by name without regard to the case of ASCII letters, for the configuration's areas: one
// flat table of the names' hashes and the records, the names themselves compared in the records.
// A big hub defines hundreds of thousands of areas; a map of nodes with its own lower-case copy
// of each name costs two allocations per area and a chain of cache misses per look-up.
#ifndef CORVANE_NAME_INDEX_H_
#define CORVANE_NAME_INDEX_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "corvane/strings.h"

namespace corvane {

// The same for two names that differ only in the case of ASCII letters.
uint64_t foldedNameHash(std::string_view name);

// Record has a `name`; an indexed record's name does not change.
template <typename Record>
class NameIndex {
 public:
  Record* find(std::string_view name) const {
    if (slots_.empty()) return nullptr;
    const uint64_t hash = foldedNameHash(name);
    for (size_t i = home(hash); slots_[i].record; i = next(i)) {
      if (slots_[i].hash == hash && iequals(slots_[i].record->name, name)) return slots_[i].record;
    }
    return nullptr;
  }

  // False, leaving the index as it was, when a record of that name is in it already.
  bool insert(Record* record) {
    if (4 * (count_ + 1) > 3 * slots_.size()) grow();
    const uint64_t hash = foldedNameHash(record->name);
    size_t i = home(hash);
    for (; slots_[i].record; i = next(i)) {
      if (slots_[i].hash == hash && iequals(slots_[i].record->name, record->name)) return false;
    }
    slots_[i] = {hash, record};
    ++count_;
    return true;
  }

  // Takes `record` out when it is the one indexed under its name.
  void erase(const Record* record) {
    if (slots_.empty()) return;
    size_t i = home(foldedNameHash(record->name));
    while (slots_[i].record && slots_[i].record != record) i = next(i);
    if (!slots_[i].record) return;
    // Moves back each following entry whose probe from its home slot passes the freed one, so
    // that no look-up stops short of it.
    for (size_t j = next(i); slots_[j].record; j = next(j)) {
      if (distance(home(slots_[j].hash), j) >= distance(i, j)) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = {};
    --count_;
  }

  size_t size() const { return count_; }

 private:
  struct Slot {
    uint64_t hash = 0;
    Record* record = nullptr;  // null: a free slot
  };
  std::vector<Slot> slots_;  // open addressing; the size is a power of two
  unsigned shift_ = 64;      // 64 less the bits of a slot's index
  size_t count_ = 0;

  // The top bits of the hash times the golden ratio, so that every bit of the hash counts.
  size_t home(uint64_t hash) const {
    return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ULL) >> shift_);
  }
  size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
  size_t distance(size_t from, size_t to) const { return (to - from) & (slots_.size() - 1); }

  void grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size());
    old.swap(slots_);
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(slots_.size()));
    for (const Slot& slot : old) {
      if (!slot.record) continue;
      size_t i = home(slot.hash);
      while (slots_[i].record) i = next(i);
      slots_[i] = slot;
    }
  }
};

}  // namespace corvane

#endif  // CORVANE_NAME_INDEX_H_
