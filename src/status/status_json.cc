// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/json_string.h"
#include "status/status_format.h"

namespace movra {
namespace {

using corvane::jsonString;

// Turns a StatusReport into one JSON object by joining strings. statusJson lays out the top-level
// keys and hands each list to array, which calls one formatter per item; those formatters return
// an object already indented for the list. Parts that may be missing, such as the last toss, come
// back as null, so the keys stay the same from one report to the next. Texts out of the report
// pass through jsonString, which quotes them.
std::string number(int64_t value) {
  return std::to_string(value);
}

// "-1" means "none" in the report and null in JSON.
std::string numberOrNull(int64_t value) {
  // Any negative value becomes null, not just -1; 0 stays a number, since an age of 0 seconds is a
  // real age.
  return value < 0 ? "null" : number(value);
}

std::string busyJson(const BusyFileStatus& busy) {
  if (!busy.present) return "null";
  // A pid of 0 is what busyFileStatus leaves when the file holds no process id, hence null instead
  // of a number.
  return "{\"owner\": " + jsonString(busy.owner) +
         ", \"pid\": " + (busy.pid ? number(busy.pid) : "null") + ", \"age\": " + number(busy.age) +
         "}";
}

std::string linkJson(const LinkStatus& l) {
  // pauseFlags gives the raw bits and paused the one bit that stops file echoes. The cast of
  // flowBytes suits number, which takes a signed value.
  return "    {\"address\": " + jsonString(l.address) + ", \"parked\": " + number(l.parked) +
         ", \"parkedOldestAge\": " + numberOrNull(l.parkedOldestAge) +
         ", \"pendingTics\": " + number(l.pendingTics) + ", \"flowLines\": " + number(l.flowLines) +
         ", \"flowBytes\": " + number(static_cast<int64_t>(l.flowBytes)) +
         ", \"busy\": " + busyJson(l.busy) + ", \"pauseFlags\": " + number(l.pauseFlags) +
         ", \"paused\": " + (l.paused ? "true" : "false") + "}";
}

std::string inboundJson(const InboundStatus& in) {
  return "    {\"name\": " + jsonString(in.name) + ", \"directory\": " + jsonString(in.directory) +
         ", \"tic\": " + number(in.tic) + ", \"sec\": " + number(in.sec) +
         ", \"acs\": " + number(in.acs) + ", \"bad\": " + number(in.bad) +
         ", \"ntu\": " + number(in.ntu) + ", \"dup\": " + number(in.dup) + "}";
}

std::string lastTossJson(const StatusReport& report) {
  if (!report.hasLastToss) return "null";
  const TossCounts& t = report.lastToss;
  return "{\"started\": " + number(t.started) + ", \"ended\": " + number(t.ended) +
         ", \"tossed\": " + number(t.tossed) + ", \"forwarded\": " + number(t.forwarded) +
         ", \"rejected\": " + number(t.rejected) + ", \"dupes\": " + number(t.dupes) +
         ", \"failures\": " + number(t.failures) + ", \"quarantined\": " + number(t.quarantined) +
         ", \"waitingForSpace\": " + number(t.waitingForSpace) + "}";
}

// An empty text as null.
std::string quotedOrNull(const std::string& text) {
  return text.empty() ? "null" : jsonString(text);
}

std::string unitJson(const UnfinishedUnit& unit) {
  // null says that the links are not chosen yet, [] that they were chosen and there are none. Two
  // links give ["a", "b"]: the separator goes before each link but the first.
  std::string links = "null";
  if (unit.linksChosen) {
    links = "[";
    for (size_t i = 0; i < unit.links.size(); ++i)
      links += (i ? ", " : "") + jsonString(unit.links[i]);
    links += "]";
  }
  return "    {\"kind\": " + jsonString(unit.kind) + ", \"record\": " + jsonString(unit.record) +
         ", \"pid\": " + (unit.pid ? number(unit.pid) : "null") +
         ", \"file\": " + quotedOrNull(unit.file) + ", \"area\": " + quotedOrNull(unit.area) +
         ", \"links\": " + links + ", \"age\": " + number(unit.age) +
         ", \"state\": " + jsonString(unit.state) + ", \"problem\": " + quotedOrNull(unit.problem) +
         "}";
}

std::string lastPurgeJson(const StatusReport& report) {
  if (!report.hasLastPurge) return "null";
  const PurgeCounts& p = report.lastPurge;
  return "{\"time\": " + number(p.time) + ", \"files\": " + number(p.files) +
         ", \"bytes\": " + number(static_cast<int64_t>(p.bytes)) +
         ", \"refused\": " + number(p.refused) + "}";
}

std::string quarantineJson(const QuarantineStatus& q) {
  return "    {\"directory\": " + jsonString(q.directory) + ", \"files\": " + number(q.files) + "}";
}

std::string spaceJson(const SpaceStatus& s) {
  return "    {\"directory\": " + jsonString(s.directory) +
         ", \"available\": " + number(static_cast<int64_t>(s.available)) +
         ", \"minimum\": " + number(static_cast<int64_t>(s.minimum)) + "}";
}

// `format` turns one item into its indented text. A comma follows each item but the last, as JSON
// allows no trailing one, and the closing bracket is indented by two blanks like the key it
// belongs to.
template <typename Item, typename Format>
std::string array(const std::vector<Item>& items, Format format) {
  if (items.empty()) return "[]";
  std::string out = "[\n";
  for (size_t i = 0; i < items.size(); ++i) {
    out += format(items[i]) + (i + 1 < items.size() ? ",\n" : "\n");
  }
  return out + "  ]";
}

}  // namespace

std::string statusJson(const StatusReport& report) {
  // For shortOfSpace, null says that no minimum is configured, while [] says that one is and no
  // shortage was reported.
  return "{\n  \"time\": " + number(report.now) +
         ",\n  \"links\": " + array(report.links, linkJson) +
         ",\n  \"inbounds\": " + array(report.inbounds, inboundJson) +
         ",\n  \"quarantine\": " + array(report.quarantines, quarantineJson) +
         ",\n  \"shortOfSpace\": " +
         (report.spaceChecked ? array(report.shortOfSpace, spaceJson) : std::string("null")) +
         ",\n  \"lastToss\": " + lastTossJson(report) +
         ",\n  \"lastPurge\": " + lastPurgeJson(report) +
         ",\n  \"unfinished\": " + array(report.unfinished, unitJson) +
         ",\n  \"inProgress\": " + array(report.inProgress, unitJson) + "\n}\n";
}

}  // namespace movra
