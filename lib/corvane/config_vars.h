// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Variables a program sets before reading the configuration, so that the configuration can test
// which program reads it ("if $module == movra"). The variables are the process's, as those of
// the environment are, and stay set until set again: not thread-safe.
#ifndef CORVANE_CONFIG_VARS_H_
#define CORVANE_CONFIG_VARS_H_

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

void setvar(std::string_view name, std::string_view value);
std::optional<std::string> getvar(std::string_view name);

// Registers the reading program by number; the configuration sees it as $appModule.
void SetAppModule(int module);

}  // namespace corvane

#endif  // CORVANE_CONFIG_VARS_H_
