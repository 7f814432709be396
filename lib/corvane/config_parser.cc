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
  if (iequals(keyword->name, "robotArea")) robotAreaPlace_ = place(1);
  bool applied = applyKeyword(*this, *keyword, *line, err);
  // Errors found later need the line's text, not its words: a big configuration's words would
  // otherwise all be held until the load ends.
  lines_.back().words = std::vector<ConfigWord>();
  return applied;
}

bool ConfigParser::finish(std::string* err) {
  bool ok =
      indexAdded(err) && resolveOurAddresses(err) && resolveSubscribers(err) && checkRobotArea(err);
  robotAreaPlace_.reset();
  pendingOurAddresses_.clear();
  pendingSubscribers.clear();
  pendingDomains.clear();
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

void ConfigParser::addPendingSubscriber(FileArea* area, const Addr& address, Place where) {
  uint32_t domain = 0;
  if (!address.domain.empty()) {
    auto known = std::find(pendingDomains.begin(), pendingDomains.end(), address.domain);
    if (known == pendingDomains.end()) known = pendingDomains.insert(known, address.domain);
    domain = static_cast<uint32_t>(known - pendingDomains.begin()) + 1;
  }
  pendingSubscribers.push_back(
      {area, address.zone, address.net, address.node, address.point, domain, -1, -1, -1, where});
}

Addr ConfigParser::addressOf(const PendingSubscriber& pending) const {
  Addr address{pending.zone, pending.net, pending.node, pending.point, ""};
  if (pending.domain) address.domain = pendingDomains[pending.domain - 1];
  return address;
}

bool ConfigParser::resolveSubscribers(std::string* err) {
  // Subscribers arrive grouped by area; the set catches a link listed twice on one line.
  const FileArea* current = nullptr;
  std::unordered_set<const Link*> listed;
  for (auto it = pendingSubscribers.begin(); it != pendingSubscribers.end(); ++it) {
    const PendingSubscriber& pending = *it;
    Addr address = addressOf(pending);
    Link* link = getLinkFromAddr(config, address);
    if (!link) {
      *err = pending.where.error("no \"Link\" is defined for " + aka2str(address));
      return false;
    }
    FileArea& area = *pending.area;
    if (&area != current) {
      current = &area;
      listed.clear();
      for (const Subscriber& s : area.subscribers) listed.insert(s.link);
      auto next = std::find_if(it, pendingSubscribers.end(),
                               [&](const PendingSubscriber& p) { return p.area != &area; });
      area.subscribers.reserve(area.subscribers.size() + static_cast<size_t>(next - it));
    }
    if (!listed.insert(link).second) {
      *err = pending.where.error("link " + aka2str(address) + " is listed twice");
      return false;
    }
    Subscriber subscriber = defaultSubscription(*link, area);
    if (pending.canExport >= 0) subscriber.canExport = pending.canExport;
    if (pending.canImport >= 0) subscriber.canImport = pending.canImport;
    // In a -restricted area defaultSubscription makes it mandatory unless the line says
    // -noMandatory.
    if (pending.mandatory >= 0) subscriber.mandatory = pending.mandatory;
    area.subscribers.push_back(subscriber);
  }
  return true;
}

bool ConfigParser::checkRobotArea(std::string* err) {
  if (!robotAreaPlace_ || config.robotArea.empty()) return true;
  if (getNetMailArea(config, config.robotArea)) return true;
  *err = robotAreaPlace_->error("robotArea \"" + config.robotArea + "\" is no NetmailArea");
  return false;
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
