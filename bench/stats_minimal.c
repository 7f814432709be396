// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
/* The bare work of `movra stats` over the statistics record, the yardstick of stats_bench: read
 * the record in large blocks, split each line into its six fields, read its time and its size
 * and add the size to the sums in or out by its kind. It neither checks the fields nor sums
 * per area, link, day or week: that is the ticker's own work.
 *
 *   stats_minimal RECORD */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char buffer[1 << 20];

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: stats_minimal RECORD\n", stderr);
    return 2;
  }
  FILE* file = fopen(argv[1], "rb");
  if (!file) {
    perror(argv[1]);
    return 1;
  }
  unsigned long long lines = 0, in = 0, out = 0, newest = 0;
  size_t kept = 0, got;
  while ((got = fread(buffer + kept, 1, sizeof buffer - kept, file)) > 0) {
    size_t end = kept + got, start = 0;
    char* nl;
    while ((nl = memchr(buffer + start, '\n', end - start)) != NULL) {
      *nl = '\0';
      char* field[6] = {buffer + start};
      int n = 1;
      for (char* p = buffer + start; *p && n < 6; ++p) {
        if (*p == ' ') field[n++] = p + 1;
      }
      if (n == 6) {
        unsigned long long time = strtoull(field[0], NULL, 10);
        unsigned long long bytes = strtoull(field[4], NULL, 10);
        if (time > newest) newest = time;
        if (field[1][0] == 't' || field[1][0] == 'h') {
          in += bytes;
        } else {
          out += bytes;
        }
        ++lines;
      }
      start = (size_t)(nl - buffer) + 1;
    }
    kept = end - start;
    memmove(buffer, buffer + start, kept);
  }
  fclose(file);
  printf("%llu lines, %llu bytes in, %llu out, newest %llu\n", lines, in, out, newest);
  return 0;
}
