#include "corvane/config_parser.h"

#include <algorithm>
#include <unordered_set>

#include "corvane/config_keywords.h"
#include "corvane/config_lookup.h"
#include "corvane/strings.h"

namespace corvane {

Place ConfigParser::place(size_t wordIndex) const {
  size_t column =
      wordIndex < line->words.size() ? line->words[wordIndex].column : line->text.size();
  return {line, column};
}

std::string ConfigParser::error(size_t wordIndex, const std::string& message) const {
  return place(wordIndex).error(message);
}

void ConfigParser::referOurAddress(const Addr** slot, std::optional<Addr> given, uint32_t zoneHint,
                                   Place where) {
  pendingOurAddresses_.push_back({slot, std::move(given), zoneHint, std::move(where)});
}

bool ConfigParser::apply(ConfigLine configLine, std::string* err) {
  line = &lines_.emplace_back(std::move(configLine));
  const std::string& name = line->words[0].text;
  const Keyword* keyword = findKeyword(name);
  if (!keyword) {
    *err = error(0, "unknown keyword \"" + name + "\"");
    return false;
  }
  if (keyword->scope == KeywordScope::kLink && !currentLink) {
    *err = error(0, "\"" + name + "\" is a link setting: put it after a \"Link\" line");
    return false;
  }
  return applyKeyword(*this, *keyword, *line, err);
}

bool ConfigParser::finish(std::string* err) {
  bool ok = indexAdded(err) && resolveOurAddresses(err) && resolveSubscribers(err);
  pendingOurAddresses_.clear();
  pendingSubscribers.clear();
  newAddresses.clear();
  newLinks.clear();
  newFileAreas.clear();
  newEchoAreas.clear();
  newNetmailAreas.clear();
  lines_.clear();
  line = nullptr;
  return ok;
}

namespace {

template <typename Record>
bool indexByName(std::unordered_map<std::string, Record*>& map,
                 const std::vector<std::pair<Record*, Place>>& added, const char* what,
                 std::string* err) {
  for (const auto& [record, where] : added) {
    if (!map.emplace(lowerCopy(record->name), record).second) {
      *err = where.error(std::string(what) + " \"" + record->name + "\" is defined twice");
      return false;
    }
  }
  return true;
}

}  // namespace

bool ConfigParser::indexAdded(std::string* err) {
  ConfigIndex& index = config.index;
  for (const auto& [address, where] : newAddresses) {
    if (isOurAka(config, *address)) {
      *err = where.error("address " + aka2str(*address) + " is given twice");
      return false;
    }
    index.ourAddresses.emplace(*address, address);
  }
  for (const auto& [link, where] : newLinks) {
    if (getLinkFromAddr(config, link->address)) {
      *err = where.error("link " + aka2str(link->address) + " is defined twice");
      return false;
    }
    index.links.emplace(link->address, link);
  }
  return indexByName(index.fileAreas, newFileAreas, "file area", err) &&
         indexByName(index.echoAreas, newEchoAreas, "echo area", err) &&
         indexByName(index.netmailAreas, newNetmailAreas, "netmail area", err);
}

bool ConfigParser::resolveOurAddresses(std::string* err) {
  for (const PendingOurAddress& pending : pendingOurAddresses_) {
    if (pending.given) {
      auto [begin, end] = config.index.ourAddresses.equal_range(*pending.given);
      auto found = std::find_if(begin, end, [&](const auto& entry) {
        return addrComp(*entry.second, *pending.given) == 0;
      });
      if (found == end) {
        *err = pending.where.error(aka2str(*pending.given) +
                                   " is not one of our addresses (see \"address\")");
        return false;
      }
      *pending.slot = found->second;
      continue;
    }
    if (config.addresses.empty()) continue;  // start-up reports the missing address
    *pending.slot = &config.addresses.front();
    for (const Addr& ours : config.addresses) {
      if (ours.zone == pending.zoneHint) {
        *pending.slot = &ours;
        break;
      }
    }
  }
  return true;
}

bool ConfigParser::resolveSubscribers(std::string* err) {
  // Subscribers arrive grouped by area; the set catches a link listed twice on one line.
  const FileArea* current = nullptr;
  std::unordered_set<const Link*> listed;
  for (const PendingSubscriber& pending : pendingSubscribers) {
    Link* link = getLinkFromAddr(config, pending.address);
    if (!link) {
      *err = pending.where.error("no \"Link\" is defined for " + aka2str(pending.address));
      return false;
    }
    FileArea& area = *pending.area;
    if (&area != current) {
      current = &area;
      listed.clear();
      for (const Subscriber& s : area.subscribers) listed.insert(s.link);
    }
    if (!listed.insert(link).second) {
      *err = pending.where.error("link " + aka2str(pending.address) + " is listed twice");
      return false;
    }
    Subscriber subscriber = defaultSubscription(*link, area);
    if (pending.canExport) subscriber.canExport = *pending.canExport;
    if (pending.canImport) subscriber.canImport = *pending.canImport;
    if (pending.mandatory) subscriber.mandatory = *pending.mandatory;
    if (area.restricted) subscriber.mandatory = 1;  // whatever the line says
    area.subscribers.push_back(subscriber);
  }
  return true;
}

Subscriber defaultSubscription(Link& link, const FileArea& area) {
  Subscriber subscriber;
  subscriber.link = &link;
  bool defaultsApply = link.defaultRightsGroups.empty() ||
                       std::find(link.defaultRightsGroups.begin(), link.defaultRightsGroups.end(),
                                 area.group) != link.defaultRightsGroups.end();
  if (defaultsApply) {
    subscriber.canExport = link.exportDefault;
    subscriber.canImport = link.importDefault;
    subscriber.mandatory = link.mandatoryDefault;
  }
  if (area.restricted) subscriber.mandatory = 1;
  return subscriber;
}

}  // namespace corvane
