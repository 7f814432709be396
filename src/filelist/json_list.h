// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The file list as one JSON document (docs/filelist-json.md, docs/filelist.schema.json),
// written area by area beside the file and renamed over it once whole.
#ifndef MOVRA_FILELIST_JSON_LIST_H_
#define MOVRA_FILELIST_JSON_LIST_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "corvane/file_replacement.h"
#include "filelist/listed_area.h"
#include "run/context.h"

namespace movra {

class JsonList {
 public:
  JsonList(RunContext& context, const std::string& path);
  // Adds an area prepared for UTF-8 lists.
  void add(const ListedArea& area);
  // Closes the document and puts it in place.
  void finish();

 private:
  RunContext& context_;
  corvane::FileReplacement file_;
  std::string openError_;
  bool first_ = true;
  uint64_t files_ = 0;
  uint64_t size_ = 0;
};

// Appends `text` (UTF-8) to `out` as a JSON string, quoted and escaped.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace movra

#endif  // MOVRA_FILELIST_JSON_LIST_H_
