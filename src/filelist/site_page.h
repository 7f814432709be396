// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What every page of the HTML file list shares: the document's head, the stylesheet, the
// navigation between the site's parts and the footer.
#ifndef MOVRA_FILELIST_SITE_PAGE_H_
#define MOVRA_FILELIST_SITE_PAGE_H_

#include <string>
#include <string_view>

namespace movra {

// The site's stylesheet, which every page links.
inline constexpr std::string_view kSiteStylesheet = "style.css";

// The page's start, up to and with its heading: `title` (UTF-8) is the document's title and
// heading; `pageFile` is the page's own file name, marked in the navigation when it is there.
std::string sitePageStart(std::string_view title, std::string_view pageFile);

// The page's end, with the footer.
std::string sitePageEnd();

// The stylesheet's text.
std::string_view siteStylesheet();

}  // namespace movra

#endif  // MOVRA_FILELIST_SITE_PAGE_H_
