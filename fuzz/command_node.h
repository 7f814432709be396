// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The node of a fuzz target that runs one of movra's commands on it, as `movra <command>` runs:
// "node" in a scratch directory (on tmpfs when there is one: a command makes its work durable),
// its configuration node/movra.conf read afresh for each run, the defaults start-up fills in, the
// log to nowhere and the message-base library open for the process.
#ifndef MOVRA_FUZZ_COMMAND_NODE_H_
#define MOVRA_FUZZ_COMMAND_NODE_H_

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "corvane/config.h"
#include "corvane/log.h"
#include "deliver/delivery.h"
#include "frame/startup.h"
#include "fuzz_support.h"
#include "msgbase/api.h"
#include "run/command_line.h"
#include "run/context.h"

namespace movra_fuzz {

class CommandNode {
 public:
  // The scratch directory "<stem>-XXXXXX"; the node is not laid out yet.
  explicit CommandNode(const char* stem)
      : root(newScratchDirectory(tmpfsOrTemp(), stem)),
        node(root + "/node"),
        conf(node + "/movra.conf") {
    commandLine_.quiet = 1;
    msgbase::MINF minf;
    minf.def_zone = 2;
    check(msgbase::MsgOpenApi(minf) == 0, "the message-base library does not open");
  }
  ~CommandNode() {
    msgbase::MsgCloseApi();
    corvane::closeLog();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  CommandNode(const CommandNode&) = delete;
  CommandNode& operator=(const CommandNode&) = delete;

  // Runs `command` on the node as it is now, with start-up's defaults (without them ticOutDir
  // is empty, and a resend's TIC lands in the working directory).
  void run(void (*command)(movra::Delivery&)) {
    std::unique_ptr<corvane::Config> config =
        readNodeConfig(conf, "the node's configuration does not load");
    movra::fillDefaults(*config);
    openLogToNowhere(*config);
    {
      movra::RunContext context{*config, commandLine_, version_};
      movra::Delivery delivery{context};
      command(delivery);
    }
    corvane::closeLog();
  }

  // The configuration the last command left; `what` is the broken promise when it does not read.
  std::unique_ptr<corvane::Config> configLeft(const char* what) const {
    return readNodeConfig(conf, what);
  }

  // Nothing but the node may exist under the root.
  bool onlyTheNode() const { return holdsOnly(root, "node"); }

  const std::string root;
  const std::string node;
  const std::string conf;

 private:
  movra::CommandLine commandLine_;
  std::string version_ = "Movra fuzz";
};

}  // namespace movra_fuzz

#endif  // MOVRA_FUZZ_COMMAND_NODE_H_
