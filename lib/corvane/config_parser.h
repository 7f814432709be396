// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Applies configuration lines to a Config. Internal to the configuration reader. What a line adds
// is indexed at once, so that the links named on later area lines are found as they are read;
// what cannot be settled yet (links named before their Link block, our addresses given after the
// areas that use them) and the errors found on the way (a name defined twice) wait for finish(),
// which reports them in a fixed order after every line was applied.
#ifndef CORVANE_CONFIG_PARSER_H_
#define CORVANE_CONFIG_PARSER_H_

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "corvane/config.h"
#include "corvane/config_line_reader.h"
#include "corvane/config_link_table.h"

namespace corvane {

// Where a value was written, for errors found after its line was applied.
struct Place {
  uint32_t line = 0;  // among the parser's kept lines
  uint32_t column = 0;
};

class ConfigParser {
 public:
  explicit ConfigParser(Config& config) : config(config) {}

  // False with `err` set when the line is not a valid statement. The line need not outlive the
  // call.
  bool apply(const ConfigLine& line, std::string* err);
  // Resolves what the applied lines referred to and reports what they defined twice.
  bool finish(std::string* err);

  // --- state shared with the statement handlers ---
  Config& config;
  Link* currentLink = nullptr;
  const ConfigLine* line = nullptr;  // the line being applied

  std::string error(size_t wordIndex, const std::string& message) const;

  // An `ourAddress` field to point by default at the first of our addresses in `zoneHint` (any
  // zone when 0), else at our first address.
  void referDefaultOurAddress(const Addr** slot, uint32_t zoneHint);
  // An `ourAddress` field to point at `given` (word `wordIndex` of the line), which must be one
  // of our addresses; the last one given for a field wins over its default.
  void referOurAddress(const Addr** slot, const Addr& given, size_t wordIndex);
  // A BadArea line starts its record afresh: what earlier lines gave for its field no longer
  // counts, though an address that is not ours is still an error.
  void forgetGivenOurAddresses(const Addr** slot);

  // Index what the line added; a second definition is reported by finish().
  void addOurAddress(const Addr* address, size_t wordIndex);
  // Also closes the block of the link before it.
  void addLink(Link* link, size_t wordIndex);
  void addFileArea(FileArea* area, size_t wordIndex);
  void addEchoArea(MessageArea* area, size_t wordIndex);
  void addNetmailArea(MessageArea* area, size_t wordIndex);

  // The links a FileArea line names, in its order, with the rights its options give them.
  struct ListedLink {
    Addr address;
    size_t wordIndex = 0;
    int8_t canExport = -1, canImport = -1, mandatory = -1;  // -1: the link's default
  };
  std::vector<ListedLink> listedLinks;
  // Subscribes the links in `listedLinks` to `area`: at once when every one is defined already,
  // else when finish() knows them all.
  void subscribeListed(FileArea& area);

 private:
  // A line kept for the errors finish() may find in it: only lines with something left to
  // resolve are kept, not every line of a big configuration, and of those only where they are in
  // their file, read again for such an error; a configuration that lists its areas before its
  // links would otherwise hold the text of every area line. A line read from no file keeps its
  // text.
  struct KeptLine {
    uint32_t file;  // in keptFiles_
    uint32_t text;  // 1 + index in keptTexts_; 0: read again from the file
    unsigned lineNumber;
    uint32_t length;  // with its line end
    long start;
  };
  std::vector<std::string> keptFiles_;
  std::vector<std::string> keptTexts_;
  std::vector<KeptLine> keptLines_;
  bool lineKept_ = false;  // the line being applied is keptLines_.back()

  size_t columnOf(size_t wordIndex) const;
  Place place(size_t wordIndex);
  std::string keptText(const KeptLine& kept) const;
  std::string errorAt(const Place& where, const std::string& message) const;

  // The first of each kind of second definition, in the order finish() reports them.
  enum Duplicate {
    kDuplicateAddress,
    kDuplicateLink,
    kDuplicateFileArea,
    kDuplicateEchoArea,
    kDuplicateNetmailArea,
    kDuplicateKinds
  };
  std::array<std::string, kDuplicateKinds> firstDuplicate_;
  void noteDuplicate(Duplicate kind, size_t wordIndex, const std::string& message);
  template <typename Record>
  void addByName(NameIndex<Record>& index, Record* record, Duplicate kind, const char* what,
                 size_t wordIndex);

  struct DefaultOurAddress {
    const Addr** slot;
    uint32_t zoneHint;
  };
  std::vector<DefaultOurAddress> defaultOurAddresses_;
  struct GivenOurAddress {
    const Addr** slot;  // null once the record was started afresh
    Addr given;
    Place where;
  };
  std::vector<GivenOurAddress> givenOurAddresses_;
  std::unordered_set<const Addr**> slotsWithGivenWaiting_;

  // An address that FileArea lines named before a link could be known for it (or one that a
  // later block could still be meant by). The subscriptions that name it point here, not at a
  // link, until finish() resolves the address once for all of them: a configuration that lists
  // its areas before its links has millions of such subscriptions, but only as many addresses as
  // links, and the subscriptions wait in the areas' own lists.
  // Aligned as a Link: a waiting subscription holds its address in the place of the link's.
  struct alignas(Link) WaitingAddress {
    uint16_t zone, net, node, point;  // an address's numbers are at most 65535
    uint32_t domain;                  // 1 + index in waitingDomains_; 0: none
    bool resolved = false;
    Link* link = nullptr;  // once resolved; null when no link is defined for it
    std::optional<ConfigLinkTable::Settled> settled;
  };
  std::deque<WaitingAddress> waitingAddresses_;  // grows without moving what subscriptions name
  std::vector<uint32_t> waitingSlots_;  // 1 + index in waitingAddresses_; a power of two of them
  std::vector<std::string> waitingDomains_;
  WaitingAddress* waitingAddress(const Addr& address);
  uint32_t* waitingSlot(const WaitingAddress& key);  // the key's slot, or the free one for it
  Addr addressOf(const WaitingAddress& waiting) const;
  void resolve(WaitingAddress& waiting);
  // An area whose subscriptions all wait, in the order of the lines. The columns of its links,
  // for the errors finish() may find, are kept only for a line that holds a variable: any other
  // line splits again into the words it was read as, and a hub's area lines name millions of
  // links. A link's column fits in 16 bits, as no line is longer than kMaxConfigLine bytes.
  static constexpr uint32_t kColumnsFromText = UINT32_MAX;
  struct WaitingArea {
    FileArea* area;
    uint32_t line;     // in keptLines_
    uint32_t columns;  // index of its first link's column in waitingColumns_, or kColumnsFromText
  };
  std::vector<WaitingArea> waitingAreas_;
  std::vector<uint16_t> waitingColumns_;
  void addWaitingArea(FileArea& area);
  // The column of the waiting area's link `index` (among the links its line names).
  uint32_t linkColumn(const WaitingArea& waiting, size_t index) const;
  // A link listed twice on a line whose links were all known: reported by finish() among the
  // waiting areas' errors, after those of earlier lines.
  std::string repeatedLink_;
  size_t waitingBeforeRepeated_ = 0;  // areas
  // Subscriptions of the link whose block is still open: its defaults may yet change.
  struct OpenRights {
    FileArea* area;
    size_t index;
  };
  std::vector<OpenRights> openRights_;
  ConfigLinkTable linkTable_;
  struct Resolved {
    Link* link;
    std::optional<ConfigLinkTable::Settled> settled;  // nothing: found through the index
  };
  std::vector<Resolved> resolved_;  // scratch of subscribeListed

  std::optional<Place> robotAreaPlace_;

  bool resolveOurAddresses(std::string* err);
  bool resolveSubscribers(std::string* err);
  bool checkRobotArea(std::string* err);
};

// The rights a link's new subscription to `area` gets from the link's defaults.
Subscriber defaultSubscription(Link& link, const FileArea& area);

}  // namespace corvane

#endif  // CORVANE_CONFIG_PARSER_H_
