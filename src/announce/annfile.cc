#include "announce/annfile.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "corvane/charset.h"
#include "corvane/files.h"
#include "corvane/strings.h"
#include "corvane/tail_repair.h"
#include "descr/descr.h"
#include "msgbase/files.h"

namespace movra {
namespace {

constexpr std::string_view kAnnFileTitle =
    "File             Size         Area                 Origin\n";
constexpr std::string_view kAnnFileRule =
    "---------------- ------------ -------------------- ----------------\n";

// Appends `entry` to `path`, with `header` first when the file is new or a torn end was all it
// held (its header then never reached the disk); one write per entry.
int appendEntry(const std::string& path, const std::string& header, const std::string& entry) {
  const bool exists = msgbase::fexist(path);
  corvane::TornTail cut;
  if (corvane::cutTornTail(path, &cut, nullptr, corvane::PartialLine::kKeepText) != 0) return 1;
  corvane::logTornTail(path, cut);
  const bool fresh = !exists || (cut.bytes > 0 && cut.offset == 0 && !cut.completed);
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
  return appendEntry(path, std::string(kAnnFileTitle) + std::string(kAnnFileRule), entry);
}

bool isAnnFileList(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return true;
  std::string start;
  if (corvane::readRegularEntry(path, kAnnFileTitle.size(), &start, nullptr) != 0) return false;
  // Only NUL bytes: a list begun just before a power loss, whose data never reached the disk.
  if (start.find_first_not_of('\0') == std::string::npos) return true;
  // The title line, with either line end: the list may have been begun in text mode on Windows.
  const size_t text = kAnnFileTitle.size() - 1;
  return start.size() > text && start.compare(0, text, kAnnFileTitle, 0, text) == 0 &&
         (start[text] == '\n' || start[text] == '\r');
}

int appendAnnFechoFile(const std::string& path, const std::string& areaName,
                       const std::string& creator) {
  return appendEntry(path,
                     "Action   Name                                                 By\n" +
                         padString(79, '-') + "\n",
                     corvane::strprintf("Created  %-52s %s\n", areaName.c_str(), creator.c_str()));
}

}  // namespace movra
