// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "descr/descr.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "corvane/append_file.h"
#include "corvane/charset.h"
#include "corvane/file_status.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "corvane/tail_repair.h"
#include "corvane/text_lines.h"
#include "descr/name_hashes.h"
#include "msgbase/file_io.h"
#include "names/name_case.h"

namespace movra {
namespace {

constexpr size_t kNameField = 12;
constexpr size_t kLineWidth = 78;
constexpr size_t kIndexedLine = 1023;  // longer lines are indexed in pieces

bool hasCounter(const corvane::Config& config) {
  return config.downloadCounter && config.downloadCounterDigits >= 1 &&
         config.downloadCounterDigits <= 9;
}

std::string namePart(const corvane::Config& config, const std::string& fileName) {
  std::string name = fileName;
  applyNameCase(config, name);
  // A name holding a blank is quoted: its first word alone would name another file.
  if (name.find(' ') != std::string::npos) name = '"' + name + '"';
  if (name.size() < kNameField) name.resize(kNameField, ' ');
  if (hasCounter(config)) {
    name += " [" + std::string(static_cast<size_t>(config.downloadCounterDigits), '0') + "]";
  }
  return name;
}

std::string continuationLine(const corvane::Config& config, const std::string& text) {
  std::string prefix = config.descPrefix.empty() ? " " : config.descPrefix;
  return std::string(static_cast<size_t>(config.descIndent - 1), ' ') + prefix + text + "\n";
}

bool isLineEndChar(char c) {
  return c == '\r' || c == '\n';
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The position of the first blank of `text` from `from` on, or npos. (A plain loop: this runs
// for every line of every description file, where find_first_of searches the set per byte.)
size_t blankAt(std::string_view text, size_t from = 0) {
  for (size_t i = from; i < text.size(); ++i) {
    if (isBlank(text[i])) return i;
  }
  return std::string_view::npos;
}

// `text` without the leading characters that `skip` is true for.
template <typename Skip>
std::string_view skipLeading(std::string_view text, Skip skip) {
  size_t i = 0;
  while (i < text.size() && skip(text[i])) ++i;
  return text.substr(i);
}

// A file name at the start of a line's text, and where it ends in that text.
struct NameAt {
  std::string_view name;
  size_t end = 0;
  bool closed = false;  // ended by a blank or a closing quote, not by the end of the text
};

// The name `text` starts with: in double quotes, which are no part of it (a name holding blanks
// is written so), when a quote closes it before a blank or the end; else up to the first blank.
NameAt nameAt(std::string_view text) {
  if (!text.empty() && text[0] == '"') {
    const size_t close = text.find('"', 1);
    if (close != std::string_view::npos && (close + 1 == text.size() || isBlank(text[close + 1]))) {
      return {text.substr(1, close - 1), close + 1, true};
    }
  }
  const size_t blank = blankAt(text);
  if (blank == std::string_view::npos) return {text, text.size(), false};
  // An unclosed quote may close in a part of a long line not seen yet.
  return {text.substr(0, blank), blank, text[0] != '"'};
}

// The first word of `line` (after blanks), or an empty name.
NameAt firstWordOf(std::string_view line) {
  std::string_view rest = skipLeading(line, isBlank);
  NameAt word = nameAt(rest);
  word.end += line.size() - rest.size();
  return word;
}

// Reads `path` line by line and calls `visit(piece, startsLine)` for each line without its line
// end, a line longer than `maxLine` in pieces of that length (`startsLine` false for all but the
// first); false when it cannot be opened.
template <typename Visit>
bool forEachLine(const std::string& path, size_t maxLine, Visit visit) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::string line;
  bool starts = true;
  char buffer[1 << 16];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    for (size_t at = 0; at < got;) {
      const char* feed = static_cast<const char*>(std::memchr(buffer + at, '\n', got - at));
      const size_t end = feed ? static_cast<size_t>(feed - buffer) : got;
      while (at < end) {
        if (line.size() == maxLine) {
          visit(line, starts);
          line.clear();
          starts = false;
        }
        const size_t take = std::min(end - at, maxLine - line.size());
        line.append(buffer + at, take);
        at += take;
      }
      if (!feed) break;
      visit(line, starts);
      line.clear();
      starts = true;
      at = end + 1;
    }
  }
  if (!line.empty()) visit(line, starts);
  std::fclose(file);
  return true;
}

}  // namespace

// What the program knows of a description file, read once and kept for the run while the
// file's size and time stay as we last saw them: the first word of every line, and whether a
// rewrite would tidy anything (blank lines, line ends of both kinds: a rewrite gives every line
// the line end of the last, so a file of CR LF lines alone, as on Windows, stays as it is); for a
// caller that reads descriptions
// (`described`), also every name's description lines as a reader looking for that name collects
// them. A continuation line also belongs to every entry still open, and it opens an entry of its
// own first word (a reader looking for that word takes it for a first line); so the names here
// are a superset of those an entry could be removed for. The toss asks only for the names, and
// holds them as hashes: its memory does not grow by a description per file it places.
struct DescriptionIndex {
  NameHashes names;
  bool described = false;
  std::unordered_map<std::string, std::vector<std::string>> entries;
  std::vector<std::string> open;  // lower-case names whose entry a next continuation extends
  // The names on the entries' first lines, as written, for finding the entries whose files are
  // gone; `namesCut` when a first line was too long for its name to be known from its piece.
  std::vector<std::string> firstNames;
  bool namesCut = false;
  bool counter = false;  // descriptions read with the download counter taken off
  // With `counter`, the download counters of the entries that have one, by lower-case name.
  std::unordered_map<std::string, uint32_t> downloads;
  bool untidy = false;
  bool crLfEnds = false, lfEnds = false;  // lines seen with each line end
  int64_t size = -1;
  int64_t mtimeNanoseconds = 0;
};

namespace {

std::unordered_map<std::string, DescriptionIndex>& descriptionIndexes() {
  // Process-wide, for the run (descr.h says why), bounded by boundIndexes.
  static std::unordered_map<std::string, DescriptionIndex> indexes;
  return indexes;
}

// The number of a download counter ("[07]": the text between the brackets); none unless it is
// all digits and fits.
std::optional<uint32_t> counterValue(std::string_view digits) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return value;
}

// The description on an entry's first line: what follows the blank after the name (which ends
// at `nameEnd`), without leading blanks and, with `counter`, without a download counter, whose
// value goes to `downloads` when it is a number.
std::string restAfterName(std::string_view line, size_t nameEnd, bool counter,
                          std::optional<uint32_t>* downloads) {
  auto isSpace = [](char c) { return c == ' '; };
  std::string_view rest = skipLeading(line.substr(nameEnd + 1), isSpace);
  size_t close = rest.find(']');
  if (counter && !rest.empty() && rest[0] == '[' && close != std::string_view::npos) {
    *downloads = counterValue(rest.substr(1, close - 1));
    rest = skipLeading(rest.substr(close + 1), isSpace);
  }
  return std::string(rest);
}

// Takes a line (without its line end) with the first word `word` into the entries: a
// continuation extends every entry still open, and the word opens an entry of its own.
void describeLine(DescriptionIndex& index, std::string_view line, const NameAt& word) {
  bool continuation = line[0] == '\t' || line[0] == ' ' || line[0] == '>';
  if (continuation) {
    std::string stripped(skipLeading(line, [](char c) { return c == ' ' || c == '>'; }));
    for (const std::string& name : index.open) index.entries[name].push_back(stripped);
  } else {
    index.open.clear();
  }
  if (word.name.empty()) return;
  std::string key = corvane::lowerCopy(word.name);
  if (std::find(index.open.begin(), index.open.end(), key) != index.open.end()) return;
  std::vector<std::string>& lines = index.entries[key];
  if (word.end < line.size()) {
    std::optional<uint32_t> downloads;
    lines.push_back(restAfterName(line, word.end, index.counter, &downloads));
    if (downloads && !index.downloads.contains(key)) index.downloads.emplace(key, *downloads);
  }
  index.open.push_back(key);
}

// Takes one line of the file (without its line feed) into the index.
void indexLine(DescriptionIndex& index, std::string_view line) {
  if (line.empty() || isLineEndChar(line[0])) {
    index.untidy = true;
    return;
  }
  (line.back() == '\r' ? index.crLfEnds : index.lfEnds) = true;
  if (line.back() == '\r') line.remove_suffix(1);
  if (line.empty()) return;
  const NameAt word = firstWordOf(line);
  if (word.name.empty()) index.untidy = true;
  if (!word.name.empty()) index.names.insert(word.name);
  if (index.described) describeLine(index, line, word);
}

// Takes the name of an entry's first line into `firstNames`: a line (without its CR) that does
// not start with a blank or '>', its name. `whole` tells that `line` is the whole line and not
// only its first piece.
void noteFirstName(DescriptionIndex& index, std::string_view line, bool whole) {
  if (whole && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '>' || line[0] == '\r') {
    return;
  }
  const NameAt name = nameAt(line);
  if (!whole && !name.closed) {
    index.namesCut = true;
    return;
  }
  index.firstNames.emplace_back(name.name);
}

void indexText(DescriptionIndex& index, std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (index.described) noteFirstName(index, text.substr(start, end - start), true);
    indexLine(index, text.substr(start, end - start));
    start = end + 1;
  }
}

bool sameState(const corvane::FileStatus& st, const DescriptionIndex& index) {
  return st.size == index.size && st.mtimeNanoseconds == index.mtimeNanoseconds;
}

// Records the file's present size and time, after reading it or after our own change.
void remember(const std::string& path, DescriptionIndex& index) {
  corvane::FileStatus st;
  if (!corvane::getFileStatus(path, &st)) {
    descriptionIndexes().erase(path);
    return;
  }
  index.size = st.size;
  index.mtimeNanoseconds = st.mtimeNanoseconds;
}

// Keeps what is held within a bound (1,024 description files, 32,768 names and 4 MiB of the
// files together): past it, all but what is held of `path` is dropped, to be read again when
// next asked for.
void boundIndexes(const std::string& path) {
  constexpr size_t kFiles = 1024, kNames = 32768;
  constexpr int64_t kBytes = 4 << 20;
  std::unordered_map<std::string, DescriptionIndex>& indexes = descriptionIndexes();
  size_t names = 0;
  int64_t bytes = 0;
  for (const auto& [file, index] : indexes) {
    names += index.names.size();
    bytes += std::max<int64_t>(index.size, 0);
  }
  if (indexes.size() <= kFiles && names <= kNames && bytes <= kBytes) return;
  for (auto it = indexes.begin(); it != indexes.end();) {
    it = it->first == path ? std::next(it) : indexes.erase(it);
  }
}

// The index of `path`, read again when the file changed or when it lacks the descriptions
// `described` asks for; null when it cannot be read. With `counter` set, it must have been read
// with the same counter rule.
DescriptionIndex* currentIndex(const std::string& path, const bool* counter, bool described) {
  corvane::FileStatus st;
  if (!corvane::getFileStatus(path, &st)) {
    descriptionIndexes().erase(path);
    return nullptr;
  }
  DescriptionIndex& index = descriptionIndexes()[path];
  if (sameState(st, index) && (!counter || index.counter == *counter) &&
      (index.described || !described)) {
    return &index;
  }
  bool rule = counter ? *counter : index.counter;
  index = DescriptionIndex();
  index.counter = rule;
  index.described = described;
  bool read = forEachLine(path, kIndexedLine, [&](const std::string& piece, bool starts) {
    if (starts && described) noteFirstName(index, piece, piece.size() < kIndexedLine);
    indexLine(index, piece);
  });
  if (!read) {
    descriptionIndexes().erase(path);
    return nullptr;
  }
  remember(path, index);
  boundIndexes(path);
  return &index;
}

// What is held of `path`, unchecked; null when nothing is.
DescriptionIndex* heldIndex(const std::string& path) {
  auto held = descriptionIndexes().find(path);
  return held == descriptionIndexes().end() ? nullptr : &held->second;
}

}  // namespace

bool hasDescription(const std::string& path, const std::string& fileName) {
  DescriptionIndex* index = currentIndex(path, nullptr, false);
  return index &&
         (index->untidy || (index->crLfEnds && index->lfEnds) || index->names.mayHold(fileName));
}

bool isDescriptionFileName(const corvane::Config& config, std::string_view name) {
  return corvane::iequals(name, "files.bbs") ||
         (!config.descFileName.empty() && corvane::iequals(name, config.descFileName));
}

int addDescription(corvane::Config& config, const std::string& path, const std::string& fileName,
                   const std::vector<std::string>& lines, std::string* err) {
  if (config.descIndent == 0) config.descIndent = 1;
  std::string name = namePart(config, fileName);
  bool alone =
      fileName.size() > kNameField && !lines.empty() && lines[0].size() + name.size() > kLineWidth;
  std::string entry = name;
  if (alone || lines.empty()) entry += "\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    corvane::keepOnOneLine(line);
    if (!config.inCharsetTable.empty()) corvane::recodeToInternalCharset(config.charsets, line);
    entry += (i == 0 && !alone) ? " " + line + "\n" : continuationLine(config, line);
  }
  // A torn end goes first (when the file is opened): the index of the file as it was would
  // still hold it.
  corvane::AppendFile file;
  if (file.open(path, err, corvane::PartialLine::kKeepText) != 0) return 1;
  // One write of the whole entry, so that a reader never sees half of it.
  corvane::FileStatus before;
  auto known = descriptionIndexes().find(path);
  bool current = known != descriptionIndexes().end() && corvane::getFileStatus(path, &before) &&
                 sameState(before, known->second);
  if (file.appendLines(entry, err) != 0 || file.close(err) != 0) return 1;
  if (current) {
    indexText(known->second, entry);
    remember(path, known->second);
  }
  return 0;
}

int removeDescription(const corvane::Config& config, const std::string& path,
                      const std::string& fileName, std::string* err) {
  return removeDescriptions(config, path, {corvane::lowerCopy(fileName)}, err);
}

int removeDescriptions(const corvane::Config& config, const std::string& path,
                       const std::unordered_set<std::string>& lowerNames, std::string* err) {
  char continuation = config.descPrefix.empty() ? '>' : config.descPrefix[0];
  std::string kept;
  bool inside = false;
  bool read = forEachLine(path, SIZE_MAX, [&](std::string line, bool) {
    if (line.empty() || isLineEndChar(line[0])) return;
    if (line.back() == '\r') line.pop_back();
    if (inside && (line[0] == '\t' || line[0] == ' ' || line[0] == continuation)) return;
    inside = false;
    if (line.find_first_not_of(" \t") == std::string::npos) return;
    // A line whose first word is an empty quoted name ("") still says something: it stays.
    if (lowerNames.count(corvane::lowerCopy(firstWordOf(line).name))) {
      inside = true;
      return;
    }
    kept += line + "\n";
  });
  if (!read) {
    if (err) *err = path + ": cannot be read";
    return 1;
  }
  if (corvane::replaceLines(path, kept, false, err) != 0) return 1;
  DescriptionIndex& index = descriptionIndexes()[path];
  const bool counter = index.counter, described = index.described;
  index = DescriptionIndex();
  index.counter = counter;
  index.described = described;
  indexText(index, kept);
  remember(path, index);
  return 0;
}

void forgetDescriptions(const std::string& path) {
  descriptionIndexes().erase(path);
}

namespace {

int describeFrom(const DescriptionIndex& index, const std::string& fileName, TicRecord& tic) {
  corvane::w_log('O', "getDesc OK for file: %s", fileName.c_str());
  auto found = index.entries.find(corvane::lowerCopy(fileName));
  if (found == index.entries.end()) return 1;
  tic.desc.insert(tic.desc.end(), found->second.begin(), found->second.end());
  return 0;
}

}  // namespace

int getDesc(const corvane::Config& config, const std::string& path, const std::string& fileName,
            TicRecord& tic) {
  bool counter = hasCounter(config);
  DescriptionIndex* index = currentIndex(path, &counter, true);
  return index ? describeFrom(*index, fileName, tic) : 1;
}

int AreaDescriptions::get(const std::string& fileName, TicRecord& tic) {
  // Looked up each time: what is held of the file may have been dropped by the bound since.
  DescriptionIndex* index = checked_ ? heldIndex(path_) : nullptr;
  if (!index) {
    bool counter = hasCounter(config_);
    index = currentIndex(path_, &counter, true);
    checked_ = index != nullptr;
  }
  return index ? describeFrom(*index, fileName, tic) : 1;
}

std::optional<uint32_t> AreaDescriptions::downloads(const std::string& fileName) const {
  // An entry added since is read at the next get.
  const DescriptionIndex* index = checked_ ? heldIndex(path_) : nullptr;
  if (!index) return std::nullopt;
  auto found = index->downloads.find(corvane::lowerCopy(fileName));
  if (found == index->downloads.end()) return std::nullopt;
  return found->second;
}

int AreaDescriptions::add(const std::string& fileName, const std::vector<std::string>& lines,
                          std::string* err) {
  checked_ = false;  // an entry written beside another change is seen at the next look-up
  return addDescription(config_, path_, fileName, lines, err);
}

std::vector<std::string> vanishedDescriptions(const std::string& path,
                                              const std::unordered_set<std::string>& present) {
  DescriptionIndex* index = currentIndex(path, nullptr, true);
  if (!index) return {};
  const std::vector<std::string>* names = &index->firstNames;
  DescriptionIndex whole;
  if (index->namesCut) {
    forEachLine(path, SIZE_MAX,
                [&](const std::string& line, bool) { noteFirstName(whole, line, true); });
    names = &whole.firstNames;
  }
  std::vector<std::string> gone;
  std::unordered_set<std::string> seen;
  for (const std::string& name : *names) {
    std::string key = corvane::lowerCopy(name);
    if (!present.count(key) && seen.insert(key).second) gone.push_back(name);
  }
  return gone;
}

}  // namespace movra
