// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The program's commands, one row each: the word that asks for it, the words it takes after
// that, its lines of the usage text, its place in the run order and the operation that carries
// it out. The command-line parser, the usage text and the run sequence all read this table.
#ifndef MOVRA_FRAME_COMMANDS_H_
#define MOVRA_FRAME_COMMANDS_H_

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "deliver/delivery.h"
#include "run/command_line.h"
#include "run/context.h"
#include "run/toss_counts.h"

namespace movra {

// What the commands of one run work with: what they all share, the delivery that those which
// place or forward files go through, and the counts of the toss for the run's exit code.
struct RunParts {
  RunContext& context;
  Delivery& delivery;
  TossCounts toss = {};
};

using Operation = void (*)(RunParts& run);

// The words after a command's own, taken as the command reads them; with the streams its
// messages go to.
class CommandWords {
 public:
  CommandWords(int argc, const char* const* argv, std::FILE* out, std::FILE* err)
      : argc_(argc), argv_(argv), out_(out), err_(err) {}

  bool more() const { return next_ < argc_; }
  std::string_view peek() const { return more() ? argv_[next_] : ""; }
  // Takes the next word into `value`; false when there is none.
  bool take(std::string* value);
  void skip() { ++next_; }
  int left() const { return argc_ - next_; }
  std::FILE* out() const { return out_; }
  std::FILE* err() const { return err_; }

 private:
  int argc_;
  const char* const* argv_;
  int next_ = 1;  // argv[0] is the program
  std::FILE* out_;
  std::FILE* err_;
};

// How a command took its words.
enum class WordsRead {
  kTaken,    // the command is asked for
  kMissing,  // its value was missing (reported); it is not asked for and the line is still good
  kRefused,  // a value is wrong (reported); the rest of the line is still read, then the run stops
  kStop,     // the line cannot be read on (reported); the run stops at once
};

using ReadWords = WordsRead (*)(CommandWords& words, CommandLine& commandLine);

struct Command {
  std::string_view name;     // the word on the command line: options exactly, commands in any case
  bool CommandLine::*asked;  // what the word sets; null: a step of every run, asked by no word
  ReadWords readWords;       // the words it takes after its own; null: none
  std::string_view usage;    // its lines of the usage text; empty: none
  int runPlace;              // where it runs, counted from 1; 0 for what is no step of the run
  Operation operation;       // null: it changes how other commands work, or main runs it alone
};

// The table, in the order of the usage text.
std::span<const Command> commands();

// The usage text of `table`: the options' lines, then the commands'.
std::string usageText(std::span<const Command> table);

}  // namespace movra

#endif  // MOVRA_FRAME_COMMANDS_H_
