#include "frame/startup.h"

#include <cstdio>
#include <cstdlib>

#include "corvane/charset.h"
#include "corvane/config_reader.h"
#include "corvane/config_vars.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/paths.h"
#include "frame/libraries.h"
#include "frame/lock_file.h"
#include "msgbase/lock.h"

namespace movra {
namespace {

using corvane::w_log;

void releaseLock() {
  RunState& state = runState();
  if (state.lockPath.empty()) return;
  if (state.lockFd >= 0) closeLockFile(state.lockFd);
  std::remove(state.lockPath.c_str());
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

void takeLock(const corvane::Config& config) {
  RunState& state = runState();
  state.lockPath = config.lockFile;
  const char* path = state.lockPath.c_str();
  if (config.advisoryLock) {
    state.lockFd = openLockFile(state.lockPath, LockMode::kAdvisory);
    if (state.lockFd < 0) {
      std::fprintf(stderr, "cannot open/create lock file: %s\n", path);
      failLock("", kExitLockCreate);
    }
    if (!writeLockMark(state.lockFd))
      failLock("can't write to lock file! exit...\n", kExitLockWrite);
    if (msgbase::lock(state.lockFd, 0, 1) < 0) {
      failLock("lock file used by another process! exit...\n", kExitLockBusy);
    }
    return;
  }
  state.lockFd = openLockFile(state.lockPath, LockMode::kExclusive);
  if (state.lockFd < 0) {
    std::fprintf(stderr, "cannot create new lock file: %s\n", path);
    failLock("lock file probably used by another process! exit...\n", kExitLockCreate);
  }
}

void openRunLog(const corvane::Config& config, const CommandLine& commandLine,
                const std::string& versionString) {
  if (config.logFileDir.empty()) {
    std::fputs("You have no logFileDir in your config, there will be no log created", stderr);
    return;
  }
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
    w_log('9', "At least one addr must be defined\n");
    ok = false;
  }
  if (config.links.empty()) {
    w_log('9', "At least one link must be specified\n");
    ok = false;
  }
  if (config.fileAreaBaseDir.empty()) {
    w_log('9', "You must set FileAreaBaseDir in corvane first\n");
    ok = false;
  }
  if (config.passFileAreaDir.empty()) {
    w_log('9', "You must set PassFileAreaDir in corvane first\n");
    ok = false;
  }
  if (config.maxTicLineLength > 0 && config.maxTicLineLength < 80) {
    w_log('9', "Parameter MaxTicLineLength (%d) in corvane must be 0 or >80\n",
          config.maxTicLineLength);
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
  if (config.dupeBase.empty()) {
    // Beside the busy directory: in the directory that holds it.
    std::string busy = config.busyDir.substr(0, config.busyDir.size() - 1);
    config.dupeBase =
        busy.substr(0, busy.size() - corvane::GetFilenameFromPathname(busy).size()) + "dupes.mvr";
  }
}

corvane::Config& startup(const CommandLine& commandLine, const std::string& versionString) {
  corvane::setvar("module", "movra");
  corvane::SetAppModule(2);

  RunState& state = runState();
  std::string err;
  corvane::ConfigStatus status = corvane::readConfig("", &state.config, &err);
  if (status == corvane::ConfigStatus::kNotFound) {
    std::fputs("Config file not found\n", stderr);
    std::exit(kExitUsage);
  }
  if (status == corvane::ConfigStatus::kError) {
    std::fputs(err.c_str(), stderr);
    std::exit(kExitUsage);
  }
  corvane::Config& config = *state.config;
  if (!config.lockFile.empty()) takeLock(config);
  openRunLog(config, commandLine, versionString);
  w_log('1', "Start");
  if (!checkConfig(config)) {
    w_log('9', "Wrong config file, exit.");
    corvane::closeLog();
    releaseLock();
    corvane::disposeConfig(state.config);
    std::exit(kExitUsage);
  }
  fillDefaults(config);
  return config;
}

void shutdown() {
  RunState& state = runState();
  closeLibraries(*state.config);
  w_log('1', "End");
  corvane::closeLog();
  releaseLock();
  corvane::disposeConfig(state.config);
}

void exit_movra(const std::string& message, bool toConsole) {
  RunState& state = runState();
  w_log('U', "exit_movra()");
  w_log('9', "%s", message.c_str());
  bool echoed = state.config && state.config->logEchoToScreen;
  if (!echoed && toConsole) std::fprintf(stderr, "%s\n", message.c_str());
  if (state.config) corvane::doneCharsets(state.config->charsets);
  corvane::disposeConfig(state.config);
  w_log('1', "Exit");
  corvane::closeLog();
  releaseLock();
  std::exit(kExitFatal);
}

}  // namespace movra
