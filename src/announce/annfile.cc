#include "announce/annfile.h"

#include "corvane/charset.h"
#include "corvane/files.h"
#include "corvane/strings.h"
#include "corvane/tail_repair.h"
#include "descr/descr.h"
#include "msgbase/files.h"

namespace movra {
namespace {

// Appends `entry` to `path`, with `header` first when the file is new or a torn end was all it
// held (its header then never reached the disk); one write per entry.
int appendEntry(const std::string& path, const std::string& header, const std::string& entry) {
  const bool exists = msgbase::fexist(path);
  corvane::TornTail cut;
  if (corvane::cutTornTail(path, &cut) != 0) return 1;
  corvane::logTornTail(path, cut);
  const bool fresh = !exists || (cut.bytes > 0 && cut.offset == 0);
  return corvane::appendToFile(path, (fresh ? header : "") + entry) == 0 ? 0 : 1;
}

}  // namespace

int appendAnnFile(const corvane::Config& config, const std::string& path,
                  const std::string& fileName, uint64_t size, const std::string& areaName,
                  const corvane::Addr& origin, const std::vector<std::string>& lines) {
  std::string entry = corvane::strprintf("%-16s %-12llu %-20s %u:%u/%u.%u\n", fileName.c_str(),
                                         static_cast<unsigned long long>(size), areaName.c_str(),
                                         origin.zone, origin.net, origin.node, origin.point);
  for (std::string line : lines) {
    if (!config.inCharsetTable.empty()) corvane::recodeToInternalCharset(config.charsets, line);
    entry += line + "\n";
  }
  entry += padString(67, '-') + "\n";
  return appendEntry(path,
                     "File             Size         Area                 Origin\n"
                     "---------------- ------------ -------------------- ----------------\n",
                     entry);
}

int appendAnnFechoFile(const std::string& path, const std::string& areaName,
                       const std::string& creator) {
  return appendEntry(path,
                     "Action   Name                                                 By\n" +
                         padString(79, '-') + "\n",
                     corvane::strprintf("Created  %-52s %s\n", areaName.c_str(), creator.c_str()));
}

}  // namespace movra
