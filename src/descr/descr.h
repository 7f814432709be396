// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// files.bbs, the description file of every file area.
//
// An entry is a first line (the name in a field of 12, an optional download counter "[00]",
// a blank and the first description line) followed by continuation lines (descIndent - 1
// blanks, descPrefix or a blank, a description line). A name longer than 12 characters whose
// first line would pass 78 characters stands alone, all its lines being continuations.
//
// What is read of a description file is kept for the run, in one process-wide cache, and used
// while the file's size and time stay as it saw them: the functions here get only the
// configuration, the run context sits below this room, and a toss that places thousands of
// files into one area reads its files.bbs once. The cache keeps itself within a bound (1,024
// description files, 32,768 names and 4 MiB of the files together), dropping all but the file
// just read once past it, so no caller has to tidy it. Not thread-safe: one thread works on
// the description files.
#ifndef MOVRA_DESCR_DESCR_H_
#define MOVRA_DESCR_DESCR_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "corvane/config.h"
#include "tic/tic.h"

namespace movra {

// Appends the entry of `fileName` to the description file `path`. 0 on success; 1 (with `err`)
// when it cannot be written, in which case the file is left as it was (a short write is cut
// back).
int addDescription(corvane::Config& config, const std::string& path, const std::string& fileName,
                   const std::vector<std::string>& lines, std::string* err = nullptr);

// Removes every entry of `fileName` from `path` (blank lines go too). The new file is written
// beside and renamed into place. 0 on success; 1 (with `err`) when the file does not exist or
// the new file cannot be written, in which case the description file is left as it was.
int removeDescription(const corvane::Config& config, const std::string& path,
                      const std::string& fileName, std::string* err = nullptr);

// removeDescription of every name of `lowerNames` (lower case) in one rewrite.
int removeDescriptions(const corvane::Config& config, const std::string& path,
                       const std::unordered_set<std::string>& lowerNames,
                       std::string* err = nullptr);
// True when removeDescription would change `path` for `fileName`: it may hold an entry of the
// name, or lines the rewrite drops (blank lines, CR line ends). Answered from an index of each
// description file kept for the run and checked against the file's size and time, so that
// placing a new file does not read the whole file.
bool hasDescription(const std::string& path, const std::string& fileName);

// Drops what is kept of `path` for the run, for one that rewrote the file itself within the
// file system's time granularity and kept its size (a test); the program never needs to.
void forgetDescriptions(const std::string& path);

// Appends the description lines of every entry of `fileName` in `path` to `tic.desc`. 0 when
// an entry was found, 1 otherwise.
int getDesc(const corvane::Config& config, const std::string& path, const std::string& fileName,
            TicRecord& tic);

// The descriptions of one description file for a caller that looks up every file of an area in
// turn (the file list): the file is checked against what is kept of it once, at the first
// look-up, rather than at every one. Entries it adds keep it current.
class AreaDescriptions {
 public:
  AreaDescriptions(corvane::Config& config, const std::string& path)
      : config_(config), path_(path) {}
  // As getDesc.
  int get(const std::string& fileName, TicRecord& tic);
  // The download counter of `fileName`'s entry, as the last get read it, when files.bbs is kept
  // with counters (downloadCounter) and the entry has one.
  std::optional<uint32_t> downloads(const std::string& fileName) const;
  // As addDescription.
  int add(const std::string& fileName, const std::vector<std::string>& lines,
          std::string* err = nullptr);

 private:
  corvane::Config& config_;
  const std::string path_;
  bool checked_ = false;
};

// The names of the entries of `path` that match none of `present` (lower-case file names)
// without regard to case, each once: the entries whose files are gone.
std::vector<std::string> vanishedDescriptions(const std::string& path,
                                              const std::unordered_set<std::string>& present);

// Whether `name` (in any letter case) is that of an area's description file: files.bbs, or the
// descFileName taken from archives. Such a file is never replaced by a received file nor
// removed by a Replaces mask.
bool isDescriptionFileName(const corvane::Config& config, std::string_view name);

}  // namespace movra

#endif  // MOVRA_DESCR_DESCR_H_
