// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// How long ago a file was last written, as status shows it.
#ifndef MOVRA_DELIVER_ENTRY_AGE_H_
#define MOVRA_DELIVER_ENTRY_AGE_H_

#include <cstdint>
#include <filesystem>

namespace movra {

// Seconds from the last write of the entry at `path` until `now` (0 for a time ahead), or -1
// when it cannot be had.
int64_t ageOf(const std::filesystem::path& path, int64_t now);
// The same for a last write at `modifiedNanoseconds` since 1970.
int64_t ageSince(int64_t modifiedNanoseconds, int64_t now);

}  // namespace movra

#endif  // MOVRA_DELIVER_ENTRY_AGE_H_
