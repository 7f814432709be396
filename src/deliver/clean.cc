// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/clean.h"

#include <filesystem>
#include <unordered_set>

#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/outbound.h"
#include "corvane/strings.h"
#include "deliver/busy_retry.h"
#include "deliver/forward.h"
#include "msgbase/file_io.h"
#include "msgbase/file_system.h"

namespace movra {
namespace {

using corvane::w_log;

bool hasWildcard(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

// The names pending TIC files still refer to: plain names in a set (one look-up per file),
// names with wildcards in a list.
struct ReferencedNames {
  std::unordered_set<std::string> plain;
  std::vector<std::string> patterns;

  void add(const std::string& name) {
    if (name.empty()) return;
    if (hasWildcard(name)) {
      patterns.push_back(name);
    } else {
      plain.insert(corvane::lowerCopy(name));
    }
  }
  bool refers(const std::string& entry) const {
    if (!hasWildcard(entry) && plain.count(corvane::lowerCopy(entry))) return true;
    for (const std::string& p : patterns) {
      if (corvane::patimat(entry, p)) return true;
    }
    if (hasWildcard(entry)) {
      for (const std::string& name : plain) {
        if (corvane::patimat(name, entry)) return true;
      }
    }
    return false;
  }
};

// Adds the files the TIC files of `dir` name; false when the directory or one of its TIC files
// cannot be read (the file that TIC names is not known, so nothing may be removed).
bool collect(RunContext& context, const std::string& dir, ReferencedNames& names) {
  std::error_code ec;
  if (std::filesystem::status(dir, ec).type() == std::filesystem::file_type::not_found) {
    return true;  // no directory, no pending TIC files
  }
  std::vector<std::string> tics;
  if (!corvane::listDirectory(dir, "*.TIC", &tics)) return false;
  bool allRead = true;
  for (const std::string& name : tics) {
    TicRecord tic;
    if (readTic(context.config, dir + name, &tic)) {
      names.add(tic.file);
    } else {
      allRead = false;
    }
  }
  return allRead;
}

}  // namespace

void cleanPassthroughDir(Delivery& delivery) {
  RunContext& context = delivery.context;
  corvane::Config& config = context.config;
  w_log('U', "cleanPassthroughDir(): begin");
  w_log('C', "Start clean (purging files in passthrough dir)...");
  ReferencedNames names;
  std::vector<std::string> unread;
  if (!collect(context, config.busyDir, names)) {
    unread.push_back(config.busyDir);
  }
  if (config.ticDirPerLink) {
    for (corvane::Link& link : config.links) {
      // Reading a busy link's TIC files is harmless: the busy mark guards its flow files.
      bool busy = openLinkOutbound(delivery, link, corvane::flNormal, corvane::kFlowFile) !=
                  corvane::OutboundResult::kOutboundFree;
      std::string dir = separateTicDir(link);
      if (!collect(context, dir, names)) unread.push_back(dir);
      releaseLinkOutbound(delivery, link, !busy);
    }
  }
  if (!collect(context, config.ticOutDir, names)) unread.push_back(config.ticOutDir);
  if (!unread.empty()) {
    for (const std::string& dir : unread) {
      w_log('9', "Cannot read pending TIC files in %s: the passthrough directory is left alone",
            dir.c_str());
    }
    w_log('U', "cleanPassthroughDir(): end");
    return;
  }
  std::vector<std::string> entries;
  corvane::listDirectory(config.passFileAreaDir, "*", &entries);
  for (const std::string& entry : entries) {
    if (corvane::patimat(entry, "*.TIC")) continue;
    std::string path = config.passFileAreaDir + entry;
    if (msgbase::direxist(path) || names.refers(entry)) continue;
    w_log('6', "Remove file %s from passthrough dir", path.c_str());
    msgbase::removeFile(path);
  }
  w_log('U', "cleanPassthroughDir(): end");
}

}  // namespace movra
