// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/area_charset.h"

#include <algorithm>

namespace corvane {
namespace {

// Decides which charset applies to descriptions, messages and configuration text, and which
// charsets a setting may name. An area's own value goes before the global one, and descCharset is
// the last resort for all of them. The arrays here back the spans of the two choices below.
constexpr TextCharset kDosCharsets[] = {TextCharset::kCp437, TextCharset::kCp866};
constexpr TextCharset kAllCharsets[] = {TextCharset::kCp437, TextCharset::kCp866,
                                        TextCharset::kLatin1, TextCharset::kUtf8};

}  // namespace

const CharsetChoice kDescriptionCharsets = {"CP437 or CP866", kDosCharsets};
const CharsetChoice kMessageCharsets = {"CP437, CP866, LATIN-1 or UTF-8", kAllCharsets};

std::optional<TextCharset> CharsetChoice::byName(std::string_view name) const {
  std::optional<TextCharset> charset = textCharsetByName(name);
  // A charset that is known but outside this choice is refused like an unknown name: kUtf8 passes
  // for messages, not for descriptions.
  if (!charset || std::find(charsets.begin(), charsets.end(), *charset) == charsets.end()) {
    return std::nullopt;
  }
  return charset;
}

TextCharset descriptionCharset(const Config& config, const FileArea& area) {
  return area.descCharset.value_or(config.descCharset);
}

TextCharset descriptionCharset(const Config& config, const BbsArea& area) {
  return area.descCharset.value_or(config.descCharset);
}

TextCharset messageCharset(const Config& config, const MessageArea& area) {
  return area.messageCharset.value_or(config.messageCharset.value_or(config.descCharset));
}

bool messageCharsetGiven(const Config& config, const MessageArea& area) {
  // descCharset holds a value even when nobody set it, so only its entry in settingPlaces tells
  // that it was given.
  return area.messageCharset || config.messageCharset || config.settingPlaces.count("descCharset");
}

std::string configTextUtf8(const Config& config, std::string_view text) {
  std::string utf8;
  appendUtf8(utf8, text, config.descCharset);
  return utf8;
}

}  // namespace corvane
