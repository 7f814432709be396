// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
/* The yardstick of filelist_bench: what any file list must do, for each area directory
 * ROOT/files/AREA000 .. AREA<N-1>: list it, stat every entry, and read its files.bbs once.
 *
 *   filelist_minimal ROOT AREAS */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static char buffer[1 << 16];

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: filelist_minimal ROOT AREAS\n", stderr);
    return 2;
  }
  long areas = atol(argv[2]);
  unsigned long long touched = 0;
  char dir[4096], path[4600];
  for (long area = 0; area < areas; ++area) {
    snprintf(dir, sizeof dir, "%s/files/AREA%03ld", argv[1], area);
    DIR* d = opendir(dir);
    if (!d) {
      perror(dir);
      return 1;
    }
    for (struct dirent* entry; (entry = readdir(d)) != NULL;) {
      snprintf(path, sizeof path, "%s/%s", dir, entry->d_name);
      struct stat st;
      if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) touched += (unsigned long long)st.st_size;
    }
    closedir(d);
    snprintf(path, sizeof path, "%s/files.bbs", dir);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      perror(path);
      return 1;
    }
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) touched += (unsigned char)buffer[0];
    close(fd);
  }
  return touched == 1 ? 3 : 0; /* keeps the work from being optimised away */
}
