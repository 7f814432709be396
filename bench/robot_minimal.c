// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
/* The yardstick of robot_scan_bench: what any robot must do to find its requests, reading
 * every message header of the robot area once.
 *   *.MSG (DIR a directory): list it; open, read the 190-byte header and close every N.msg.
 *   JAM (DIR a base path): read the .jdx whole; read each message's header (the fixed part and
 *   its subfields) from the .jhr at the offset that the index gives, one read per message.
 *
 *   robot_minimal msg|jam DIR */
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "robot_minimal.h"

static unsigned long long touched;

static int readMsgArea(const char* dir) {
  DIR* d = opendir(dir);
  if (!d) {
    perror(dir);
    return 1;
  }
  char path[4600], header[190];
  for (struct dirent* entry; (entry = readdir(d)) != NULL;) {
    if (!isMsgName(entry->d_name)) continue;
    snprintf(path, sizeof path, "%s/%s", dir, entry->d_name);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (read(fd, header, sizeof header) == (ssize_t)sizeof header)
      touched += (unsigned char)header[72];
    close(fd);
  }
  closedir(d);
  return 0;
}

static int readJamBase(const char* base) {
  char path[4600];
  snprintf(path, sizeof path, "%s.jdx", base);
  int idx = open(path, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (idx < 0 || fstat(idx, &st) != 0) {
    perror(path);
    return 1;
  }
  unsigned char* index = malloc((size_t)st.st_size + 1);
  ssize_t got = index ? read(idx, index, (size_t)st.st_size) : -1;
  close(idx);
  snprintf(path, sizeof path, "%s.jhr", base);
  int hdr = open(path, O_RDONLY | O_CLOEXEC);
  if (got != st.st_size || hdr < 0) {
    perror(path);
    return 1;
  }
  /* Headers of netmails are well under a block: one read takes the fixed part and its
   * subfields, a second one the rest of a longer one. */
  static unsigned char block[4096];
  for (ssize_t at = 0; at + 8 <= got; at += 8) {
    uint32_t offset = le32(index + at + 4);
    if (offset == 0xffffffffu) continue;
    ssize_t n = pread(hdr, block, sizeof block, offset);
    if (n < 76 || memcmp(block, "JAM", 4) != 0) continue;
    uint32_t length = 76 + le32(block + 8);
    if (length > (uint32_t)n) {
      unsigned char* whole = malloc(length);
      if (whole && pread(hdr, whole, length, offset) == (ssize_t)length) touched += whole[76];
      free(whole);
    }
    touched += block[52];
  }
  close(hdr);
  free(index);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 3 || (strcmp(argv[1], "msg") != 0 && strcmp(argv[1], "jam") != 0)) {
    fputs("usage: robot_minimal msg|jam DIR\n", stderr);
    return 2;
  }
  int rc = strcmp(argv[1], "msg") == 0 ? readMsgArea(argv[2]) : readJamBase(argv[2]);
  return rc != 0 ? rc : touched == 1 ? 3 : 0; /* keeps the work from being optimised away */
}
