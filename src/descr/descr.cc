#include "descr/descr.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "corvane/charset.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "msgbase/file_io.h"

namespace movra {
namespace {

constexpr size_t kNameField = 12;
constexpr size_t kLineWidth = 78;

bool hasCounter(const corvane::Config& config) {
  return config.downloadCounter && config.downloadCounterDigits >= 1 &&
         config.downloadCounterDigits <= 9;
}

std::string namePart(const corvane::Config& config, const std::string& fileName) {
  std::string name = fileName;
  applyNameCase(config, name);
  if (name.size() < kNameField) name.resize(kNameField, ' ');
  if (hasCounter(config)) {
    name += " [" + padString(static_cast<size_t>(config.downloadCounterDigits), '0') + "]";
  }
  return name;
}

std::string continuationLine(const corvane::Config& config, const std::string& text) {
  std::string prefix = config.descPrefix.empty() ? " " : config.descPrefix;
  return padString(static_cast<size_t>(config.descIndent - 1), ' ') + prefix + text + "\n";
}

bool isLineEndChar(char c) {
  return c == '\r' || c == '\n';
}

std::string firstWord(const std::string& line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  size_t end = line.find_first_of(" \t", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Reads `path` line by line, without line ends; false when it cannot be opened.
template <typename Visit>
bool forEachLine(const std::string& path, size_t maxLine, Visit visit) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::string line;
  int c;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF || any) {
    if (c == EOF || c == '\n' || line.size() == maxLine) {
      if (c != EOF && c != '\n') std::ungetc(c, file);
      visit(line);
      line.clear();
      any = false;
      if (c == EOF) break;
      continue;
    }
    line.push_back(static_cast<char>(c));
    any = true;
  }
  std::fclose(file);
  return true;
}

// What a description file holds, as far as removeDescription cares: the first word of every
// line (a superset of the names it would remove) and whether a rewrite would tidy anything.
struct NameIndex {
  std::unordered_set<std::string> words;
  bool untidy = false;
  off_t size = -1;
  struct timespec mtime {};
};

std::unordered_map<std::string, NameIndex>& nameIndexes() {
  static std::unordered_map<std::string, NameIndex> indexes;
  return indexes;
}

bool sameState(const struct stat& st, const NameIndex& index) {
  return st.st_size == index.size && st.st_mtim.tv_sec == index.mtime.tv_sec &&
         st.st_mtim.tv_nsec == index.mtime.tv_nsec;
}

void indexText(std::string_view text, NameIndex& index) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (line.empty() || line.back() == '\r') index.untidy = true;
    std::string word = firstWord(std::string(line));
    if (word.empty()) {
      index.untidy = true;
      continue;
    }
    index.words.insert(corvane::lowerCopy(word));
  }
}

// Records the file's present size and time after our own change.
void remember(const std::string& path, NameIndex& index) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    nameIndexes().erase(path);
    return;
  }
  index.size = st.st_size;
  index.mtime = st.st_mtim;
}

}  // namespace

bool hasDescription(const std::string& path, const std::string& fileName) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    nameIndexes().erase(path);
    return false;
  }
  NameIndex& index = nameIndexes()[path];
  if (!sameState(st, index)) {
    index = NameIndex();
    std::string text;
    forEachLine(path, SIZE_MAX, [&](const std::string& line) { text += line + "\n"; });
    indexText(text, index);
    remember(path, index);
  }
  return index.untidy || index.words.count(corvane::lowerCopy(fileName)) > 0;
}

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr("!@#$%^&()~`'-_{}.", c) != nullptr);
}

bool isShortName(const std::string& name) {
  bool upper = false, lower = false;
  for (char c : name) {
    if (!isNameChar(c)) return false;
    upper = upper || (c >= 'A' && c <= 'Z');
    lower = lower || (c >= 'a' && c <= 'z');
  }
  size_t dot = name.find('.');
  if (dot != std::string::npos && name.find('.', dot + 1) != std::string::npos) return false;
  size_t before = dot == std::string::npos ? name.size() : dot;
  size_t after = dot == std::string::npos ? 0 : name.size() - dot - 1;
  return before <= 8 && after <= 3 && !(upper && lower);
}

std::string& applyNameCase(const corvane::Config& config, std::string& name) {
  int rule = isShortName(name) ? config.shortNameCase : config.longNameCase;
  if (rule == 0) corvane::strLower(name);
  if (rule == 1) corvane::strUpper(name);
  return name;
}

std::string padString(size_t length, char c) {
  return std::string(length, c);
}

int addDescription(corvane::Config& config, const std::string& path, const std::string& fileName,
                   const std::vector<std::string>& lines) {
  if (config.descIndent == 0) config.descIndent = 1;
  std::string name = namePart(config, fileName);
  bool alone =
      fileName.size() > kNameField && !lines.empty() && lines[0].size() + name.size() > kLineWidth;
  std::string entry = name;
  if (alone || lines.empty()) entry += "\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (!config.inCharsetTable.empty()) corvane::recodeToInternalCharset(line);
    entry += (i == 0 && !alone) ? " " + line + "\n" : continuationLine(config, line);
  }
  // One write of the whole entry, so that a reader never sees half of it.
  struct stat before {};
  auto known = nameIndexes().find(path);
  bool current = known != nameIndexes().end() && stat(path.c_str(), &before) == 0 &&
                 sameState(before, known->second);
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (!file) return 1;
  bool ok = std::fwrite(entry.data(), 1, entry.size(), file) == entry.size();
  ok = std::fclose(file) == 0 && ok;
  if (current) {
    indexText(entry, known->second);
    remember(path, known->second);
  }
  return ok ? 0 : 1;
}

int removeDescription(const corvane::Config& config, const std::string& path,
                      const std::string& fileName) {
  char continuation = config.descPrefix.empty() ? '>' : config.descPrefix[0];
  std::string kept;
  bool inside = false;
  bool read = forEachLine(path, SIZE_MAX, [&](std::string line) {
    if (line.empty() || isLineEndChar(line[0])) return;
    if (line.back() == '\r') line.pop_back();
    if (inside && (line[0] == '\t' || line[0] == ' ' || line[0] == continuation)) return;
    inside = false;
    std::string word = firstWord(line);
    if (word.empty()) return;
    if (corvane::iequals(word, fileName)) {
      inside = true;
      return;
    }
    kept += line + "\n";
  });
  if (!read) return 1;
  if (corvane::replaceFileContent(path, kept, false) != 0) return 1;
  NameIndex& index = nameIndexes()[path];
  index = NameIndex();
  indexText(kept, index);
  remember(path, index);
  return 0;
}

int getDesc(const corvane::Config& config, const std::string& path, const std::string& fileName,
            TicRecord& tic) {
  bool found = false, inside = false;
  bool read = forEachLine(path, 1023, [&](std::string line) {
    if (line.empty() || isLineEndChar(line[0])) return;
    if (line.back() == '\r') line.pop_back();
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (inside && (line[0] == '\t' || line[0] == ' ' || line[0] == '>')) {
      tic.desc.emplace_back(corvane::stripLeadingChars(line, " >"));
      return;
    }
    inside = false;
    std::string word = firstWord(line);
    if (word.empty() || !corvane::iequals(word, fileName)) return;
    size_t start = line.find(word) + word.size();
    if (start < line.size()) {
      std::string rest(corvane::stripLeadingChars(std::string_view(line).substr(start + 1), " "));
      size_t close = rest.find(']');
      if (hasCounter(config) && !rest.empty() && rest[0] == '[' && close != std::string::npos) {
        rest =
            std::string(corvane::stripLeadingChars(std::string_view(rest).substr(close + 1), " "));
      }
      tic.desc.push_back(rest);
    }
    found = true;
    inside = true;
  });
  if (!read) return 1;
  corvane::w_log('O', "getDesc OK for file: %s", fileName.c_str());
  return found ? 0 : 1;
}

}  // namespace movra
