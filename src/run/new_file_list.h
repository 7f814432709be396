// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The files placed in a run, kept for its new-files report. Past a bound of bytes held, the
// records go to a temporary file and are read back for the report, so that what a toss holds
// does not grow with the files it places.
#ifndef MOVRA_RUN_NEW_FILE_LIST_H_
#define MOVRA_RUN_NEW_FILE_LIST_H_

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "corvane/addr.h"
#include "run/new_file.h"

namespace movra {

class NewFileList {
 public:
  static constexpr size_t kDefaultBound = 256 * 1024;

  // `addresses`: our addresses, which the records point to; in the temporary file a record
  // keeps the position of its address instead.
  explicit NewFileList(const std::deque<corvane::Addr>& addresses, size_t bound = kDefaultBound);
  NewFileList(NewFileList&&);
  NewFileList& operator=(NewFileList&&);
  ~NewFileList();

  // Keeps `file`. False (with `err`) the first time the records cannot go to the temporary
  // file; from then on they are held in memory.
  bool add(NewFile file, std::string* err);
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Moves every record into `files`, in the order they were added; the list is empty
  // afterwards. False (with `err`) when the temporary file could not be read back whole: the
  // records read are in `files`.
  bool takeAll(std::vector<NewFile>* files, std::string* err);
  void clear();

 private:
  struct SpillFile;
  bool spill(std::string* err);

  const std::deque<corvane::Addr>* addresses_;
  size_t bound_;
  std::vector<NewFile> held_;
  size_t heldBytes_ = 0;
  size_t count_ = 0;
  std::unique_ptr<SpillFile> spilled_;
  bool spillFailed_ = false;
};

}  // namespace movra

#endif  // MOVRA_RUN_NEW_FILE_LIST_H_
