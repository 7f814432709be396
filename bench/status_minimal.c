// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
/* The bare work of `movra status` over the TIC files that wait, the yardstick of status_bench:
 * list each directory once and, for each TIC file in it, take its time of last change and read
 * it whole, once. It neither parses the files nor sorts them by link: that is the ticker's own
 * work.
 *
 *   status_minimal DIR... */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

static char buffer[1 << 16];

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: status_minimal DIR...\n", stderr);
    return 2;
  }
  unsigned long files = 0, bytes = 0;
  long newest = 0;
  for (int d = 1; d < argc; ++d) {
    DIR* dir = opendir(argv[d]);
    if (!dir) {
      perror(argv[d]);
      return 1;
    }
    for (struct dirent* e; (e = readdir(dir)) != NULL;) {
      size_t length = strlen(e->d_name);
      if (length < 4 || strcasecmp(e->d_name + length - 4, ".tic") != 0) continue;
      int fd = openat(dirfd(dir), e->d_name, O_RDONLY | O_CLOEXEC);
      struct stat st;
      if (fd < 0 || fstat(fd, &st) != 0) {
        perror(e->d_name);
        return 1;
      }
      if (st.st_mtime > newest) newest = st.st_mtime;
      for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes += (unsigned long)n;
      close(fd);
      ++files;
    }
    closedir(dir);
  }
  printf("%lu files, %lu bytes, newest %ld\n", files, bytes, newest);
  return 0;
}
