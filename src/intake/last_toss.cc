// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "intake/last_toss.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "corvane/files.h"
#include "run/state_files.h"

namespace movra {
namespace {

// The fields in the order they are written.
template <typename Visit>
void forEachField(TossCounts& c, Visit visit) {
  // Writer and reader both walk this list, so a field added here is saved and loaded alike. The
  // quoted names are the keys in the file: after renaming one, the value in an older record is
  // skipped.
  visit("started", c.started);
  visit("ended", c.ended);
  visit("tossed", c.tossed);
  visit("forwarded", c.forwarded);
  visit("rejected", c.rejected);
  visit("dupes", c.dupes);
  visit("failures", c.failures);
  visit("quarantined", c.quarantined);
  visit("waitingForSpace", c.waitingForSpace);
}

}  // namespace

std::string lastTossPath(const corvane::Config& config) {
  return stateFile(config, "lasttoss.mvr");
}

int writeLastToss(const std::string& path, const TossCounts& counts, std::string* err) {
  // forEachField takes a non-const reference, hence the copy.
  TossCounts copy = counts;
  std::string text;
  forEachField(copy, [&](const char* name, auto value) {
    text += std::string(name) + " " + std::to_string(value) + "\n";
  });
  return corvane::replaceFileContent(path, text, false, err);
}

bool readLastToss(const std::string& path, TossCounts* counts) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened leaves `counts` as it was; after this point old values are gone.
  if (!in) return false;
  *counts = TossCounts();
  bool any = false;
  std::string line;
  for (int lines = 0; lines < 100 && std::getline(in, line); ++lines) {
    std::istringstream words(line);
    std::string name, value;
    words >> name >> value;
    // Each line is compared with every field name, so line order is free and a repeated name
    // overwrites the earlier value.
    forEachField(*counts, [&](const char* field, auto& target) {
      if (name != field) return;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), target);
      // One value parsed to its end is enough for success: "12" counts, an empty value does not.
      any = any || (ec == std::errc() && end == value.data() + value.size());
    });
  }
  return any;
}

}  // namespace movra
