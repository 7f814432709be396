// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filelist/filelist.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <unordered_set>

#include "corvane/file_replacement.h"
#include "corvane/file_status.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "descr/descr.h"
#include "msgbase/calendar.h"
#include "msgbase/file_system.h"

namespace movra {
namespace {

using corvane::w_log;

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::string kRule = std::string(77, '-') + "\n";
const std::string kDoubleRule = std::string(77, '=') + "\n";

// Adds the list's entry of one file to `text`: the name in a field of 12, the size in 8, the
// date, the description's lines.
void appendFileLine(std::string& text, const std::string& name, uint64_t size, time_t mtime,
                    const std::vector<std::string>& desc) {
  const std::tm local = msgbase::localTime(mtime > 0 ? mtime : 0);
  char fields[64];
  const int length =
      std::snprintf(fields, sizeof fields, "%8llu %02u-%s-%02u",
                    static_cast<unsigned long long>(size), static_cast<unsigned>(local.tm_mday),
                    kMonths[local.tm_mon], static_cast<unsigned>(local.tm_year % 100));
  text += name;
  if (name.size() < 12) text.append(12 - name.size(), ' ');
  text.append(fields, static_cast<size_t>(std::max(length, 0)));
  if (desc.empty()) {
    text += " Description not avaliable\n";
    return;
  }
  text += ' ';
  text += desc[0];
  text += '\n';
  for (size_t i = 1; i < desc.size(); ++i) {
    text.append(31, ' ');
    text += desc[i];
    text += '\n';
  }
}

// A files.bbs that could not be tidied leaves the run's exit non-zero: the sysop's file base is
// not what the list says.
void descriptionFailed(RunContext& context, const std::string& name, const std::string& err) {
  w_log('9', "Cannot tidy the description of %s: %s", name.c_str(), err.c_str());
  ++context.failures;
}

// Removes the entries of files.bbs whose files are gone: names that match no regular file of
// the area's listing (`present`, lower case) without regard to case.
void tidyDescriptions(RunContext& context, const std::string& bbs,
                      const std::unordered_set<std::string>& present) {
  for (const std::string& name : vanishedDescriptions(bbs, present)) {
    std::string err;
    if (removeDescription(context.config, bbs, name, &err) != 0) {
      descriptionFailed(context, name, err);
    }
  }
}

// Renames a list written beside into place; a list that could not be opened or written (`err`
// says why when it was not opened) is logged and makes the run end non-zero, for a BBS would
// go on showing the old list.
void commitList(RunContext& context, corvane::FileReplacement& list, std::string openError) {
  std::string err;
  if (!openError.empty()) {
    w_log('9', "Could not open for write file %s", openError.c_str());
  } else if (list.commit(false, &err) != 0) {
    w_log('9', "Could not write file %s", err.c_str());
  } else {
    return;
  }
  ++context.failures;
}

}  // namespace

void listArea(RunContext& context, const std::string& name, const std::string& directory,
              const std::string& description, corvane::FileReplacement& out, bool bbs,
              uint32_t* totalFiles, uint64_t* totalSize) {
  corvane::Config& config = context.config;
  // The directory's case is found on disk rather than forced, for case-sensitive systems.
  std::string dir = directory;
  corvane::adaptcase(dir);
  msgbase::_createDirectoryTree(dir);
  std::string bbsPath = dir + "files.bbs";
  corvane::adaptcase(bbsPath);
  std::vector<corvane::DirectoryEntry> entries;
  if (!corvane::listDirectoryStatus(dir, &entries)) return;
  w_log('C', "Processing: %s", name.c_str());
  std::string bbsName = corvane::GetFilenameFromPathname(bbsPath);
  uint32_t count = 0;
  uint64_t sum = 0;
  std::string text;
  std::unordered_set<std::string> present;  // the regular files, lower case
  AreaDescriptions descriptions(config, bbsPath);
  for (const corvane::DirectoryEntry& entry : entries) {
    const corvane::FileStatus& st = entry.status;
    // A list kept in one of its own areas is being written beside itself, and a killed run may
    // have left such a temporary (or one of files.bbs): none is a file of the area.
    if (!st.regular || corvane::isHiddenFileName(entry.name)) continue;
    present.insert(corvane::lowerCopy(entry.name));
    if (corvane::iequals(entry.name, bbsName)) continue;
    if (count == 0) {
      text += corvane::strprintf("%s: %s", bbs ? "BbsArea" : "FileArea", name.c_str());
      text += description.empty() ? "\n" : " (" + description + ")\n";
      text += kRule;
    }
    TicRecord tic;
    if (descriptions.get(entry.name, tic) != 0) {
      tic.desc = {"Description not avaliable"};
      std::string err;
      if (descriptions.add(entry.name, tic.desc, &err) != 0) {
        descriptionFailed(context, entry.name, err);
      }
    }
    sum += static_cast<uint64_t>(st.size);
    ++count;
    appendFileLine(text, entry.name, static_cast<uint64_t>(st.size), st.mtime, tic.desc);
  }
  if (count > 0) {
    text += kRule;
    text += corvane::strprintf("Total files in area: %4d, total size: %10llu bytes\n\n",
                               static_cast<int>(count), static_cast<unsigned long long>(sum));
    out.writeLines(text);
  }
  tidyDescriptions(context, bbsPath, present);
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
  // Both lists are written beside as they are made and renamed at the end, so that readers never
  // see half of one. When a new file cannot be made, the areas are still listed (their files.bbs
  // tidied) and the failure is logged at the end, as for a failed write.
  corvane::FileReplacement list(cl.filelistFile);
  std::string listError;
  list.open(&listError);
  std::optional<corvane::FileReplacement> dirlist;
  std::string dirlistError;
  if (!cl.dirlistFile.empty()) dirlist.emplace(cl.dirlistFile).open(&dirlistError);
  uint32_t totalFiles = 0;
  uint64_t totalSize = 0;
  for (const corvane::FileArea& area : config.fileAreas) {
    if (area.passthrough || area.hidden) continue;
    listArea(context, area.name, area.directory, area.description, list, false, &totalFiles,
             &totalSize);
    if (dirlist) dirlist->writeLines(area.directory + "\n");
  }
  for (const corvane::BbsArea& area : config.bbsAreas) {
    listArea(context, area.name, area.directory, area.description, list, true, &totalFiles,
             &totalSize);
    if (dirlist) dirlist->writeLines(area.directory + "\n");
  }
  list.writeLines(kDoubleRule);
  list.writeLines(corvane::strprintf("Total files in filelist: %4d, total size: %10llu bytes\n",
                                     static_cast<int>(totalFiles),
                                     static_cast<unsigned long long>(totalSize)));
  list.writeLines(kDoubleRule + "\n");
  commitList(context, list, listError);
  if (dirlist) commitList(context, *dirlist, dirlistError);
}

}  // namespace movra
