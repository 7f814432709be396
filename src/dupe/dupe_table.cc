// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "dupe/dupe_table.h"

#include <bit>

namespace movra {
namespace {

uint64_t stored(uint64_t key) {
  return key == 0 ? 1 : key;
}

bool overFull(size_t used, size_t capacity) {
  return used * 10 >= capacity * 7;
}

}  // namespace

void DupeTable::reserve(size_t entries) {
  size_t capacity = std::bit_ceil(entries * 10 / 7 + 16);
  if (capacity > keys_.size()) rehash(capacity);
}

size_t DupeTable::slotOf(uint64_t key) const {
  // The keys are already uniform hashes: their low bits pick the first slot.
  size_t mask = keys_.size() - 1;
  size_t slot = static_cast<size_t>(key) & mask;
  while (keys_[slot] != kEmpty && keys_[slot] != key) slot = (slot + 1) & mask;
  return slot;
}

void DupeTable::insert(uint64_t key, uint32_t time) {
  if (keys_.empty() || overFull(used_ + 1, keys_.size())) {
    rehash(keys_.empty() ? 16 : keys_.size() * 2);
  }
  uint64_t k = stored(key);
  size_t slot = slotOf(k);
  if (keys_[slot] == kEmpty) {
    keys_[slot] = k;
    times_[slot] = time;
    ++used_;
  } else if (times_[slot] < time) {
    times_[slot] = time;
  }
}

std::optional<uint32_t> DupeTable::find(uint64_t key) const {
  if (keys_.empty()) return std::nullopt;
  size_t slot = slotOf(stored(key));
  if (keys_[slot] == kEmpty) return std::nullopt;
  return times_[slot];
}

void DupeTable::rehash(size_t capacity) {
  std::vector<uint64_t> oldKeys(capacity, kEmpty);
  std::vector<uint32_t> oldTimes(capacity, 0);
  oldKeys.swap(keys_);
  oldTimes.swap(times_);
  used_ = 0;
  for (size_t i = 0; i < oldKeys.size(); ++i) {
    if (oldKeys[i] == kEmpty) continue;
    size_t slot = slotOf(oldKeys[i]);
    keys_[slot] = oldKeys[i];
    times_[slot] = oldTimes[i];
    ++used_;
  }
}

}  // namespace movra
