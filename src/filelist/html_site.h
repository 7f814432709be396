// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The file list as a static HTML site: index.html with every area, the pages of each area (a
// page per htmlFilesPerPage files), stats.html with the statistics of the last days and the
// stylesheet, each written beside and renamed. Pages of
// an earlier run that this one did not write (areas gone, pages past an area's last) go at the
// end.
#ifndef MOVRA_FILELIST_HTML_SITE_H_
#define MOVRA_FILELIST_HTML_SITE_H_

#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_set>
#include <vector>

#include "filelist/listed_area.h"
#include "filelist/page_names.h"
#include "run/context.h"

namespace movra {

class HtmlSite {
 public:
  HtmlSite(RunContext& context, std::string directory);

  // Creates the site's directory when missing; false (logged, counted as a failure) when there
  // is none to write into.
  bool open();
  // Writes the pages of an area prepared for UTF-8 lists.
  void add(const ListedArea& area);
  // Leaves the pages of an area that could not be read as they are, rather than remove them
  // as those of an area no longer listed. `areaName` is in UTF-8, as `add` takes it.
  void keepPagesOf(const std::string& areaName);
  // Writes the stylesheet and the index and removes the pages this run did not write or keep.
  void finish();

 private:
  struct AreaSummary {
    std::string name;  // UTF-8, as every text below
    std::string description;
    std::string page;  // the file name of its first page
    size_t files = 0;
    uint64_t size = 0;
    time_t newest = 0;
  };

  std::string indexPage() const;
  std::string statsPage();
  void writePage(const std::string& fileName, const std::string& text);
  void removeStalePages();

  RunContext& context_;
  std::string directory_;  // with its trailing separator
  time_t written_;
  size_t filesPerPage_;
  PageNames names_;
  std::vector<AreaSummary> areas_;
  std::unordered_set<std::string> pages_;      // the file names of the pages this run wrote
  std::unordered_set<std::string> keptStems_;  // of the areas whose pages stay as they are
};

}  // namespace movra

#endif  // MOVRA_FILELIST_HTML_SITE_H_
