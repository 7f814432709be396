// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "purge/purge.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "corvane/config_lookup.h"
#include "corvane/file_status.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "descr/descr.h"
#include "purge/files_in_use.h"
#include "purge/last_purge.h"
#include "purge/refused_tics.h"
#include "run/durable_commit.h"

namespace movra {
namespace {

namespace fs = std::filesystem;
using corvane::w_log;

struct AreaFile {
  std::string name;
  int64_t mtime = 0;
  uint64_t size = 0;
};

// The files of the area's directory, newest first; not files.bbs, not hidden temporaries.
std::vector<AreaFile> filesOf(const corvane::Config& config, const corvane::FileArea& area) {
  std::vector<corvane::DirectoryEntry> entries;
  std::vector<AreaFile> files;
  if (!corvane::listDirectoryStatus(area.directory, &entries)) return files;
  for (const corvane::DirectoryEntry& e : entries) {
    if (!e.status.regular || e.name[0] == '.' || isDescriptionFileName(config, e.name)) continue;
    files.push_back({e.name, e.status.mtime, static_cast<uint64_t>(e.status.size)});
  }
  std::sort(files.begin(), files.end(),
            [](const AreaFile& a, const AreaFile& b) { return a.mtime > b.mtime; });
  return files;
}

int effective(int areaValue, int globalValue) {
  return areaValue >= 0 ? areaValue : globalValue;
}

// What goes of the area: files past its age, and files beyond the newest it keeps; not those
// that waiting work still needs.
std::vector<AreaFile> chooseFiles(const corvane::Config& config, const corvane::FileArea& area,
                                  const FilesInUse& inUse, int64_t now) {
  const int days =
      area.policy ? effective(area.policy->purgeDays, config.purgeDays) : config.purgeDays;
  const int keep =
      area.policy ? effective(area.policy->purgeKeep, config.purgeKeep) : config.purgeKeep;
  std::vector<AreaFile> chosen;
  if (days == 0 && keep == 0) return chosen;
  const std::vector<AreaFile> files = filesOf(config, area);
  for (size_t i = 0; i < files.size(); ++i) {
    const bool old = days > 0 && now - files[i].mtime > int64_t{days} * 86400;
    const bool surplus = keep > 0 && i >= static_cast<size_t>(keep);
    if ((old || surplus) && !inUse.contains(area, files[i].name)) chosen.push_back(files[i]);
  }
  return chosen;
}

// The chosen files of one area.
struct AreaPurge {
  const corvane::FileArea* area;
  std::vector<AreaFile> files;
};

// Takes the area's chosen files out of its files.bbs in one rewrite; false (logged, counted)
// when it cannot be rewritten, and then none of its files goes.
bool dropEntries(RunContext& context, const AreaPurge& purge) {
  const std::string descPath = purge.area->directory + "files.bbs";
  std::unordered_set<std::string> names;
  for (const AreaFile& f : purge.files) names.insert(corvane::lowerCopy(f.name));
  std::string err;
  std::error_code ec;
  if (!fs::exists(descPath, ec) || removeDescriptions(context.config, descPath, names, &err) == 0) {
    return true;
  }
  w_log('9', "Cannot purge area %s: %s", purge.area->name.c_str(), err.c_str());
  ++context.failures;
  return false;
}

void removeFiles(RunContext& context, const AreaPurge& purge, PurgeCounts& counts) {
  for (const AreaFile& f : purge.files) {
    const std::string path = purge.area->directory + f.name;
    std::error_code ec;
    if (!fs::remove(path, ec) && ec) {
      w_log('9', "Cannot remove %s: %s", path.c_str(), ec.message().c_str());
      ++context.failures;
      continue;
    }
    w_log('6', "Purged %s from area %s", f.name.c_str(), purge.area->name.c_str());
    ++counts.files;
    counts.bytes += f.size;
  }
}

// The entries of every area go first, and are made durable, then the files: a run stopped
// between leaves files without entries, which the next purge takes, never an entry without its
// file. Two syncs for the whole purge.
void purge(RunContext& context, std::vector<AreaPurge>& purges, PurgeCounts& counts) {
  std::erase_if(purges, [&](const AreaPurge& p) { return !dropEntries(context, p); });
  if (purges.empty() || !commitWork(context, "the purge")) return;
  for (const AreaPurge& p : purges) removeFiles(context, p, counts);
  commitWork(context, "the purge");
}

void listPurge(const AreaPurge& purge, int64_t now) {
  for (const AreaFile& f : purge.files) {
    std::printf("Would purge %s from area %s (%lld days old)\n", f.name.c_str(),
                purge.area->name.c_str(), static_cast<long long>((now - f.mtime) / 86400));
  }
}

bool asked(const CommandLine& cl, const corvane::FileArea& area) {
  if (cl.purgeAreas.empty()) return true;
  for (const std::string& name : cl.purgeAreas) {
    if (corvane::iequals(name, area.name)) return true;
  }
  return false;
}

}  // namespace

void purgeAreas(RunContext& context) {
  corvane::Config& config = context.config;
  const CommandLine& cl = context.commandLine;
  w_log('C', "Start purging...");
  for (const std::string& name : cl.purgeAreas) {
    if (!corvane::getFileArea(config, name)) {
      w_log('9', "Cannot purge File Area %s: there is no such area", name.c_str());
      ++context.failures;
    }
  }
  const int64_t now = std::time(nullptr);
  const FilesInUse inUse = FilesInUse::collect(config);
  PurgeCounts counts;
  counts.time = now;
  std::vector<AreaPurge> purges;
  for (const corvane::FileArea& area : config.fileAreas) {
    if (area.directory.empty() || !asked(cl, area)) continue;  // passthrough: clean's work
    AreaPurge p{&area, chooseFiles(config, area, inUse, now)};
    if (p.files.empty()) continue;
    if (cl.purgeDryRun) {
      listPurge(p, now);
    } else {
      purges.push_back(std::move(p));
    }
  }
  purge(context, purges, counts);
  if (cl.purgeAreas.empty()) purgeRefusedTics(context, cl.purgeDryRun, &counts);
  if (cl.purgeDryRun) return;
  w_log('1', "Purged %d file(s), %llu bytes; %d refused TIC file(s)", counts.files,
        static_cast<unsigned long long>(counts.bytes), counts.refused);
  std::string err;
  if (writeLastPurge(lastPurgePath(config), counts, &err) != 0) {
    w_log('9', "Cannot write the record of this purge: %s", err.c_str());
  }
}

}  // namespace movra
