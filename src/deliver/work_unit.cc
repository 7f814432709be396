// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/work_unit.h"

#include <algorithm>

#include "corvane/files.h"

namespace movra {

bool WorkRecord::isDone(WorkStep step) const {
  return std::find(done.begin(), done.end(), step) != done.end();
}

void WorkRecord::chooseLinks(const TicRecord& tic, const std::vector<std::string>& addresses) {
  // Set here too, so that an empty address list still counts as chosen.
  linksChosen = true;
  forwarded = tic;
  for (const std::string& address : addresses) addLink(address, corvane::uniqueDosName());
}

void WorkRecord::addLink(const std::string& address, const std::string& ticName) {
  linksChosen = true;
  // Must come before the assignment below, which inserts the key. An address added again keeps its
  // one place in the order, but gets the new name and is unserved again.
  if (!links.count(address)) linkOrder.push_back(address);
  links[address] = {ticName, false};
}

}  // namespace movra
