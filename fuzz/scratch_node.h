// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The node of a fuzz target that reads and writes the node's files itself: a scratch directory
// with a configuration, read once, and the log to nowhere; made on first use, gone at normal
// exit.
#ifndef MOVRA_FUZZ_SCRATCH_NODE_H_
#define MOVRA_FUZZ_SCRATCH_NODE_H_

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "corvane/config.h"
#include "corvane/log.h"
#include "fuzz_support.h"

namespace movra_fuzz {

class ScratchNode {
 public:
  // A new directory "<stem>-XXXXXX" under `base`.
  ScratchNode(const std::filesystem::path& base, const char* stem)
      : dir(newScratchDirectory(base, stem)) {}
  ~ScratchNode() {
    if (config) corvane::closeLog();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  ScratchNode(const ScratchNode&) = delete;
  ScratchNode& operator=(const ScratchNode&) = delete;

  // Writes `text` as node.conf in the directory, reads it into `config` and opens the log.
  void configure(const std::string& text) {
    const std::string conf = dir + "/node.conf";
    std::ofstream(conf, std::ios::binary) << text;
    config = readNodeConfig(conf, "the node config does not load");
    openLogToNowhere(*config);
  }

  const std::string dir;
  std::unique_ptr<corvane::Config> config;
};

}  // namespace movra_fuzz

#endif  // MOVRA_FUZZ_SCRATCH_NODE_H_
