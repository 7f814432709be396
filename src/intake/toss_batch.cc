// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "intake/toss_batch.h"

#include <cctype>

#include "corvane/strings.h"

namespace movra {
namespace {

// The name before its last dot, in upper case: file names are matched without regard to case.
std::string stemOf(const std::string& fileName) {
  // Without a dot find_last_of gives npos and the whole name stays: "a.b.zip" becomes "A.B",
  // "readme" becomes "README".
  std::string stem = fileName.substr(0, fileName.find_last_of('.'));
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return stem;
}

}  // namespace

void TossBatch::add(PendingFile file) {
  // The clock starts with the first file, so an empty batch never ages.
  if (files_.empty()) started_ = std::time(nullptr);
  // The record must be read before the move below, which leaves file.journal null.
  stems_.insert(stemOf(file.journal->record().tic.file));
  names_.push_back(file.journal->record().tic.file);
  files_.push_back(std::move(file));
}

bool TossBatch::holds(const std::string& fileName) const {
  return !files_.empty() && stems_.count(stemOf(fileName)) > 0;
}

bool TossBatch::holdsMatch(const std::string& replaces) const {
  if (replaces.empty()) return false;
  // With no separator npos + 1 wraps to 0 and the whole string is the mask.
  const std::string mask = replaces.substr(replaces.find_last_of("\\/") + 1);
  for (const std::string& name : names_) {
    if (corvane::patimat(name, mask)) return true;
  }
  return false;
}

bool TossBatch::full() const {
  return files_.size() >= kMaxFiles ||
         (!files_.empty() && std::time(nullptr) - started_ >= kMaxSeconds);
}

std::vector<PendingFile> TossBatch::take() {
  std::vector<PendingFile> taken;
  taken.swap(files_);
  // holdsMatch looks at names_ alone, so names left here would hold back TIC files for files
  // already settled.
  stems_.clear();
  names_.clear();
  space_.settled();
  return taken;
}

}  // namespace movra
