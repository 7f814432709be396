// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Lists of areas with descriptions: the lists of the areas uplinks offer (one area a line: the
// name, a blank or tab, the description; blank lines count for nothing), and their layout in
// robot replies.
#ifndef CORVANE_AREA_LIST_H_
#define CORVANE_AREA_LIST_H_

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct AreaListItem {
  std::string name;
  std::string description;  // may be empty
};

using AreaList = std::vector<AreaListItem>;

// One line of an uplink's list: false for a line that is empty once trimmed. The name is the
// first word, up to a blank or tab; the description is the rest, without the blanks and tabs
// that begin it.
bool parseAreaListLine(std::string line, AreaListItem* item);

// Reads every area of the list file `path`, in file order. False, with `err` set to the system's
// error text, when the file cannot be read.
bool readAreaListFile(const std::string& path, AreaList* list, std::string* err);

// By name without regard to case; areas of equal names keep their order.
void sortAreaList(AreaList& list);

// One line per area ending with CR: a blank, the name and, when it has one, the description
// after a row of periods that lines the descriptions up. A description too long for `width`
// goes on over further lines indented to the same column; nothing is ever left out.
std::string formatAreaList(const AreaList& list, size_t width);

// True when the list file `listFile` offers `areaName`, compared without regard to case. A name
// holding a wildcard ('*' or '?') is never offered: a mask names no one area to ask for. With
// `withDescription` non-zero, the area's description from the list (empty when it has none) is
// stored in `*description`. A file that cannot be read offers nothing.
//
// The list is read once and kept for the run while its size and time are unchanged, so that a
// request naming many areas reads each list once. The lists are the process's, kept without a
// lock: not thread-safe.
bool IsAreaAvailable(std::string_view areaName, const std::string& listFile,
                     std::string* description, int withDescription);

}  // namespace corvane

#endif  // CORVANE_AREA_LIST_H_
