// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/config_edit.h"

#include <errno.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "corvane/config_line_reader.h"
#include "corvane/config_statements.h"
#include "corvane/config_words.h"
#include "corvane/file_descriptor.h"
#include "corvane/files.h"
#include "corvane/strings.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Far more than any configuration needs, as the reader allows.
constexpr int64_t kMaxConfigFile = 64 << 20;

// The reader drops a byte-order mark; its offsets count from after it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

int fail(std::string* err, const std::string& path, const std::string& cause) {
  if (err != nullptr) *err = path + ": " + cause;
  return -1;
}

int failErrno(std::string* err, const std::string& path, int errnum) {
  return fail(err, path, std::generic_category().message(errnum));
}

// Opens `path` for reading and writing (so that a file we may not change is refused before any
// work) and reads it whole.
int readForUpdate(const std::string& path, std::string* content, std::string* err) {
  FileMetadata meta;
  FileDescriptor fd(openRegularFile(path, &meta, FileAccess::kReadWrite));
  if (fd.get() < 0) {
    if (errno == EINVAL) return fail(err, path, "is not a regular file");
    return failErrno(err, path, errno);
  }
  if (meta.size > kMaxConfigFile) return fail(err, path, "is too large for a configuration file");
  content->clear();
  unsigned char buf[1 << 16];
  for (;;) {
    const ssize_t n = readSome(fd.get(), buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) return failErrno(err, path, errno);
    content->append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
  }
  return 0;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// A word of a configuration line as written: its bytes [begin, end) and its text with the quotes
// taken out (variables are left as written).
struct RawWord {
  size_t begin = 0;
  size_t end = 0;
  std::string text;
};

// Splits `line` at blanks and tabs outside quotes, as splitConfigWords does, up to a comment.
std::vector<RawWord> rawWords(std::string_view line) {
  std::vector<RawWord> words;
  size_t pos = 0;
  for (;;) {
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    if (pos >= line.size() || line[pos] == '#') return words;
    RawWord word;
    word.begin = pos;
    bool inQuotes = false;
    while (pos < line.size() && (inQuotes || !isBlank(line[pos]))) {
      const char c = line[pos];
      if (c == '"') {
        inQuotes = !inQuotes;
        ++pos;
        continue;
      }
      if (c == '$' && pos + 1 < line.size() && line[pos + 1] == '$') {
        // "$$" is a literal "$": what follows it is no reference.
        word.text.append("$$");
        pos += 2;
        continue;
      }
      if (c == '$' && pos + 1 < line.size() && line[pos + 1] == '{') {
        // "${NAME}" is one reference even if blanks stand inside the braces.
        const size_t close = line.find('}', pos + 2);
        const size_t stop = close == std::string_view::npos ? line.size() : close + 1;
        word.text.append(line.substr(pos, stop - pos));
        pos = stop;
        continue;
      }
      word.text.push_back(c);
      ++pos;
    }
    word.end = pos;
    words.push_back(std::move(word));
  }
}

// The FileArea options that take the next word as their value.
bool takesValue(std::string_view option) {
  for (const char* name : {"-a", "-d", "-g", "-readLevel", "-writeLevel"}) {
    if (iequals(option, name)) return true;
  }
  return false;
}

bool isSubscriberOption(std::string_view word) {
  for (const char* name : subscriberOptionNames()) {
    if (iequals(word, name)) return true;
  }
  return false;
}

std::string leadingBlanks(const std::string& text) {
  size_t n = 0;
  while (n < text.size() && isBlank(text[n])) ++n;
  return text.substr(0, n);
}

// Why `line` would not read back as one configuration line (holding `words`, when given), or
// empty. Variables are taken as defined: the check is about what movra wrote, and the values it
// writes have every "$" escaped.
std::string readBackError(const std::string& line, const std::vector<std::string>& words) {
  for (char c : line) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t') return "a new line would hold a control character";
  }
  std::vector<ConfigWord> read;
  WordError error;
  const VariableLookup anyValue = [](std::string_view) { return std::optional<std::string>(""); };
  if (!splitConfigWords(line, anyValue, &read, &error)) return "a new line would not read back";
  if (words.empty()) return "";
  bool same = read.size() == words.size();
  for (size_t i = 0; same && i < words.size(); ++i) same = read[i].text == words[i];
  return same ? "" : "a new line would not read back as written";
}

}  // namespace

ConfigEditResult ConfigFileEditor::open(const std::string& fileName, std::string* err) {
  fileName_ = fileName;
  content_.clear();
  edits_.clear();
  appended_.clear();
  if (lock_.acquire(fileName, err) != 0) return ConfigEditResult::kConfigEditFailed;
  if (readForUpdate(fileName, &content_, err) != 0) {
    lock_.release();
    return ConfigEditResult::kConfigEditFailed;
  }
  return ConfigEditResult::kConfigEdited;
}

ConfigEditResult ConfigFileEditor::openMaking(const std::string& fileName, const std::string& like,
                                              std::string* err) {
  FileMetadata model;
  const unsigned permissions = getFileMetadata(like, &model) ? model.permissions & 0777 : 0600;
  FileDescriptor made(createNewFile(fileName, permissions));
  if (made.get() < 0 && errno != EEXIST) {
    failErrno(err, fileName, errno);
    return ConfigEditResult::kConfigEditFailed;
  }
  if (made.get() >= 0 && made.close() != 0) {
    failErrno(err, fileName, errno);
    return ConfigEditResult::kConfigEditFailed;
  }
  return open(fileName, err);
}

void ConfigFileEditor::append(std::string line, std::vector<std::string> words) {
  appended_.push_back({std::move(line), std::move(words)});
}

ConfigEditResult ConfigFileEditor::commit(std::string* err) {
  struct Unlock {
    EditLock& lock;
    ~Unlock() { lock.release(); }
  } unlock{lock_};
  const std::string& content = content_;
  const std::string& fileName = fileName_;
  for (const ConfigLineEdit& edit : edits_) {
    for (const std::string& line : edit.lines) {
      if (std::string why = readBackError(line, {}); !why.empty()) {
        fail(err, fileName, why + ": " + line);
        return ConfigEditResult::kConfigEditFailed;
      }
    }
  }
  for (const Appended& added : appended_) {
    if (std::string why = readBackError(added.line, added.words); !why.empty()) {
      fail(err, fileName, why + ": " + added.line);
      return ConfigEditResult::kConfigEditFailed;
    }
  }
  const size_t base = content.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  const size_t firstEnd = content.find('\n');
  const std::string_view fileEol =
      firstEnd != std::string::npos && firstEnd > 0 && content[firstEnd - 1] == '\r' ? "\r\n"
                                                                                     : "\n";
  std::sort(edits_.begin(), edits_.end(),
            [](const ConfigLineEdit& a, const ConfigLineEdit& b) { return a.start < b.start; });
  const size_t size = content.size();
  std::string out;
  out.reserve(size + 64 * (edits_.size() + appended_.size()));
  size_t pos = 0;
  for (const ConfigLineEdit& edit : edits_) {
    const size_t at = base + static_cast<size_t>(edit.start);
    if (edit.start < 0 || at < pos || at > size ||
        content.compare(at, edit.text.size(), edit.text) != 0) {
      fail(err, fileName, "changed while it was being edited");
      return ConfigEditResult::kConfigEditStale;
    }
    // The line's own end: LF, CR LF, or none (a last line, perhaps ending in a lone CR).
    const size_t after = at + edit.text.size();
    std::string_view ending;
    size_t next;
    if (after < size && content[after] == '\n') {
      ending = "\n";
      next = after + 1;
    } else if (after + 1 < size && content[after] == '\r' && content[after + 1] == '\n') {
      ending = "\r\n";
      next = after + 2;
    } else if (after == size || (after + 1 == size && content[after] == '\r')) {
      ending = fileEol;
      next = size;
    } else {
      fail(err, fileName, "changed while it was being edited");
      return ConfigEditResult::kConfigEditStale;
    }
    out.append(content, pos, at - pos);
    for (const std::string& line : edit.lines) {
      out += line;
      out += ending;
    }
    pos = next;
  }
  out.append(content, pos, std::string::npos);
  if (!appended_.empty()) {
    // A last line without its line end would run into the first new line.
    if (out.size() > base && out.back() != '\n') {
      if (out.back() == '\r') out.pop_back();
      out += fileEol;
    }
    for (const Appended& added : appended_) {
      out += added.line;
      out += fileEol;
    }
  }
  if (replaceFileContent(fileName, out, true, err) != 0) return ConfigEditResult::kConfigEditFailed;
  return ConfigEditResult::kConfigEdited;
}

ConfigEditResult applyConfigLineEdits(const std::string& fileName,
                                      std::vector<ConfigLineEdit> edits, std::string* err) {
  ConfigFileEditor editor;
  if (editor.open(fileName, err) != ConfigEditResult::kConfigEdited)
    return ConfigEditResult::kConfigEditFailed;
  for (ConfigLineEdit& edit : edits) editor.replace(std::move(edit));
  return editor.commit(err);
}

int DelLinkFromString(std::string& line, const Addr& address) {
  const std::vector<RawWord> words = rawWords(line);
  // Byte ranges to take out: the one blank or tab before the address up to the end of its last
  // option. What follows keeps its own blanks, and an address appended with one blank (as a
  // subscription adds it) comes off leaving the line as it was before.
  std::vector<std::pair<size_t, size_t>> cut;
  // Words 0 to 2 are the keyword, the area name and the directory.
  for (size_t i = 3; i < words.size(); ++i) {
    const std::string& word = words[i].text;
    if (!word.empty() && word[0] == '-') {
      if (takesValue(word)) ++i;
      continue;
    }
    Addr found;
    if (!string2addr(word, &found) || addrComp(found, address) != 0) continue;
    size_t last = i;
    while (last + 1 < words.size() && isSubscriberOption(words[last + 1].text)) ++last;
    cut.emplace_back(words[i].begin - 1, words[last].end);
    i = last;
  }
  if (cut.empty()) return 0;
  std::string result;
  result.reserve(line.size());
  size_t pos = 0;
  for (const auto& [from, to] : cut) {
    result.append(line, pos, from - pos);
    pos = to;
  }
  result.append(line, pos, std::string::npos);
  line = std::move(result);
  return static_cast<int>(cut.size());
}

int Changepause(const std::string& fileName, Link& link, int opt, int type, std::string* err) {
  auto refuse = [&](const std::string& cause) {
    if (err != nullptr) *err = cause;
    return 0;
  };
  if (opt != 0 || type == 0) return refuse("Changepause: unknown mode");
  ConfigLineReader reader;
  std::string readErr;
  ReadStatus status = reader.open(fileName, &readErr);
  if (status == ReadStatus::kNotFound) return refuse(fileName + ": not found");
  if (status != ReadStatus::kLine) return refuse(readErr);

  std::optional<ConfigLine> linkLine, firstSetting, pauseLine;
  bool blockEnded = false;
  ConfigLine line;
  while ((status = reader.next(&line, &readErr)) == ReadStatus::kLine) {
    const std::string& keyword = line.words[0].text;
    if (iequals(keyword, "Link")) {
      if (linkLine) {
        blockEnded = true;
        break;
      }
      Addr found;
      if (line.words.size() >= 2 && string2addr(line.words[1].text, &found) &&
          addrComp(found, link.address) == 0) {
        linkLine = line;
      }
      continue;
    }
    if (!linkLine) continue;
    if (!firstSetting) firstSetting = line;
    if (iequals(keyword, "pauseFlags")) pauseLine = line;
  }
  if (status == ReadStatus::kEnd) blockEnded = true;
  reader.close();
  if (!linkLine) {
    return refuse(status == ReadStatus::kError ? readErr
                                               : fileName + ": no Link " + aka2str(link.address));
  }
  if (!blockEnded) return refuse(readErr);

  const int flags = link.pauseFlags ^ type;
  const std::string value = std::to_string(flags);
  ConfigLineEdit edit;
  std::string editFile;
  if (pauseLine) {
    editFile = pauseLine->file;
    edit.start = pauseLine->start;
    edit.text = pauseLine->text;
    std::string changed = pauseLine->text;
    const std::vector<RawWord> words = rawWords(changed);
    if (words.size() >= 2) {
      changed.replace(words[1].begin, words[1].end - words[1].begin, value);
    } else {
      changed.insert(words[0].end, " " + value);
    }
    edit.lines = {changed};
  } else {
    editFile = linkLine->file;
    edit.start = linkLine->start;
    edit.text = linkLine->text;
    const std::string indent = leadingBlanks(firstSetting ? firstSetting->text : linkLine->text);
    edit.lines = {linkLine->text, indent + "pauseFlags " + value};
  }
  std::string writeErr;
  if (applyConfigLineEdits(editFile, {edit}, &writeErr) != ConfigEditResult::kConfigEdited)
    return refuse(writeErr);
  link.pauseFlags = flags;
  return 1;
}

}  // namespace corvane
