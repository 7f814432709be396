/*
 * Appends entries to two plain-text lists, one of files and one of file areas. Each public
 * function formats a complete entry and hands it to appendEntry with its own header.
 */
#include "announce/annfile.h"

#include <cstdio>

#include "corvane/charset.h"
#include "corvane/strings.h"
#include "descr/descr.h"
#include "msgbase/files.h"

namespace movra {
namespace {

// Appends `entry` to `path`, with `header` first when the file is new; one write per entry.
int appendEntry(const std::string& path, const std::string& header, const std::string& entry) {
  // This must be asked before fopen, which creates the file. An existing but empty file gets no
  // header.
  bool exists = msgbase::fexist(path);
  std::FILE* file = std::fopen(path.c_str(), exists ? "ab" : "wb");
  if (!file) return 1;
  std::string text = (exists ? "" : header) + entry;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose comes first in the expression so that the file is closed even after a short write. Its
  // result counts because buffered data may fail only then.
  ok = std::fclose(file) == 0 && ok;
  return ok ? 0 : 1;
}

}  // namespace

int appendAnnFile(const corvane::Config& config, const std::string& path,
                  const std::string& fileName, uint64_t size, const std::string& areaName,
                  const corvane::Addr& origin, const std::vector<std::string>& lines) {
  // The widths are minimums: a longer name shifts the later columns and is not cut.
  std::string entry = corvane::strprintf("%-16s %-12llu %-20s %u:%u/%u.%u\n", fileName.c_str(),
                                         static_cast<unsigned long long>(size), areaName.c_str(),
                                         origin.zone, origin.net, origin.node, origin.point);
  // Each line is copied because recoding changes it in place.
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
