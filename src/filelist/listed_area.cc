// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filelist/listed_area.h"

#include <algorithm>
#include <unordered_set>

#include "corvane/file_descriptor.h"
#include "corvane/file_status.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "descr/descr.h"
#include "msgbase/file_system.h"

namespace movra {
namespace {

std::string utf8Copy(std::string_view text, corvane::TextCharset from) {
  std::string utf8;
  corvane::appendUtf8(utf8, text, from);
  return utf8;
}

using corvane::w_log;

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

// The file's description lines, and its entry added to files.bbs when it has none.
void describe(RunContext& context, AreaDescriptions& descriptions, ListedFile& file) {
  TicRecord tic;
  if (descriptions.get(file.name, tic) == 0) {
    file.desc = std::move(tic.desc);
    file.downloads = descriptions.downloads(file.name);
    return;
  }
  file.desc = {"Description not avaliable"};
  std::string err;
  if (descriptions.add(file.name, file.desc, &err) != 0) descriptionFailed(context, file.name, err);
}

}  // namespace

bool readListedArea(RunContext& context, const AreaToList& area, ListedArea* listed) {
  // The directory's case is found on disk rather than forced, for case-sensitive systems.
  std::string dir = area.directory;
  corvane::adaptcase(dir);
  msgbase::_createDirectoryTree(dir);
  std::string bbsPath = dir + "files.bbs";
  corvane::adaptcase(bbsPath);
  std::vector<corvane::DirectoryEntry> entries;
  if (!corvane::listDirectoryStatus(dir, &entries)) {
    // Counted as a failure: a list without the area would pass for one of an area gone.
    w_log('9', "Could not read the directory %s of area %s; it is left out of this list",
          dir.c_str(), area.name.c_str());
    ++context.failures;
    return false;
  }
  w_log('C', "Processing: %s", area.name.c_str());
  *listed = ListedArea{area.name, area.description, area.bbs, area.charset, {}, 0, 0};
  const std::string bbsName = corvane::GetFilenameFromPathname(bbsPath);
  std::unordered_set<std::string> present;  // the regular files, lower case
  AreaDescriptions descriptions(context.config, bbsPath);
  for (const corvane::DirectoryEntry& entry : entries) {
    const corvane::FileStatus& st = entry.status;
    // A list kept in one of its own areas is being written beside itself, and a killed run may
    // have left such a temporary (or one of files.bbs): none is a file of the area.
    if (!st.regular || corvane::isHiddenFileName(entry.name)) continue;
    present.insert(corvane::lowerCopy(entry.name));
    if (corvane::iequals(entry.name, bbsName)) continue;
    ListedFile file{entry.name,
                    static_cast<uint64_t>(st.size),
                    std::max<time_t>(st.mtime, 0),
                    {},
                    std::nullopt};
    describe(context, descriptions, file);
    listed->size += file.size;
    listed->newest = std::max(listed->newest, file.mtime);
    listed->files.push_back(std::move(file));
  }
  tidyDescriptions(context, bbsPath, present);
  return true;
}

std::string utf8AreaName(const AreaToList& area, corvane::TextCharset configCharset) {
  return utf8Copy(area.name, configCharset);
}

void prepareForUtf8Lists(ListedArea& area, corvane::TextCharset configCharset) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  std::ranges::sort(area.files, [&](const ListedFile& a, const ListedFile& b) {
    return std::ranges::lexicographical_compare(a.name, b.name, {}, lower, lower);
  });
  auto convert = [](std::string& text, corvane::TextCharset from) { text = utf8Copy(text, from); };
  convert(area.name, configCharset);
  convert(area.description, configCharset);
  for (ListedFile& file : area.files) {
    convert(file.name, area.charset);
    for (std::string& line : file.desc) convert(line, area.charset);
  }
  area.charset = corvane::TextCharset::kUtf8;
}

}  // namespace movra
