#include "filelist/filelist.h"

#include <ctime>
#include <filesystem>
#include <unordered_set>

#include "corvane/file_status.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "descr/descr.h"
#include "msgbase/calendar.h"
#include "msgbase/files.h"

namespace movra {
namespace {

using corvane::w_log;

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::string kRule = std::string(77, '-') + "\n";
const std::string kDoubleRule = std::string(77, '=') + "\n";

std::string fileLine(const std::string& name, uint64_t size, time_t mtime,
                     const std::vector<std::string>& desc) {
  const std::tm local = msgbase::localTime(mtime > 0 ? mtime : 0);
  std::string line = corvane::strprintf("%-12s%8llu %02u-%s-%02u", name.c_str(),
                                        static_cast<unsigned long long>(size),
                                        static_cast<unsigned>(local.tm_mday), kMonths[local.tm_mon],
                                        static_cast<unsigned>(local.tm_year % 100));
  if (desc.empty()) return line + " Description not avaliable\n";
  line += " " + desc[0] + "\n";
  for (size_t i = 1; i < desc.size(); ++i) line += std::string(31, ' ') + desc[i] + "\n";
  return line;
}

// Removes the entries of files.bbs whose files are gone: names that match no regular file of
// the area's listing (`present`, lower case) without regard to case.
void tidyDescriptions(const corvane::Config& config, const std::string& bbs,
                      const std::unordered_set<std::string>& present) {
  std::FILE* file = std::fopen(bbs.c_str(), "r");
  if (!file) return;
  std::vector<std::string> gone;
  std::unordered_set<std::string> seen;
  while (auto line = corvane::readLine(file)) {
    const std::string& text = *line;
    if (text.empty() || text[0] == ' ' || text[0] == '\t' || text[0] == '>' || text[0] == '\r') {
      continue;
    }
    std::string name = text.substr(0, text.find_first_of(" \t"));
    std::string key = corvane::lowerCopy(name);
    if (!present.count(key) && seen.insert(key).second) gone.push_back(name);
  }
  std::fclose(file);
  for (const std::string& name : gone) removeDescription(config, bbs, name);
}

}  // namespace

void listArea(RunContext& context, const std::string& name, const std::string& directory,
              const std::string& description, std::string* out, bool bbs, uint32_t* totalFiles,
              uint64_t* totalSize) {
  corvane::Config& config = context.config;
  // The directory's case is found on disk rather than forced, for case-sensitive systems.
  std::string dir = directory;
  corvane::adaptcase(dir);
  msgbase::_createDirectoryTree(dir);
  std::string bbsPath = dir + "files.bbs";
  corvane::adaptcase(bbsPath);
  std::vector<std::string> entries;
  if (!corvane::listDirectory(dir, "*", &entries)) return;
  w_log('C', "Processing: %s", name.c_str());
  std::string bbsName = corvane::GetFilenameFromPathname(bbsPath);
  uint32_t count = 0;
  uint64_t sum = 0;
  std::string text;
  std::unordered_set<std::string> present;  // the regular files, lower case
  for (const std::string& entry : entries) {
    if (entry == "." || entry == "..") continue;
    std::string path = dir + entry;
    corvane::FileStatus st;
    if (!corvane::getFileStatus(path, &st) || !st.regular) continue;
    present.insert(corvane::lowerCopy(entry));
    if (corvane::iequals(entry, bbsName)) continue;
    if (count == 0) {
      text += corvane::strprintf("%s: %s", bbs ? "BbsArea" : "FileArea", name.c_str());
      text += description.empty() ? "\n" : " (" + description + ")\n";
      text += kRule;
    }
    TicRecord tic;
    if (getDesc(config, bbsPath, entry, tic) != 0) {
      tic.desc = {"Description not avaliable"};
      addDescription(config, bbsPath, entry, tic.desc);
    }
    sum += static_cast<uint64_t>(st.size);
    ++count;
    text += fileLine(entry, static_cast<uint64_t>(st.size), st.mtime, tic.desc);
  }
  if (count > 0) {
    text += kRule;
    text += corvane::strprintf("Total files in area: %4d, total size: %10llu bytes\n\n",
                               static_cast<int>(count), static_cast<unsigned long long>(sum));
    *out += text;
  }
  tidyDescriptions(config, bbsPath, present);
  forgetDescriptions(bbsPath);
  *totalFiles += count;
  *totalSize += sum;
}

void writeFilelist(RunContext& context) {
  corvane::Config& config = context.config;
  const CommandLine& cl = context.commandLine;
  w_log('C', "Start filelist...");
  if (cl.filelistFile.empty()) {
    w_log('6', "Not found output file");
    return;
  }
  std::string list;
  std::FILE* dirlist = nullptr;
  if (!cl.dirlistFile.empty()) {
    dirlist = std::fopen(cl.dirlistFile.c_str(), "w");
    if (!dirlist) w_log('6', "Could not open for write file %s", cl.dirlistFile.c_str());
  }
  uint32_t totalFiles = 0;
  uint64_t totalSize = 0;
  for (const corvane::FileArea& area : config.fileAreas) {
    if (area.passthrough || area.hidden) continue;
    listArea(context, area.name, area.directory, area.description, &list, false, &totalFiles,
             &totalSize);
    if (dirlist) std::fprintf(dirlist, "%s\n", area.directory.c_str());
  }
  for (const corvane::BbsArea& area : config.bbsAreas) {
    listArea(context, area.name, area.directory, area.description, &list, true, &totalFiles,
             &totalSize);
    if (dirlist) std::fprintf(dirlist, "%s\n", area.directory.c_str());
  }
  list += kDoubleRule;
  list +=
      corvane::strprintf("Total files in filelist: %4d, total size: %10llu bytes\n",
                         static_cast<int>(totalFiles), static_cast<unsigned long long>(totalSize));
  list += kDoubleRule + "\n";
  // Written beside and renamed, so that readers of the list never see half of it.
  if (corvane::replaceFileContent(cl.filelistFile, list, false) != 0) {
    w_log('6', "Could not open for write file %s", cl.filelistFile.c_str());
  }
  if (dirlist) std::fclose(dirlist);
}

}  // namespace movra
