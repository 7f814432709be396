// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Code-page services of the platform: the conversion of command-line text to the OEM code page
// and the OEM mode of file-name calls. They do nothing where the platform has no code pages.
#ifndef MOVRA_OS_CODEPAGE_H_
#define MOVRA_OS_CODEPAGE_H_

#include <string>

namespace movra {

void charToOem(std::string& text);
void setFileApisToOem();

}  // namespace movra

#endif  // MOVRA_OS_CODEPAGE_H_
