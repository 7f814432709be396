// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The log: one line per event, "L YYYY-MM-DD HH:MM:SS text", where L is the level character.
// Which levels reach the file and which are echoed to the console are settings (logLevels,
// screenLogLevels; "*" means every level). This is the one process-wide service; it takes no
// lock and is not thread-safe.
//
// Lines for the file are gathered in memory and written together with one write: when the
// caller ends a unit of work (flushLog, after each TIC), when the gathered lines pass a bound,
// with every error line (level '9'), and when the log is closed or the process exits. A crash
// that ends the process without exit() (a signal, an abort) loses the lines gathered since
// the last of these. Lines echoed to the console are written at once.
#ifndef CORVANE_LOG_H_
#define CORVANE_LOG_H_

#include <cstdio>
#include <ctime>
#include <string>

#include "corvane/strings.h"

namespace corvane {

struct Config;

struct Log {
  std::FILE* file = nullptr;
  std::string fileLevels;
  std::string screenLevels;
  int logEcho = 1;               // echo the screen levels to standard output
  std::string pending;           // lines for the file not written yet
  std::time_t stampSecond = -1;  // the second `stamp` shows
  std::string stamp;
  bool writeFailed = false;
  std::string lineEnd = "\n";  // in the file: the one it has (corvane/line_end.h)
};

// Opens (appending) the log file at `path` and makes it the process's log; the opening line
// names `programName`. Null with `err` set when the file cannot be opened.
Log* openLog(const std::string& path, const std::string& programName, const Config& config,
             std::string* err);

// Writes one line at `level`; a trailing line end of the text is dropped. Does nothing when no
// log is open.
void w_log(char level, const char* format, ...)
    __attribute__((format(CORVANE_PRINTF_FORMAT, 2, 3)));

// Writes the gathered lines to the file now.
void flushLog();

void closeLog();

// True when a line at `level` reaches the console through the log's echo.
bool logEchoes(char level);

}  // namespace corvane

#endif  // CORVANE_LOG_H_
