// Applies configuration lines to a Config. Internal to the configuration reader: forward
// references (links named on area lines before their Link block, our addresses given after the
// areas that use them) are collected and resolved by finish(), which also indexes what was added.
#ifndef CORVANE_CONFIG_PARSER_H_
#define CORVANE_CONFIG_PARSER_H_

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/config.h"
#include "corvane/config_line_reader.h"

namespace corvane {

// Where a value was written, for errors found after the line was read.
struct Place {
  const ConfigLine* line = nullptr;  // kept by the parser until finish()
  size_t column = 0;
  std::string error(const std::string& message) const {
    return formatConfigError(*line, column, message);
  }
};

class ConfigParser {
 public:
  explicit ConfigParser(Config& config) : config(config) {}

  // False with `err` set when the line is not a valid statement.
  bool apply(ConfigLine line, std::string* err);
  // Resolves what the applied lines referred to and indexes what they added.
  bool finish(std::string* err);

  // --- state shared with the statement handlers ---
  Config& config;
  Link* currentLink = nullptr;
  const ConfigLine* line = nullptr;  // the line being applied

  Place place(size_t wordIndex) const;
  std::string error(size_t wordIndex, const std::string& message) const;

  // An `ourAddress` field to point at one of our addresses: the given one, or by default the
  // first of our addresses in `zoneHint` (any zone when 0).
  void referOurAddress(const Addr** slot, std::optional<Addr> given, uint32_t zoneHint,
                       Place where);
  // A link named on a FileArea line. Kept small, and in a deque that grows without copying: a
  // hub's configuration names hundreds of thousands of them.
  struct PendingSubscriber {
    FileArea* area;
    uint32_t zone, net, node, point;
    uint32_t domain;                                        // 1 + index in pendingDomains; 0: none
    int8_t canExport = -1, canImport = -1, mandatory = -1;  // -1: the link's default
    Place where;
  };
  std::deque<PendingSubscriber> pendingSubscribers;
  std::vector<std::string> pendingDomains;
  void addPendingSubscriber(FileArea* area, const Addr& address, Place where);
  Addr addressOf(const PendingSubscriber& pending) const;

  std::vector<std::pair<const Addr*, Place>> newAddresses;
  std::vector<std::pair<Link*, Place>> newLinks;
  std::vector<std::pair<FileArea*, Place>> newFileAreas;
  std::vector<std::pair<MessageArea*, Place>> newEchoAreas;
  std::vector<std::pair<MessageArea*, Place>> newNetmailAreas;

 private:
  std::deque<ConfigLine> lines_;  // every applied line, for errors found by finish()
  std::optional<Place> robotAreaPlace_;
  struct PendingOurAddress {
    const Addr** slot;
    std::optional<Addr> given;
    uint32_t zoneHint;
    Place where;
  };
  std::vector<PendingOurAddress> pendingOurAddresses_;

  bool indexAdded(std::string* err);
  bool resolveOurAddresses(std::string* err);
  bool resolveSubscribers(std::string* err);
  bool checkRobotArea(std::string* err);
};

// The rights a link's new subscription to `area` gets from the link's defaults.
Subscriber defaultSubscription(Link& link, const FileArea& area);

}  // namespace corvane

#endif  // CORVANE_CONFIG_PARSER_H_
