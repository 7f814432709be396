// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The file names of the areas' pages in the HTML file list. An area's name comes from the
// configuration and may hold anything: its page's name holds only lower-case letters, digits,
// '-' and '_', so that it names no other directory, no hidden file and no other area's page,
// whatever letter case the file system keeps.
#ifndef MOVRA_FILELIST_PAGE_NAMES_H_
#define MOVRA_FILELIST_PAGE_NAMES_H_

#include <string>
#include <string_view>
#include <unordered_set>

namespace movra {

class PageNames {
 public:
  // The stem of the pages of the area `name`, "area-" and the name made safe; an area whose stem
  // an area before it took gets "-2", "-3", ... after it.
  std::string stemFor(std::string_view areaName);

 private:
  std::unordered_set<std::string> taken_;
};

// The file name of page `page` (from 1) of the area with `stem`: "STEM.html", "STEM.2.html".
std::string areaPageName(const std::string& stem, size_t page);

// Whether `fileName` is one areaPageName gives, for any stem: the pages a run may remove.
bool isAreaPageName(std::string_view fileName);

// The stem of `fileName`, one isAreaPageName takes: "area-net" of "area-net.2.html".
std::string_view areaPageStem(std::string_view fileName);

}  // namespace movra

#endif  // MOVRA_FILELIST_PAGE_NAMES_H_
