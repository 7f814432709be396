// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <ctime>

#include "corvane/strings.h"
#include "msgbase/calendar.h"
#include "status/status_format.h"

namespace movra {
namespace {

using corvane::strprintf;

// Lays out a StatusReport as text for an 80-column terminal. statusText hands one string through
// the append functions in display order; each adds complete lines, and statusText puts blank lines
// between the groups. Ages go through shortAge, sizes through shortSize and directories through
// clipped to keep the columns narrow. A table's heading and rows repeat the same widths in
// separate format strings, so they must change together, and kAddressWidth must match the 16 of
// the link column.
constexpr size_t kAddressWidth = 16;
// In an inbound row the name takes 11 columns, six counts take 6 each with their blank, and two
// blanks follow: 11 + 36 + 2 = 49, and 80 - 49 = 31.
constexpr size_t kDirectoryWidth = 31;  // what 80 columns leave after the counts

// Divides by 1024 until the value is below that or TB is reached: 1023 gives "1023 B", 1536 gives
// "1.5 KB" and 1048576 gives "1.0 MB". Larger values stay in TB.
std::string shortSize(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  const char* const units[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(units)) value /= 1024, ++unit;
  return strprintf("%.1f %s", value, units[unit]);
}

std::string busyText(const BusyFileStatus& busy) {
  return busy.present ? busy.owner + " " + shortAge(busy.age) : "-";
}

// The end of a long directory, so that the line keeps to 80 columns.
std::string clipped(const std::string& dir) {
  if (dir.size() <= kDirectoryWidth) return dir;
  // The end tells directories apart better than a common beginning. A path of 40 characters keeps
  // its last 28 after the three dots, 31 in all.
  return "..." + dir.substr(dir.size() - (kDirectoryWidth - 3));
}

std::string localTime(int64_t seconds) {
  std::tm tm = msgbase::localTime(static_cast<std::time_t>(seconds));
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

void appendLinks(const StatusReport& report, std::string& out) {
  out += strprintf("%-16s %6s %7s %7s %6s %9s %-13s %s\n", "Link", "parked", "oldest", "pending",
                   "flow", "bytes", "busy", "paused");
  for (const LinkStatus& link : report.links) {
    std::string address = link.address;
    // The format pads a short address but does not cut a long one, which would push the counts out
    // of their columns. It gets a line of its own, and the counts follow under an empty address.
    if (address.size() > kAddressWidth) {
      out += address + "\n";
      address.clear();
    }
    out += strprintf("%-16s %6d %7s %7d %6d %9s %-13s %s\n", address.c_str(), link.parked,
                     shortAge(link.parkedOldestAge).c_str(), link.pendingTics, link.flowLines,
                     shortSize(link.flowBytes).c_str(), busyText(link.busy).c_str(),
                     link.paused ? "yes" : "-");
  }
}

void appendInbounds(const StatusReport& report, std::string& out) {
  out += strprintf("%-11s %5s %5s %5s %5s %5s %5s  %s\n", "Inbound", "tic", "sec", "acs", "bad",
                   "ntu", "dup", "directory");
  for (const InboundStatus& in : report.inbounds) {
    out += strprintf("%-11s %5d %5d %5d %5d %5d %5d  %s\n", in.name.c_str(), in.tic, in.sec, in.acs,
                     in.bad, in.ntu, in.dup, clipped(in.directory).c_str());
  }
}

void appendQuarantines(const StatusReport& report, std::string& out) {
  for (const QuarantineStatus& q : report.quarantines) {
    out += strprintf("Quarantine: %d file(s) refused by the scan command in %s\n", q.files,
                     clipped(q.directory).c_str());
  }
}

void appendSpace(const StatusReport& report, std::string& out) {
  // Without a configured minimum nothing is said, rather than claiming that space is enough.
  if (!report.spaceChecked) return;
  if (report.shortOfSpace.empty()) out += "Free space: enough on every file system\n";
  for (const SpaceStatus& s : report.shortOfSpace) {
    out += strprintf("Free space: short on %s: %s free, %s must stay free\n",
                     clipped(s.directory).c_str(), shortSize(s.available).c_str(),
                     shortSize(s.minimum).c_str());
  }
}

void appendLastToss(const StatusReport& report, std::string& out) {
  if (!report.hasLastToss) {
    out += "Last toss: none recorded\n";
    return;
  }
  const TossCounts& t = report.lastToss;
  // With a start at 1000, an end at 1075 and now at 4675 this reads "1h00m ago, took 1m". If the
  // clock was set back behind the end, the first age is negative and shows as "-".
  out += strprintf("Last toss: %s (%s ago), took %s\n", localTime(t.ended).c_str(),
                   shortAge(report.now - t.ended).c_str(), shortAge(t.ended - t.started).c_str());
  out += strprintf("  %d tossed, %d forwarded, %d rejected, %d dupes, %d failures\n", t.tossed,
                   t.forwarded, t.rejected, t.dupes, t.failures);
  // The line appears as soon as one of the two counts is not zero, and then shows both.
  if (t.quarantined || t.waitingForSpace) {
    out += strprintf("  %d quarantined, %d waiting for free space\n", t.quarantined,
                     t.waitingForSpace);
  }
}

void appendLastPurge(const StatusReport& report, std::string& out) {
  if (!report.hasLastPurge) return;
  const PurgeCounts& p = report.lastPurge;
  out += strprintf("Last purge: %s (%s ago), %d file(s) of %s, %d refused TIC file(s)\n",
                   localTime(p.time).c_str(), shortAge(report.now - p.time).c_str(), p.files,
                   shortSize(p.bytes).c_str(), p.refused);
}

// `words` after `head`, as many to a line as 80 columns take, further lines indented as far.
std::string wrapped(const std::string& head, const std::vector<std::string>& words) {
  std::string out = head;
  size_t width = head.size();
  for (const std::string& word : words) {
    // A word that ends exactly in column 80 still fits: at width 70 one of 9 characters stays and
    // one of 10 moves on. The first test keeps a word too long for any line from leaving an empty
    // line before it.
    if (width > head.size() && width + 1 + word.size() > 80) {
      out += "\n" + std::string(head.size(), ' ');
      width = head.size();
    }
    out += " " + word;
    width += 1 + word.size();
  }
  return out + "\n";
}

std::string unitText(const UnfinishedUnit& unit) {
  std::string out = "  " + unit.kind;
  if (!unit.file.empty()) out += " " + unit.file;
  if (!unit.area.empty()) out += " in " + unit.area;
  out += ", left " + shortAge(unit.age) + " ago (" + unit.record + ")\n";
  // A unit with a problem shows its state and that problem in place of the links to serve.
  if (!unit.problem.empty()) return out + "    " + unit.state + ": " + unit.problem + "\n";
  if (!unit.linksChosen) return out + "    to serve: links not chosen yet\n";
  // Links chosen but empty read as "none", unlike links not chosen yet.
  return out + wrapped("    to serve:",
                       unit.links.empty() ? std::vector<std::string>{"none"} : unit.links);
}

void appendUnfinished(const StatusReport& report, std::string& out) {
  if (report.unfinished.empty()) {
    out += "Unfinished work: none\n";
  } else {
    out += strprintf("Unfinished work: %zu\n", report.unfinished.size());
    for (const UnfinishedUnit& unit : report.unfinished) out += unitText(unit);
  }
  // Work of live runs is only counted, not listed, and the line is missing when there is none.
  if (!report.inProgress.empty()) {
    out += strprintf("In progress: %zu (of runs still working)\n", report.inProgress.size());
  }
}

}  // namespace

// Rounds down and shows two units at most: 119 gives "1m", 11100 gives "3h05m" (3 hours and 300
// seconds) and 187200 gives "2d04h". The second unit has two digits, and the casts match %lld
// where int64_t is another type.
std::string shortAge(int64_t seconds) {
  if (seconds < 0) return "-";
  if (seconds < 60) return std::to_string(seconds) + "s";
  if (seconds < 3600) return std::to_string(seconds / 60) + "m";
  if (seconds < 86400)
    return strprintf("%lldh%02lldm", static_cast<long long>(seconds / 3600),
                     static_cast<long long>(seconds % 3600 / 60));
  return strprintf("%lldd%02lldh", static_cast<long long>(seconds / 86400),
                   static_cast<long long>(seconds % 86400 / 3600));
}

std::string statusText(const StatusReport& report) {
  std::string out;
  appendLinks(report, out);
  out += "\n";
  appendInbounds(report, out);
  appendQuarantines(report, out);
  appendSpace(report, out);
  out += "\n";
  appendLastToss(report, out);
  appendLastPurge(report, out);
  out += "\n";
  appendUnfinished(report, out);
  return out;
}

}  // namespace movra
