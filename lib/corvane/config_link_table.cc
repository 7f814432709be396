// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/config_link_table.h"

namespace corvane {
namespace {

// The 4D address as one number; nothing when a part does not fit the 16 bits addresses have.
std::optional<uint64_t> keyOf(const Addr& a) {
  // One test covers all four parts, since the OR has a bit above the low 16 as soon as one part
  // does.
  if ((a.zone | a.net | a.node | a.point) > 0xffff) return std::nullopt;
  // 2:5/7.1 becomes 0x0002000500070001; the domain takes no part.
  return static_cast<uint64_t>(a.zone) << 48 | static_cast<uint64_t>(a.net) << 32 |
         static_cast<uint64_t>(a.node) << 16 | a.point;
}

// The slot index keeps just the low bits of the hash, where an unmixed key holds the point:
// without the folding, links with point 0 would all start probing at slot 0.
size_t mix(uint64_t key) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  return static_cast<size_t>(key);
}

}  // namespace

// Gives the slot holding the key, or the free slot where it belongs. Needs a non-empty table with
// a free slot, or the probing would not end; add() keeps a quarter free.
ConfigLinkTable::Slot* ConfigLinkTable::slotFor(uint64_t key) {
  const size_t mask = slots_.size() - 1;
  for (size_t i = mix(key) & mask;; i = (i + 1) & mask) {
    if (!slots_[i].link || slots_[i].key == key) return &slots_[i];
  }
}

const ConfigLinkTable::Slot* ConfigLinkTable::find(uint64_t key) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t i = mix(key) & mask; slots_[i].link; i = (i + 1) & mask) {
    if (slots_[i].key == key) return &slots_[i];
  }
  return nullptr;
}

void ConfigLinkTable::add(Link* link) {
  std::optional<uint64_t> key = keyOf(link->address);
  if (!key) return;  // found through the index
  // Grows before more than three quarters are used: 64 slots take 48 links, and the 49th doubles
  // them.
  if (4 * (links_.size() + 1) > 3 * slots_.size()) {
    std::vector<Slot> old(std::max<size_t>(64, 2 * slots_.size()));
    old.swap(slots_);
    for (const Slot& slot : old) {
      // The mask has changed, so each key is placed anew; the numbers into links_ stay valid.
      if (slot.link) *slotFor(slot.key) = slot;
    }
  }
  Slot* slot = slotFor(*key);
  if (slot->link) {  // a second link of this 4D address
    // The first link keeps the slot, but settled() no longer answers for this address.
    slot->flags &= static_cast<uint8_t>(~kSettles);
    return;
  }
  links_.push_back(link);
  *slot = {*key, static_cast<uint32_t>(links_.size()),
           static_cast<uint8_t>(link->address.domain.empty() ? kSettles : 0)};
}

void ConfigLinkTable::close(const Link& link) {
  std::optional<uint64_t> key = keyOf(link.address);
  if (!key || slots_.empty()) return;
  Slot* slot = slotFor(*key);
  // A second link of the same address has no slot of its own and must not record its defaults over
  // the first one's. With defaultRightsGroups set, the defaults stay unknown.
  if (!slot->link || links_[slot->link - 1] != &link || !link.defaultRightsGroups.empty()) return;
  slot->flags |= kDefaultsKnown;
  if (link.exportDefault) slot->flags |= kExportDefault;
  if (link.importDefault) slot->flags |= kImportDefault;
  if (link.mandatoryDefault) slot->flags |= kMandatoryDefault;
}

std::optional<ConfigLinkTable::Settled> ConfigLinkTable::settled(const Addr& address) const {
  std::optional<uint64_t> key = keyOf(address);
  const Slot* slot = key ? find(*key) : nullptr;
  if (!slot || !(slot->flags & kSettles)) return std::nullopt;
  auto flag = [&](uint8_t bit) { return static_cast<int8_t>((slot->flags & bit) != 0); };
  return Settled{links_[slot->link - 1], (slot->flags & kDefaultsKnown) != 0, flag(kExportDefault),
                 flag(kImportDefault), flag(kMandatoryDefault)};
}

}  // namespace corvane
