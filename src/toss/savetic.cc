#include "toss/savetic.h"

#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "msgbase/files.h"
#include "toss/hardlink.h"

namespace movra {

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
  std::string source = area->directory + tic.file;
  std::string target = rule->directory + tic.file;
  if (rule->fileMode == 1) corvane::copy_file(source, target);
  if (rule->fileMode == 2) makeHardLink(source, target);
}

}  // namespace movra
