// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "descr/name_hashes.h"

#include "corvane/name_index.h"

namespace movra {

uint64_t NameHashes::hashOf(std::string_view name) {
  const uint64_t hash = corvane::foldedNameHash(name);
  return hash ? hash : 1;  // 0 marks a free slot
}

// The slot that holds `hash`, or the free one where it would go.
size_t NameHashes::slotOf(uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  size_t i = static_cast<size_t>((hash * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
  while (slots_[i] && slots_[i] != hash) i = (i + 1) & mask;
  return i;
}

void NameHashes::grow() {
  std::vector<uint64_t> old(slots_.empty() ? 16 : 2 * slots_.size(), 0);
  old.swap(slots_);
  for (uint64_t hash : old) {
    if (hash) slots_[slotOf(hash)] = hash;
  }
}

void NameHashes::insert(std::string_view name) {
  if (2 * (count_ + 1) > slots_.size()) grow();
  const uint64_t hash = hashOf(name);
  uint64_t& slot = slots_[slotOf(hash)];
  if (slot) return;
  slot = hash;
  ++count_;
}

bool NameHashes::mayHold(std::string_view name) const {
  return count_ != 0 && slots_[slotOf(hashOf(name))] != 0;
}

}  // namespace movra
