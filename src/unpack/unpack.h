// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The description file inside an archive (FILE_ID.DIZ, say) as the file's long description.
#ifndef MOVRA_UNPACK_UNPACK_H_
#define MOVRA_UNPACK_UNPACK_H_

#include <string>

#include "corvane/config.h"
#include "tic/tic.h"

namespace movra {

enum class UnpackResult {
  kUnpacked = 1,    // the record's long description was replaced
  kCannotOpen = 2,  // the archive cannot be opened for reading
  kNone = 3,        // no unpacker fits, it failed, or no description file came out
};

UnpackResult unpackDescription(const corvane::Config& config, const std::string& archivePath,
                               TicRecord& tic);

// The first unpacker whose signature the file carries; null when none does (or the file cannot
// be read, `unreadable` then set).
const corvane::Unpacker* findUnpacker(const corvane::Config& config, const std::string& path,
                                      bool* unreadable);

}  // namespace movra

#endif  // MOVRA_UNPACK_UNPACK_H_
