// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "intake/retoss.h"

#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/paths.h"
#include "corvane/strings.h"
#include "intake/accept.h"
#include "msgbase/file_system.h"
#include "os/hidden.h"
#include "tic/tic.h"

namespace movra {
namespace {

using corvane::w_log;

// Gives refused TIC files a *.tic name again when the file each one names can still be used.
// putBackRejectedTics takes the command line's suffixes one at a time, with a fresh Counts for
// each, and putBackIn adds to it across the three inbound directories. whyLeft judges a TIC file
// before renameToFreeTicName touches it, and any reason it returns is logged and leaves the file
// alone. Hidden TIC files enter neither count.
struct Counts {
  int putBack = 0;
  int left = 0;
};

// Why the rejected TIC file at `ticPath` in `dir` stays as it is, or empty.
std::string whyLeft(corvane::Config& config, const std::string& dir, const std::string& ticPath) {
  TicRecord tic;
  readTic(config, ticPath, &tic);
  if (std::string why = unusableFile(tic, dir); !why.empty()) return why;
  std::string filePath = dir + tic.file;
  // adaptcase may change filePath in place, so the test looks for the adapted path while the
  // message keeps the name as the TIC file gives it.
  corvane::adaptcase(filePath);
  if (!msgbase::fexist(filePath)) return "its file " + tic.file + " is not there";
  return "";
}

void putBackIn(RunContext& context, const std::string& dir, const std::string& suffix,
               Counts* counts) {
  if (dir.empty()) return;
  // The names are gathered before the first rename, so the loop does not walk a directory it is
  // changing.
  std::vector<std::string> names;
  corvane::listDirectory(dir, "*." + suffix, &names);
  for (const std::string& name : names) {
    std::string ticPath = dir + name;
    if (isHidden(ticPath)) continue;
    if (std::string why = whyLeft(context.config, dir, ticPath); !why.empty()) {
      w_log('6', "Left %s: %s", ticPath.c_str(), why.c_str());
      ++counts->left;
      continue;
    }
    std::string renamed = renameToFreeTicName(ticPath);
    if (renamed.empty()) {
      w_log('9', "Cannot rename %s back to a *.tic name", ticPath.c_str());
      ++counts->left;
      continue;
    }
    w_log('6', "Put back %s as %s", ticPath.c_str(), renamed.c_str());
    ++counts->putBack;
  }
}

}  // namespace

std::string renameToFreeTicName(const std::string& path) {
  std::string dir = path.substr(0, path.size() - corvane::GetFilenameFromPathname(path).size());
  std::string own = corvane::changeFileSuffix(path, "tic", false);
  // Another program can take a name between its choice and the rename, so kExists leads to a new
  // try; after 100 the result is empty, as for a failed rename.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Only attempt 0 tries the file's own name: with a.tic already beside a.bad it gets kExists,
    // and attempt 1 goes on with a generated name.
    std::string target = attempt == 0 && corvane::patimat(own, "*.tic")
                             ? own
                             : corvane::makeUniqueDosFileName(dir, "tic");
    if (target.empty()) return "";
    switch (corvane::renameNoReplace(path, target)) {
      case corvane::RenameResult::kRenamed:
        return target;
      case corvane::RenameResult::kExists:
        continue;
      case corvane::RenameResult::kFailed:
        return "";
    }
  }
  return "";
}

void putBackRejectedTics(RunContext& context) {
  const corvane::Config& config = context.config;
  w_log('C', "Start putting back rejected TICs...");
  for (const std::string& suffix : context.commandLine.retossSuffixes) {
    Counts counts;
    for (const std::string* dir :
         {&config.localInboundDir, &config.protectedInboundDir, &config.inboundDir}) {
      putBackIn(context, *dir, suffix, &counts);
    }
    w_log('C', "Put back %d *.%s TIC files, %d left", counts.putBack, suffix.c_str(), counts.left);
  }
}

}  // namespace movra
