// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Little-endian fields of the on-disk formats, read and written one at a time.
#ifndef MSGBASE_BYTES_H_
#define MSGBASE_BYTES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace msgbase {

inline uint16_t getU16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

inline uint32_t getU32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(getU16(b, at)) | static_cast<uint32_t>(getU16(b, at + 2)) << 16;
}

inline void putU16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xff);
  b[at + 1] = static_cast<char>(v >> 8);
}

inline void putU32(std::string& b, size_t at, uint32_t v) {
  putU16(b, at, static_cast<uint16_t>(v & 0xffff));
  putU16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

inline void appendU16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v & 0xff));
  b.push_back(static_cast<char>(v >> 8));
}

inline void appendU32(std::string& b, uint32_t v) {
  appendU16(b, static_cast<uint16_t>(v & 0xffff));
  appendU16(b, static_cast<uint16_t>(v >> 16));
}

// A NUL-terminated text in a fixed field of `width` bytes: up to the first NUL.
inline std::string getFixedString(std::string_view b, size_t at, size_t width) {
  std::string_view field = b.substr(at, width);
  return std::string(field.substr(0, field.find('\0')));
}

// Writes `text` into a fixed field, cut to leave room for the NUL, zero-filled.
inline void putFixedString(std::string& b, size_t at, size_t width, std::string_view text) {
  std::string_view kept = text.substr(0, width - 1);
  kept = kept.substr(0, kept.find('\0'));
  b.replace(at, width, std::string(width, '\0'));
  b.replace(at, kept.size(), kept);
}

}  // namespace msgbase

#endif  // MSGBASE_BYTES_H_
