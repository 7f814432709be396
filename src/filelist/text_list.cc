// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filelist/text_list.h"

#include <algorithm>
#include <cstdio>

#include "corvane/strings.h"
#include "msgbase/calendar.h"

namespace movra {
namespace {

// Formats the file list as fixed-width text. textListArea puts an area's heading, its file entries
// and its totals between rules, with one appendFileLine call per file; textListTotals makes the
// closing block from sums its caller supplies. Month names are constants, so the dates do not
// follow the locale.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::string kRule = std::string(77, '-') + "\n";
const std::string kDoubleRule = std::string(77, '=') + "\n";
constexpr size_t kNameField = 12;

// Ten to the power of `digits`: 2 gives 100, which cuts 2024 to 24, and 4 keeps all of 2024.
unsigned yearModulus(int digits) {
  unsigned modulus = 1;
  for (int i = 0; i < digits; ++i) modulus *= 10;
  return modulus;
}

// Adds the list's entry of one file to `text`: the name in a field of 12, the size in 8, the
// date, the description's lines, the further ones under the first one's text.
void appendFileLine(std::string& text, const ListedFile& file, int yearDigits) {
  const std::tm local = msgbase::localTime(file.mtime);
  const unsigned year = static_cast<unsigned>(local.tm_year + 1900) % yearModulus(yearDigits);
  char fields[64];
  const int length = std::snprintf(
      fields, sizeof fields, "%8llu %02u-%s-%0*u", static_cast<unsigned long long>(file.size),
      static_cast<unsigned>(local.tm_mday), kMonths[local.tm_mon], yearDigits, year);
  text += file.name;
  // A longer name is kept whole and pushes the rest of its line to the right.
  if (file.name.size() < kNameField) text.append(kNameField - file.name.size(), ' ');
  // snprintf returns the untruncated length, so the fields must fit the buffer: at most 20 digits
  // of size, 8 characters of date and the year.
  text.append(fields, static_cast<size_t>(std::max(length, 0)));
  if (file.desc.empty()) {
    text += " Description not avaliable\n";
    return;
  }
  text += ' ';
  text += file.desc[0];
  text += '\n';
  // Name, size, a space, "dd-Mon-" (7), the year and a space: 31 columns for a two-digit year, 33
  // for four.
  const size_t indent = kNameField + 8 + 1 + 7 + static_cast<size_t>(yearDigits) + 1;
  for (size_t i = 1; i < file.desc.size(); ++i) {
    text.append(indent, ' ');
    text += file.desc[i];
    text += '\n';
  }
}

}  // namespace

std::string textListArea(const ListedArea& area, int yearDigits) {
  if (area.files.empty()) return "";
  std::string text =
      corvane::strprintf("%s: %s", area.bbs ? "BbsArea" : "FileArea", area.name.c_str());
  text += area.description.empty() ? "\n" : " (" + area.description + ")\n";
  text += kRule;
  for (const ListedFile& file : area.files) appendFileLine(text, file, yearDigits);
  text += kRule;
  // The size is the area's own total, not a sum over the lines above.
  text += corvane::strprintf("Total files in area: %4d, total size: %10llu bytes\n\n",
                             static_cast<int>(area.files.size()),
                             static_cast<unsigned long long>(area.size));
  return text;
}

std::string textListTotals(uint32_t files, uint64_t size) {
  return kDoubleRule +
         corvane::strprintf("Total files in filelist: %4d, total size: %10llu bytes\n",
                            static_cast<int>(files), static_cast<unsigned long long>(size)) +
         kDoubleRule + "\n";
}

}  // namespace movra
