// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Character-set recoding with two byte tables: inbound (transport to internal charset) and
// outbound (internal to transport). A table file maps single bytes:
//
//   # comment
//   0x80 0xC0        from-byte to-byte, each decimal or 0x-hex; one pair per line
//
// Bytes that no line names stay as they are.
#ifndef CORVANE_CHARSET_H_
#define CORVANE_CHARSET_H_

#include <array>
#include <cstdint>
#include <string>

namespace corvane {

// Every byte as it is.
constexpr std::array<uint8_t, 256> identityMap() {
  std::array<uint8_t, 256> map{};
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint8_t>(i);
  return map;
}

struct CharsetTable {
  std::array<uint8_t, 256> map = identityMap();
};

// A node's two tables, loaded at start-up from the table files its configuration names.
struct Charsets {
  CharsetTable intab;   // transport -> internal
  CharsetTable outtab;  // internal -> transport
};

// Both tables become the identity.
void initCharsets(Charsets& charsets);
// Loads `fileName` into `table`; 0 on success, 1 with `err` ("file:line: ...") otherwise, in
// which case the table is unchanged.
int getctab(CharsetTable& table, const std::string& fileName, std::string* err);
void recodeToInternalCharset(const Charsets& charsets, std::string& text);
void recodeToTransportCharset(const Charsets& charsets, std::string& text);
void doneCharsets(Charsets& charsets);

}  // namespace corvane

#endif  // CORVANE_CHARSET_H_
