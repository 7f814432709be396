// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "os/codepage.h"

namespace movra {

void charToOem(std::string&) {}
void setFileApisToOem() {}

}  // namespace movra
