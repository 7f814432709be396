// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The lock that serialises edits of one file between processes: whoever rewrites the file holds
// it from reading the file to renaming the new content into place, so that no edit is made on
// content another process is replacing. It is independent of the program's lock file.
#ifndef CORVANE_EDIT_LOCK_H_
#define CORVANE_EDIT_LOCK_H_

#include <string>

namespace corvane {

class EditLock {
 public:
  EditLock() = default;
  ~EditLock();
  EditLock(const EditLock&) = delete;
  EditLock& operator=(const EditLock&) = delete;

  // Waits (up to about half a minute) until no other process holds the lock of `path`, which
  // must exist, and takes it. The lock stays with the file that `path` names when it is taken;
  // a file renamed over `path` meanwhile is locked anew. 0, or -1 with `err` (when not null) set
  // to "path: cause".
  int acquire(const std::string& path, std::string* err);
  // Gives the lock up; the destructor does so too.
  void release();

 private:
  int fd_ = -1;
};

}  // namespace corvane

#endif  // CORVANE_EDIT_LOCK_H_
