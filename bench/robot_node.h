// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The node of the robot benchmarks (robot_bench in-process, robot_scan_bench as a whole run):
// 100 links with a robot password each, file areas of 10 subscribers each, and a NetmailArea
// that is the robotArea, holding N requests written with lib/msgbase. Request i comes from link
// i % 100 with the right password: half of them "%list", half "+AREAnnnn" for an area the link
// mostly does not have yet (one in ten it has, and is told so).
#ifndef MOVRA_BENCH_ROBOT_NODE_H_
#define MOVRA_BENCH_ROBOT_NODE_H_

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "msgbase/api.h"
#include "whole_run.h"

namespace movra_bench {

constexpr int kLinks = 100;
constexpr int kSubscribersPerArea = 10;
constexpr int kScanAreas = 1000;
constexpr uint16_t kNet = 5020;
constexpr uint16_t kOurNode = 1;
constexpr uint16_t kFirstLinkNode = 100;  // link l is 2:5020/(100 + l)

struct Backend {
  const char* name;
  const char* option;  // of NetmailArea -b
  int type;
};

inline const Backend kBackends[] = {{"Msg", "msg", msgbase::MSGTYPE_SDM},
                                    {"Jam", "jam", msgbase::MSGTYPE_JAM}};

inline std::string areaName(int area) {
  char name[16];
  std::snprintf(name, sizeof name, "AREA%04d", area);
  return name;
}

inline std::string linkAddress(int link) {
  return "2:5020/" + std::to_string(kFirstLinkNode + link);
}

inline std::string robotPassword(int link) {
  return "fix" + std::to_string(link);
}

// A node under `root` and its robot area.
struct Node {
  std::string root;
  std::string config;    // the configuration file
  std::string areaDir;   // removed and made again for every pass
  std::string areaPath;  // the message base: areaDir for *.MSG, a base name in it for JAM
};

inline Node nodeAt(const std::string& root, const Backend& backend) {
  Node node;
  node.root = root;
  node.config = root + "/movra.conf";
  node.areaDir = root + "/robot";
  node.areaPath = backend.type == msgbase::MSGTYPE_JAM ? node.areaDir + "/netmail" : node.areaDir;
  return node;
}

// Area a has the links a % 10, a % 10 + 10, ... as subscribers.
inline std::string configText(const Node& node, const Backend& backend, int areas) {
  std::string out;
  out += "address 2:5020/1\n";
  out += "sysopName \"Bench Sysop\"\n";
  out += "inboundDir " + node.root + "/in\n";
  out += "outbound " + node.root + "/out\n";
  out += "fileAreaBaseDir " + node.root + "/files\n";
  out += "passFileAreaDir " + node.root + "/pass\n";
  out += "logFileDir " + node.root + "/log\n";
  out += "NetmailArea NETMAIL " + node.areaPath + " -b " + backend.option + "\n";
  out += "robotArea NETMAIL\n\n";
  for (int link = 0; link < kLinks; ++link) {
    out += "Link " + linkAddress(link) + "\n";
    out += "  name \"Sysop " + std::to_string(link) + "\"\n";
    out += "  ticPassword tic" + std::to_string(link) + "\n";
    out += "  robotPassword " + robotPassword(link) + "\n\n";
  }
  for (int area = 0; area < areas; ++area) {
    out += "FileArea " + areaName(area) + " " + node.root + "/files/" + areaName(area) +
           " -d \"Files of area " + std::to_string(area) + "\"";
    for (int s = 0; s < kSubscribersPerArea; ++s) {
      out += " " + linkAddress((area + s * (kLinks / kSubscribersPerArea)) % kLinks);
    }
    out += "\n";
  }
  return out;
}

// Request i's link and text. Link l's j-th "+" request names area l * 10 + j, which it has
// when j % 10 == l % 10.
inline int requestLink(int i) {
  return i % kLinks;
}

inline std::string requestText(int i, int areas) {
  int link = requestLink(i);
  int round = i / kLinks;
  std::string command = round % 2 == 0 ? "%list" : "+" + areaName((link * 10 + round / 2) % areas);
  return command + "\r\r--- GoldED+/LNX 1.1.5\r";
}

inline bool writeRequest(msgbase::MsgArea& area, int link, const std::string& text,
                         uint32_t serial) {
  auto msg = area.openMsg(msgbase::MOPEN_CREATE, 0);
  if (!msg) return false;
  msgbase::XMSG h;
  h.from = "Sysop " + std::to_string(link);
  h.to = "FileFix";
  h.subj = robotPassword(link);
  h.orig = {2, kNet, static_cast<uint16_t>(kFirstLinkNode + link), 0};
  h.dest = {2, kNet, kOurNode, 0};
  h.attr = msgbase::MSGPRIVATE;
  h.ftscDate = "22 Dec 26  01:54:35";
  char control[96];
  std::snprintf(control, sizeof control, "\x01MSGID: %s %08x\x01PID: GoldED+/LNX 1.1.5",
                linkAddress(link).c_str(), serial);
  return msg->write(false, &h, text, static_cast<uint32_t>(text.size()), control) == 0;
}

// The configuration and the robot area for one pass, from scratch: `requests` requests of the
// mix above, or with `requests` 0 the one "+*" request of link 0.
inline bool makeNode(const Node& node, const Backend& backend, int areas, int requests) {
  std::error_code ec;
  std::filesystem::remove_all(node.areaDir, ec);
  for (const std::string& dir :
       {node.areaDir, node.root + "/in", node.root + "/out", node.root + "/log"}) {
    std::filesystem::create_directories(dir, ec);
    if (ec) return false;
  }
  if (!writeWhole(node.config, configText(node, backend, areas))) return false;
  auto area = msgbase::MsgOpenArea(node.areaPath, msgbase::MSGAREA_CRIFNEC, backend.type);
  if (!area) return false;
  if (requests == 0) return writeRequest(*area, 0, "+*\r\r--- GoldED+/LNX 1.1.5\r", 1);
  for (int i = 0; i < requests; ++i) {
    if (!writeRequest(*area, requestLink(i), requestText(i, areas), static_cast<uint32_t>(i))) {
      return false;
    }
  }
  return true;
}

// The baseline of the scan: every message of the area opened and its header read. Gives the
// number of messages found, which also checks a scan afterwards.
inline uint32_t readHeaders(const Node& node, const Backend& backend) {
  auto area = msgbase::MsgOpenArea(node.areaPath, msgbase::MSGAREA_NORMAL, backend.type);
  if (!area) return 0;
  uint32_t found = 0;
  msgbase::XMSG header;
  for (uint32_t n = 1, last = area->numMsg(); n <= last; ++n) {
    auto msg = area->openMsg(msgbase::MOPEN_READ, n);
    if (msg && msg->read(&header, 0, 0, nullptr, nullptr) >= 0) ++found;
  }
  return found;
}

}  // namespace movra_bench

#endif  // MOVRA_BENCH_ROBOT_NODE_H_
