// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "purge/files_in_use.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "corvane/config_lookup.h"
#include "corvane/files.h"
#include "corvane/outbound.h"
#include "deliver/unfinished_work.h"
#include "tic/tic.h"

namespace movra {
namespace {

namespace fs = std::filesystem;

// Gathers the paths that pending work refers to into one set and answers lookups against it. Flow
// file lines go to addPath as they stand, while parked TIC files and unfinished units first have
// their area name resolved to a directory. Insertion and lookup share one normalization, so
// "/a/./f.zip" and "/a/f.zip" compare equal; it works on the text alone, without resolving
// symbolic links.
std::string normalPath(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  return (ec ? fs::path(path) : absolute).lexically_normal().string();
}

// The paths of a flow file's lines not sent yet (a mailer marks a sent line with '~').
void forEachFlowPath(const std::string& flowFile, auto add) {
  std::ifstream in(flowFile, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode leaves the CR of a CRLF ending in the line; kept, it would become part of the
    // path, which then matches no file.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '~') continue;
    // Only one leading mark is dropped: "^/out/a.zip" is added as "/out/a.zip".
    if (line[0] == '^' || line[0] == '#' || line[0] == '-' || line[0] == '@') line.erase(0, 1);
    add(line);
  }
}

}  // namespace

FilesInUse FilesInUse::collect(corvane::Config& config) {
  FilesInUse inUse;
  constexpr int kFlavours = 5;
  for (const corvane::Link& link : config.links) {
    for (int flavour = 0; flavour < kFlavours; ++flavour) {
      forEachFlowPath(corvane::flowFileName(config, link.address, flavour),
                      [&](const std::string& path) { inUse.addPath(path); });
    }
  }
  std::vector<std::string> parked;
  if (!config.busyDir.empty() && corvane::listDirectory(config.busyDir, "*.tic", &parked)) {
    for (const std::string& name : parked) {
      TicRecord tic;
      if (readTic(config, config.busyDir + name, &tic))
        inUse.addAreaFile(config, tic.area, tic.file);
    }
  }
  std::vector<UnfinishedUnit> units;
  // Both result lists go into the same vector, since either kind keeps its file from being purged.
  collectUnfinishedWork(config, 0, {}, &units, &units);
  for (const UnfinishedUnit& unit : units) inUse.addAreaFile(config, unit.area, unit.file);
  return inUse;
}

void FilesInUse::addPath(const std::string& path) {
  paths_.insert(normalPath(path));
}

void FilesInUse::addAreaFile(corvane::Config& config, const std::string& areaName,
                             const std::string& name) {
  // An empty name would otherwise add the area's directory itself.
  if (areaName.empty() || name.empty()) return;
  const corvane::FileArea* area = corvane::getFileArea(config, areaName);
  if (area && !area->directory.empty()) addPath(area->directory + name);
}

bool FilesInUse::contains(const corvane::FileArea& area, const std::string& name) const {
  return paths_.count(normalPath(area.directory + name)) != 0;
}

}  // namespace movra
