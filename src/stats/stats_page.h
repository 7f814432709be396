// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The statistics page of the HTML site (what the page holds below its heading): the sums of
// `movra stats` as tables, with a bar chart of the files in and out per day drawn as inline SVG,
// so that no script and nothing from outside is needed to read it. The site gives the page its
// frame (head, navigation, footer) and writes it.
#ifndef MOVRA_STATS_STATS_PAGE_H_
#define MOVRA_STATS_STATS_PAGE_H_

#include <functional>
#include <string>
#include <string_view>

#include "stats/stats_summary.h"

namespace movra {

// An area's tag or a link's address as the page shows it: in UTF-8, escaped for HTML.
using PageText = std::function<std::string(std::string_view name)>;

// The page's content for `summary`, as HTML5 in UTF-8.
std::string statsPageBody(const StatsSummary& summary, const PageText& pageText);

}  // namespace movra

#endif  // MOVRA_STATS_STATS_PAGE_H_
