// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/work_record_check.h"

#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "announce/annfile.h"
#include "corvane/config_lookup.h"
#include "corvane/files.h"
#include "corvane/outbound.h"
#include "corvane/paths.h"
#include "corvane/plain_name.h"

namespace movra {
namespace {

namespace fs = std::filesystem;

// `dir` as the directory it is, whatever links, dots and letter case led to it; empty when it
// cannot be resolved.
fs::path resolvedDirectory(std::string dir) {
  corvane::adaptcase(dir);
  while (dir.size() > 1 && corvane::isPathSeparator(dir.back())) dir.pop_back();
  return fs::path(corvane::resolvedPath(dir));
}

// Whether `path` names an entry directly in `dir` that stays there: its directory is `dir` once
// resolved, and its name is a plain name whose entry, when it is a symbolic link, leads to no
// other directory.
bool liesIn(const std::string& path, const std::string& dir) {
  std::string parent(corvane::directoryPart(path));
  if (dir.empty() || parent.empty()) return false;
  fs::path home = resolvedDirectory(dir);
  if (home.empty() || resolvedDirectory(parent) != home) return false;
  return !corvane::pathInside(parent, corvane::GetFilenameFromPathname(path)).empty();
}

bool liesInAny(const std::string& path, std::initializer_list<const std::string*> dirs) {
  for (const std::string* dir : dirs) {
    if (liesIn(path, *dir)) return true;
  }
  return false;
}

std::string outside(const char* field, const std::string& path, const std::string& where) {
  return std::string("its ") + field + " " + corvane::clipForLog(path) + " lies outside " + where;
}

// A received TIC file and its file lie in the inbound they arrived in.
std::string inboundError(const corvane::Config& config, const WorkRecord& r) {
  std::initializer_list<const std::string*> inbounds = {
      &config.inboundDir, &config.protectedInboundDir, &config.localInboundDir};
  if (!r.ticPath.empty() && !liesInAny(r.ticPath, inbounds)) {
    return outside("tic", r.ticPath, "the inbounds");
  }
  if (!liesInAny(r.source, inbounds)) return outside("source", r.source, "the inbounds");
  return "";
}

// A file of an area lies in the area's directory (passthrough: the passthrough directory);
// a forwardCopy area forwards the copy in the passthrough directory.
std::string areaError(corvane::Config& config, const WorkRecord& r) {
  const corvane::FileArea* area = corvane::getFileArea(config, r.area);
  if (!area) return "";
  const std::string& home = area->passthrough ? config.passFileAreaDir : area->directory;
  const std::string where = "the directory of file area " + corvane::clipForLog(r.area);
  if (!liesIn(r.destination, home)) return outside("destination", r.destination, where);
  if (!liesInAny(r.forwardPath, {&home, &config.passFileAreaDir})) {
    return outside("forward", r.forwardPath, where + " and the passthrough directory");
  }
  if (r.mode == ForwardMode::kSend && !liesIn(r.source, home)) {
    return outside("source", r.source, where);
  }
  return "";
}

// A hatch takes its file from wherever the sysop named it, so no directory bounds its source;
// until the file is placed, the source must still be the file hatched (the size and CRC of the
// record's TIC), so that no other file can be copied into the area and sent.
std::string hatchSourceError(const WorkRecord& r) {
  std::error_code ec;
  if (r.isDone(WorkStep::kPlaced) || !fs::exists(fs::symlink_status(r.source, ec))) return "";
  bool read = false;
  if (!corvane::isRegularEntry(r.source) || fs::file_size(r.source, ec) != r.tic.size || ec ||
      corvane::filecrc32(r.source, &read) != r.tic.crc || !read) {
    return "its source " + corvane::clipForLog(r.source) + " is not the file hatched";
  }
  return "";
}

// A TIC file passed on goes beside the addressee's flow files.
std::string passOnError(corvane::Config& config, const WorkRecord& r) {
  const corvane::Link* link =
      r.linkOrder.empty() ? nullptr : corvane::getLink(config, r.linkOrder.front());
  if (!link) return "";
  std::string flowDir(
      corvane::directoryPart(corvane::flowFileName(config, link->address, link->fileFlavour)));
  if (!liesIn(r.destination, flowDir)) {
    return outside("destination", r.destination, "the outbound directory of " + r.linkOrder[0]);
  }
  return "";
}

// The announcement list comes from the command line, so no directory bounds it either; while
// its entry is still to be written, it must be a list of ours (or none yet).
std::string annFileError(const WorkRecord& r) {
  if (r.annFile.empty() || r.isDone(WorkStep::kAnnounced) || isAnnFileList(r.annFile)) return "";
  return "its annfile " + corvane::clipForLog(r.annFile) + " is not an announcement list";
}

// The names the record gives files in directories: its file, and each link's TIC file.
std::string nameError(const WorkRecord& r) {
  if (std::string why = corvane::plainNameError(r.tic.file); !why.empty()) {
    return "its file name " + corvane::clipForLog(r.tic.file) + ": " + why;
  }
  for (const auto& [address, work] : r.links) {
    if (work.ticName.empty()) continue;
    if (std::string why = corvane::plainNameError(work.ticName); !why.empty()) {
      return "its TIC file name " + corvane::clipForLog(work.ticName) + " for " +
             corvane::clipForLog(address) + ": " + why;
    }
  }
  return "";
}

}  // namespace

std::string workRecordPathError(corvane::Config& config, const WorkRecord& record) {
  if (std::string why = nameError(record); !why.empty()) return why;
  switch (record.mode) {
    case ForwardMode::kToss:
      if (std::string why = inboundError(config, record); !why.empty()) return why;
      if (std::string why = areaError(config, record); !why.empty()) return why;
      return annFileError(record);
    case ForwardMode::kHatch:
      if (std::string why = areaError(config, record); !why.empty()) return why;
      if (std::string why = hatchSourceError(record); !why.empty()) return why;
      return annFileError(record);
    case ForwardMode::kPassOn:
      if (std::string why = inboundError(config, record); !why.empty()) return why;
      return passOnError(config, record);
    case ForwardMode::kSend:
      return areaError(config, record);
  }
  return "its mode " + std::to_string(static_cast<int>(record.mode)) + " is unknown";
}

}  // namespace movra
