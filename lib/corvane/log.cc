// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "corvane/config.h"
#include "corvane/line_end.h"
#include "corvane/strings.h"
#include "corvane/tail_repair.h"
#include "msgbase/calendar.h"

namespace corvane {
namespace {

// Gathered lines past this many bytes are written at once: what a crash can lose and what
// the log holds in memory stay small, whatever one unit of work logs.
constexpr size_t kPendingBound = 16 * 1024;
constexpr size_t kMaxLogText = 2048;

std::unique_ptr<Log>& currentLog() {
  // Process-wide: the log is the one service every part of the program writes to.
  static std::unique_ptr<Log> log;
  return log;
}

bool levelSelected(const std::string& levels, char level) {
  return levels.find('*') != std::string::npos || levels.find(level) != std::string::npos;
}

// "YYYY-MM-DD HH:MM:SS" of now, formatted once per second.
const std::string& timestamp(Log& log) {
  std::time_t now = std::time(nullptr);
  if (now != log.stampSecond) {
    const std::tm local = msgbase::localTime(now);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    log.stamp = text;
    log.stampSecond = now;
  }
  return log.stamp;
}

void writePending(Log& log) {
  if (log.pending.empty()) return;
  size_t written = std::fwrite(log.pending.data(), 1, log.pending.size(), log.file);
  if (written != log.pending.size() && !log.writeFailed) {
    log.writeFailed = true;  // said once: every later line would fail the same way
    std::fprintf(stderr, "cannot write the log: %s\n", std::strerror(errno));
  }
  log.pending.clear();
  if (log.pending.capacity() > 4 * kPendingBound) log.pending.shrink_to_fit();
}

void writeLine(Log& log, char level, const char* format, va_list args) {
  bool toFile = levelSelected(log.fileLevels, level);
  bool toScreen = log.logEcho && levelSelected(log.screenLevels, level);
  if (!toFile && !toScreen) return;
  std::string& line = log.pending;
  size_t start = line.size();
  line += level;
  line += ' ';
  line += timestamp(log);
  line += ' ';
  size_t textStart = line.size();
  vxscatprintf(&line, format, args);
  while (line.size() > textStart && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // One event, one line: values from other systems can hold line ends (a forged log line) or
  // be huge.
  if (line.size() - textStart > kMaxLogText) line.resize(textStart + kMaxLogText);
  for (size_t i = textStart; i < line.size(); ++i) {
    char& c = line[i];
    if (c == '\n' || c == '\r') {
      c = ' ';
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      c = '?';
    }
  }
  line += '\n';
  if (toScreen) {
    std::fwrite(line.data() + start, 1, line.size() - start, stdout);
    std::fflush(stdout);
  }
  if (toFile && log.lineEnd != "\n") {
    line.pop_back();
    line += log.lineEnd;
  }
  if (!toFile) {
    line.resize(start);
  } else if (level == '9' || line.size() >= kPendingBound) {
    writePending(log);
  }
}

void flushAtExit() {
  flushLog();
}

}  // namespace

Log* openLog(const std::string& path, const std::string& programName, const Config& config,
             std::string* err) {
  closeLog();
  // Cut before the log is open, told once it is.
  TornTail cut;
  std::string cutErr;
  const bool cutFailed = cutTornTail(path, &cut, &cutErr) != 0;
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) {
    *err = path + ": " + std::strerror(errno);
    return nullptr;
  }
  // The gathered lines are the buffer: each flush is one write.
  std::setvbuf(file, nullptr, _IONBF, 0);
  static bool exitHook = std::atexit(flushAtExit) == 0;
  (void)exitHook;
  auto log = std::make_unique<Log>();
  log->file = file;
  log->fileLevels = config.logLevels;
  log->screenLevels = config.screenLogLevels;
  log->lineEnd = lineEndOf(path);
  log->pending = "- " + timestamp(*log) + " " + programName + log->lineEnd;
  writePending(*log);
  currentLog() = std::move(log);
  if (cutFailed) w_log('9', "Cannot look at the end of the log: %s", cutErr.c_str());
  logTornTail(path, cut);
  return currentLog().get();
}

void w_log(char level, const char* format, ...) {
  Log* log = currentLog().get();
  if (!log) return;
  va_list args;
  va_start(args, format);
  writeLine(*log, level, format, args);
  va_end(args);
}

void flushLog() {
  if (Log* log = currentLog().get()) writePending(*log);
}

bool logEchoes(char level) {
  const Log* log = currentLog().get();
  return log && log->logEcho && levelSelected(log->screenLevels, level);
}

void closeLog() {
  std::unique_ptr<Log>& log = currentLog();
  if (!log) return;
  writePending(*log);
  std::fclose(log->file);
  log.reset();
}

}  // namespace corvane
