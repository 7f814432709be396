// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Taking one file out of an archive without an external program.
#ifndef MOVRA_UNPACK_ARCHIVE_EXTRACT_H_
#define MOVRA_UNPACK_ARCHIVE_EXTRACT_H_

#include <string>

namespace movra {

// Writes the member of `archive` named `member` (without regard to case, in any directory of
// the archive) to `target`. False with `err` when the archive cannot be read or has no such
// member. At most `maxSize` bytes are taken, so that a hostile archive cannot fill the disk.
bool extractArchiveMember(const std::string& archive, const std::string& member,
                          const std::string& target, size_t maxSize, std::string* err);

}  // namespace movra

#endif  // MOVRA_UNPACK_ARCHIVE_EXTRACT_H_
