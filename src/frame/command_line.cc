/*
 * Turns the argument list into a CommandLine in one pass from left to right. Each recognised word
 * sets its flag and may consume the words after it through the takers below, which advance the
 * loop's own index, so a consumed word is not examined again as a command. Most errors are written
 * out and remembered while the pass goes on; a "hatch" without its two values ends it at once. The
 * check that "status" stands alone waits until the whole line has been read, because a conflicting
 * command may come before or after it.
 */
#include "frame/command_line.h"

#include <initializer_list>

#include "corvane/files.h"
#include "corvane/strings.h"
#include "frame/codepage.h"

namespace movra {

// The extern declaration in the header gives this const pointer external linkage; without it the
// name would be local to this file.
const char* const kUsageText =
    "\n"
    "Usage: movra [-q] <command>\n"
    "\n"
    " -q                      Quiet mode (display only urgent messages to console)\n"
    "\n"
    "Commands:\n"
    " toss                    Reading *.tic and tossing files\n"
    " [announce <area>]       Announce new files in area (toss and hatch)\n"
    " [annfile <file>]        Announce new files in text file (toss and hatch)\n"
    " [annfecho <file>]       Announce new fileecho in text file\n"
    " scan                    Scanning Netmail area for mails to filefix\n"
    " hatch <file> <area> [<description>]\n"
    " [replace [<filemask>]]  Hatch file into Area, using Description for file,\n"
    "                         if exist \"replace\", then fill replace field in TIC;\n"
    "                         if not exist <filemask>, then put <file> in field\n"
    " filelist <file> [<dirlist>]\n"
    "                         Generate filelist which includes all files in base\n"
    "                         <dirlist> - list of paths to files from filelist\n"
    " send <file> <filearea> <address>\n"
    "                         Send file from filearea to address\n"
    " clean                   Clean passthrough dir\n"
    " ffix [<addr> command]   process filefix\n"
    " retoss [sec|acs|bad|ntu|all]\n"
    "                         Put back rejected TICs whose files are there, and toss\n"
    " status [--json]         Show what waits per link and inbound; the last toss\n"
    "\n"
    "Not all features are implemented yet, you are welcome to implement them :)\n";

namespace {

using corvane::iequals;

// A hatch file should have a DOS name: at most 8 characters, then at most a dot and three.
bool isDosName(const std::string& path) {
  std::string base = corvane::GetFilenameFromPathname(path);
  size_t dot = base.find('.');
  size_t nameLength = dot == std::string::npos ? base.size() : dot;
  // The extension is counted from the first dot and includes it. "FILE.ZIP" gives 4 and 4 and
  // passes; "a.tar.gz" gives 1 and 7 and fails.
  size_t extensionLength = dot == std::string::npos ? 0 : base.size() - dot;
  return nameLength <= 8 && extensionLength <= 4;
}

// Consumes the argument after `*i` into `value` when there is one.
bool takeNext(int argc, const char* const* argv, int* i, std::string* value) {
  // At the end of the line neither `*i` nor `value` changes, so a caller can keep or set a
  // default.
  if (*i + 1 >= argc) return false;
  *value = argv[++*i];
  return true;
}

// Consumes the following arguments into `values`, as many as there are.
void takeUpTo(int argc, const char* const* argv, int* i,
              std::initializer_list<std::string*> values) {
  // Words are taken whatever they say, even command names: "filelist all.txt toss" makes "toss"
  // the second value. Values left over at the end of the line stay as they were.
  for (std::string* value : values) {
    if (!takeNext(argc, argv, i, value)) return;
  }
}

// Sets `flag` only together with a value, so a set flag implies that a word was given. A missing
// value is reported but does not make the parse fail.
void takeAnnounceValue(int argc, const char* const* argv, int* i, bool* flag, std::string* value,
                       std::FILE* err) {
  if (takeNext(argc, argv, i, value)) {
    *flag = true;
  } else {
    std::fputs("Insufficient number of arguments\n", err);
  }
}

// The reject extensions "retoss" puts back, and the word for all of them.
const char* const kRetossSuffixes[] = {"sec", "acs", "bad", "ntu"};

// Keeps the suffixes in the order first asked for and without duplicates, so "retoss" can be
// repeated on one line: sec, ntu, sec leaves sec and ntu.
void addRetossSuffix(std::vector<std::string>& suffixes, const std::string& suffix) {
  for (const std::string& known : suffixes) {
    if (known == suffix) return;
  }
  suffixes.push_back(suffix);
}

// "retoss" and the reject extension after it, when one follows. The TICs put back are then
// tossed as "toss" tosses.
void takeRetoss(int argc, const char* const* argv, int* i, CommandLine* cl) {
  cl->doRetoss = true;
  cl->doToss = true;
  // Only looks ahead. The index moves once the word is known to belong to "retoss", so in "retoss
  // toss" the second word is left for the main loop.
  std::string_view next = *i + 1 < argc ? argv[*i + 1] : "";
  for (const char* suffix : kRetossSuffixes) {
    if (iequals(next, suffix)) {
      ++*i;
      addRetossSuffix(cl->retossSuffixes, suffix);
      return;
    }
  }
  // With "all", with no word or with a word that is no suffix, all four are added; only "all"
  // itself is consumed.
  if (iequals(next, "all")) ++*i;
  for (const char* suffix : kRetossSuffixes) addRetossSuffix(cl->retossSuffixes, suffix);
}

// "retoss" needs no test of its own because takeRetoss also sets doToss. The announce words and
// "replace" do not count as commands here.
bool anotherCommand(const CommandLine& cl) {
  return cl.doToss || cl.doScan || cl.doHatch || cl.doSend || cl.doFilelist || cl.doClean ||
         cl.doFfix;
}

}  // namespace

bool parseCommandLine(int argc, const char* const* argv, CommandLine* cl, std::FILE* out,
                      std::FILE* err) {
  if (argc <= 1) {
    std::fputs(kUsageText, out);
    return false;
  }
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Options that begin with a dash must match exactly; command words match in either case.
    if (arg == "-q") {
      cl->quiet = true;
    } else if (arg == "--help") {
      cl->showHelp = true;
    } else if (arg == "--version") {
      cl->showVersion = true;
    } else if (iequals(arg, "toss")) {
      cl->doToss = true;
    } else if (iequals(arg, "scan")) {
      cl->doScan = true;
    } else if (iequals(arg, "hatch")) {
      // Both values must exist before either is read: for "hatch f a" argc is 4 and i + 2 is 3,
      // which just passes. Stopping here keeps the reads below inside argv.
      if (i + 2 >= argc) {
        std::fputs("Insufficient number of arguments\n", err);
        return false;
      }
      cl->doHatch = true;
      cl->hatchFile = argv[++i];
      cl->hatchArea = argv[++i];
      // The next word is the description whatever it says, so "replace" takes effect as a command
      // only after a description. Only typed text is converted to the OEM code page.
      if (takeNext(argc, argv, &i, &cl->hatchDesc)) {
        charToOem(cl->hatchDesc);
      } else {
        cl->hatchDesc = "-- description missing --";
      }
      // Only a "-q" that came earlier on the line silences the warning, since the flag is tested
      // during the pass.
      if (!isDosName(cl->hatchFile) && !cl->quiet) {
        std::fputs("Warning: hatching file with non-8.3 name!\n", err);
      }
    } else if (iequals(arg, "replace")) {
      cl->doReplace = true;
      if (!takeNext(argc, argv, &i, &cl->replaceMask)) {
        // Uses the hatch file read so far, without its directory: "/in/FILE.ZIP" gives "FILE.ZIP".
        // A "replace" before its "hatch" therefore gets an empty mask.
        cl->replaceMask = corvane::GetFilenameFromPathname(cl->hatchFile);
      }
    } else if (iequals(arg, "send")) {
      cl->doSend = true;
      takeUpTo(argc, argv, &i, {&cl->sendFile, &cl->sendArea, &cl->sendAddress});
    } else if (iequals(arg, "filelist")) {
      cl->doFilelist = true;
      takeUpTo(argc, argv, &i, {&cl->filelistFile, &cl->dirlistFile});
    } else if (iequals(arg, "announce")) {
      takeAnnounceValue(argc, argv, &i, &cl->doAnnounce, &cl->announceAreaArg, err);
    } else if (iequals(arg, "annfile")) {
      takeAnnounceValue(argc, argv, &i, &cl->doAnnFile, &cl->annFile, err);
    } else if (iequals(arg, "annfecho")) {
      takeAnnounceValue(argc, argv, &i, &cl->doAnnFecho, &cl->annFechoFile, err);
    } else if (iequals(arg, "clean")) {
      cl->doClean = true;
    } else if (iequals(arg, "ffix")) {
      cl->doFfix = true;
      std::string address, command;
      if (takeNext(argc, argv, &i, &address)) {
        if (!corvane::string2addr(address, &cl->ffixAddress)) {
          std::fprintf(err, "Invalid address %s!\n", address.c_str());
          // The pass goes on, so the command word after a bad address is still consumed and not
          // reported as an unknown option.
          ok = false;
        }
        if (takeNext(argc, argv, &i, &command)) {
          // Commands of repeated "ffix" words are joined without a separator, "%list" and "%help"
          // becoming "%list%help", while the address is overwritten by the last one.
          cl->ffixCommand += command;
        } else if (!cl->quiet) {
          std::fprintf(out, "parameter missing after \"%s\"!\n", address.c_str());
        }
      }
    } else if (iequals(arg, "retoss")) {
      takeRetoss(argc, argv, &i, cl);
    } else if (iequals(arg, "status")) {
      cl->doStatus = true;
      // "--json" is accepted only directly after "status"; anywhere else it ends up as an
      // unrecognized option, unless another command takes it as a value.
      if (i + 1 < argc && std::string_view(argv[i + 1]) == "--json") {
        cl->statusJson = true;
        ++i;
      }
    } else {
      std::fprintf(err, "Unrecognized Commandline Option %s!\n", argv[i]);
      ok = false;
    }
  }
  if (cl->doStatus && anotherCommand(*cl)) {
    std::fputs("status runs alone, without other commands\n", err);
    ok = false;
  }
  return ok;
}

}  // namespace movra
