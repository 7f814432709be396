#include "corvane/config_parser.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "corvane/config_keywords.h"
#include "corvane/config_lookup.h"
#include "corvane/strings.h"

namespace corvane {
namespace {

// The first of our addresses that `given` names, as the look-ups match addresses.
const Addr* findOurAddress(const Config& config, const Addr& given) {
  auto [begin, end] = config.index.ourAddresses.equal_range(given);
  auto found = std::find_if(begin, end,
                            [&](const auto& entry) { return addrComp(*entry.second, given) == 0; });
  return found == end ? nullptr : found->second;
}

// Whether a record defined later could still be the one that `written` names, though `found`
// matches it now: `written` gives no domain and `found` has one, so another record of the same
// 4D address and another domain would match as well. Any other later match would be a record
// defined twice.
bool laterMatchPossible(const Addr& written, const Addr& found) {
  return written.domain.empty() && !found.domain.empty();
}

// The index of the first link that an earlier one in `links` repeats, or npos.
template <typename Resolved>
size_t firstRepeated(const std::vector<Resolved>& links) {
  constexpr size_t kScanned = 32;  // a pairwise scan beats sorting on lines this short
  if (links.size() <= kScanned) {
    for (size_t i = 1; i < links.size(); ++i) {
      for (size_t earlier = 0; earlier < i; ++earlier) {
        if (links[earlier].link == links[i].link) return i;
      }
    }
    return std::string::npos;
  }
  std::vector<std::pair<Link*, size_t>> sorted;
  sorted.reserve(links.size());
  for (size_t i = 0; i < links.size(); ++i) sorted.emplace_back(links[i].link, i);
  std::sort(sorted.begin(), sorted.end());
  size_t first = std::string::npos;
  for (size_t i = 1; i < sorted.size(); ++i) {
    // Within a run of one link the indices ascend: the run's second is its first repetition.
    if (sorted[i].first == sorted[i - 1].first &&
        (i < 2 || sorted[i - 2].first != sorted[i].first)) {
      first = std::min(first, sorted[i].second);
    }
  }
  return first;
}

// The links of one area, as a flat set: a std::unordered_set allocates a node per entry, and a
// configuration that lists its areas before its links has millions of them to check at the end.
class LinkSet {
 public:
  // Empties the set and sizes it for `count` links.
  void reset(size_t count) {
    size_t slots = 16;
    while (slots < 2 * count) slots *= 2;
    slots_.assign(slots, nullptr);
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(slots));
  }
  // False when `link` is in the set already.
  bool insert(const Link* link) {
    const size_t mask = slots_.size() - 1;
    size_t i = static_cast<size_t>(
        (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(link)) * 0x9E3779B97F4A7C15ULL) >>
        shift_);
    for (; slots_[i]; i = (i + 1) & mask) {
      if (slots_[i] == link) return false;
    }
    slots_[i] = link;
    return true;
  }

 private:
  std::vector<const Link*> slots_;
  unsigned shift_ = 64;
};

// A subscription with the link's default rights where they apply to the area.
Subscriber fromDefaults(Link& link, const FileArea& area, bool defaultsApply, int exportDefault,
                        int importDefault, int mandatoryDefault) {
  Subscriber subscriber;
  subscriber.link = &link;
  if (defaultsApply) {
    subscriber.canExport = static_cast<int8_t>(exportDefault);
    subscriber.canImport = static_cast<int8_t>(importDefault);
    subscriber.mandatory = static_cast<int8_t>(mandatoryDefault);
  }
  if (area.restricted) subscriber.mandatory = 1;
  return subscriber;
}

// The link's default rights for `area` (taken from `settled` when it knows them), and where a
// right is 0 or 1 that one instead.
Subscriber subscriptionOf(Link& link, const FileArea& area,
                          const std::optional<ConfigLinkTable::Settled>& settled, int canExport,
                          int canImport, int mandatory) {
  Subscriber subscriber = settled && settled->defaultsKnown
                              ? fromDefaults(link, area, true, settled->exportDefault,
                                             settled->importDefault, settled->mandatoryDefault)
                              : defaultSubscription(link, area);
  if (canExport >= 0) subscriber.canExport = canExport;
  if (canImport >= 0) subscriber.canImport = canImport;
  // In a -restricted area defaultSubscription makes it mandatory unless the line says
  // -noMandatory.
  if (mandatory >= 0) subscriber.mandatory = mandatory;
  return subscriber;
}

}  // namespace

Place ConfigParser::place(size_t wordIndex) {
  if (!lineKept_) {
    if (keptFiles_.empty() || keptFiles_.back() != line->file) keptFiles_.push_back(line->file);
    keptLines_.push_back(
        {static_cast<uint32_t>(keptFiles_.size() - 1), line->lineNumber, line->text});
    lineKept_ = true;
  }
  size_t column =
      wordIndex < line->words.size() ? line->words[wordIndex].column : line->text.size();
  return {static_cast<uint32_t>(keptLines_.size() - 1), static_cast<uint32_t>(column)};
}

std::string ConfigParser::errorAt(const Place& where, const std::string& message) const {
  const KeptLine& kept = keptLines_[where.line];
  return formatConfigError(keptFiles_[kept.file], kept.lineNumber, kept.text, where.column,
                           message);
}

std::string ConfigParser::error(size_t wordIndex, const std::string& message) const {
  size_t column =
      wordIndex < line->words.size() ? line->words[wordIndex].column : line->text.size();
  return formatConfigError(*line, column, message);
}

bool ConfigParser::apply(const ConfigLine& configLine, std::string* err) {
  line = &configLine;
  lineKept_ = false;
  const std::string& name = line->words[0].text;
  const Keyword* keyword = findKeyword(name);
  bool applied = false;
  if (!keyword) {
    *err = error(0, "unknown keyword \"" + name + "\"");
  } else if (keyword->scope == KeywordScope::kLink && !currentLink) {
    *err = error(0, "\"" + name + "\" is a link setting: put it after a \"Link\" line");
  } else {
    if (iequals(keyword->name, "robotArea")) robotAreaPlace_ = place(1);
    applied = applyKeyword(*this, *keyword, *line, err);
  }
  line = nullptr;
  return applied;
}

bool ConfigParser::finish(std::string* err) {
  bool ok = true;
  for (const std::string& duplicate : firstDuplicate_) {
    if (!duplicate.empty()) {
      *err = duplicate;
      ok = false;
      break;
    }
  }
  ok = ok && resolveOurAddresses(err) && resolveSubscribers(err) && checkRobotArea(err);
  keptFiles_.clear();
  keptLines_.clear();
  for (std::string& duplicate : firstDuplicate_) duplicate.clear();
  defaultOurAddresses_.clear();
  givenOurAddresses_.clear();
  slotsWithGivenWaiting_.clear();
  pendingSubscribers_.clear();
  pendingDomains_.clear();
  repeatedLink_.clear();
  openRights_.clear();
  linkTable_ = ConfigLinkTable();
  robotAreaPlace_.reset();
  return ok;
}

void ConfigParser::noteDuplicate(Duplicate kind, size_t wordIndex, const std::string& message) {
  if (firstDuplicate_[kind].empty()) firstDuplicate_[kind] = error(wordIndex, message);
}

template <typename Record>
void ConfigParser::addByName(NameIndex<Record>& index, Record* record, Duplicate kind,
                             const char* what, size_t wordIndex) {
  if (!index.insert(record)) {
    noteDuplicate(kind, wordIndex,
                  std::string(what) + " \"" + record->name + "\" is defined twice");
  }
}

void ConfigParser::addOurAddress(const Addr* address, size_t wordIndex) {
  if (isOurAka(config, *address)) {
    noteDuplicate(kDuplicateAddress, wordIndex, "address " + aka2str(*address) + " is given twice");
    return;
  }
  config.index.ourAddresses.emplace(*address, address);
}

void ConfigParser::addLink(Link* link, size_t wordIndex) {
  if (currentLink && currentLink != link) linkTable_.close(*currentLink);
  linkTable_.add(link);
  if (getLinkFromAddr(config, link->address)) {
    noteDuplicate(kDuplicateLink, wordIndex,
                  "link " + aka2str(link->address) + " is defined twice");
    return;
  }
  config.index.links.emplace(link->address, link);
}

void ConfigParser::addFileArea(FileArea* area, size_t wordIndex) {
  addByName(config.index.fileAreas, area, kDuplicateFileArea, "file area", wordIndex);
}

void ConfigParser::addEchoArea(MessageArea* area, size_t wordIndex) {
  addByName(config.index.echoAreas, area, kDuplicateEchoArea, "echo area", wordIndex);
}

void ConfigParser::addNetmailArea(MessageArea* area, size_t wordIndex) {
  addByName(config.index.netmailAreas, area, kDuplicateNetmailArea, "netmail area", wordIndex);
}

void ConfigParser::referDefaultOurAddress(const Addr** slot, uint32_t zoneHint) {
  defaultOurAddresses_.push_back({slot, zoneHint});
}

void ConfigParser::referOurAddress(const Addr** slot, const Addr& given, size_t wordIndex) {
  if (!slotsWithGivenWaiting_.count(slot)) {
    const Addr* found = findOurAddress(config, given);
    if (found && !laterMatchPossible(given, *found)) {
      *slot = found;
      return;
    }
  }
  slotsWithGivenWaiting_.insert(slot);
  givenOurAddresses_.push_back({slot, given, place(wordIndex)});
}

void ConfigParser::forgetGivenOurAddresses(const Addr** slot) {
  if (!slotsWithGivenWaiting_.erase(slot)) return;
  for (GivenOurAddress& waiting : givenOurAddresses_) {
    if (waiting.slot == slot) waiting.slot = nullptr;
  }
}

bool ConfigParser::resolveOurAddresses(std::string* err) {
  // Defaults first: a given address, set already or below, wins over them.
  for (const DefaultOurAddress& pending : defaultOurAddresses_) {
    if (*pending.slot || config.addresses.empty()) continue;  // start-up reports a missing one
    *pending.slot = &config.addresses.front();
    for (const Addr& ours : config.addresses) {
      if (ours.zone == pending.zoneHint) {
        *pending.slot = &ours;
        break;
      }
    }
  }
  for (const GivenOurAddress& pending : givenOurAddresses_) {
    const Addr* found = findOurAddress(config, pending.given);
    if (!found) {
      *err = errorAt(pending.where,
                     aka2str(pending.given) + " is not one of our addresses (see \"address\")");
      return false;
    }
    if (pending.slot) *pending.slot = found;
  }
  return true;
}

void ConfigParser::subscribeListed(FileArea& area) {
  resolved_.clear();
  for (const ListedLink& listed : listedLinks) {
    if (std::optional<ConfigLinkTable::Settled> settled = linkTable_.settled(listed.address)) {
      resolved_.push_back({settled->link, settled});
      continue;
    }
    Link* link = getLinkFromAddr(config, listed.address);
    if (!link || laterMatchPossible(listed.address, link->address)) {
      for (const ListedLink& waiting : listedLinks) addPendingSubscriber(&area, waiting);
      return;
    }
    resolved_.push_back({link, std::nullopt});
  }
  if (size_t repeated = firstRepeated(resolved_); repeated != std::string::npos) {
    if (repeatedLink_.empty()) {
      const ListedLink& listed = listedLinks[repeated];
      repeatedLink_ =
          error(listed.wordIndex, "link " + aka2str(listed.address) + " is listed twice");
      pendingBeforeRepeated_ = pendingSubscribers_.size();
    }
    return;
  }
  area.subscribers.reserve(area.subscribers.size() + resolved_.size());
  for (size_t i = 0; i < resolved_.size(); ++i) {
    const ListedLink& listed = listedLinks[i];
    Link& link = *resolved_[i].link;
    if (&link == currentLink) {
      openRights_.push_back({&area, area.subscribers.size()});
      area.subscribers.push_back({&link, listed.canExport, listed.canImport, listed.mandatory});
      continue;
    }
    area.subscribers.push_back(subscriptionOf(link, area, resolved_[i].settled, listed.canExport,
                                              listed.canImport, listed.mandatory));
  }
}

void ConfigParser::addPendingSubscriber(FileArea* area, const ListedLink& listed) {
  const Addr& address = listed.address;
  uint32_t domain = 0;
  if (!address.domain.empty()) {
    auto known = std::find(pendingDomains_.begin(), pendingDomains_.end(), address.domain);
    if (known == pendingDomains_.end()) known = pendingDomains_.insert(known, address.domain);
    domain = static_cast<uint32_t>(known - pendingDomains_.begin()) + 1;
  }
  pendingSubscribers_.push_back(
      {area, static_cast<uint16_t>(address.zone), static_cast<uint16_t>(address.net),
       static_cast<uint16_t>(address.node), static_cast<uint16_t>(address.point), domain,
       listed.canExport, listed.canImport, listed.mandatory, place(listed.wordIndex)});
}

Addr ConfigParser::addressOf(const PendingSubscriber& pending) const {
  Addr address{pending.zone, pending.net, pending.node, pending.point, ""};
  if (pending.domain) address.domain = pendingDomains_[pending.domain - 1];
  return address;
}

bool ConfigParser::resolveSubscribers(std::string* err) {
  for (const OpenRights& open : openRights_) {
    Subscriber& s = open.area->subscribers[open.index];
    s = subscriptionOf(*s.link, *open.area, std::nullopt, s.canExport, s.canImport, s.mandatory);
  }
  // Subscribers arrive grouped by area; the set catches a link listed twice on one line. Every
  // link is defined now: the link table knows those that only one link can be. Each waiting
  // record goes once applied: in a configuration that lists its areas first they take more
  // memory than the subscriptions they become.
  const FileArea* current = nullptr;
  LinkSet listed;
  for (size_t index = 0; !pendingSubscribers_.empty(); ++index, pendingSubscribers_.pop_front()) {
    if (!repeatedLink_.empty() && index == pendingBeforeRepeated_) break;
    const PendingSubscriber& pending = pendingSubscribers_.front();
    Addr address = addressOf(pending);
    std::optional<ConfigLinkTable::Settled> settled = linkTable_.settled(address);
    Link* link = settled ? settled->link : getLinkFromAddr(config, address);
    if (!link) {
      *err = errorAt(pending.where, "no \"Link\" is defined for " + aka2str(address));
      return false;
    }
    FileArea& area = *pending.area;
    if (&area != current) {
      current = &area;
      auto next = std::find_if(pendingSubscribers_.begin(), pendingSubscribers_.end(),
                               [&](const PendingSubscriber& p) { return p.area != &area; });
      const size_t adding = static_cast<size_t>(next - pendingSubscribers_.begin());
      listed.reset(area.subscribers.size() + adding);
      for (const Subscriber& s : area.subscribers) listed.insert(s.link);
      area.subscribers.reserve(area.subscribers.size() + adding);
    }
    if (!listed.insert(link)) {
      *err = errorAt(pending.where, "link " + aka2str(address) + " is listed twice");
      return false;
    }
    area.subscribers.push_back(subscriptionOf(*link, area, settled, pending.canExport,
                                              pending.canImport, pending.mandatory));
  }
  if (!repeatedLink_.empty()) {
    *err = repeatedLink_;
    return false;
  }
  return true;
}

bool ConfigParser::checkRobotArea(std::string* err) {
  if (!robotAreaPlace_ || config.robotArea.empty()) return true;
  if (getNetMailArea(config, config.robotArea)) return true;
  *err = errorAt(*robotAreaPlace_, "robotArea \"" + config.robotArea + "\" is no NetmailArea");
  return false;
}

Subscriber defaultSubscription(Link& link, const FileArea& area) {
  bool defaultsApply = link.defaultRightsGroups.empty() ||
                       std::find(link.defaultRightsGroups.begin(), link.defaultRightsGroups.end(),
                                 area.group) != link.defaultRightsGroups.end();
  return fromDefaults(link, area, defaultsApply, link.exportDefault, link.importDefault,
                      link.mandatoryDefault);
}

}  // namespace corvane
