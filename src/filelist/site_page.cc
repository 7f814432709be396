// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filelist/site_page.h"

#include "filelist/html_text.h"

namespace movra {
namespace {

// Builds the HTML around a page's content. sitePageStart writes everything from the doctype to the
// heading and leaves body and main open; the caller adds its content, and sitePageEnd closes them.
// The navigation comes from one constant table, and the stylesheet is a constant text that the
// head links by file name.
struct NavigationEntry {
  std::string_view file;
  std::string_view label;
};

// The parts of the site, each a page at the top of the site's directory.
const NavigationEntry kNavigation[] = {
    {"index.html", "File areas"},
    {"stats.html", "Statistics"},
};

const char kStylesheet[] = R"(body {
  font-family: sans-serif;
  margin: 0 auto;
  max-width: 64rem;
  padding: 0 0.75rem;
  color: #1b1b1b;
  background: #fdfdfb;
}
nav.site { padding: 0.5rem 0; border-bottom: 1px solid #ccc; }
nav.site a { margin-right: 1rem; }
nav.site a[aria-current] { font-weight: bold; text-decoration: none; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; vertical-align: top; padding: 0.25rem 0.5rem; border-bottom: 1px solid #e4e4e4; }
td.n, th.n { text-align: right; white-space: nowrap; }
td.name { font-family: monospace; white-space: nowrap; }
td.desc { font-family: monospace; white-space: pre-wrap; overflow-wrap: anywhere; }
nav.pages { margin: 0.75rem 0; }
nav.pages a { margin: 0 0.5rem; }
footer { margin: 1.5rem 0; color: #666; font-size: 0.85rem; }
@media (max-width: 40rem) {
  th.optional, td.optional { display: none; }
}
)";

}  // namespace

std::string sitePageStart(std::string_view title, std::string_view pageFile) {
  std::string page =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>";
  // The title passes through appendHtmlText here and in the heading, while the navigation's
  // constants go in raw and so must be valid HTML as written.
  appendHtmlText(page, title);
  page += "</title>\n<link rel=\"stylesheet\" href=\"";
  page += kSiteStylesheet;
  page += "\">\n</head>\n<body>\n<nav class=\"site\">";
  for (const NavigationEntry& entry : kNavigation) {
    page += "<a href=\"";
    page += entry.file;
    // Compared by content: "stats.html" marks only the Statistics link, which the stylesheet then
    // shows in bold; a page outside the table marks none.
    page += entry.file == pageFile ? "\" aria-current=\"page\">" : "\">";
    page += entry.label;
    page += "</a>";
  }
  page += "</nav>\n<main>\n<h1>";
  appendHtmlText(page, title);
  page += "</h1>\n";
  return page;
}

std::string sitePageEnd() {
  return "</main>\n<footer>Written by movra</footer>\n</body>\n</html>\n";
}

// The view refers to a constant array, so it stays valid for the whole run.
std::string_view siteStylesheet() {
  return kStylesheet;
}

}  // namespace movra
