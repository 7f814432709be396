// Plain-text lists of new files and new file areas, for other announcing tools. Both files
// grow across runs; a new file starts with a two-line header.
#ifndef MOVRA_ANNOUNCE_ANNFILE_H_
#define MOVRA_ANNOUNCE_ANNFILE_H_

#include <string>
#include <vector>

#include "corvane/config.h"

namespace movra {

// 0 when the entry was written, 1 when the file cannot be opened.
int appendAnnFile(const corvane::Config& config, const std::string& path,
                  const std::string& fileName, uint64_t size, const std::string& areaName,
                  const corvane::Addr& origin, const std::vector<std::string>& lines);
// Whether new-files entries may be appended to the file at `path`: there is none yet, or it is a
// regular file (not a symbolic link) that is empty, starts with the list's title line, or starts
// with NUL bytes only (a list cut off by a power loss).
bool isAnnFileList(const std::string& path);

int appendAnnFechoFile(const std::string& path, const std::string& areaName,
                       const std::string& creator);

}  // namespace movra

#endif  // MOVRA_ANNOUNCE_ANNFILE_H_
