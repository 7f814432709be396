// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "frame/startup.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>

#include "corvane/charset.h"
#include "corvane/config_reader.h"
#include "corvane/config_vars.h"
#include "corvane/log.h"
#include "corvane/msgid_serial.h"
#include "corvane/own_directory.h"
#include "corvane/paths.h"
#include "corvane/strings.h"
#include "frame/libraries.h"
#include "frame/tree_owner.h"
#include "msgbase/file_system.h"
#include "msgbase/lock.h"
#include "msgbase/temporaries.h"
#include "os/lock_file.h"
#include "run/state_files.h"

namespace movra {
namespace {

using corvane::w_log;

void releaseLock() {
  RunState& state = runState();
  if (state.lockPath.empty()) return;
  removeLockFile(state.lockFd, state.lockPath);
  state.lockFd = -1;
  state.lockPath.clear();
}

[[noreturn]] void failLock(const char* message, int code) {
  std::fputs(message, stderr);
  RunState& state = runState();
  if (state.lockFd >= 0) closeLockFile(state.lockFd);
  corvane::disposeConfig(state.config);
  std::exit(code);
}

// Waits up to lockWait seconds for another run to let go of the lock.
class LockWait {
 public:
  explicit LockWait(int seconds)
      : deadline_(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)) {}
  // Sleeps a little and answers true, or false when the time is up.
  bool again() const {
    if (std::chrono::steady_clock::now() >= deadline_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return true;
  }

 private:
  std::chrono::steady_clock::time_point deadline_;
};

// One try at the advisory lock: true when it is held on the file now at the path. A lock on a
// file that its holder has just removed is no lock: the path is opened again at once.
bool tryAdvisoryLock(RunState& state) {
  for (;;) {
    state.lockFd = openLockFile(state.lockPath, LockMode::kAdvisory);
    if (state.lockFd < 0) {
      std::fprintf(stderr, "cannot open/create lock file: %s\n", state.lockPath.c_str());
      failLock("", kExitLockCreate);
    }
    if (!writeLockMark(state.lockFd))
      failLock("can't write to lock file! exit...\n", kExitLockWrite);
    bool held = msgbase::lock(state.lockFd, 0, 1) == 0;
    if (held && lockFileIsAtPath(state.lockFd, state.lockPath)) return true;
    closeLockFile(state.lockFd);
    state.lockFd = -1;
    if (!held) return false;
  }
}

void takeLock(const corvane::Config& config) {
  RunState& state = runState();
  state.lockPath = config.lockFile;
  const char* path = state.lockPath.c_str();
  LockWait wait(config.lockWait);
  if (config.advisoryLock) {
    while (!tryAdvisoryLock(state)) {
      if (!wait.again()) failLock("lock file used by another process! exit...\n", kExitLockBusy);
    }
    return;
  }
  while ((state.lockFd = openLockFile(state.lockPath, LockMode::kExclusive)) < 0) {
    if (errno == EEXIST && wait.again()) continue;
    std::fprintf(stderr, "cannot create new lock file: %s\n", path);
    failLock("lock file probably used by another process! exit...\n", kExitLockCreate);
  }
}

// A problem that stops the run at start-up: logged, and shown on standard error unless the log
// already shows it there, so that it is seen with -q and without a log too.
__attribute__((format(printf, 1, 2))) void refuse(const char* format, ...) {
  std::string text;
  va_list args;
  va_start(args, format);
  corvane::vxscatprintf(&text, format, args);
  va_end(args);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  w_log('9', "%s", text.c_str());
  if (!corvane::logEchoes('9')) std::fprintf(stderr, "%s\n", text.c_str());
}

// A directory that others own (the mailer's outbound, the inbounds) or that must be there before
// anything is done (the log's). movra never makes one: a mistyped outbound would fill with flow
// files no mailer reads, and TICs in the real inbound would wait for ever.
struct RequiredDirectory {
  const char* keyword;
  std::string corvane::Config::*field;
  bool inbound;  // needed only by the commands that toss
};

constexpr RequiredDirectory kRequiredDirectories[] = {
    {"logFileDir", &corvane::Config::logFileDir, false},
    {"outbound", &corvane::Config::outbound, false},
    {"localInboundDir", &corvane::Config::localInboundDir, true},
    {"protectedInboundDir", &corvane::Config::protectedInboundDir, true},
    {"inboundDir", &corvane::Config::inboundDir, true},
};

// Why `dir` is no directory to work in ("does not exist", "is no directory", or the system's
// cause), or empty.
std::string directoryError(const std::string& dir) {
  // Without its trailing separator: a file at the path would otherwise look like nothing there.
  std::string path = dir;
  while (path.size() > 1 && corvane::isPathSeparator(path.back())) path.pop_back();
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (st.type() == std::filesystem::file_type::not_found) return "does not exist";
  if (ec) return "cannot be looked at: " + ec.message();
  if (st.type() != std::filesystem::file_type::directory) return "is no directory";
  return "";
}

// "file:line: " of the setting `keyword`, as configuration errors name their place.
std::string placeOf(const corvane::Config& config, const char* keyword) {
  auto it = config.settingPlaces.find(keyword);
  if (it == config.settingPlaces.end()) return "";
  return it->second.file + ":" + std::to_string(it->second.line) + ": ";
}

// A run as root in a tree that another user owns (the mailer's user) leaves files and directories
// of root's that the owner's runs cannot replace or remove: said once, naming the owner.
void warnOfRootRunInOthersTree(const corvane::Config& config) {
  const std::pair<const char*, const std::string*> kTree[] = {
      {"outbound", &config.outbound},
      {"inboundDir", &config.inboundDir},
      {"protectedInboundDir", &config.protectedInboundDir},
      {"localInboundDir", &config.localInboundDir},
      {"fileAreaBaseDir", &config.fileAreaBaseDir},
      {"passFileAreaDir", &config.passFileAreaDir},
      {"stateDir", &config.stateDir},
      {"logFileDir", &config.logFileDir},
  };
  for (const auto& [keyword, dir] : kTree) {
    if (dir->empty()) continue;
    const std::string owner = otherOwnerOfRootRun(*dir);
    if (owner.empty()) continue;
    w_log('9',
          "Running as root, but %s %s is owned by %s: what this run makes belongs to root, and "
          "runs as %s cannot replace or remove it",
          keyword, dir->c_str(), owner.c_str(), owner.c_str());
    return;
  }
}

void openRunLog(const corvane::Config& config, const CommandLine& commandLine,
                const std::string& versionString) {
  if (config.logFileDir.empty()) {
    std::fputs("You have no logFileDir in your config, there will be no log created", stderr);
    return;
  }
  if (!directoryError(config.logFileDir).empty()) return;  // checkDirectories says why
  std::string err;
  corvane::Log* log =
      corvane::openLog(config.logFileDir + "movra.log", versionString, config, &err);
  if (!log) {
    std::fprintf(stderr, "cannot open log file %s\n", err.c_str());
    return;
  }
  if (commandLine.quiet) log->logEcho = 0;
}

}  // namespace

RunState& runState() {
  // Process-wide: the fatal exit may come from anywhere and must release what start-up took.
  static RunState state;
  return state;
}

bool checkConfig(const corvane::Config& config) {
  bool ok = true;
  if (config.addresses.empty()) {
    refuse("At least one addr must be defined\n");
    ok = false;
  }
  if (config.links.empty()) {
    refuse("At least one link must be specified\n");
    ok = false;
  }
  if (config.fileAreaBaseDir.empty()) {
    refuse("You must set FileAreaBaseDir in corvane first\n");
    ok = false;
  }
  if (config.passFileAreaDir.empty()) {
    refuse("You must set PassFileAreaDir in corvane first\n");
    ok = false;
  }
  if (config.maxTicLineLength > 0 && config.maxTicLineLength < 80) {
    refuse("Parameter MaxTicLineLength (%d) in corvane must be 0 or >80\n",
           config.maxTicLineLength);
    ok = false;
  }
  return ok;
}

void logMissingDirectories(const corvane::Config& config) {
  const std::pair<const char*, const std::string*> kDirectories[] = {
      {"fileAreaBaseDir", &config.fileAreaBaseDir},
      {"passFileAreaDir", &config.passFileAreaDir},
  };
  std::set<std::string> reported;
  for (const auto& [keyword, directory] : kDirectories) {
    if (directory->empty() || msgbase::direxist(*directory)) continue;
    if (!reported.insert(*directory).second) continue;
    w_log('9', "Directory %s (%s) does not exist", directory->c_str(), keyword);
  }
}

bool checkDirectories(const corvane::Config& config, const CommandLine& commandLine) {
  const bool tosses = commandLine.doToss || commandLine.doRetoss;
  bool ok = true;
  // movra's own, made when missing: a new node or a new package needs no step for it.
  if (!config.stateDir.empty() && corvane::makeOwnDirectory(config, config.stateDir) != 0) {
    refuse("%sstateDir %s cannot be made: %s", placeOf(config, "stateDir").c_str(),
           config.stateDir.c_str(), std::strerror(errno));
    ok = false;
  }
  for (const RequiredDirectory& required : kRequiredDirectories) {
    const std::string& dir = config.*required.field;
    if (dir.empty() || (required.inbound && !tosses)) continue;
    const std::string why = directoryError(dir);
    if (why.empty()) continue;
    refuse("%s%s %s %s", placeOf(config, required.keyword).c_str(), required.keyword, dir.c_str(),
           why.c_str());
    ok = false;
  }
  return ok;
}

void fillDefaults(corvane::Config& config) {
  if (config.busyDir.empty()) {
    // Without a busyBaseDir the busy directory goes beside the passthrough files.
    const std::string& base =
        config.busyBaseDir.empty() ? config.passFileAreaDir : config.busyBaseDir;
    config.busyDir = base + "busy.mvr" + corvane::kPathSeparator;
  }
  if (config.ticOutDir.empty()) config.ticOutDir = config.passFileAreaDir;
  if (config.dupeBase.empty()) config.dupeBase = stateFile(config, "dupes.mvr");
  if (config.msgIdFile.empty() && !config.stateDir.empty()) {
    config.msgIdFile = stateFile(config, "movra.msgid");
  } else if (config.msgIdFile.empty() && !config.logFileDir.empty()) {
    config.msgIdFile = config.logFileDir + "movra.msgid";
  }
}

corvane::Config& readConfiguration() {
  corvane::setvar("module", "movra");
  corvane::SetAppModule(2);

  RunState& state = runState();
  std::string err;
  corvane::ConfigStatus status = corvane::readConfig("", &state.config, &err);
  if (status == corvane::ConfigStatus::kNotFound) {
    std::fprintf(stderr,
                 "Config file not found: %s (the environment variable CORVANE_CONFIG names "
                 "another)\n",
                 corvane::defaultConfigFileName().c_str());
    std::exit(kExitUsage);
  }
  if (status == corvane::ConfigStatus::kError) {
    std::fputs(err.c_str(), stderr);
    std::exit(kExitUsage);
  }
  return *state.config;
}

corvane::Config& startup(const CommandLine& commandLine, const std::string& versionString) {
  RunState& state = runState();
  corvane::Config& config = readConfiguration();
  std::string err;
  if (!loadReportTemplates(config, &state.reportTemplates, &err)) {
    std::fputs(err.c_str(), stderr);
    corvane::disposeConfig(state.config);
    std::exit(kExitUsage);
  }
  if (!config.lockFile.empty()) takeLock(config);
  openRunLog(config, commandLine, versionString);
  w_log('1', "Start");
  fillDefaults(config);
  bool ok = checkConfig(config);
  ok = checkDirectories(config, commandLine) && ok;
  if (!ok) {
    refuse("Wrong config file, exit.");
    corvane::closeLog();
    releaseLock();
    corvane::disposeConfig(state.config);
    std::exit(kExitUsage);
  }
  logMissingDirectories(config);
  warnOfRootRunInOthersTree(config);
  // A configuration edit that a killed run left is a full copy of the file, passwords and all.
  for (const std::string& file : config.configFiles) {
    msgbase::removeDeadTemporaries(std::string(corvane::directoryPart(file)));
  }
  corvane::setMsgIdSerialFile(config.msgIdFile);
  return config;
}

void shutdown() {
  RunState& state = runState();
  closeLibraries(*state.config);
  w_log('1', "End");
  corvane::closeLog();
  releaseLock();
  state.configLeftToExit = state.config.release();
}

void exit_movra(const std::string& message) {
  RunState& state = runState();
  w_log('U', "exit_movra()");
  w_log('9', "%s", message.c_str());
  // A fatal error is never console noise: it goes to standard error, also with -q, unless the
  // sysop said that errors reach the console through the log.
  bool echoed = state.config && state.config->logEchoToScreen;
  if (!echoed) std::fprintf(stderr, "%s\n", message.c_str());
  if (state.config) corvane::doneCharsets(state.config->charsets);
  corvane::disposeConfig(state.config);
  w_log('1', "Exit");
  corvane::closeLog();
  releaseLock();
  std::exit(kExitFatal);
}

}  // namespace movra
