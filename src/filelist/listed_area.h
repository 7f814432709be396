// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// One area of the file list as read from its directory and files.bbs, for every format of the
// list to write.
#ifndef MOVRA_FILELIST_LISTED_AREA_H_
#define MOVRA_FILELIST_LISTED_AREA_H_

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "corvane/charset_convert.h"
#include "run/context.h"

namespace movra {

struct ListedFile {
  std::string name;
  uint64_t size = 0;
  time_t mtime = 0;               // 0 for a time of 0 or before
  std::vector<std::string> desc;  // the lines of files.bbs, as they are there
  std::optional<uint32_t> downloads;
};

// An area of the configuration as the list names it.
struct AreaToList {
  const std::string& name;
  const std::string& directory;
  const std::string& description;
  bool bbs;                      // a BbsArea
  corvane::TextCharset charset;  // of its descriptions
};

struct ListedArea {
  std::string name;
  std::string description;
  bool bbs = false;
  corvane::TextCharset charset = corvane::TextCharset::kCp437;  // of its files' names and text
  std::vector<ListedFile> files;  // in the order of the directory's listing
  uint64_t size = 0;              // of all its files
  time_t newest = 0;              // the latest time of its files
};

// Reads the area's files and their descriptions into `listed`, giving a file without an entry
// in files.bbs the entry "Description not avaliable", and removes the entries whose files are
// gone. False, with nothing read, when its directory cannot be listed (logged, counted as a
// failure).
bool readListedArea(RunContext& context, const AreaToList& area, ListedArea* listed);

// The area's name as prepareForUtf8Lists gives it with `configCharset`.
std::string utf8AreaName(const AreaToList& area, corvane::TextCharset configCharset);

// The area for the lists read in UTF-8: its files' names and descriptions converted from its
// charset, its name and description from `configCharset` (that of the configuration's text),
// its files in the order of their names without regard to case.
void prepareForUtf8Lists(ListedArea& area, corvane::TextCharset configCharset);

}  // namespace movra

#endif  // MOVRA_FILELIST_LISTED_AREA_H_
