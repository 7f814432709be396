// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/savetic.h"

#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "msgbase/file_system.h"
#include "os/hardlink.h"

namespace movra {
namespace {

// Mode 2 links the file; a link fails across volumes and where the file system has none, and
// the file is then copied, so that the rule saves it all the same.
void saveReceivedFile(int fileMode, const std::string& source, const std::string& target) {
  if (fileMode != 1 && fileMode != 2) return;
  if (fileMode == 2 && makeHardLink(source, target)) return;
  std::string err;
  if (corvane::copy_file(source, target, &err) != 0) {
    corvane::w_log('9', "File %s not saved to %s: %s", source.c_str(), target.c_str(), err.c_str());
  }
}

}  // namespace

void saveTic(const corvane::Config& config, const std::string& ticPath, const TicRecord& tic,
             const corvane::FileArea* area) {
  const corvane::TicCopy* rule = nullptr;
  for (const corvane::TicCopy& copy : config.ticCopies) {
    if (corvane::patimat(tic.area, copy.areaMask)) {
      rule = &copy;
      break;
    }
  }
  if (!rule) return;
  std::string name = corvane::GetFilenameFromPathname(ticPath);
  corvane::w_log('6', "Saving Tic-File %s to %s", name.c_str(), rule->directory.c_str());
  msgbase::_createDirectoryTree(rule->directory);
  std::string err;
  if (corvane::copy_file(ticPath, rule->directory + name, &err) != 0) {
    corvane::w_log('9', "File %s not found or not moveable: %s", ticPath.c_str(), err.c_str());
  }
  if (!area || area->passthrough || area->forwardCopy || rule->fileMode == 0) return;
  saveReceivedFile(rule->fileMode, area->directory + tic.file, rule->directory + tic.file);
}

}  // namespace movra
