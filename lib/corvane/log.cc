#include "corvane/log.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "corvane/config.h"
#include "corvane/strings.h"

namespace corvane {
namespace {

constexpr size_t kMaxLogText = 2048;

std::unique_ptr<Log>& currentLog() {
  static std::unique_ptr<Log> log;
  return log;
}

bool levelSelected(const std::string& levels, char level) {
  return levels.find('*') != std::string::npos || levels.find(level) != std::string::npos;
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

void writeLine(Log& log, char level, const std::string& text) {
  bool toFile = levelSelected(log.fileLevels, level);
  bool toScreen = log.logEcho && levelSelected(log.screenLevels, level);
  if (!toFile && !toScreen) return;
  std::string line = strprintf("%c %s %s\n", level, timestamp().c_str(), text.c_str());
  if (toFile) {
    std::fputs(line.c_str(), log.file);
    std::fflush(log.file);
  }
  if (toScreen) {
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace

Log* openLog(const std::string& path, const std::string& programName, const Config& config,
             std::string* err) {
  closeLog();
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (!file) {
    *err = path + ": " + std::strerror(errno);
    return nullptr;
  }
  auto log = std::make_unique<Log>();
  log->file = file;
  log->fileLevels = config.logLevels;
  log->screenLevels = config.screenLogLevels;
  std::fprintf(file, "- %s %s\n", timestamp().c_str(), programName.c_str());
  std::fflush(file);
  currentLog() = std::move(log);
  return currentLog().get();
}

void w_log(char level, const char* format, ...) {
  Log* log = currentLog().get();
  if (!log) return;
  std::string text;
  va_list args;
  va_start(args, format);
  vxscatprintf(&text, format, args);
  va_end(args);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // One event, one line: values from other systems can hold line ends (a forged log line) or
  // be huge.
  if (text.size() > kMaxLogText) text.resize(kMaxLogText);
  for (char& c : text) {
    if (c == '\n' || c == '\r') {
      c = ' ';
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      c = '?';
    }
  }
  writeLine(*log, level, text);
}

void closeLog() {
  std::unique_ptr<Log>& log = currentLog();
  if (!log) return;
  std::fclose(log->file);
  log.reset();
}

}  // namespace corvane
