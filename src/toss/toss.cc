#include "toss/toss.h"

#include <filesystem>

#include "announce/newfiles.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "msgbase/file_io.h"
#include "toss/accept.h"
#include "toss/hidden.h"
#include "toss/place.h"

namespace movra {

void tossDir(RunContext& context, const std::string& directory, int mode) {
  if (directory.empty()) return;
  std::error_code ec;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (corvane::patimat(name, "*.TIC")) names.push_back(name);
  }
  for (const std::string& name : names) {
    std::string ticPath = directory + name;
    if (isHidden(ticPath)) continue;
    int result = acceptTic(context, ticPath, mode);
    static const char* const kSuffixes[] = {nullptr, "sec", "acs", "bad", "ntu"};
    if (result >= ticSec && result <= ticNtu) {
      corvane::changeFileSuffix(ticPath, kSuffixes[result], true);
    } else if (result != ticWait) {
      msgbase::removeFile(ticPath);
    }
  }
}

void tossInbound(RunContext& context) {
  const corvane::Config& config = context.config;
  corvane::w_log('C', "Start tossing...");
  tossDir(context, config.localInboundDir, kInboundLocal);
  tossDir(context, config.protectedInboundDir, kInboundProtected);
  tossDir(context, config.inboundDir, kInboundUnprotected);
  reportNewFiles(context);
}

}  // namespace movra
