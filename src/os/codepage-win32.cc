// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <windows.h>

#include "os/codepage.h"

namespace movra {

void charToOem(std::string& text) {
  CharToOemA(text.c_str(), text.data());
}
void setFileApisToOem() {
  SetFileApisToOEM();
}

}  // namespace movra
