// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The independent programs the interop tests run against, and what they print: crashmail (a
// tosser that reads and writes *.MSG and JAM areas) through interop-crashmail.sh, and the
// fidonet-jam reader (npm) through interop-jam.js. Both scripts sit beside this file.
#ifndef MOVRA_TESTS_INTEROP_PEERS_H_
#define MOVRA_TESTS_INTEROP_PEERS_H_

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace movra_interop {

struct RunResult {
  int exitCode = -1;  // 128 + signal when killed; -1 when it did not start
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] is looked up in PATH) with `env` ("NAME=value") put into the environment.
RunResult runProgram(const std::vector<std::string>& argv,
                     const std::vector<std::string>& env = {});

// The path of tests/interop/`name` in the source tree.
std::string interopFile(const std::string& name);

// Why interop-crashmail.sh cannot run here, or "" when it can.
std::string crashmailMissing();

// The node_modules directory that holds fidonet-jam: $MOVRA_NODE_PATH, or
// tests/interop/node_modules.
std::string nodeModulesDir();
// Why interop-jam.js cannot run here, or "" when it can.
std::string jamReaderMissing();

// One message as `interop-crashmail.sh list` prints it.
struct CrashmailMessage {
  std::string from{}, to{}, subject{}, date{}, attr{};
  std::string origAddr{}, destAddr{};  // netmail
  std::string area{};                  // echomail
  std::vector<std::string> kludges{};
  std::vector<std::string> text{};
  bool operator==(const CrashmailMessage&) const = default;
};
void PrintTo(const CrashmailMessage& m, std::ostream* os);

// The messages of a listing; null with `error` set when the listing is not in the script's form.
std::optional<std::vector<CrashmailMessage>> parseCrashmailList(const std::string& out,
                                                                std::string* error);

// A value of the flat JSON objects interop-jam.js prints: a string, a number, null, a boolean, or
// an array of those.
struct JsonValue {
  enum Kind { kNull, kString, kNumber, kBool, kArray } kind = kNull;
  std::string text;  // a string's content, a number's digits, "true" or "false"
  std::vector<JsonValue> items;
};
using JsonObject = std::map<std::string, JsonValue, std::less<>>;

// Null when `line` is no such object.
std::optional<JsonObject> parseJsonObject(std::string_view line);

}  // namespace movra_interop

#endif  // MOVRA_TESTS_INTEROP_PEERS_H_
