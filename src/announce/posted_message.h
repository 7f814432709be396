// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Whether a message base holds a report already: one that a run cut short posted before it
// could note so. A report is known by its MSGID, looked for among the base's last messages.
#ifndef MOVRA_ANNOUNCE_POSTED_MESSAGE_H_
#define MOVRA_ANNOUNCE_POSTED_MESSAGE_H_

#include <cstdint>
#include <string>

#include "corvane/config.h"
#include "corvane/message.h"

namespace movra {

// How many of a base's last message numbers are looked at: a report is among the last ones
// when the next run looks, and a damaged header claiming millions of messages costs no more.
constexpr uint32_t kPostedLookBack = 1000;

// The MSGID of a message text ("2:5020/1 1a2b3c4d"), or empty when it has none.
std::string msgIdOf(const std::string& text);

enum class Posted {
  kNo,
  kYes,
  kUnknown,  // the base cannot be read (with `err`): it may hold the message
};

// Looks for a message with `msgId` among the last kPostedLookBack numbers of `area`'s base, a
// netmail base when `message` is netmail. The base is opened as a post opens it, made when it
// does not exist.
Posted findPosted(const corvane::MessageArea& area, const corvane::Message& message,
                  const std::string& msgId, std::string* err);

}  // namespace movra

#endif  // MOVRA_ANNOUNCE_POSTED_MESSAGE_H_
