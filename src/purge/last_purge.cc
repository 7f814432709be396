// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "purge/last_purge.h"

#include <charconv>
#include <fstream>

#include "corvane/files.h"
#include "run/state_files.h"

namespace movra {

// Stores the counts of one purge as a single line of four decimal numbers separated by spaces, and
// reads them back. The line carries no field names, so writer and reader must keep the same order.
std::string lastPurgePath(const corvane::Config& config) {
  return stateFile(config, "lastpurge.mvr");
}

int writeLastPurge(const std::string& path, const PurgeCounts& c, std::string* err) {
  const std::string text = std::to_string(c.time) + " " + std::to_string(c.files) + " " +
                           std::to_string(c.bytes) + " " + std::to_string(c.refused) + "\n";
  return corvane::replaceFileContent(path, text, false, err);
}

bool readLastPurge(const std::string& path, PurgeCounts* c) {
  std::ifstream in(path, std::ios::binary);
  // The longest line written is 66 bytes (20 + 11 + 20 + 11 for the numbers, three spaces and a
  // newline), so one read suffices.
  std::string text(128, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  const char* at = text.data();
  const char* end = text.data() + text.size();
  // from_chars does not skip blanks itself; each call resumes where the last number stopped.
  auto next = [&](auto& value) {
    while (at < end && *at == ' ') ++at;
    auto [stop, ec] = std::from_chars(at, end, value);
    at = stop;
    return ec == std::errc();
  };
  // Parsed into a local first, so a short or damaged record leaves the caller's counts untouched.
  PurgeCounts read;
  if (!next(read.time) || !next(read.files) || !next(read.bytes) || !next(read.refused)) {
    return false;
  }
  *c = read;
  return true;
}

}  // namespace movra
