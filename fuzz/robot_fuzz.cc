// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Fuzz target: arbitrary bytes as the netmail area the robot scans: several requests, each from
// a link with the right password, a wrong one, the uplink or a stranger, to a robot name or
// another, to our address or not, read already or not, with whatever kludges their text starts
// with. The robot must not crash, hang or leak, and whatever the requests ask (areas named with
// "$", "#", quotes or ".." to subscribe to, to forward to an uplink that creates them, files to
// resend), the configuration it leaves behind must still be read, every request meant for the
// robot must be marked received and every other one left as it was, and nothing may appear
// outside the node's directories.
//
// Input layout: requests separated by the byte 0x1e, at most kMaxRequests. A request's first
// byte picks its header (bits 0-1 the sender, 2-3 the name it is sent to, 4 a destination that
// is not ours, 5 read already); the rest is its text.
//
// The node: our 2:5020/1; the link 2:5020/2 (robot password "pw"); an uplink 2:5020/3 that
// requests for unknown areas are forwarded to (and whose areas are then created here); two areas
// with a file each. Every input starts from the same configuration and an empty netmail area.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "command_node.h"
#include "corvane/config.h"
#include "filefix/scan.h"
#include "fuzz_support.h"
#include "msgbase/api.h"
#include "msgbase/control.h"

const char movra_fuzz::kFuzzTarget[] = "robot_fuzz";

namespace {

namespace fs = std::filesystem;
using movra_fuzz::check;

constexpr size_t kMaxRequests = 8;
constexpr char kSeparator = '\x1e';

struct Workspace : movra_fuzz::CommandNode {
  std::string configText;

  Workspace() : CommandNode("robot-fuzz") {
    configText =
        "address 2:5020/1\n"
        "outbound " +
        root +
        "/node/out\n"
        "fileAreaBaseDir " +
        root +
        "/node/files\n"
        "passFileAreaDir " +
        root +
        "/node/pass\n"
        "NetmailArea NETMAIL " +
        root +
        "/node/netmail -b msg\n"
        "robotArea NETMAIL\n"
        "Link 2:5020/2\n"
        "  robotPassword pw\n"
        "Link 2:5020/3\n"
        "  robotPassword up\n"
        "  forwardRequests\n"
        "  autoCreate\n"
        "FileArea NODELIST " +
        root +
        "/node/files/nodelist 2:5020/2 2:5020/3\n"
        "FileArea \"GAMES$$5\" " +
        root + "/node/files/games -d \"a \"\"quoted\"\" one\" 2:5020/3\n";
  }

  // The node as every input finds it. Made afresh only when the last input changed it (most
  // inputs do not), which keeps the target fast enough for millions of runs.
  void reset() {
    std::error_code ec;
    fs::remove_all(netmail(), ec);
    fs::create_directories(netmail(), ec);
    if (fs::exists(conf, ec) && movra_fuzz::readAll(conf) == configText && onlyTheNode() &&
        entries(root + "/node") == kNodeEntries) {
      return;
    }
    fs::remove_all(root + "/node", ec);
    for (const char* dir : {"/node/out", "/node/files/nodelist", "/node/files/games", "/node/pass",
                            "/node/netmail"}) {
      fs::create_directories(root + dir, ec);
    }
    std::ofstream(conf, std::ios::binary) << configText;
    std::ofstream(root + "/node/files/nodelist/NODELIST.Z01", std::ios::binary) << "nodelist";
  }

  std::string netmail() const { return root + "/node/netmail"; }

  // What reset() makes: the configuration, five directories (two under files) and a file.
  static constexpr size_t kNodeEntries = 9;
  static size_t entries(const std::string& dir) {
    size_t n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      ++n;
    }
    return n;
  }
};

Workspace& workspace() {
  static Workspace ws;
  return ws;
}

// A request as its first byte describes it.
struct Request {
  msgbase::XMSG header;
  std::string_view text;
  bool forTheRobot = false;  // to a robot name at our address, not read yet (as stored)
  uint32_t number = 0;
};

Request requestOf(std::string_view part) {
  static const struct {
    msgbase::NetAddr address;
    const char* password;
  } kSenders[] = {{{2, 5020, 2, 0}, "pw"},
                  {{2, 5020, 2, 0}, "wrong"},
                  {{2, 5020, 3, 0}, "up"},
                  {{2, 5020, 99, 0}, "any"}};
  static const char* const kNames[] = {"FileFix", "allfix", "AreaFix", "MOVRA"};
  Request r;
  const uint8_t pick = part.empty() ? 0 : static_cast<uint8_t>(part[0]);
  r.text = part.substr(part.empty() ? 0 : 1);
  r.header.orig = kSenders[pick & 3].address;
  r.header.subj = kSenders[pick & 3].password;
  r.header.to = kNames[(pick >> 2) & 3];
  r.header.dest = pick & 0x10 ? msgbase::NetAddr{2, 5020, 77, 0} : msgbase::NetAddr{2, 5020, 1, 0};
  r.header.attr = msgbase::MSGPRIVATE;
  if (pick & 0x20) r.header.attr |= msgbase::MSGREAD;
  r.header.from = "Sysop";
  r.header.ftscDate = "03 Jan 27  01:00:00";
  r.forTheRobot = ((pick >> 2) & 3) != 2;  // to a robot name; the rest once it is stored
  return r;
}

std::vector<Request> requestsOf(std::string_view in) {
  std::vector<Request> requests;
  while (requests.size() < kMaxRequests) {
    size_t end = in.find(kSeparator);
    requests.push_back(requestOf(in.substr(0, end)));
    if (end == std::string_view::npos) break;
    in.remove_prefix(end + 1);
  }
  return requests;
}

void store(const std::string& path, std::vector<Request>& requests) {
  auto area = msgbase::MsgOpenArea(path, msgbase::MSGAREA_CRIFNEC, msgbase::MSGTYPE_SDM);
  check(area != nullptr, "the netmail area does not open");
  for (Request& r : requests) {
    auto msg = area->openMsg(msgbase::MOPEN_CREATE, 0);
    check(msg != nullptr, "no handle for a request");
    // Leading ^A lines are kludges, as a mailer would have stored them.
    std::string_view body;
    std::string text(r.text), control = msgbase::CopyToControlBuf(text, &body);
    check(msg->write(false, &r.header, body, static_cast<uint32_t>(body.size()), control) == 0,
          "a request is not stored");
    msg.reset();
    r.number = area->numMsg();
    // Kludges (INTL, TOPT) may have changed the destination: the request as stored decides.
    msg = area->openMsg(msgbase::MOPEN_READ, r.number);
    check(msg != nullptr && msg->read(&r.header, 0, 0, nullptr, nullptr) >= 0,
          "a stored request does not read");
    const msgbase::NetAddr ours{2, 5020, 1, 0};
    r.forTheRobot = r.forTheRobot && r.header.dest == ours && !(r.header.attr & msgbase::MSGREAD);
  }
}

// Each request meant for the robot is marked received; every other one is as it was.
void checkMarks(const std::string& path, const std::vector<Request>& requests) {
  auto area = msgbase::MsgOpenArea(path, msgbase::MSGAREA_NORMAL, msgbase::MSGTYPE_SDM);
  check(area != nullptr, "the netmail area does not open after the scan");
  for (const Request& r : requests) {
    auto msg = area->openMsg(msgbase::MOPEN_READ, r.number);
    check(msg != nullptr, "a request is gone");
    msgbase::XMSG header;
    check(msg->read(&header, 0, 0, nullptr, nullptr) >= 0, "a request has no header");
    const bool read = header.attr & msgbase::MSGREAD;
    check(read == (r.forTheRobot || (r.header.attr & msgbase::MSGREAD)),
          r.forTheRobot ? "a request for the robot is not marked received"
                        : "a request not for the robot was marked");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Workspace& ws = workspace();
  ws.reset();
  std::vector<Request> requests =
      requestsOf(std::string_view(reinterpret_cast<const char*>(data), size));
  store(ws.netmail(), requests);
  ws.run(movra::scanCommand);
  const std::unique_ptr<corvane::Config> after =
      ws.configLeft("the robot left a configuration that does not read");
  check(after->fileAreas.size() >= 2, "the robot lost an area");
  check(ws.onlyTheNode(), "something was written outside the node");
  checkMarks(ws.netmail(), requests);
  return 0;
}
