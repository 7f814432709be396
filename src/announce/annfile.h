// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Plain-text lists of new files and new file areas, for other announcing tools. Both files
// grow across runs; a new file starts with a two-line header. Each entry goes in once: a later
// attempt after one that was cut short (a kill, a full disk) finds what the first one wrote.
#ifndef MOVRA_ANNOUNCE_ANNFILE_H_
#define MOVRA_ANNOUNCE_ANNFILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "corvane/config.h"

namespace movra {

// One entry of a list file, with the header the file starts with when the entry creates it.
struct ListEntry {
  std::string path;
  std::string header;
  std::string text;
};

// The entry of a placed file in the new-files list ("annfile"); the description lines are
// recoded to the internal charset when inCharsetTable is set.
ListEntry annFileEntry(const corvane::Config& config, const std::string& path,
                       const std::string& fileName, uint64_t size, const std::string& areaName,
                       const corvane::Addr& origin, const std::vector<std::string>& lines);
// Whether new-files entries may be appended to the file at `path`: there is none yet, or it is a
// regular file (not a symbolic link) that is empty, starts with the list's title line, or starts
// with NUL bytes only (a list cut off by a power loss).
bool isAnnFileList(const std::string& path);

// The entry of a created area in the new-areas list ("annfecho").
ListEntry annFechoEntry(const std::string& path, const std::string& areaName,
                        const std::string& creator);

// Cuts a torn end off the list file (logged at '9', as every append does) and gives its size,
// to be kept before its entry is first written; -1 when there is no such file, or when it held
// nothing whole.
int64_t listFileEnd(const std::string& path);

// Appends the entry to its file (with the header when the entry begins the file). `from` is what
// listFileEnd gave before the first attempt. With `lookFirst` (an earlier attempt may
// have been cut short) the file is read from there: an entry found whole is not written again,
// one cut short is cut off and written anew. 0 when the entry is in the file; -1 with `err`
// ("path: cause") when it is not, and then the file is as it was.
int appendListEntry(const ListEntry& entry, int64_t from, bool lookFirst, std::string* err);

}  // namespace movra

#endif  // MOVRA_ANNOUNCE_ANNFILE_H_
