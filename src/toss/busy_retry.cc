#include "toss/busy_retry.h"

#include <cstdio>
#include <filesystem>

#include "corvane/config_lookup.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/outbound.h"
#include "corvane/paths.h"
#include "corvane/strings.h"
#include "msgbase/file_io.h"
#include "msgbase/files.h"
#include "toss/forward.h"

namespace movra {
namespace {

using corvane::w_log;

// Eight characters and ".TIC", as forwarding names the files it parks.
bool isParkedTicName(const std::string& name) {
  return name.size() == 12 && corvane::iequals(name.substr(8), ".tic");
}

void releaseLink(corvane::Link& link) {
  msgbase::removeFile(link.busyFile);
  link.busyFile.clear();
  link.flowFile.clear();
}

}  // namespace

void retryBusyTics(RunContext& context) {
  corvane::Config& config = context.config;
  w_log('6', "Checking tmp dir");
  std::vector<std::string> names;
  if (!corvane::listDirectory(config.busyDir, "*", &names)) return;
  for (const std::string& name : names) {
    if (!isParkedTicName(name)) continue;
    std::string parked = config.busyDir + name;
    TicRecord tic;
    readTic(config, parked, &tic);
    corvane::Link* link = corvane::getLinkFromAddr(config, tic.to);
    if (!link) continue;
    int outbound = openLinkOutbound(context, *link, link->fileFlavour, corvane::kFlowFile);
    if (outbound == corvane::kOutboundError) ++context.failures;
    if (outbound != corvane::kOutboundFree) {
      link->busyFile.clear();
      link->flowFile.clear();
      continue;
    }
    corvane::FileArea* area = corvane::getFileArea(config, tic.area);
    if (!area) {
      releaseLink(*link);
      continue;
    }
    std::string filePath =
        (area->passthrough || area->forwardCopy ? config.passFileAreaDir : area->directory) +
        tic.file;
    corvane::adaptcase(filePath);
    std::string ticPath;
    if (!link->sendWithoutTic) {
      std::string dir = config.ticDirPerLink ? separateTicDir(*link) : config.ticOutDir;
      msgbase::_createDirectoryTree(dir);
      ticPath = dir + name;
      if (corvane::move_file(parked, ticPath) != 0) {
        w_log('9', "File %s not found or not moveable", parked.c_str());
        ++context.failures;
        releaseLink(*link);
        continue;
      }
    }
    std::string lines = absolutePath(filePath) + "
";
    if (!ticPath.empty()) lines += "^" + absolutePath(ticPath) + "
";
    std::string err;
    if (corvane::appendToFile(link->flowFile, lines, &err) != 0) {
      // The TIC file goes back to wait for the next run.
      w_log('9', "Cannot append to flow file %s: %s", link->flowFile.c_str(), err.c_str());
      ++context.failures;
      if (!ticPath.empty() && corvane::move_file(ticPath, parked) != 0) {
        w_log('9', "File %s not found or not moveable", ticPath.c_str());
      }
    } else {
      // A link that gets no TIC files: the parked one goes only once the file is attached.
      if (link->sendWithoutTic) msgbase::removeFile(parked);
      w_log('6', "Forwarding save file %s for %s", tic.file.c_str(),
            corvane::aka2str(link->address).c_str());
    }
    releaseLink(*link);
  }
}

}  // namespace movra
