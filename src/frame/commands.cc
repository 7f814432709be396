// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "frame/commands.h"

#include <initializer_list>
#include <iterator>

#include "corvane/decimal.h"
#include "corvane/files.h"
#include "corvane/strings.h"
#include "deliver/busy_retry.h"
#include "deliver/clean.h"
#include "deliver/recover.h"
#include "filefix/scan.h"
#include "filelist/filelist.h"
#include "hatch/hatch.h"
#include "hatch/send.h"
#include "intake/retoss.h"
#include "intake/toss.h"
#include "os/codepage.h"
#include "purge/purge.h"
#include "purge/refused_tics.h"

namespace movra {

bool CommandWords::take(std::string* value) {
  if (!more()) return false;
  *value = argv_[next_++];
  return true;
}

namespace {

using corvane::iequals;

// Takes the following words into `values`, as many as there are.
void takeUpTo(CommandWords& words, std::initializer_list<std::string*> values) {
  for (std::string* value : values) {
    if (!words.take(value)) return;
  }
}

// A hatch file should have a DOS name: at most 8 characters, then at most a dot and three.
bool isDosName(const std::string& path) {
  std::string base = corvane::GetFilenameFromPathname(path);
  size_t dot = base.find('.');
  size_t nameLength = dot == std::string::npos ? base.size() : dot;
  size_t extensionLength = dot == std::string::npos ? 0 : base.size() - dot;
  return nameLength <= 8 && extensionLength <= 4;
}

WordsRead readHatch(CommandWords& words, CommandLine& cl) {
  if (words.left() < 2) {
    std::fputs("Insufficient number of arguments\n", words.err());
    return WordsRead::kStop;
  }
  takeUpTo(words, {&cl.hatchFile, &cl.hatchArea});
  if (words.take(&cl.hatchDesc)) {
    charToOem(cl.hatchDesc);
  } else {
    cl.hatchDesc = "-- description missing --";
  }
  if (!isDosName(cl.hatchFile) && !cl.quiet) {
    std::fputs("Warning: hatching file with non-8.3 name!\n", words.err());
  }
  return WordsRead::kTaken;
}

WordsRead readReplace(CommandWords& words, CommandLine& cl) {
  if (!words.take(&cl.replaceMask)) {
    cl.replaceMask = corvane::GetFilenameFromPathname(cl.hatchFile);
  }
  return WordsRead::kTaken;
}

WordsRead readSend(CommandWords& words, CommandLine& cl) {
  takeUpTo(words, {&cl.sendFile, &cl.sendArea, &cl.sendAddress});
  return WordsRead::kTaken;
}

// The other formats of the list, each named by its option and followed by where it goes.
struct ListFormat {
  std::string_view option;
  std::string CommandLine::*target;
};
const ListFormat kListFormats[] = {{"--html", &CommandLine::htmlDir},
                                   {"--json", &CommandLine::jsonFile}};

const ListFormat* listFormat(std::string_view word) {
  for (const ListFormat& format : kListFormats) {
    if (word == format.option) return &format;
  }
  return nullptr;
}

bool isCommandWord(std::string_view word);

// The text list and its dirlist, up to two words whatever they say but an option; "--html DIR"
// and "--json FILE" before, between or after them. Once one of those is given, a command's word
// ends the list's words, so that "filelist --html DIR clean" cleans rather than writing a list
// "clean". Another word of "--" ends them too, to be refused as an option of no command: a
// mistyped format would otherwise name the text list.
WordsRead readFilelist(CommandWords& words, CommandLine& cl) {
  WordsRead read = WordsRead::kTaken;
  std::string* const lists[] = {&cl.filelistFile, &cl.dirlistFile};
  size_t taken = 0;
  bool formatGiven = false;
  while (words.more()) {
    if (const ListFormat* format = listFormat(words.peek())) {
      formatGiven = true;
      words.skip();
      if (!words.take(&(cl.*format->target)) || (cl.*format->target).empty()) {
        std::fprintf(words.err(), "%s needs a value\n", std::string(format->option).c_str());
        read = WordsRead::kRefused;
      }
    } else if (taken < std::size(lists) && !words.peek().starts_with("--") &&
               !(formatGiven && isCommandWord(words.peek()))) {
      words.take(lists[taken++]);
    } else {
      break;
    }
  }
  return read;
}

// The announcements take one value each, without which they are left out.
template <std::string CommandLine::*value>
WordsRead readAnnounceValue(CommandWords& words, CommandLine& cl) {
  if (words.take(&(cl.*value))) return WordsRead::kTaken;
  std::fputs("Insufficient number of arguments\n", words.err());
  return WordsRead::kMissing;
}

// The address a request is made for and the request; requests of several "ffix" are joined.
WordsRead readFfix(CommandWords& words, CommandLine& cl) {
  std::string address, command;
  if (!words.take(&address)) return WordsRead::kTaken;
  WordsRead read = WordsRead::kTaken;
  if (!corvane::string2addr(address, &cl.ffixAddress)) {
    std::fprintf(words.err(), "Invalid address %s!\n", address.c_str());
    read = WordsRead::kRefused;
  }
  if (words.take(&command)) {
    cl.ffixCommand += command;
  } else if (!cl.quiet) {
    std::fprintf(words.out(), "parameter missing after \"%s\"!\n", address.c_str());
  }
  return read;
}

// The reject extensions "retoss" puts back, and the word for all of them.
const char* const kRetossSuffixes[] = {"sec", "acs", "bad", "ntu"};

void addRetossSuffix(std::vector<std::string>& suffixes, const std::string& suffix) {
  for (const std::string& known : suffixes) {
    if (known == suffix) return;
  }
  suffixes.push_back(suffix);
}

// The reject extension after "retoss", when one follows. The TICs put back are then tossed as
// "toss" tosses.
WordsRead readRetoss(CommandWords& words, CommandLine& cl) {
  cl.doToss = true;
  for (const char* suffix : kRetossSuffixes) {
    if (iequals(words.peek(), suffix)) {
      words.skip();
      addRetossSuffix(cl.retossSuffixes, suffix);
      return WordsRead::kTaken;
    }
  }
  if (iequals(words.peek(), "all")) words.skip();
  for (const char* suffix : kRetossSuffixes) addRetossSuffix(cl.retossSuffixes, suffix);
  return WordsRead::kTaken;
}

// The most days `stats --days` sums: a hundred years.
constexpr int kMaxStatsDays = 36500;

WordsRead readStatus(CommandWords& words, CommandLine& cl) {
  if (words.peek() == "--json") {
    cl.statusJson = true;
    words.skip();
  }
  return WordsRead::kTaken;
}

// "--days N" and "--json", in any order.
WordsRead readStats(CommandWords& words, CommandLine& cl) {
  WordsRead read = WordsRead::kTaken;
  for (;;) {
    if (words.peek() == "--json") {
      cl.statsJson = true;
      words.skip();
    } else if (words.peek() == "--days") {
      words.skip();
      std::string value;
      std::optional<int64_t> days;
      if (words.take(&value)) days = corvane::parseDecimal(value);
      if (!days || *days < 1 || *days > kMaxStatsDays) {
        std::fprintf(words.err(), "Invalid number of days \"%s\" after --days (1 to %d)\n",
                     value.c_str(), kMaxStatsDays);
        read = WordsRead::kRefused;
      } else {
        cl.statsDays = static_cast<int>(*days);
      }
    } else {
      return read;
    }
  }
}

// A command's operation as the run table calls it, with what the command works with.
template <void (*operation)(RunContext&)>
void withContext(RunParts& run) {
  operation(run.context);
}
template <void (*operation)(Delivery&)>
void withDelivery(RunParts& run) {
  operation(run.delivery);
}

// The toss, and after it the refused TIC files past refusedDays when the sysop asks for it.
void tossAndTidy(RunParts& run) {
  run.toss = tossInbound(run.delivery);
  if (!run.context.config.purgeRefusedOnToss) return;
  PurgeCounts counts;
  purgeRefusedTics(run.context, false, &counts);
}

bool isOption(const Command& command) {
  return command.name.starts_with('-');
}

// The areas to purge, up to the next command's word, and "--dry-run" among them.
WordsRead readPurge(CommandWords& words, CommandLine& cl) {
  while (words.more() && !isCommandWord(words.peek())) {
    std::string word;
    words.take(&word);
    if (word == "--dry-run") {
      cl.purgeDryRun = true;
    } else {
      cl.purgeAreas.push_back(word);
    }
  }
  return WordsRead::kTaken;
}

// The run's steps go in this order and no other: the work interrupted runs left and the
// busy-directory retry (every start), scan, retoss, toss, hatch, send, purge, filelist, clean,
// ffix: a file list after a purge lists what is left.
// The rejected TICs retoss puts back (after the robot may have added subscriptions) wait for
// the toss. "status" reads while others work: main runs it alone, without the run's start.
const Command kCommands[] = {
    {"recover", nullptr, nullptr, "", 1, withDelivery<finishInterruptedWork>},
    {"retry", nullptr, nullptr, "", 2, withDelivery<retryBusyTics>},
    {"-q", &CommandLine::quiet, nullptr,
     " -q                      Quiet mode (display only urgent messages to console)\n", 0, nullptr},
    {"--help", &CommandLine::showHelp, nullptr, "", 0, nullptr},
    {"--version", &CommandLine::showVersion, nullptr, "", 0, nullptr},
    {"toss", &CommandLine::doToss, nullptr,
     " toss                    Reading *.tic and tossing files\n", 5, tossAndTidy},
    {"announce", &CommandLine::doAnnounce, readAnnounceValue<&CommandLine::announceAreaArg>,
     " [announce <area>]       Announce new files in area (toss and hatch)\n", 0, nullptr},
    {"annfile", &CommandLine::doAnnFile, readAnnounceValue<&CommandLine::annFile>,
     " [annfile <file>]        Announce new files in text file (toss and hatch)\n", 0, nullptr},
    {"annfecho", &CommandLine::doAnnFecho, readAnnounceValue<&CommandLine::annFechoFile>,
     " [annfecho <file>]       Announce new fileecho in text file\n", 0, nullptr},
    {"scan", &CommandLine::doScan, nullptr,
     " scan                    Scanning Netmail area for mails to filefix\n", 3,
     withDelivery<scanCommand>},
    {"hatch", &CommandLine::doHatch, readHatch,
     " hatch <file> <area> [<description>]\n"
     " [replace [<filemask>]]  Hatch file into Area, using Description for file,\n"
     "                         if exist \"replace\", then fill replace field in TIC;\n"
     "                         if not exist <filemask>, then put <file> in field\n",
     6, withDelivery<hatchToArea>},
    {"replace", &CommandLine::doReplace, readReplace, "", 0, nullptr},
    {"filelist", &CommandLine::doFilelist, readFilelist,
     " filelist <file> [<dirlist>]\n"
     "                         Generate filelist which includes all files in base\n"
     "                         <dirlist> - list of paths to files from filelist\n",
     9, withContext<writeFilelist>},
    {"send", &CommandLine::doSend, readSend,
     " send <file> <filearea> <address>\n"
     "                         Send file from filearea to address\n",
     7, withDelivery<sendCommand>},
    {"clean", &CommandLine::doClean, nullptr, " clean                   Clean passthrough dir\n",
     10, withDelivery<cleanPassthroughDir>},
    {"ffix", &CommandLine::doFfix, readFfix, " ffix [<addr> command]   process filefix\n", 11,
     withDelivery<ffixCommand>},
    {"retoss", &CommandLine::doRetoss, readRetoss,
     " retoss [sec|acs|bad|ntu|all]\n"
     "                         Put back rejected TICs whose files are there, and toss\n",
     4, withContext<putBackRejectedTics>},
    {"purge", &CommandLine::doPurge, readPurge,
     " purge [<area>...] [--dry-run]\n"
     "                         Remove old files of the areas and old refused TICs;\n"
     "                         --dry-run lists them\n",
     8, withContext<purgeAreas>},
    {"status", &CommandLine::doStatus, readStatus,
     " status [--json]         Show what waits per link and inbound; the last toss\n", 0, nullptr},
    // The other formats of the list are read by "filelist"; these are their lines of the usage.
    {"", nullptr, nullptr,
     " filelist [--html <dir>] [--json <file>] [<file> [<dirlist>]]\n"
     "                         Also or instead: the file areas as a static HTML site\n"
     "                         in <dir>, and as one JSON document\n",
     0, nullptr},
    {"stats", &CommandLine::doStats, readStats,
     " stats [--days N] [--json]\n"
     "                         Files and bytes in and out per area, link, day, week\n",
     0, nullptr},
};

bool isCommandWord(std::string_view word) {
  for (const Command& command : kCommands) {
    if (!command.asked) continue;  // a step of every run, asked for by no word
    if (isOption(command) ? word == command.name : iequals(word, command.name)) return true;
  }
  return false;
}

}  // namespace

std::span<const Command> commands() {
  return kCommands;
}

std::string usageText(std::span<const Command> table) {
  std::string text = "\nUsage: movra [-q] <command>\n\n";
  for (const Command& command : table) {
    if (isOption(command)) text += command.usage;
  }
  text += "\nCommands:\n";
  for (const Command& command : table) {
    if (!isOption(command)) text += command.usage;
  }
  return text + "\nNot all features are implemented yet, you are welcome to implement them :)\n";
}

}  // namespace movra
