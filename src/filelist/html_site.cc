// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filelist/html_site.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "corvane/charset_convert.h"
#include "corvane/file_status.h"
#include "corvane/log.h"
#include "corvane/paths.h"
#include "filelist/html_text.h"
#include "filelist/iso_date.h"
#include "filelist/list_file.h"
#include "filelist/site_page.h"
#include "msgbase/file_io.h"
#include "msgbase/file_system.h"
#include "run/stats_record.h"
#include "stats/stats_command.h"
#include "stats/stats_page.h"
#include "stats/stats_summary.h"

namespace movra {
namespace {

// Builds a static site area by area: each area becomes one or more pages of file tables, and a
// summary of it is kept for the index. The caller opens the directory, then hands over each area
// once, either to be written or to have its old pages kept, and finishes last. Both of those calls
// draw stems from the same name pool, and finishing relies on the sets they fill to tell current
// pages from stale ones. Text is escaped as it goes into the markup, and each file goes through
// updateListFile.
constexpr std::string_view kIndexPage = "index.html";
constexpr std::string_view kStatsPage = "stats.html";

void appendTime(std::string& out, time_t when) {
  out += "<time datetime=\"" + isoUtcTime(when) + "\">" + isoLocalDate(when) + "</time>";
}

// Only `text` is escaped. `cellClass` goes into the attribute as it is, so it must be a plain
// literal, as it is at each call here.
void appendCell(std::string& out, std::string_view cellClass, std::string_view text) {
  out += cellClass.empty() ? "<td>" : "<td class=\"" + std::string(cellClass) + "\">";
  appendHtmlText(out, text);
  out += "</td>";
}

// The description's lines as the cell's text, one under the other as in files.bbs.
std::string descriptionText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    // The separator depends on the text so far, so empty lines at the start add no line feed: "",
    // "a", "b" gives "a\nb".
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

// "Page 2 of 5" with the links to the pages before and after it.
std::string pageLinks(const std::string& stem, size_t page, size_t pages) {
  if (pages <= 1) return "";
  std::string links = "<nav class=\"pages\">";
  if (page > 1) {
    // The stem needs no escaping in the link, since stemFor builds it from lower-case letters,
    // digits, '-' and '_' only.
    links += "<a rel=\"prev\" href=\"" + areaPageName(stem, page - 1) + "\">Previous</a>";
  }
  links += "Page " + std::to_string(page) + " of " + std::to_string(pages);
  if (page < pages) {
    links += "<a rel=\"next\" href=\"" + areaPageName(stem, page + 1) + "\">Next</a>";
  }
  return links + "</nav>\n";
}

// The table of the files `first` to `last` (past the end) of the area.
std::string fileTable(const ListedArea& area, size_t first, size_t last) {
  // Decided over the whole area, not just `first` to `last`, so that all pages of an area have the
  // same columns even when one page has no counted file.
  const bool counted = std::ranges::any_of(
      area.files, [](const ListedFile& file) { return file.downloads.has_value(); });
  std::string table =
      "<table class=\"files\">\n<thead><tr><th>File</th><th class=\"n\">Size</th><th>Date</th>";
  if (counted) table += "<th class=\"n optional\">Downloads</th>";
  table += "<th>Description</th></tr></thead>\n<tbody>\n";
  for (size_t i = first; i < last; ++i) {
    const ListedFile& file = area.files[i];
    table += "<tr>";
    appendCell(table, "name", file.name);
    appendCell(table, "n", std::to_string(file.size));
    table += "<td>";
    appendTime(table, file.mtime);
    table += "</td>";
    if (counted) {
      // A file without a count still gets its cell, left empty; without it the description would
      // slip under the Downloads heading.
      appendCell(table, "n optional", file.downloads ? std::to_string(*file.downloads) : "");
    }
    appendCell(table, "desc", descriptionText(file.desc));
    table += "</tr>\n";
  }
  return table + "</tbody>\n</table>\n";
}

// "12 files, 3456 bytes, the newest of 2026-07-14.", after `lead`.
std::string areaFacts(std::string_view lead, size_t files, uint64_t size, time_t newest) {
  std::string facts = "<p class=\"facts\">" + std::string(lead) + std::to_string(files) +
                      (files == 1 ? " file, " : " files, ") + std::to_string(size) + " bytes";
  // With no files `newest` is still 0 and would show as a date in 1970, so the sentence ends after
  // the bytes.
  if (files > 0) {
    facts += ", the newest of ";
    appendTime(facts, newest);
  }
  return facts + ".</p>\n";
}

}  // namespace

HtmlSite::HtmlSite(RunContext& context, std::string directory)
    : context_(context),
      directory_(std::move(directory)),
      written_(std::time(nullptr)),
      filesPerPage_(static_cast<size_t>(std::max(context.config.htmlFilesPerPage, 1))) {
  corvane::addTrailingSeparator(directory_);
}

bool HtmlSite::open() {
  if (msgbase::_createDirectoryTree(directory_) == 0) return true;
  corvane::w_log('9', "Could not create the directory of the HTML file list %s: %s",
                 directory_.c_str(), std::strerror(errno));
  ++context_.failures;
  return false;
}

void HtmlSite::add(const ListedArea& area) {
  // Each call takes a new stem, so an area must come here or to keepPagesOf() once only; a second
  // call would give it "-2".
  const std::string stem = names_.stemFor(area.name);
  // Rounds up, with at least one page so that an empty area still has a page for the index to link
  // to. With 250 files and 100 per page, (250 + 99) / 100 gives 3 pages, the third holding files
  // 200 to 249.
  const size_t pages = std::max<size_t>(1, (area.files.size() + filesPerPage_ - 1) / filesPerPage_);
  for (size_t page = 1; page <= pages; ++page) {
    const size_t first = (page - 1) * filesPerPage_;
    const size_t last = std::min(area.files.size(), first + filesPerPage_);
    std::string text = sitePageStart(area.name, "");
    if (!area.description.empty()) {
      text += "<p class=\"area-desc\">" + htmlText(area.description) + "</p>\n";
    }
    text += areaFacts("", area.files.size(), area.size, area.newest);
    text += pageLinks(stem, page, pages);
    // False only for an area without files, whose single page shows the facts and no table.
    if (last > first) text += fileTable(area, first, last);
    text += pageLinks(stem, page, pages);
    text += sitePageEnd();
    writePage(areaPageName(stem, page), text);
  }
  // The index is built from these summaries in finish(), so the area and its file list need not
  // outlive this call.
  areas_.push_back({area.name, area.description, areaPageName(stem, 1), area.files.size(),
                    area.size, area.newest});
}

void HtmlSite::keepPagesOf(const std::string& areaName) {
  // Taking the stem here also holds its place in the numbering: a later area whose name gives the
  // same stem gets "-2", as it would had this one been written. Areas must therefore come in the
  // same order from run to run for the kept stem to match the pages on disk.
  keptStems_.insert(names_.stemFor(areaName));
}

// Call once, after the last area: any area page whose name or stem is not recorded by then is
// removed. The index is written before the removal, so the new one is in place before the pages it
// no longer links to go.
void HtmlSite::finish() {
  updateListFile(context_, directory_ + std::string(kSiteStylesheet), siteStylesheet());
  updateListFile(context_, directory_ + std::string(kIndexPage), indexPage());
  updateListFile(context_, directory_ + std::string(kStatsPage), statsPage());
  removeStalePages();
}

std::string HtmlSite::indexPage() const {
  std::string text = sitePageStart("File areas", kIndexPage);
  text +=
      "<table class=\"areas\">\n<thead><tr><th>Area</th><th class=\"optional\">Description</th>"
      "<th class=\"n\">Files</th><th class=\"n\">Size</th><th class=\"optional\">Newest</th>"
      "</tr></thead>\n<tbody>\n";
  size_t files = 0;
  uint64_t size = 0;
  time_t newest = 0;
  for (const AreaSummary& area : areas_) {
    text += "<tr><td><a href=\"" + area.page + "\">" + htmlText(area.name) + "</a></td>";
    appendCell(text, "optional", area.description);
    appendCell(text, "n", std::to_string(area.files));
    appendCell(text, "n", std::to_string(area.size));
    text += "<td class=\"optional\">";
    // An area without files has no newest time, so its cell stays empty.
    if (area.files > 0) appendTime(text, area.newest);
    text += "</td></tr>\n";
    files += area.files;
    size += area.size;
    newest = std::max(newest, area.newest);
  }
  text += "</tbody>\n</table>\n";
  text += areaFacts("In all: ", files, size, newest);
  // Taken once at construction, so the index and the statistics share one moment however long the
  // run takes. As it is part of the text, an index from an earlier second differs and is written
  // anew.
  const std::string when = isoUtcTime(written_);
  text +=
      "<p class=\"written\">Listed at <time datetime=\"" + when + "\">" + when + "</time>.</p>\n";
  return text + sitePageEnd();
}

// What the statistics record sums to over the last days; its names are the configuration's, in
// its charset.
std::string HtmlSite::statsPage() {
  StatsSummary summary;
  std::string err;
  // A failure is logged and counted, but the page is still made from `summary` as it then stands,
  // so the site keeps its statistics page.
  if (!summarizeStats(statsRecordPath(context_.config), kDefaultStatsDays, written_, &summary,
                      &err)) {
    corvane::w_log('9', "Cannot read the statistics record: %s", err.c_str());
    ++context_.failures;
  }
  const corvane::TextCharset charset = context_.config.descCharset;
  std::string text = sitePageStart("Statistics", kStatsPage);
  // The body calls back for the names it shows: each is converted to UTF-8 first and escaped
  // after, since htmlText expects UTF-8.
  text += statsPageBody(summary, [charset](std::string_view name) {
    std::string utf8;
    corvane::appendUtf8(utf8, name, charset);
    return htmlText(utf8);
  });
  return text + sitePageEnd();
}

void HtmlSite::writePage(const std::string& fileName, const std::string& text) {
  // Recorded before the write and whatever its result, so that a page that could not be written
  // anew is not then removed as stale.
  pages_.insert(fileName);
  updateListFile(context_, directory_ + fileName, text);
}

void HtmlSite::removeStalePages() {
  std::vector<corvane::DirectoryEntry> entries;
  if (!corvane::listDirectoryStatus(directory_, &entries)) return;
  for (const corvane::DirectoryEntry& entry : entries) {
    // Four things spare an entry: not being a regular file, a name that is not an area page's
    // (index.html and stats.html among them), a page written in this run, and the stem of a kept
    // area. The stem covers all pages of that area, whose number is not known here.
    if (!entry.status.regular || !isAreaPageName(entry.name) || pages_.contains(entry.name) ||
        keptStems_.contains(std::string(areaPageStem(entry.name)))) {
      continue;
    }
    if (msgbase::removeFile(directory_ + entry.name)) {
      corvane::w_log('C', "Removed the page %s, no longer part of the list", entry.name.c_str());
    } else {
      corvane::w_log('9', "Could not remove the page %s", (directory_ + entry.name).c_str());
      ++context_.failures;
    }
  }
}

}  // namespace movra
