// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Which charset an area's text is in: the descriptions of a file area (files.bbs, TIC
// descriptions, FILE_ID.DIZ) and the messages movra writes into a message area; and which
// charsets the settings for them take.
#ifndef CORVANE_AREA_CHARSET_H_
#define CORVANE_AREA_CHARSET_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "corvane/charset_convert.h"
#include "corvane/config.h"

namespace corvane {

// The charsets one kind of setting takes.
struct CharsetChoice {
  const char* names;  // as an error lists them: "CP437 or CP866"
  std::span<const TextCharset> charsets;

  // Without regard to case; none for a name of no charset of the choice.
  std::optional<TextCharset> byName(std::string_view name) const;
};

// descCharset and -charset of FileArea and BbsArea: CP437 or CP866.
extern const CharsetChoice kDescriptionCharsets;
// messageCharset and -charset of the message areas: CP437, CP866, LATIN-1 or UTF-8.
extern const CharsetChoice kMessageCharsets;

// The area's own -charset, else descCharset.
TextCharset descriptionCharset(const Config& config, const FileArea& area);
TextCharset descriptionCharset(const Config& config, const BbsArea& area);
// The area's own -charset, else messageCharset, else descCharset.
TextCharset messageCharset(const Config& config, const MessageArea& area);
// Whether one of those was given. Only then do the messages name their charset in a CHRS
// kludge: with none, movra writes what it wrote before charsets could be chosen, byte for byte,
// and does not claim a charset it was never told.
bool messageCharsetGiven(const Config& config, const MessageArea& area);

// Text of the configuration (sysopName, originLine, area descriptions, the robot's texts) as
// UTF-8: it is written in descCharset.
std::string configTextUtf8(const Config& config, std::string_view text);

}  // namespace corvane

#endif  // CORVANE_AREA_CHARSET_H_
