// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "frame/version.h"

namespace movra {

const char* const kPlatformSuffix = "/w32";

}  // namespace movra
