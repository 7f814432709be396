// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Hash tables over the configuration's records, built when the configuration is read and kept
// current when areas are added, so that no look-up scans a list.
#ifndef CORVANE_CONFIG_INDEX_H_
#define CORVANE_CONFIG_INDEX_H_

#include <unordered_map>

#include "corvane/addr.h"
#include "corvane/name_index.h"

namespace corvane {

struct FileArea;
struct Link;
struct MessageArea;

struct ConfigIndex {
  NameIndex<FileArea> fileAreas;
  NameIndex<MessageArea> echoAreas;
  NameIndex<MessageArea> netmailAreas;
  std::unordered_multimap<Addr, Link*, Addr4dHash, Addr4dEqual> links;
  std::unordered_multimap<Addr, const Addr*, Addr4dHash, Addr4dEqual> ourAddresses;
};

}  // namespace corvane

#endif  // CORVANE_CONFIG_INDEX_H_
