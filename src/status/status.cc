// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "status/status.h"

#include <ctime>

#include "status/status_format.h"
#include "status/status_report.h"

namespace movra {

// Reads the clock once so that the ages in the report share one reference, then builds the whole
// text before a single write to `out`.
void showStatus(corvane::Config& config, const CommandLine& commandLine, std::FILE* out) {
  StatusReport report = collectStatus(config, std::time(nullptr));
  std::string text = commandLine.statusJson ? statusJson(report) : statusText(report);
  std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace movra
