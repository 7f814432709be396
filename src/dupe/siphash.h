// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// SipHash-2-4: a 64-bit hash under a secret 128-bit key. The dupe base keys its entries by it, so
// that a link cannot choose file names whose entries collide with those of other files.
#ifndef MOVRA_DUPE_SIPHASH_H_
#define MOVRA_DUPE_SIPHASH_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace movra {

using SipKey = std::array<uint8_t, 16>;

uint64_t siphash24(const SipKey& key, std::string_view data);

}  // namespace movra

#endif  // MOVRA_DUPE_SIPHASH_H_
