// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/config_parser.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "corvane/config_keywords.h"
#include "corvane/config_lookup.h"
#include "corvane/config_statements.h"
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
  // With 1:2/3 written and 1:2/3@one found, a later 1:2/3@two would match too, so the reference
  // has to wait.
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
  // Pairs sort by link and then by index, which puts repetitions side by side in the order they
  // were written.
  std::vector<std::pair<Link*, size_t>> sorted;
  sorted.reserve(links.size());
  for (size_t i = 0; i < links.size(); ++i) sorted.emplace_back(links[i].link, i);
  std::sort(sorted.begin(), sorted.end());
  size_t first = std::string::npos;
  for (size_t i = 1; i < sorted.size(); ++i) {
    // Within a run of one link the indices ascend: the run's second is its first repetition.
    if (sorted[i].first == sorted[i - 1].first &&
        (i < 2 || sorted[i - 2].first != sorted[i].first)) {
      // Runs are ordered by pointer, not by place in the line, so the smallest second index over
      // all runs is taken.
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
    // Keeps the top bits of the 64-bit product as the slot number: 256 slots give a shift of 56,
    // leaving 8 bits.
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
  Subscriber subscriber = defaultsApply
                              ? Subscriber(&link, exportDefault, importDefault, mandatoryDefault)
                              : Subscriber(&link, 1, 1, 0);
  if (area.restricted) subscriber.setMandatory(1);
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
  if (canExport >= 0) subscriber.setCanExport(canExport);
  if (canImport >= 0) subscriber.setCanImport(canImport);
  // In a -restricted area defaultSubscription makes it mandatory unless the line says
  // -noMandatory.
  if (mandatory >= 0) subscriber.setMandatory(mandatory);
  return subscriber;
}

}  // namespace

// Needs `line`, which is set only while apply() runs. A missing word gives the end of the line.
size_t ConfigParser::columnOf(size_t wordIndex) const {
  return wordIndex < line->words.size() ? line->words[wordIndex].column : line->text.size();
}

// Stores the current line at most once, however many of its words are referred to, and returns its
// index with the word's column. What is stored lasts until finish() clears it.
Place ConfigParser::place(size_t wordIndex) {
  if (!lineKept_) {
    // Compared with the last name only: coming back from an include stores the includer's name
    // again, which costs less than a search.
    if (keptFiles_.empty() || keptFiles_.back() != line->file) keptFiles_.push_back(line->file);
    uint32_t text = 0;
    // The line came from no file and cannot be read again, so its text is kept. The number is 1 +
    // its index; 0 tells errorAt() to read the file.
    if (line->end == 0) {
      keptTexts_.push_back(line->text);
      text = static_cast<uint32_t>(keptTexts_.size());
    }
    keptLines_.push_back({static_cast<uint32_t>(keptFiles_.size() - 1), text, line->lineNumber,
                          static_cast<uint32_t>(line->end - line->start), line->start});
    lineKept_ = true;
  }
  return {static_cast<uint32_t>(keptLines_.size() - 1), static_cast<uint32_t>(columnOf(wordIndex))};
}

std::string ConfigParser::keptText(const KeptLine& kept) const {
  if (kept.text) return keptTexts_[kept.text - 1];
  return rereadConfigLine(keptFiles_[kept.file], kept.start, kept.start + kept.length);
}

std::string ConfigParser::errorAt(const Place& where, const std::string& message) const {
  const KeptLine& kept = keptLines_[where.line];
  return formatConfigError(keptFiles_[kept.file], kept.lineNumber, keptText(kept), where.column,
                           message);
}

std::string ConfigParser::error(size_t wordIndex, const std::string& message) const {
  return formatConfigError(*line, columnOf(wordIndex), message);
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
    if (applied && keyword->scope == KeywordScope::kGlobal &&
        keyword->type != ValueType::kStatement) {
      config.settingPlaces[keyword->name] = {line->file, line->lineNumber};
    }
  }
  line = nullptr;
  return applied;
}

// Clears the working state on failure too. Subscribers not settled by then still point into
// waitingAddresses_, so after false the configuration has to be thrown away.
bool ConfigParser::finish(std::string* err) {
  bool ok = true;
  // The messages are stored by kind, so with several kinds of duplicates the lowest kind is
  // reported, not the earliest line.
  for (const std::string& duplicate : firstDuplicate_) {
    if (!duplicate.empty()) {
      *err = duplicate;
      ok = false;
      break;
    }
  }
  // Runs before the clearing below, since errorAt() reads the kept lines and resolve() the link
  // table.
  ok = ok && resolveOurAddresses(err) && resolveSubscribers(err) && checkRobotArea(err);
  keptFiles_.clear();
  keptTexts_.clear();
  keptLines_.clear();
  for (std::string& duplicate : firstDuplicate_) duplicate.clear();
  defaultOurAddresses_.clear();
  givenOurAddresses_.clear();
  slotsWithGivenWaiting_.clear();
  waitingAddresses_.clear();
  waitingSlots_.clear();
  waitingDomains_.clear();
  waitingAreas_.clear();
  waitingColumns_.clear();
  repeatedLink_.clear();
  openRights_.clear();
  linkTable_ = ConfigLinkTable();
  robotAreaPlace_.reset();
  return ok;
}

// Reading goes on after a duplicate and finish() fails the load. The message is made now because
// the line is gone by then; later ones of the same kind are dropped.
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

// The index keeps the pointer, so the address must stay where it is in memory. A repeated address
// is left out and the first remains in force.
void ConfigParser::addOurAddress(const Addr* address, size_t wordIndex) {
  if (isOurAka(config, *address)) {
    noteDuplicate(kDuplicateAddress, wordIndex, "address " + aka2str(*address) + " is given twice");
    return;
  }
  config.index.ourAddresses.emplace(*address, address);
}

// A new Link line ends the block before it, so the previous link's defaults are final and close()
// can record them.
void ConfigParser::addLink(Link* link, size_t wordIndex) {
  if (currentLink && currentLink != link) linkTable_.close(*currentLink);
  // Done for a duplicate as well: the table has to see a second link of an address to stop
  // answering for it.
  linkTable_.add(link);
  // Asked before the link is indexed, or it would find itself.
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

// Only noted here, because the choice depends on all of our addresses and on whether the slot is
// given one explicitly.
void ConfigParser::referDefaultOurAddress(const Addr** slot, uint32_t zoneHint) {
  defaultOurAddresses_.push_back({slot, zoneHint});
}

// Sets the slot at once when no later line can change the match, and otherwise leaves it to
// finish().
void ConfigParser::referOurAddress(const Addr** slot, const Addr& given, size_t wordIndex) {
  // Once a value waits for this slot, later ones must wait behind it: finish() writes them in
  // order, and an older waiting value would overwrite one set directly.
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
    // The entry stays without its slot, so that finish() still checks that the address is one of
    // ours.
    if (waiting.slot == slot) waiting.slot = nullptr;
  }
}

namespace {

// The first of our addresses in `zone`, else our first address.
const Addr* defaultOurAddress(const Config& config, uint32_t zone) {
  for (const Addr& ours : config.addresses) {
    if (ours.zone == zone) return &ours;
  }
  return &config.addresses.front();
}

}  // namespace

bool ConfigParser::resolveOurAddresses(std::string* err) {
  // Defaults first: a given address, set already or below, wins over them. A missing address
  // is start-up's to report. The file areas, which a hub has by the hundred thousand, are not
  // listed for it: each one without an address gets the default.
  if (!config.addresses.empty()) {
    for (const DefaultOurAddress& pending : defaultOurAddresses_) {
      if (!*pending.slot) *pending.slot = defaultOurAddress(config, pending.zoneHint);
    }
    for (FileArea& area : config.fileAreas) {
      if (!area.ourAddress) area.ourAddress = defaultOurAddress(config, 0);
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

// Reads listedLinks, filled for the current line, and works in two passes: find every link, then
// subscribe them. One link that cannot be decided yet makes the whole area wait, which keeps the
// subscribers in the order written.
void ConfigParser::subscribeListed(FileArea& area) {
  resolved_.clear();
  for (const ListedLink& listed : listedLinks) {
    if (std::optional<ConfigLinkTable::Settled> settled = linkTable_.settled(listed.address)) {
      resolved_.push_back({settled->link, settled});
      continue;
    }
    Link* link = getLinkFromAddr(config, listed.address);
    // Either no such link is defined so far, or a later one could match as well.
    if (!link || laterMatchPossible(listed.address, link->address)) {
      addWaitingArea(area);
      return;
    }
    resolved_.push_back({link, std::nullopt});
  }
  if (size_t repeated = firstRepeated(resolved_); repeated != std::string::npos) {
    if (repeatedLink_.empty()) {
      const ListedLink& listed = listedLinks[repeated];
      repeatedLink_ =
          error(listed.wordIndex, "link " + aka2str(listed.address) + " is listed twice");
      // Areas already waiting come earlier in the text, and finish() checks that many before it
      // reports this repetition.
      waitingBeforeRepeated_ = waitingAreas_.size();
    }
    // The area gets no subscribers, as the load is going to fail.
    return;
  }
  area.subscribers.reserve(area.subscribers.size() + resolved_.size());
  for (size_t i = 0; i < resolved_.size(); ++i) {
    const ListedLink& listed = listedLinks[i];
    Link& link = *resolved_[i].link;
    // This link's block is still open and its defaults may change, so only the rights as written
    // are stored and finish() completes them. The entry holds an index because the subscriber list
    // may move as it grows.
    if (&link == currentLink) {
      openRights_.push_back({&area, area.subscribers.size()});
      area.subscribers.push_back({&link, listed.canExport, listed.canImport, listed.mandatory});
      continue;
    }
    area.subscribers.push_back(subscriptionOf(link, area, resolved_[i].settled, listed.canExport,
                                              listed.canImport, listed.mandatory));
  }
}

void ConfigParser::addWaitingArea(FileArea& area) {
  const bool keepsColumns = line->text.find('$') != std::string::npos;
  waitingAreas_.push_back(
      {&area, place(listedLinks.front().wordIndex).line,
       keepsColumns ? static_cast<uint32_t>(waitingColumns_.size()) : kColumnsFromText});
  area.subscribers.reserve(area.subscribers.size() + listedLinks.size());
  for (const ListedLink& listed : listedLinks) {
    static_assert(kMaxConfigLine <= 0x10000, "a word's column must fit in 16 bits");
    if (keepsColumns) waitingColumns_.push_back(static_cast<uint16_t>(columnOf(listed.wordIndex)));
    // Only finish() reads the pointer, and turns it back into the waiting address it is.
    Link* waiting = reinterpret_cast<Link*>(waitingAddress(listed.address));
    area.subscribers.push_back({waiting, listed.canExport, listed.canImport, listed.mandatory});
  }
}

uint32_t ConfigParser::linkColumn(const WaitingArea& waiting, size_t index) const {
  if (waiting.columns != kColumnsFromText) return waitingColumns_[waiting.columns + index];
  std::vector<ConfigWord> words;
  WordError unused;
  splitConfigWords(
      keptText(keptLines_[waiting.line]),
      [](std::string_view) { return std::optional<std::string>(""); }, &words, &unused);
  const std::vector<size_t> links = fileAreaLinkWords(words);
  // A file changed since it was read may no longer hold the link.
  return index < links.size() ? static_cast<uint32_t>(words[links[index]].column) : 0;
}

// Stores each distinct address once and returns its entry, so that many areas naming one link
// share a single look-up at the end. Subscribers keep the pointer until finish(), so adding
// entries must not move the earlier ones.
ConfigParser::WaitingAddress* ConfigParser::waitingAddress(const Addr& address) {
  uint32_t domain = 0;
  if (!address.domain.empty()) {
    auto known = std::find(waitingDomains_.begin(), waitingDomains_.end(), address.domain);
    // Domains are numbered from 1 in order of appearance; 0 means none.
    if (known == waitingDomains_.end()) known = waitingDomains_.insert(known, address.domain);
    domain = static_cast<uint32_t>(known - waitingDomains_.begin()) + 1;
  }
  WaitingAddress key{};
  key.zone = static_cast<uint16_t>(address.zone);
  key.net = static_cast<uint16_t>(address.net);
  key.node = static_cast<uint16_t>(address.node);
  key.point = static_cast<uint16_t>(address.point);
  key.domain = domain;
  // Keeps the table at most half full: with 64 slots the 33rd address, 2 * 33 = 66, doubles it.
  // Growing empties the slots, so every address is entered again, as 1 + its index.
  if (2 * (waitingAddresses_.size() + 1) > waitingSlots_.size()) {
    waitingSlots_.assign(std::max<size_t>(64, 2 * waitingSlots_.size()), 0);
    for (size_t i = 0; i < waitingAddresses_.size(); ++i) {
      *waitingSlot(waitingAddresses_[i]) = static_cast<uint32_t>(i + 1);
    }
  }
  // Looked up after the growth, which would leave an earlier slot pointer dangling.
  uint32_t* slot = waitingSlot(key);
  if (!*slot) {
    waitingAddresses_.push_back(key);
    *slot = static_cast<uint32_t>(waitingAddresses_.size());
  }
  return &waitingAddresses_[*slot - 1];
}

// Returns the slot that holds the key or the free one where it belongs, and relies on
// waitingAddress() to keep slots free. Mixing in the domain can make two addresses start at the
// same slot, so all the fields are compared.
uint32_t* ConfigParser::waitingSlot(const WaitingAddress& key) {
  const uint64_t numbers = (uint64_t{key.zone} << 48) | (uint64_t{key.net} << 32) |
                           (uint64_t{key.node} << 16) | key.point;
  const size_t mask = waitingSlots_.size() - 1;
  size_t i = static_cast<size_t>(
                 ((numbers ^ (uint64_t{key.domain} << 24)) * 0x9E3779B97F4A7C15ULL) >> 32) &
             mask;
  for (; waitingSlots_[i]; i = (i + 1) & mask) {
    const WaitingAddress& held = waitingAddresses_[waitingSlots_[i] - 1];
    if (held.zone == key.zone && held.net == key.net && held.node == key.node &&
        held.point == key.point && held.domain == key.domain) {
      break;
    }
  }
  return &waitingSlots_[i];
}

Addr ConfigParser::addressOf(const WaitingAddress& waiting) const {
  Addr address{waiting.zone, waiting.net, waiting.node, waiting.point, ""};
  if (waiting.domain) address.domain = waitingDomains_[waiting.domain - 1];
  return address;
}

void ConfigParser::resolve(WaitingAddress& waiting) {
  // Also true for an address that turned out to have no link, so the search is not repeated.
  if (waiting.resolved) return;
  // Every link is defined now: the link table knows those that only one link can be.
  const Addr address = addressOf(waiting);
  waiting.settled = linkTable_.settled(address);
  waiting.link = waiting.settled ? waiting.settled->link : getLinkFromAddr(config, address);
  waiting.resolved = true;
}

bool ConfigParser::resolveSubscribers(std::string* err) {
  for (const OpenRights& open : openRights_) {
    Subscriber& s = open.area->subscribers[open.index];
    s = subscriptionOf(*s.link(), *open.area, std::nullopt, s.canExport(), s.canImport(),
                       s.mandatory());
  }
  // The set catches a link listed twice on one line, which different addresses can name.
  LinkSet listed;
  for (size_t index = 0; index < waitingAreas_.size(); ++index) {
    if (!repeatedLink_.empty() && index == waitingBeforeRepeated_) break;
    const WaitingArea& waiting = waitingAreas_[index];
    FileArea& area = *waiting.area;
    listed.reset(area.subscribers.size());
    for (size_t i = 0; i < area.subscribers.size(); ++i) {
      Subscriber& s = area.subscribers[i];
      WaitingAddress& address = *reinterpret_cast<WaitingAddress*>(s.link());
      resolve(address);
      // The column only for an error: it may have to be found again in the line's file.
      auto fail = [&](const std::string& message) {
        *err = errorAt({waiting.line, linkColumn(waiting, i)}, message);
        return false;
      };
      if (!address.link) return fail("no \"Link\" is defined for " + aka2str(addressOf(address)));
      if (!listed.insert(address.link)) {
        return fail("link " + aka2str(addressOf(address)) + " is listed twice");
      }
      s = subscriptionOf(*address.link, area, address.settled, s.canExport(), s.canImport(),
                         s.mandatory());
    }
  }
  if (!repeatedLink_.empty()) {
    *err = repeatedLink_;
    return false;
  }
  return true;
}

bool ConfigParser::checkRobotArea(std::string* err) {
  // Without a robotArea line there is no place to report, so a name that was not set by one goes
  // unchecked.
  if (!robotAreaPlace_ || config.robotArea.empty()) return true;
  if (getNetMailArea(config, config.robotArea)) return true;
  *err = errorAt(*robotAreaPlace_, "robotArea \"" + config.robotArea + "\" is no NetmailArea");
  return false;
}

// Uses the link's defaults as they are now, so a link whose block is open may give another result
// later. An empty group list covers every area; with groups A and B, an area of group C gets none
// of the defaults.
Subscriber defaultSubscription(Link& link, const FileArea& area) {
  bool defaultsApply = link.defaultRightsGroups.empty() ||
                       std::find(link.defaultRightsGroups.begin(), link.defaultRightsGroups.end(),
                                 area.group) != link.defaultRightsGroups.end();
  return fromDefaults(link, area, defaultsApply, link.exportDefault, link.importDefault,
                      link.mandatoryDefault);
}

}  // namespace corvane
