// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// String helpers shared by the library and the program.
#ifndef CORVANE_STRINGS_H_
#define CORVANE_STRINGS_H_

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// The printf dialect the format checks know; the build names another where the C library's
// printf differs (mingw's C99 one is "gnu_printf").
#ifndef CORVANE_PRINTF_FORMAT
#define CORVANE_PRINTF_FORMAT printf
#endif

namespace corvane {

// True when `name` matches the wildcard `mask` ("*" any run, "?" one character), without regard
// to case.
bool patimat(std::string_view name, std::string_view mask);

bool iequals(std::string_view a, std::string_view b);
bool icontains(std::string_view text, std::string_view part);
void strUpper(std::string& text);
void strLower(std::string& text);
std::string lowerCopy(std::string_view text);

// Removes blanks, tabs and line ends from both ends, in place.
void trimLine(std::string& line);

// Skips the leading characters of `text` that are in `set`.
std::string_view stripLeadingChars(std::string_view text, std::string_view set);

// printf into a new string, and appended to an existing one.
std::string strprintf(const char* format, ...) __attribute__((format(CORVANE_PRINTF_FORMAT, 1, 2)));
void xscatprintf(std::string* text, const char* format, ...)
    __attribute__((format(CORVANE_PRINTF_FORMAT, 2, 3)));
void vxscatprintf(std::string* text, const char* format, va_list args)
    __attribute__((format(CORVANE_PRINTF_FORMAT, 2, 0)));

// The next line of `file` without its line end (LF or CR LF); nothing at the end of the file.
std::optional<std::string> readLine(std::FILE* file);

}  // namespace corvane

#endif  // CORVANE_STRINGS_H_
