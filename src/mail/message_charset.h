// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A message of this program put into the charset of the area it is written into.
#ifndef MOVRA_MAIL_MESSAGE_CHARSET_H_
#define MOVRA_MAIL_MESSAGE_CHARSET_H_

#include "corvane/charset_convert.h"
#include "corvane/config.h"
#include "corvane/message.h"

namespace movra {

// Converts the names, subject and text of `message`, written in `from`, into the charset of
// `area` (null: of an area without a -charset of its own), and, when a charset was given for
// it, names that charset in a CHRS kludge after the leading kludges. The text is taken whole;
// textLength is set to it.
void encodeForArea(const corvane::Config& config, const corvane::MessageArea* area,
                   corvane::TextCharset from, corvane::Message& message);

}  // namespace movra

#endif  // MOVRA_MAIL_MESSAGE_CHARSET_H_
