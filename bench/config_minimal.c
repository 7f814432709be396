// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
/* The yardstick of config_load_bench: the configuration file read once and split into words
 * (blanks separate words, a double-quoted word may hold blanks, '#' starts a comment), each
 * word copied out as a parser gets it. Nothing is interpreted.
 *
 *   config_minimal FILE */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static char buffer[1 << 16];

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: config_minimal FILE\n", stderr);
    return 2;
  }
  int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    perror(argv[1]);
    return 1;
  }
  char word[4096];
  size_t length = 0;
  unsigned long words = 0, bytes = 0;
  int quoted = 0, comment = 0;
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) {
      char c = buffer[i];
      int ends = c == '\n' || (!quoted && (c == ' ' || c == '\t' || c == '\r'));
      if (c == '\n') comment = quoted = 0;
      if (comment) continue;
      if (ends) {
        if (length > 0) {
          word[length] = '\0';
          ++words;
          bytes += strlen(word);
        }
        length = 0;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c == '#' && length == 0 && !quoted) {
        comment = 1;
      } else if (length + 1 < sizeof word) {
        word[length++] = c;
      }
    }
  }
  close(fd);
  return words == 0 && bytes == 1 ? 3 : 0; /* keeps the work from being optimised away */
}
