// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "peers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "test_support.h"

// Starts external programs, captures what they print, and turns two of their output forms into
// values that tests can compare. The checks for missing programs search PATH, and the one for the
// JAM reader also runs a probe through runProgram, giving a reason as text or an empty string.
// Captured output goes on to one of two strict parsers: a line-by-line reader for message listings
// and a small recursive reader for one-line JSON objects. Both return null on input outside their
// form, so a malformed listing is not mistaken for a shorter one.
extern char** environ;

namespace movra_interop {
namespace {

namespace fs = std::filesystem;

// Walks PATH the way a shell does, with a fixed pair of directories when the variable is unset. An
// empty entry stands for the current directory, so "/bin::/usr/bin" tries /bin, then ".", then
// /usr/bin.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    fs::path candidate = fs::path(dir.empty() ? std::string_view(".") : dir) / program;
    // Directories usually carry the execute bit too, so access() alone would accept a directory
    // named like the program.
    if (access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate)) return true;
  }
  return false;
}

// Joins the absent names with ", " in the order given; an empty result means that each one was
// found.
std::string missingPrograms(std::initializer_list<const char*> programs) {
  std::string missing;
  for (const char* p : programs) {
    if (onPath(p)) continue;
    if (!missing.empty()) missing.append(", ");
    missing.append(p);
  }
  return missing;
}

}  // namespace

// Runs the program to its end and returns its exit code with both outputs. `argv` must hold at
// least the program name, because its first word is used unconditionally.
RunResult runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::vector<std::string> environment = env;
  for (char** e = environ; *e; ++e) {
    std::string_view entry = *e;
    bool replaced = false;
    for (const std::string& added : env) {
      size_t eq = added.find('=');
      // Compares whole names up to "=", so an added NODE_PATH=x drops the inherited NODE_PATH but
      // leaves PATH alone. Dropping it matters because a name that occurs twice in an environment
      // has no dependable value.
      if (entry.substr(0, entry.find('=')) == std::string_view(added).substr(0, eq)) {
        replaced = true;
      }
    }
    if (!replaced) environment.emplace_back(entry);
  }
  // The pointers are taken only once `environment` is complete: growing the vector later could
  // move the strings and leave them dangling. Both arrays end in a null pointer, as posix_spawnp
  // requires.
  std::vector<char*> envp, args;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = argv;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);

  movra_test::ScopedTempDir outputs;
  // Output goes to files instead of pipes, so a child that writes a lot to both streams cannot
  // block on a full pipe while we wait for it.
  std::string outPath = outputs.file("stdout"), errPath = outputs.file("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // An empty standard input makes a child that tries to read get end of file at once instead of
  // waiting on the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  RunResult result;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // exitCode keeps its initial -1 here, which tells a failed start apart from a program that ran
  // and failed.
  if (rc != 0) {
    result.err = "cannot start " + argv[0];
    return result;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Follows the shell's convention: a child killed by SIGKILL (9) gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = movra_test::readFile(outPath);
  result.err = movra_test::readFile(errPath);
  return result;
}

std::string interopFile(const std::string& name) {
  return (fs::path(MOVRA_SOURCE_DIR) / "tests" / "interop" / name).string();
}

std::string crashmailMissing() {
  std::string missing = missingPrograms({"bash", "crashmail", "crashwrite", "python3"});
  if (!missing.empty()) {
    return "not installed: " + missing + " (scripts/interop-deps.sh installs them)";
  }
  return "";
}

// An empty variable counts as unset.
std::string nodeModulesDir() {
  const char* dir = std::getenv("MOVRA_NODE_PATH");
  if (dir && *dir) return dir;
  return interopFile("node_modules");
}

std::string jamReaderMissing() {
  // The probe starts a node process, so its answer is kept for the life of the test process; later
  // changes to PATH or MOVRA_NODE_PATH are not noticed.
  static const std::string why = [] {
    if (!onPath("node")) return std::string("node is not installed (scripts/interop-deps.sh)");
    // Loading the module is the test itself: require() throws when it cannot be found, and node
    // then exits with a nonzero code.
    RunResult probe =
        runProgram({"node", "-e", "require('fidonet-jam')"}, {"NODE_PATH=" + nodeModulesDir()});
    if (probe.exitCode != 0) {
      return "fidonet-jam is not in " + nodeModulesDir() +
             " (scripts/interop-deps.sh installs it; MOVRA_NODE_PATH names another node_modules)";
    }
    return std::string();
  }();
  return why;
}

// GoogleTest finds this by argument-dependent lookup and uses it to show messages in failed
// comparisons, so it must stay in the namespace of CrashmailMessage.
void PrintTo(const CrashmailMessage& m, std::ostream* os) {
  *os << "\n  From: " << m.from << "\n  To: " << m.to << "\n  Subject: " << m.subject
      << "\n  Date: " << m.date << "\n  Attr: " << m.attr;
  if (!m.area.empty()) *os << "\n  Area: " << m.area;
  if (!m.origAddr.empty()) *os << "\n  OrigAddr: " << m.origAddr << "\n  DestAddr: " << m.destAddr;
  for (const std::string& k : m.kludges) *os << "\n  Kludge: " << k;
  *os << "\n  Text:";
  for (const std::string& l : m.text) *os << "\n    " << l;
  *os << "\n";
}

// Reads a listing as header line, fields, "Text:", indented text, and so on for each message, then
// one closing line. `error` is written only on failure and must then point to a string. A listing
// of just "--- 0 message(s)" is valid and gives an empty vector.
std::optional<std::vector<CrashmailMessage>> parseCrashmailList(const std::string& out,
                                                                std::string* error) {
  std::vector<CrashmailMessage> messages;
  bool inText = false, closed = false;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (closed) {
      *error = "output after the closing line: " + line;
      return std::nullopt;
    }
    if (line.rfind("=== message ", 0) == 0) {
      messages.emplace_back();
      inText = false;
      continue;
    }
    if (line.rfind("--- ", 0) == 0) {
      // The count guards against a truncated listing: after two message headers only "--- 2
      // message(s)" is accepted.
      if (line != "--- " + std::to_string(messages.size()) + " message(s)") {
        *error =
            "closing line does not fit " + std::to_string(messages.size()) + " message(s): " + line;
        return std::nullopt;
      }
      closed = true;
      continue;
    }
    if (messages.empty()) {
      *error = "text before the first message: " + line;
      return std::nullopt;
    }
    CrashmailMessage& m = messages.back();
    if (inText) {
      // The two-blank indent keeps body text apart from structure: a tear line "--- x" in a body
      // arrives as "  --- x" and so does not match the closing line. Only these two blanks are
      // removed, so the body's own indentation survives.
      if (line.rfind("  ", 0) != 0) {
        *error = "text line without its indent: " + line;
        return std::nullopt;
      }
      m.text.push_back(line.substr(2));
      continue;
    }
    if (line == "Text:") {
      inText = true;
      continue;
    }
    // The first colon ends the field name, so "OrigAddr: 2:5020/1.0" gives the value "2:5020/1.0"
    // with its own colon intact.
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
      *error = "no field: " + line;
      return std::nullopt;
    }
    std::string field = line.substr(0, colon);
    size_t start = line.find_first_not_of(' ', colon + 1);
    std::string value = start == std::string::npos ? std::string() : line.substr(start);
    // The pointers lead into the current message, so the table is rebuilt for each field line;
    // adding a message may move the earlier ones.
    std::map<std::string, std::string*> fields = {
        {"From", &m.from},         {"To", &m.to},     {"Subject", &m.subject},
        {"Date", &m.date},         {"Attr", &m.attr}, {"OrigAddr", &m.origAddr},
        {"DestAddr", &m.destAddr}, {"Area", &m.area},
    };
    // Kludges may repeat and are collected in order, while a repeated ordinary field overwrites
    // the earlier value.
    if (field == "Kludge") {
      m.kludges.push_back(value);
    } else if (auto it = fields.find(field); it != fields.end()) {
      *it->second = value;
    } else {
      *error = "unknown field: " + line;
      return std::nullopt;
    }
  }
  if (!closed) {
    *error = "no closing line";
    return std::nullopt;
  }
  return messages;
}

namespace {

// Recursive-descent reader over one line, with `pos_` as the only cursor. Methods return false or
// null on a mismatch without restoring it, so a failed parse has to be abandoned. The text is
// viewed, not copied, and must outlive the reader.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}

  std::optional<JsonObject> object() {
    JsonObject result;
    if (!take('{')) return std::nullopt;
    if (take('}')) return finish(result);
    // After a comma another key is required, so {"a":1,} fails at the brace. A repeated key keeps
    // its last value.
    do {
      JsonValue key;
      if (!string(&key)) return std::nullopt;
      if (!take(':')) return std::nullopt;
      JsonValue value;
      // `this->` is needed because the local variable hides the method of the same name.
      if (!this->value(&value)) return std::nullopt;
      result[key.text] = std::move(value);
    } while (take(','));
    if (!take('}')) return std::nullopt;
    return finish(result);
  }

 private:
  std::optional<JsonObject> finish(JsonObject& result) {
    skipBlanks();
    // Anything but blanks after the closing brace rejects the whole line.
    if (pos_ != s_.size()) return std::nullopt;
    return std::move(result);
  }

  void skipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r')) ++pos_;
  }

  // Skips blanks even when the character does not match, which is harmless because blanks between
  // tokens carry no meaning.
  bool take(char c) {
    skipBlanks();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Does not look at what follows the word: "nullx" is read as null, and the caller then fails on
  // the "x".
  bool word(std::string_view w) {
    if (s_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  bool value(JsonValue* v) {
    skipBlanks();
    if (pos_ >= s_.size()) return false;
    char c = s_[pos_];
    if (c == '"') return string(v);
    if (c == '[') {
      ++pos_;
      v->kind = JsonValue::kArray;
      if (take(']')) return true;
      do {
        v->items.emplace_back();
        // Recursion fills the element in place, so arrays may nest. A trailing comma, as in [1,],
        // fails because "]" starts no value.
        if (!value(&v->items.back())) return false;
      } while (take(','));
      return take(']');
    }
    if (word("null")) {
      v->kind = JsonValue::kNull;
      return true;
    }
    for (const char* b : {"true", "false"}) {
      if (word(b)) {
        v->kind = JsonValue::kBool;
        v->text = b;
        return true;
      }
    }
    size_t start = pos_;
    while (pos_ < s_.size() &&
           std::string_view("-+.eE0123456789").find(s_[pos_]) != std::string_view::npos) {
      ++pos_;
    }
    // Nothing was consumed, so the character starts no supported value; a nested object ends up
    // here.
    if (pos_ == start) return false;
    v->kind = JsonValue::kNumber;
    // Numbers stay text, so 1.50 remains "1.50" and no precision is lost.
    v->text = std::string(s_.substr(start, pos_ - start));
    return true;
  }

  // Code points above 0x7f come out as UTF-8.
  void appendCodePoint(uint32_t cp, std::string* out) {
    if (cp < 0x80) {
      out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      // Two bytes: 0xe9 becomes c3 a9.
      out->push_back(static_cast<char>(0xc0 | (cp >> 6)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
      // Three bytes: 0x20ac becomes e2 82 ac.
      out->push_back(static_cast<char>(0xe0 | (cp >> 12)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    }
  }

  bool string(JsonValue* v) {
    skipBlanks();
    if (pos_ >= s_.size() || s_[pos_] != '"') return false;
    ++pos_;
    v->kind = JsonValue::kString;
    v->text.clear();
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        v->text.push_back(c);
        continue;
      }
      if (pos_ >= s_.size()) return false;
      char e = s_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          v->text.push_back(e);
          break;
        case 'b':
          v->text.push_back('\b');
          break;
        case 'f':
          v->text.push_back('\f');
          break;
        case 'n':
          v->text.push_back('\n');
          break;
        case 'r':
          v->text.push_back('\r');
          break;
        case 't':
          v->text.push_back('\t');
          break;
        case 'u': {
          // All four hex digits must be present before any is read; the loop below does no bounds
          // check.
          if (pos_ + 4 > s_.size()) return false;
          uint32_t cp = 0;
          for (int i = 0; i < 4; ++i) {
            char h = s_[pos_++];
            // Each digit shifts the earlier ones up four bits, so "00e9" builds 0xe9.
            cp <<= 4;
            if (h >= '0' && h <= '9') {
              cp |= static_cast<uint32_t>(h - '0');
            } else if (h >= 'a' && h <= 'f') {
              cp |= static_cast<uint32_t>(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
              cp |= static_cast<uint32_t>(h - 'A' + 10);
            } else {
              return false;
            }
          }
          appendCodePoint(cp, &v->text);
          break;
        }
        default:
          return false;
      }
    }
    // The input ended before the closing quote.
    return false;
  }

  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace

// The result owns its strings, so `line` need only live until the call returns.
std::optional<JsonObject> parseJsonObject(std::string_view line) {
  return JsonReader(line).object();
}

}  // namespace movra_interop
