// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The text file list: a block per area with a line per file, and the totals of the whole list.
#ifndef MOVRA_FILELIST_TEXT_LIST_H_
#define MOVRA_FILELIST_TEXT_LIST_H_

#include <cstdint>
#include <string>

#include "filelist/listed_area.h"

namespace movra {

// The area's block, with the year of each date in `yearDigits` digits; empty for an area
// without files.
std::string textListArea(const ListedArea& area, int yearDigits);

// The block that closes the list.
std::string textListTotals(uint32_t files, uint64_t size);

}  // namespace movra

#endif  // MOVRA_FILELIST_TEXT_LIST_H_
