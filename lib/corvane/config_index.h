// Hash maps over the configuration's records, built when the configuration is read and kept
// current when areas are added, so that no look-up scans a list.
#ifndef CORVANE_CONFIG_INDEX_H_
#define CORVANE_CONFIG_INDEX_H_

#include <string>
#include <unordered_map>

#include "corvane/addr.h"

namespace corvane {

struct FileArea;
struct Link;
struct MessageArea;

struct ConfigIndex {
  // Keys of the name maps are lower case.
  std::unordered_map<std::string, FileArea*> fileAreas;
  std::unordered_map<std::string, MessageArea*> echoAreas;
  std::unordered_map<std::string, MessageArea*> netmailAreas;
  std::unordered_multimap<Addr, Link*, Addr4dHash, Addr4dEqual> links;
  std::unordered_multimap<Addr, const Addr*, Addr4dHash, Addr4dEqual> ourAddresses;
};

}  // namespace corvane

#endif  // CORVANE_CONFIG_INDEX_H_
