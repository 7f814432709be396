// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "dupe/dupe_table.h"

#include <bit>

namespace movra {
namespace {

// Open addressing with linear probing: a key is first mapped by stored() so that it never equals
// the free mark, then slotOf() walks from its first slot to the key or a free slot. That walk
// needs a non-empty table, a power-of-two size for the mask, and at least one free slot, which
// insert() keeps by growing beforehand.
uint64_t stored(uint64_t key) {
  return key == 0 ? 1 : key;
}

// Of 16 slots, 11 may be used (110 < 112) but not 12 (120 >= 112).
bool overFull(size_t used, size_t capacity) {
  return used * 10 >= capacity * 7;
}

}  // namespace

void DupeTable::reserve(size_t entries) {
  // For 1,000,000 entries: 1,428,587 rounded up to 2,097,152 slots.
  size_t capacity = std::bit_ceil(entries * 10 / 7 + 16);
  if (capacity > slots_.size()) rehash(capacity);
}

size_t DupeTable::firstSlot(uint64_t key) const {
  // The keys are already uniform hashes: their low bits pick the first slot.
  return static_cast<size_t>(key) & (slots_.size() - 1);
}

size_t DupeTable::slotOf(uint64_t key) const {
  size_t mask = slots_.size() - 1;
  size_t slot = firstSlot(key);
  while (slots_[slot].key() != kEmpty && slots_[slot].key() != key) slot = (slot + 1) & mask;
  return slot;
}

void DupeTable::prefetch(uint64_t key) const {
  if (slots_.empty()) return;
  __builtin_prefetch(&slots_[firstSlot(stored(key))], 1);
}

void DupeTable::insert(uint64_t key, uint32_t time) {
  // Grow before the search: a rehash replaces the slots and would leave the reference below
  // dangling.
  if (slots_.empty() || overFull(used_ + 1, slots_.size())) {
    rehash(slots_.empty() ? 16 : slots_.size() * 2);
  }
  uint64_t k = stored(key);
  Slot& slot = slots_[slotOf(k)];
  if (slot.key() == kEmpty) {
    slot.setKey(k);
    slot.time = time;
    ++used_;
  } else if (slot.time < time) {
    slot.time = time;
  }
}

std::optional<uint32_t> DupeTable::find(uint64_t key) const {
  if (slots_.empty()) return std::nullopt;
  const Slot& slot = slots_[slotOf(stored(key))];
  if (slot.key() == kEmpty) return std::nullopt;
  return slot.time;
}

void DupeTable::rehash(size_t capacity) {
  std::vector<Slot> old(capacity);
  old.swap(slots_);
  used_ = 0;
  for (const Slot& entry : old) {
    if (entry.key() == kEmpty) continue;
    // Slots depend on the mask, so each entry is placed anew.
    slots_[slotOf(entry.key())] = entry;
    ++used_;
  }
}

}  // namespace movra
