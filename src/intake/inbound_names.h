// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The names of the entries of one inbound, listed once per toss of it, at the first need. A
// mailer keeps a second file of one name under a neighbouring name (FILE.ZI0 beside FILE.ZIP),
// and a toss looks for such a neighbour for every file that is missing or has a wrong CRC;
// walking the whole inbound each time made a toss of many such files quadratic. A file that
// arrives after the listing is seen by the next run; a name that went since is skipped by the
// caller, who looks at the file itself.
#ifndef MOVRA_INTAKE_INBOUND_NAMES_H_
#define MOVRA_INTAKE_INBOUND_NAMES_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace movra {

class InboundNames {
 public:
  explicit InboundNames(std::string directory) : directory_(std::move(directory)) {}

  // The names (as on disk) that begin with `prefix` without regard to the case of ASCII
  // letters, in byte order of their lower-case form; of a directory that cannot be read, those
  // of the entries that could.
  std::vector<std::string> beginningWith(std::string_view prefix);

 private:
  void list();

  std::string directory_;
  bool listed_ = false;
  // (lower-case name, name on disk), sorted.
  std::vector<std::pair<std::string, std::string>> names_;
};

}  // namespace movra

#endif  // MOVRA_INTAKE_INBOUND_NAMES_H_
