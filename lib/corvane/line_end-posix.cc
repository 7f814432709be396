// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/line_end.h"

namespace corvane {

const std::string_view kPlatformLineEnd = "\n";

}  // namespace corvane
