// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Text as a JSON string, for the JSON that movra's commands print.
#ifndef CORVANE_JSON_STRING_H_
#define CORVANE_JSON_STRING_H_

#include <string>
#include <string_view>

namespace corvane {

// `text` quoted as a JSON string. Bytes outside ASCII are taken as Latin-1, so that a path in any
// code page still gives valid JSON.
std::string jsonString(std::string_view text);

}  // namespace corvane

#endif  // CORVANE_JSON_STRING_H_
