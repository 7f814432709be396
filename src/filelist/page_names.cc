// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filelist/page_names.h"

#include <algorithm>

namespace movra {
namespace {

// Turns area names into page file names and recognises such names again. A stem holds no dot, so
// the first dot in a file name ends the stem, and what follows is the suffix or a page number and
// the suffix.
constexpr std::string_view kPrefix = "area-";
constexpr std::string_view kSuffix = ".html";
constexpr size_t kLongestName = 64;

bool isStemCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string safeName(std::string_view areaName) {
  std::string safe;
  // Works on bytes, at most 64 of them, each giving one character: "Net.Mail" becomes "net_mail".
  for (char c : areaName.substr(0, kLongestName)) {
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    safe += isStemCharacter(lower) ? lower : '_';
  }
  return safe.empty() ? "_" : safe;
}

}  // namespace

std::string PageNames::stemFor(std::string_view areaName) {
  const std::string base = std::string(kPrefix) + safeName(areaName);
  std::string stem = base;
  // Goes on until a stem is free, as a numbered one may be taken too: after "a b" and "a_b-2", the
  // area "a_b" gets "area-a_b-3".
  for (unsigned n = 2; taken_.contains(stem); ++n) stem = base + "-" + std::to_string(n);
  taken_.insert(stem);
  return stem;
}

std::string areaPageName(const std::string& stem, size_t page) {
  if (page <= 1) return stem + std::string(kSuffix);
  return stem + "." + std::to_string(page) + std::string(kSuffix);
}

bool isAreaPageName(std::string_view fileName) {
  if (!fileName.starts_with(kPrefix) || !fileName.ends_with(kSuffix)) return false;
  // The prefix has no dot and the suffix starts with one, so they cannot overlap and the length
  // cannot wrap below zero.
  std::string_view middle =
      fileName.substr(kPrefix.size(), fileName.size() - kPrefix.size() - kSuffix.size());
  const size_t dot = middle.find('.');
  std::string_view stem = middle.substr(0, dot);
  if (stem.empty() || !std::ranges::all_of(stem, isStemCharacter)) return false;
  if (dot == std::string_view::npos) return true;
  std::string_view page = middle.substr(dot + 1);
  // Page numbers are written without leading zeros, so "area-net.02.html" is not taken for a page.
  return !page.empty() && page[0] != '0' &&
         std::ranges::all_of(page, [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view areaPageStem(std::string_view fileName) {
  return fileName.substr(0, fileName.find('.'));
}

}  // namespace movra
