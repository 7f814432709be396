// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Opening a received TIC file so that no other process writes it while it is read.
#ifndef MOVRA_OS_TIC_FILE_H_
#define MOVRA_OS_TIC_FILE_H_

#include <cstdio>
#include <string>

namespace movra {

// Opens `path` for reading and holds a shared lock on it until closed; null with `err` (the
// system's error text) when it cannot be opened.
std::FILE* openTicShared(const std::string& path, std::string* err);
void closeTicShared(std::FILE* file);

}  // namespace movra

#endif  // MOVRA_OS_TIC_FILE_H_
