// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/config_line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "corvane/config_vars.h"
#include "corvane/paths.h"
#include "corvane/strings.h"

namespace corvane {

namespace fs = std::filesystem;

namespace {

enum class LoadResult { kOk, kMissing, kError };

// Far more than any configuration needs; refused so that a mistaken include cannot eat memory.
constexpr uintmax_t kMaxConfigFile = 64 << 20;

}  // namespace

// One open file. The stack holds it by pointer, so the references next() and directive() keep to
// it survive the stack growing when an include is pushed.
struct ConfigLineReader::Source {
  std::string name;
  std::string identity;  // canonical path, for include loops
  // Read block by block: a hub's configuration of tens of megabytes is never held whole.
  std::ifstream in;
  uintmax_t unread = 0;  // of the size the file had when it was opened
  std::string buffer;    // buffer[pos..] is read and not delivered yet
  size_t pos = 0;
  long offset = 0;  // of buffer[0] in the file's text (after a byte-order mark)
  unsigned lineNumber = 0;
  // One entry per open "if": whether its current branch is taken, and the line it began on.
  struct Branch {
    bool taken;
    // Whether the text around the "if" was itself taken; while false, neither this branch nor its
    // "else" is.
    bool parentActive;
    bool seenElse;
    // A whole copy, since the caller's line has long been overwritten when a missing "endif" is
    // noticed.
    ConfigLine line;
  };
  std::vector<Branch> branches;

  // Opens the file and reads its first block.
  LoadResult open(const std::string& fileName, std::string* cause);
  // Appends the next block of the file to what is left in the buffer; false on a read error.
  bool readBlock();
  // Both tests are needed: a used-up buffer may only mean that the next block is still to be read.
  bool atEnd() const { return pos >= buffer.size() && unread == 0; }
};

// On failure `cause` gets the bare reason; push() puts the file name before it. An empty file
// opens normally and is at its end at once.
LoadResult ConfigLineReader::Source::open(const std::string& fileName, std::string* cause) {
  std::error_code ec;
  fs::file_status status = fs::status(fileName, ec);
  if (!fs::exists(status)) {
    *cause = std::strerror(ENOENT);
    return LoadResult::kMissing;
  }
  if (!fs::is_regular_file(status)) {
    *cause = fs::is_directory(status) ? "is a directory" : "is not a regular file";
    return LoadResult::kError;
  }
  uintmax_t size = fs::file_size(fileName, ec);
  if (ec || size > kMaxConfigFile) {
    *cause = ec ? ec.message() : "is too large for a configuration file";
    return LoadResult::kError;
  }
  in.open(fileName, std::ios::binary);
  if (!in) {
    *cause = std::strerror(errno);
    return LoadResult::kError;
  }
  // No more than this is read later, so a file that grows meanwhile still keeps to the size limit.
  unread = size;
  if (!readBlock()) {
    *cause = "read error";
    return LoadResult::kError;
  }
  // A byte-order mark some editors write says nothing a configuration needs.
  if (buffer.rfind("\xEF\xBB\xBF", 0) == 0) buffer.erase(0, 3);
  return LoadResult::kOk;
}

// Drops the delivered bytes first, so pos is 0 afterwards and positions taken in the buffer before
// the call no longer hold. offset grows by the same amount, so that offset + pos still names the
// same byte: 0 and 60000 become 60000 and 0.
bool ConfigLineReader::Source::readBlock() {
  constexpr uintmax_t kBlock = 64 << 10;
  buffer.erase(0, pos);
  offset += static_cast<long>(pos);
  pos = 0;
  const size_t kept = buffer.size();
  const size_t wanted = static_cast<size_t>(std::min(kBlock, unread));
  buffer.resize(kept + wanted);
  in.read(buffer.data() + kept, static_cast<std::streamsize>(wanted));
  const size_t got = static_cast<size_t>(in.gcount());
  buffer.resize(kept + got);
  unread = got < wanted ? 0 : unread - got;  // a file cut short ends where it ends
  // Meeting the end early sets the stream's eof and fail bits but not bad, so a shortened file is
  // no error.
  return !in.bad();
}

namespace {

// Column of the first byte no text file holds, or npos.
size_t binaryColumn(std::string_view text) {
  constexpr uint64_t kEach20 = 0x2020202020202020, kEach80 = 0x8080808080808080;
  for (size_t i = 0; i < text.size();) {
    if (i + 8 <= text.size()) {
      // Eight bytes at once: with no byte below 0x20 (a tab is one) no top bit is left here.
      uint64_t eight;
      std::memcpy(&eight, text.data() + i, 8);
      // A byte below 0x20 borrows and gets its top bit set, while ~eight masks out bytes from 0x80
      // up, so UTF-8 text passes: 0x41 gives 0x21, 0x01 gives 0xE1. A borrow can also mark the
      // byte after a low one, which is why a hit is only a reason to look closer.
      if (!((eight - kEach20) & ~eight & kEach80)) {
        i += 8;
        continue;
      }
    }
    // Eight bytes with a hit, or the last few of the text, are judged one by one; tabs and
    // carriage returns pass here.
    for (size_t end = std::min(i + 8, text.size()); i < end; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c < 0x20 && c != '\t' && c != '\r') return i;
    }
  }
  return std::string_view::npos;
}

// A bare name such as "main.cfg" has no parent path and gives ".", so that a relative include can
// be joined to the result.
std::string directoryOf(const std::string& file) {
  fs::path parent = fs::path(file).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

// A column past the end puts the caret just after the text. Tabs are copied into the caret line so
// that both lines widen alike.
std::string formatConfigError(const std::string& file, unsigned lineNumber, const std::string& text,
                              size_t column, const std::string& message) {
  std::string shown;
  for (char c : text) {  // keep the caret under the word, whatever the line holds
    unsigned char u = static_cast<unsigned char>(c);
    shown.push_back(u < 0x20 && c != '\t' ? '?' : c);
  }
  std::string caret;
  for (size_t i = 0; i < column && i < shown.size(); ++i)
    caret.push_back(shown[i] == '\t' ? '\t' : ' ');
  return file + ":" + std::to_string(lineNumber) + ": " + message + "\n" + shown + "\n" + caret +
         "^\n";
}

std::string formatConfigError(const ConfigLine& line, size_t column, const std::string& message) {
  return formatConfigError(line.file, line.lineNumber, line.text, column, message);
}

// `start` and `end` do not count a byte-order mark, so its three bytes are added back when the
// file has one. The range includes the line end, which is cut off again.
std::string rereadConfigLine(const std::string& file, long start, long end) {
  std::ifstream in(file, std::ios::binary);
  char mark[3] = {};
  in.read(mark, sizeof mark);
  const long base = in.gcount() == 3 && std::string_view(mark, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  // A file shorter than three bytes has left the stream failed, and a failed stream would not
  // seek.
  in.clear();
  in.seekg(base + start);
  std::string text(static_cast<size_t>(std::max(end - start, 0L)), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // After a short read only the bytes that arrived are kept; a file that could not be opened gives
  // none.
  text.resize(in ? text.size() : static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

bool checkConfigLineLength(ConfigLine* line, std::string* err) {
  if (line->text.size() <= kMaxConfigLine) return true;
  line->text.resize(160);  // enough to show which line it is
  *err =
      formatConfigError(*line, 0, "line longer than " + std::to_string(kMaxConfigLine) + " bytes");
  return false;
}

// Defined here, where Source is complete: destroying the unique_ptrs in stack_ needs its full
// definition.
ConfigLineReader::ConfigLineReader() = default;
ConfigLineReader::~ConfigLineReader() = default;

// The returned function refers to this reader and must not outlive it; it sees the variables as
// they are at each call. It also raises lineDepth_ to the depth of the deepest variable used,
// which is how a "set" line learns how deep its own value is.
VariableLookup ConfigLineReader::lookup() const {
  return [this](std::string_view name) -> std::optional<std::string> {
    auto it = variables_.find(std::string(name));
    if (it != variables_.end()) {
      auto depth = depths_.find(it->first);
      // A variable without an entry, as configDir is until a "set" line replaces it, counts as
      // depth 0.
      if (depth != depths_.end()) lineDepth_ = std::max(lineDepth_, depth->second);
      return it->second;
    }
    if (auto value = getvar(name)) return value;
    if (const char* env = std::getenv(std::string(name).c_str())) return std::string(env);
    return std::nullopt;
  };
}

ReadStatus ConfigLineReader::open(const std::string& fileName, std::string* err) {
  stack_.clear();
  variables_.clear();
  depths_.clear();
  variables_["configDir"] = directoryOf(absolutePath(fileName));
  return push(fileName, err);
}

void ConfigLineReader::close() {
  stack_.clear();
}

ReadStatus ConfigLineReader::push(const std::string& fileName, std::string* err) {
  auto source = std::make_unique<Source>();
  source->name = fileName;
  source->identity = resolvedPath(fileName);
  if (source->identity.empty()) source->identity = fileName;
  std::string cause;
  LoadResult loaded = source->open(fileName, &cause);
  if (loaded != LoadResult::kOk) {
    if (stack_.empty() && loaded == LoadResult::kMissing) return ReadStatus::kNotFound;
    *err = fileName + ": " + cause + "\n";
    return ReadStatus::kError;
  }
  stack_.push_back(std::move(source));
  return ReadStatus::kLine;
}

// The top file's branches are enough, because an include is followed only where its includer is
// active. Needs a file on the stack.
bool ConfigLineReader::active() const {
  const auto& branches = stack_.back()->branches;
  return branches.empty() || (branches.back().taken && branches.back().parentActive);
}

ReadStatus ConfigLineReader::directive(const ConfigLine& line, bool* handled, std::string* err) {
  *handled = true;
  const std::vector<ConfigWord>& w = line.words;
  const std::string& keyword = w[0].text;
  auto& branches = stack_.back()->branches;
  auto fail = [&](size_t index, const std::string& message) {
    size_t column = index < w.size() ? w[index].column : line.text.size();
    *err = formatConfigError(line, column, message);
    return ReadStatus::kError;
  };
  if (iequals(keyword, "if")) {
    if (w.size() != 4 || (w[2].text != "==" && w[2].text != "!=")) {
      return fail(1, "expected \"if VALUE == VALUE\" or \"if VALUE != VALUE\"");
    }
    bool equal = iequals(w[1].text, w[3].text);
    bool parentActive = active();
    branches.push_back({w[2].text == "==" ? equal : !equal, parentActive, false, line});
    return ReadStatus::kLine;
  }
  if (iequals(keyword, "else") || iequals(keyword, "endif")) {
    if (w.size() != 1) return fail(1, "unexpected word after \"" + keyword + "\"");
    if (branches.empty()) return fail(0, "\"" + keyword + "\" without \"if\"");
    if (iequals(keyword, "endif")) {
      branches.pop_back();
    } else {
      if (branches.back().seenElse) return fail(0, "second \"else\" for one \"if\"");
      branches.back().seenElse = true;
      branches.back().taken = !branches.back().taken;
    }
    return ReadStatus::kLine;
  }
  if (!active()) return ReadStatus::kLine;  // skipped branch: only nesting matters
  if (iequals(keyword, "set")) {
    if (w.size() != 3) return fail(w.size() < 3 ? w.size() : 3, "expected \"set NAME VALUE\"");
    if (lineDepth_ >= kMaxVariableDepth) {
      return fail(2, "variables set from variables more than " + std::to_string(kMaxVariableDepth) +
                         " levels deep");
    }
    variables_[w[1].text] = w[2].text;
    depths_[w[1].text] = lineDepth_ + 1;
    return ReadStatus::kLine;
  }
  if (iequals(keyword, "include")) {
    if (w.size() != 2) return fail(w.size() < 2 ? 1 : 2, "expected \"include FILE\"");
    fs::path target(w[1].text);
    // Not by is_relative alone, which mingw's std::filesystem says of a \\server\share path.
    if (absoluteRootLength(w[1].text) == 0 && target.is_relative()) {
      target = fs::path(directoryOf(line.file)) / target;
    }
    std::string identity = resolvedPath(target.string());
    if (identity.empty()) identity = target.string();
    for (const auto& open : stack_) {
      if (open->identity == identity) return fail(1, "include loop: \"" + w[1].text + "\"");
    }
    if (stack_.size() >= kMaxIncludeDepth) {
      return fail(1,
                  "includes nested more than " + std::to_string(kMaxIncludeDepth) + " files deep");
    }
    std::string cause;
    ReadStatus status = push(target.string(), &cause);
    if (status != ReadStatus::kLine) {
      return fail(1, "cannot read include file: " + cause.substr(0, cause.size() - 1));
    }
    return ReadStatus::kLine;
  }
  *handled = false;
  return ReadStatus::kLine;
}

// Loops until a line is left for the caller. `line` doubles as work space: blank, skipped and
// preprocessing lines overwrite it too, and after an error in a line it holds that line.
ReadStatus ConfigLineReader::next(ConfigLine* line, std::string* err) {
  while (!stack_.empty()) {
    Source& source = *stack_.back();
    size_t newline = source.buffer.find('\n', source.pos);
    // Read on until the line is whole, the file ends, or the line is longer than any may be.
    while (newline == std::string::npos && source.unread > 0 &&
           source.buffer.size() - source.pos <= kMaxConfigLine + 1) {
      // readBlock() moves the undelivered bytes to the front, so the search resumes at the first
      // new byte instead of scanning a long line again.
      const size_t scanned = source.buffer.size() - source.pos;
      if (!source.readBlock()) {
        *err = source.name + ": read error\n";
        return ReadStatus::kError;
      }
      newline = source.buffer.find('\n', scanned);
    }
    if (source.atEnd()) {
      // Checked before returning to the includer: an "if" has to end in the file it began in.
      if (!source.branches.empty()) {
        const ConfigLine& open = source.branches.back().line;
        *err = formatConfigError(open, 0, "\"if\" without \"endif\"");
        return ReadStatus::kError;
      }
      stack_.pop_back();
      continue;
    }
    size_t begin = source.pos;
    size_t stop = newline == std::string::npos ? source.buffer.size() : newline;
    // A last line without a line end leaves pos at the buffer's end.
    source.pos = newline == std::string::npos ? stop : newline + 1;
    ++source.lineNumber;

    // Filled in place: the caller's line keeps its buffers from one line to the next.
    ConfigLine& current = *line;
    current.text.assign(source.buffer, begin, stop - begin);
    if (!current.text.empty() && current.text.back() == '\r') current.text.pop_back();
    current.file = source.name;
    current.lineNumber = source.lineNumber;
    current.start = source.offset + static_cast<long>(begin);
    current.end = source.offset + static_cast<long>(source.pos);

    // A line the loop above gave up on has more than kMaxConfigLine bytes even after losing a
    // '\r', so it always fails here and is not delivered in pieces.
    if (!checkConfigLineLength(&current, err)) return ReadStatus::kError;
    size_t bad = binaryColumn(current.text);
    if (bad != std::string_view::npos) {
      *err = formatConfigError(current, bad, "binary data in configuration file");
      return ReadStatus::kError;
    }
    // Lines of a skipped branch are split leniently: they only need to show their keyword.
    VariableLookup lookup =
        active() ? this->lookup() : [](std::string_view) { return std::optional<std::string>(""); };
    WordError wordError;
    // Reset before the split, whose look-ups raise it.
    lineDepth_ = 0;
    if (!splitConfigWords(current.text, lookup, &current.words, &wordError)) {
      if (active()) {
        *err = formatConfigError(current, wordError.column, wordError.message);
        return ReadStatus::kError;
      }
      continue;
    }
    if (current.words.empty()) continue;
    bool handled = false;
    ReadStatus status = directive(current, &handled, err);
    if (status != ReadStatus::kLine) return status;
    // Lines of a skipped branch went to directive() for their nesting only and are not delivered.
    if (handled || !active()) continue;
    return ReadStatus::kLine;
  }
  return ReadStatus::kEnd;
}

}  // namespace corvane
