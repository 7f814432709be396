// The layer of open files under the file operations: one owner of a file descriptor and the
// few system calls the operations share, each retried where a signal interrupted it.
#ifndef CORVANE_FILE_DESCRIPTOR_H_
#define CORVANE_FILE_DESCRIPTOR_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Owns an open file descriptor and closes it when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes without a result, as on the way out of a failure.
  void reset();
  // Closes and reports the result, which can carry a late write error.
  int close();

 private:
  int fd_;
};

// The one place where an errno value becomes text for callers: sets `*err` (when not null) to
// "path: cause" and errno to `errnum`; returns -1.
int failWithErrno(std::string* err, const std::string& path, int errnum);

// open(2), retried while a signal interrupts it.
int openFile(const std::string& path, int flags, mode_t mode = 0);

// Opens a regular file for reading and fills `*st`; other kinds (directories, FIFOs, devices)
// are refused before a read could block or never end. -1 with errno set on failure.
int openRegularFile(const std::string& path, struct stat* st);

// As openRegularFile with `flags` (O_RDONLY or O_RDWR), but a symbolic link is not followed:
// what other systems deliver into a directory must be the file itself, never a way to another
// one. -1 with errno ELOOP for a symbolic link.
int openRegularEntry(const std::string& path, int flags, struct stat* st);
// Why openRegularEntry failed with `errnum`, as text.
std::string regularEntryError(int errnum);

// read(2), retried while a signal interrupts it.
ssize_t readSome(int fd, unsigned char* buf, size_t len);

// Writes all of `data`; false with errno set when a write fails. `*written` (when given) counts
// the bytes that reached the file, also when it fails.
bool writeAll(int fd, std::string_view data, size_t* written = nullptr);
bool writeAll(int fd, const unsigned char* buf, size_t len, size_t* written = nullptr);

// Creates a new hidden file "." + `stem` + "-PID-N.tmp" in `dir` (which ends with a separator
// or is empty) with `mode`, puts its path in `*tmp` and returns its descriptor; the leading '.'
// keeps directory scans from taking it for an arrived file. -1 with errno set on failure.
int createHiddenFile(std::string_view dir, std::string_view stem, mode_t mode, std::string* tmp);

// Flushes the entries of the directory `dir` ("" is the current one) to disk, so that a rename
// into it lasts. Not every file system can; the rename has taken place either way.
void syncDirectory(std::string_view dir);

// A buffer of 1 MiB for reading files in chunks. Kept for the life of the thread: a fresh one
// per call would page-fault it in again.
std::vector<unsigned char>& chunkBuffer();

}  // namespace corvane

#endif  // CORVANE_FILE_DESCRIPTOR_H_
