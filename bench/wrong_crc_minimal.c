// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
/* The bare work of a toss whose received files all have a wrong CRC, the yardstick of
 * wrong_crc_bench: list the inbound once, keeping its names sorted for the look-up of
 * neighbours (names that share everything before the last dot, where a mailer keeps a second
 * file of one name); then for each TIC file read it for its CRC, read the file and compute
 * its CRC-32, look up the file's neighbours in the list (there are none) and rename the TIC
 * file to *.bad. Given "retoss", it first renames every *.bad back to *.tic, as a retoss does.
 *
 *   wrong_crc_minimal INBOUND FILES [retoss]
 * File i is INBOUND/F%07d.ZIP, its TIC file INBOUND/T%07d.TIC (T%07d.bad for a retoss). */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>
#include <zlib.h>

static unsigned char buffer[1 << 16];

static int fail(const char* what, const char* path) {
  perror(path);
  fprintf(stderr, "wrong_crc_minimal: %s failed\n", what);
  return 1;
}

static int compareNames(const void* a, const void* b) {
  return strcasecmp(*(char* const*)a, *(char* const*)b);
}

/* The entries of `dir`, sorted without regard to case; NULL when it cannot be read. */
static char** listNames(const char* dir, size_t* count) {
  DIR* d = opendir(dir);
  if (!d) return NULL;
  size_t capacity = 1024;
  char** names = malloc(capacity * sizeof *names);
  *count = 0;
  for (struct dirent* e; names && (e = readdir(d)) != NULL;) {
    if (*count == capacity) {
      capacity *= 2;
      char** grown = realloc(names, capacity * sizeof *names);
      if (!grown) break;
      names = grown;
    }
    names[(*count)++] = strdup(e->d_name);
  }
  closedir(d);
  if (names) qsort(names, *count, sizeof *names, compareNames);
  return names;
}

/* The names of the list beginning with `prefix` other than `self`. */
static size_t neighbours(char** names, size_t count, const char* prefix, const char* self) {
  size_t low = 0, high = count, length = strlen(prefix), found = 0;
  while (low < high) {
    size_t mid = (low + high) / 2;
    if (strncasecmp(names[mid], prefix, length) < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  for (; low < count && strncasecmp(names[low], prefix, length) == 0; ++low) {
    found += strcasecmp(names[low], self) != 0;
  }
  return found;
}

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && strcmp(argv[3], "retoss") == 0)) {
    fputs("usage: wrong_crc_minimal INBOUND FILES [retoss]\n", stderr);
    return 2;
  }
  const char* dir = argv[1];
  long files = atol(argv[2]);
  char tic[4096], bad[4096], file[4096], name[32], stem[32], text[4096];
  for (long i = 0; argc == 4 && i < files; ++i) {
    snprintf(bad, sizeof bad, "%s/T%07ld.bad", dir, i);
    snprintf(tic, sizeof tic, "%s/T%07ld.tic", dir, i);
    if (rename(bad, tic) != 0) return fail("rename", bad);
  }
  size_t count = 0;
  char** names = listNames(dir, &count);
  if (!names) return fail("listing", dir);
  for (long i = 0; i < files; ++i) {
    snprintf(tic, sizeof tic, "%s/T%07ld.%s", dir, i, argc == 4 ? "tic" : "TIC");
    int fd = open(tic, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("open", tic);
    ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0) return fail("read", tic);
    text[length] = '\0';
    const char* crcLine = strstr(text, "\nCrc ");
    if (!crcLine) return fail("Crc line", tic);
    unsigned long declared = strtoul(crcLine + 5, NULL, 16);

    snprintf(name, sizeof name, "F%07ld.ZIP", i);
    snprintf(stem, sizeof stem, "F%07ld.", i);
    snprintf(file, sizeof file, "%s/%s", dir, name);
    fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("open", file);
    uLong crc = crc32_z(0, Z_NULL, 0);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) crc = crc32_z(crc, buffer, n);
    close(fd);
    if (crc == declared || neighbours(names, count, stem, name) != 0) {
      return fail("the wrong CRC", file);
    }
    snprintf(bad, sizeof bad, "%s/T%07ld.bad", dir, i);
    if (rename(tic, bad) != 0) return fail("rename", tic);
  }
  return 0;
}
