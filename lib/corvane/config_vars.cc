// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/config_vars.h"

#include <map>

namespace corvane {
namespace {

std::map<std::string, std::string, std::less<>>& programVariables() {
  // Process-wide: setvar and getvar take no state; a variable stays set, as one of the
  // environment does.
  static std::map<std::string, std::string, std::less<>> variables;
  return variables;
}

}  // namespace

void setvar(std::string_view name, std::string_view value) {
  programVariables()[std::string(name)] = std::string(value);
}

std::optional<std::string> getvar(std::string_view name) {
  auto& variables = programVariables();
  auto it = variables.find(name);
  if (it == variables.end()) return std::nullopt;
  return it->second;
}

void SetAppModule(int module) {
  setvar("appModule", std::to_string(module));
}

}  // namespace corvane
