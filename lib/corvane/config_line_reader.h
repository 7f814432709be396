// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Reads a configuration file line by line, following "include" files and handling the
// preprocessing statements ("set", "if", "else", "endif"); delivers every other non-blank line with
// the place it came from, so that callers can report errors and edit the file in place.
//
// A mistaken or hostile file cannot make reading take unbounded time or memory: lines are at most
// kMaxConfigLine bytes, includes nest at most kMaxIncludeDepth files deep, a variable is set from
// variables at most kMaxVariableDepth levels deep, and a line expands to at most
// kMaxExpandedLine bytes. Each is an error naming file and line.
#ifndef CORVANE_CONFIG_LINE_READER_H_
#define CORVANE_CONFIG_LINE_READER_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/config_words.h"

namespace corvane {

constexpr size_t kMaxConfigLine = 64 << 10;
constexpr size_t kMaxIncludeDepth = 16;
constexpr unsigned kMaxVariableDepth = 16;

struct ConfigLine {
  std::string text;               // the line as written, without its line end
  std::vector<ConfigWord> words;  // the line split into words, variables expanded
  std::string file;               // the file the line came from
  unsigned lineNumber = 0;        // from 1
  // Offsets in `file` after any byte-order mark; both 0 for a line that was read from no file.
  long start = 0;  // of the line's first byte
  long end = 0;    // just after the line and its line end
};

enum class ReadStatus {
  kLine,      // `line` holds the next line
  kEnd,       // no more lines
  kNotFound,  // the main file does not exist (only from open)
  kError,     // `err` holds a message naming file and line
};

// "file:line: message", the line itself and a caret under `column`.
std::string formatConfigError(const std::string& file, unsigned lineNumber, const std::string& text,
                              size_t column, const std::string& message);
std::string formatConfigError(const ConfigLine& line, size_t column, const std::string& message);

// False with `err` set when the line is longer than kMaxConfigLine bytes; its text is then cut to
// what shows which line it is.
bool checkConfigLineLength(ConfigLine* line, std::string* err);

// The text of the line that the reader delivered from `file` between `start` and `end`, read
// again: an error found after the load can show its line without every line being held. Empty
// when the file can no longer be read.
std::string rereadConfigLine(const std::string& file, long start, long end);

class ConfigLineReader {
 public:
  ConfigLineReader();
  ~ConfigLineReader();

  // Opens the main file. Sets the variable "configDir" to its directory.
  ReadStatus open(const std::string& fileName, std::string* err);
  ReadStatus next(ConfigLine* line, std::string* err);
  // Closes the files still open before the last line was read, so that an edit can replace them:
  // Windows renames nothing over an open file.
  void close();

  // Expands variables as the reader does: "set" variables first, then the program's
  // variables (setvar), then the environment.
  VariableLookup lookup() const;

 private:
  struct Source;
  ReadStatus push(const std::string& fileName, std::string* err);
  ReadStatus directive(const ConfigLine& line, bool* handled, std::string* err);
  bool active() const;

  std::vector<std::unique_ptr<Source>> stack_;
  std::map<std::string, std::string> variables_;
  // How many "set" lines each variable's value was built through (a value set from no variable
  // is 1), and the deepest variable the current line used.
  std::map<std::string, unsigned> depths_;
  mutable unsigned lineDepth_ = 0;
};

}  // namespace corvane

#endif  // CORVANE_CONFIG_LINE_READER_H_
