// Fuzz target: arbitrary bytes as the text of a FileFix request from a link with the right
// password. The robot must not crash, hang or leak, and whatever the request asks (areas named
// with "$", "#", quotes or ".." to subscribe to, to forward to an uplink that creates them, files
// to resend), the configuration it leaves behind must still be read, and nothing may appear
// outside the node's directories.
//
// The node: our 2:5020/1; the requester 2:5020/2 (robot password "pw"); an uplink 2:5020/3 that
// requests for unknown areas are forwarded to (and whose areas are then created here); two areas
// with a file each. Every input starts from the same configuration and an empty netmail area.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "corvane/config.h"
#include "corvane/config_reader.h"
#include "corvane/log.h"
#include "corvane/message.h"
#include "filefix/request.h"
#include "frame/startup.h"
#include "msgbase/api.h"
#include "run/command_line.h"
#include "run/context.h"

namespace {

namespace fs = std::filesystem;

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "robot_fuzz: broken promise: %s\n", what);
  std::abort();
}

// tmpfs when there is one: every input rewrites the configuration, durably.
fs::path scratchBase() {
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec)) return "/dev/shm";
  return fs::temp_directory_path();
}

struct Workspace {
  std::string root;
  std::string conf;
  std::string configText;
  std::string version = "Movra fuzz";
  movra::CommandLine commandLine;

  Workspace() {
    std::string pattern = (scratchBase() / "robot-fuzz-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr, "cannot create a temp directory");
    root = pattern;
    conf = root + "/node/movra.conf";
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
    commandLine.quiet = 1;
    msgbase::MINF minf;
    minf.def_zone = 2;
    check(msgbase::MsgOpenApi(minf) == 0, "the message-base library does not open");
  }
  ~Workspace() {
    msgbase::MsgCloseApi();
    corvane::closeLog();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // The node as every input finds it. Made afresh only when the last input changed it (most
  // inputs do not), which keeps the target fast enough for millions of runs.
  void reset() {
    std::error_code ec;
    if (fs::exists(conf, ec) && readAll(conf) == configText && onlyTheNode() &&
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
  static std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Nothing but the node directory may exist under the root.
  bool onlyTheNode() const {
    for (const auto& e : fs::directory_iterator(root)) {
      if (e.path().filename() != "node") return false;
    }
    return true;
  }
};

Workspace& workspace() {
  static Workspace ws;
  return ws;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Workspace& ws = workspace();
  ws.reset();
  std::unique_ptr<corvane::Config> config;
  std::string err;
  check(corvane::readConfig(ws.conf, &config, &err) == corvane::ConfigStatus::kOk,
        "the node's configuration does not load");
  // As start-up does: without it ticOutDir is empty and a resend's TIC lands in the working
  // directory.
  movra::fillDefaults(*config);
  config->screenLogLevels = "";
  if (!corvane::openLog("/dev/null", "robot_fuzz", *config, &err)) check(false, "no log");
  {
    movra::RunContext context{*config, ws.commandLine, ws.version};
    corvane::Addr from{2, 5020, 2, 0, ""};
    corvane::Addr to{2, 5020, 1, 0, ""};
    auto request = corvane::makeMessage(from, to, "Sysop", "FileFix", "pw", 1, 0);
    request->text.assign(reinterpret_cast<const char*>(data), size);
    movra::processRequest(context, *request);
  }
  corvane::closeLog();

  std::unique_ptr<corvane::Config> after;
  if (corvane::readConfig(ws.conf, &after, &err) != corvane::ConfigStatus::kOk) {
    std::fprintf(stderr, "%s\n", err.c_str());
    check(false, "the robot left a configuration that does not read");
  }
  check(after->fileAreas.size() >= 2, "the robot lost an area");
  check(ws.onlyTheNode(), "something was written outside the node");
  return 0;
}
