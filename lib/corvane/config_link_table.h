// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The links a configuration load has defined so far, by 4D address in one small flat table of
// its own: every area line looks up each link it names, and the index's nodes lie scattered among
// the link records. Internal to the configuration reader.
#ifndef CORVANE_CONFIG_LINK_TABLE_H_
#define CORVANE_CONFIG_LINK_TABLE_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "corvane/config.h"

namespace corvane {

class ConfigLinkTable {
 public:
  // A link that an address names for certain: the only link of its 4D address, and one without
  // a domain, so that no later Link line can be meant instead.
  struct Settled {
    Link* link;
    // Its block is closed and its rights defaults apply to every area: these.
    bool defaultsKnown;
    int8_t exportDefault, importDefault, mandatoryDefault;
  };

  void add(Link* link);
  // The link's block ended: its defaults no longer change.
  void close(const Link& link);
  // Nothing when the table cannot tell: then ask the configuration's index.
  std::optional<Settled> settled(const Addr& address) const;

 private:
  enum : uint8_t {
    kSettles = 1,
    kDefaultsKnown = 2,
    kExportDefault = 4,
    kImportDefault = 8,
    kMandatoryDefault = 16,
  };
  struct Slot {  // 16 bytes, so that a hub's table stays in the processor's nearer caches
    uint64_t key = 0;
    uint32_t link = 0;  // 1 + index in links_; 0: a free slot
    uint8_t flags = 0;
  };
  std::vector<Slot> slots_;  // open addressing; the size is a power of two
  std::vector<Link*> links_;

  Slot* slotFor(uint64_t key);
  const Slot* find(uint64_t key) const;
};

}  // namespace corvane

#endif  // CORVANE_CONFIG_LINK_TABLE_H_
