// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
/* The second yardstick of robot_scan_bench: the file work that any robot answering its
 * requests cannot avoid, without working out a single answer. Per request: read its header
 * and text once, write one reply of the size of movra's reply to it into the same base, and
 * write the request's header back with the received attribute; per batch of 500 requests,
 * before the batch's replies, one rewrite of a file of the configuration's size beside it,
 * fsync'd and renamed over it. What a robot that survives a power cut must also do: the
 * batch's replies made durable (one syncfs, which also takes the marks of the batch before)
 * before any of its requests is marked, and the last marks made durable at the end. The bytes
 * written are not a valid base, the file work is that of one.
 *   *.MSG (DIR a directory): each request opened once, read whole, its header written back
 *   through the same descriptor; each reply a new N.msg above the highest number, one write.
 *   JAM (DIR a base path): the .jdx read whole; per request one read of its header from the
 *   .jhr and one of its text from the .jdt; per reply its header appended to the .jhr, its text
 *   to the .jdt and its entry to the .jdx; the base header rewritten once at the end.
 * SIZES holds a line "HEADER TEXT" (bytes) per reply, in the order of the requests.
 *
 *   robot_reply_minimal msg|jam DIR SIZES CONFIG */
#define _GNU_SOURCE /* syncfs */
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "robot_minimal.h"

enum { kBatch = 500, kMsgHeader = 190, kJamFixed = 76, kJamBaseHeader = 1024 };

struct Reply {
  uint32_t header, text;
};

static struct Reply* replies;
static size_t replyCount;
static unsigned char* config;
static size_t configSize;
static const char* configPath;
static unsigned char* replyBytes; /* zeros, as long as the longest reply */

/* `*buf` with room for `need` bytes; NULL when out of memory. */
static unsigned char* room(unsigned char** buf, size_t* cap, size_t need) {
  if (need > *cap) {
    unsigned char* grown = realloc(*buf, need);
    if (!grown) return NULL;
    *buf = grown;
    *cap = need;
  }
  return *buf;
}

static int fail(const char* what) {
  perror(what);
  return 1;
}

static int readSizes(const char* path) {
  FILE* file = fopen(path, "r");
  if (!file) return fail(path);
  size_t cap = 0, longest = 0;
  unsigned header, text;
  while (fscanf(file, "%u %u", &header, &text) == 2) {
    if (replyCount == cap) {
      cap = cap ? 2 * cap : 1024;
      struct Reply* grown = realloc(replies, cap * sizeof *replies);
      if (!grown) return fail("sizes");
      replies = grown;
    }
    replies[replyCount++] = (struct Reply){header, text};
    if (header + text > longest) longest = header + text;
  }
  fclose(file);
  replyBytes = calloc(longest + 1, 1);
  return replyBytes ? 0 : fail("sizes");
}

static int readConfig(const char* path) {
  configPath = path;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return fail(path);
  configSize = (size_t)st.st_size;
  config = malloc(configSize + 1);
  ssize_t got = config ? read(fd, config, configSize) : -1;
  close(fd);
  return got == (ssize_t)configSize ? 0 : fail(path);
}

static int rewriteConfig(void) {
  char beside[4600];
  snprintf(beside, sizeof beside, "%s.new", configPath);
  int fd = open(beside, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(beside);
  int ok = write(fd, config, configSize) == (ssize_t)configSize && fsync(fd) == 0;
  if (close(fd) != 0 || !ok || rename(beside, configPath) != 0) return fail(beside);
  return 0;
}

/* Everything written to the file system of `fd` is on disk. */
static int settle(int fd) {
  return syncfs(fd) == 0 ? 0 : fail("syncfs");
}

static const struct Reply* replyTo(size_t request) {
  if (request < replyCount) return &replies[request];
  fputs("fewer reply sizes than requests\n", stderr);
  return NULL;
}

static int compareNumbers(const void* a, const void* b) {
  uint32_t x = *(const uint32_t*)a, y = *(const uint32_t*)b;
  return x < y ? -1 : x > y;
}

/* The numbers of the area's messages in order, and the highest; NULL on failure. */
static uint32_t* listMsgArea(const char* dir, size_t* count, uint32_t* highest) {
  DIR* d = opendir(dir);
  if (!d) return fail(dir), NULL;
  uint32_t* numbers = NULL;
  size_t cap = 0;
  *count = 0;
  *highest = 0;
  for (struct dirent* entry; (entry = readdir(d)) != NULL;) {
    if (!isMsgName(entry->d_name)) continue;
    if (*count == cap) {
      cap = cap ? 2 * cap : 1024;
      uint32_t* grown = realloc(numbers, cap * sizeof *numbers);
      if (!grown) break;
      numbers = grown;
    }
    uint32_t n = (uint32_t)strtoul(entry->d_name, NULL, 10);
    numbers[(*count)++] = n;
    if (n > *highest) *highest = n;
  }
  closedir(d);
  if (numbers) qsort(numbers, *count, sizeof *numbers, compareNumbers);
  return numbers;
}

static int answerMsgArea(const char* dir) {
  size_t count;
  uint32_t highest;
  uint32_t* numbers = listMsgArea(dir, &count, &highest);
  if (!numbers) return 1;
  static int requests[kBatch];
  static unsigned char headers[kBatch][kMsgHeader];
  unsigned char* text = NULL;
  size_t textCap = 0;
  char path[4600];
  for (size_t first = 0; first < count; first += kBatch) {
    size_t n = count - first < kBatch ? count - first : kBatch;
    for (size_t i = 0; i < n; ++i) {
      snprintf(path, sizeof path, "%s/%u.msg", dir, numbers[first + i]);
      int fd = requests[i] = open(path, O_RDWR | O_CLOEXEC);
      struct stat st;
      if (fd < 0 || fstat(fd, &st) != 0 || st.st_size < kMsgHeader ||
          !room(&text, &textCap, (size_t)st.st_size) ||
          read(fd, text, (size_t)st.st_size) != st.st_size) {
        return fail(path);
      }
      memcpy(headers[i], text, kMsgHeader);
    }
    if (rewriteConfig() != 0) return 1;
    for (size_t i = 0; i < n; ++i) {
      const struct Reply* reply = replyTo(first + i);
      if (!reply) return 1;
      snprintf(path, sizeof path, "%s/%u.msg", dir, ++highest);
      size_t bytes = reply->header + reply->text;
      int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0 || write(fd, replyBytes, bytes) != (ssize_t)bytes || close(fd) != 0) {
        return fail(path);
      }
    }
    if (settle(requests[0]) != 0) return 1;
    for (size_t i = 0; i < n; ++i) {
      headers[i][186] |= 0x04; /* the low byte of the attribute word: received */
      if (pwrite(requests[i], headers[i], kMsgHeader, 0) != kMsgHeader || close(requests[i]) != 0)
        return fail("mark");
    }
  }
  free(text);
  free(numbers);
  int area = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (area < 0) return fail(dir);
  return settle(area) || close(area);
}

struct JamBase {
  int hdr, txt, idx;
  off_t hdrEnd, txtEnd, idxEnd;
};

static int openJamFile(const char* base, const char* extension, off_t* size) {
  char path[4600];
  snprintf(path, sizeof path, "%s%s", base, extension);
  int fd = open(path, O_RDWR | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return fail(path), -1;
  *size = st.st_size;
  return fd;
}

/* Reads the header and the text of the message at `offset` of the .jhr and keeps its fixed
 * part in `fixed`. */
static int readJamMessage(const struct JamBase* jam, uint32_t offset,
                          unsigned char fixed[kJamFixed]) {
  static unsigned char* buf;
  static size_t cap;
  if (!room(&buf, &cap, 4096)) return fail("header");
  ssize_t got = pread(jam->hdr, buf, 4096, offset);
  if (got < kJamFixed || memcmp(buf, "JAM", 4) != 0) return fail("header");
  uint32_t length = kJamFixed + le32(buf + 8);
  if (length > (uint32_t)got &&
      (!room(&buf, &cap, length) || pread(jam->hdr, buf, length, offset) != (ssize_t)length)) {
    return fail("header");
  }
  memcpy(fixed, buf, kJamFixed);
  uint32_t textAt = le32(fixed + 60), textLength = le32(fixed + 64);
  if (!room(&buf, &cap, textLength) ||
      pread(jam->txt, buf, textLength, textAt) != (ssize_t)textLength) {
    return fail("text");
  }
  return 0;
}

static int appendJam(int fd, off_t* end, const void* bytes, size_t size) {
  if (pwrite(fd, bytes, size, *end) != (ssize_t)size) return fail("append");
  *end += (off_t)size;
  return 0;
}

static int writeJamReply(struct JamBase* jam, const struct Reply* reply) {
  unsigned char entry[8] = {0};
  memcpy(entry + 4, &jam->hdrEnd, 4);
  return appendJam(jam->hdr, &jam->hdrEnd, replyBytes, reply->header) ||
         appendJam(jam->txt, &jam->txtEnd, replyBytes, reply->text) ||
         appendJam(jam->idx, &jam->idxEnd, entry, sizeof entry);
}

static int answerJamBase(const char* base) {
  struct JamBase jam;
  jam.hdr = openJamFile(base, ".jhr", &jam.hdrEnd);
  jam.txt = openJamFile(base, ".jdt", &jam.txtEnd);
  jam.idx = openJamFile(base, ".jdx", &jam.idxEnd);
  if (jam.hdr < 0 || jam.txt < 0 || jam.idx < 0) return 1;
  size_t entries = (size_t)jam.idxEnd / 8;
  unsigned char* index = malloc(entries * 8 + 1);
  unsigned char baseHeader[kJamBaseHeader];
  if (!index || read(jam.idx, index, entries * 8) != (ssize_t)(entries * 8) ||
      pread(jam.hdr, baseHeader, sizeof baseHeader, 0) != (ssize_t)sizeof baseHeader) {
    return fail(base);
  }
  static uint32_t offsets[kBatch];
  static unsigned char fixed[kBatch][kJamFixed];
  size_t answered = 0;
  for (size_t first = 0; first < entries; first += kBatch) {
    size_t n = 0;
    for (size_t e = first; e < entries && e < first + kBatch; ++e) {
      offsets[n] = le32(index + 8 * e + 4);
      if (offsets[n] == 0xffffffffu) continue;
      if (readJamMessage(&jam, offsets[n], fixed[n]) != 0) return 1;
      ++n;
    }
    if (rewriteConfig() != 0) return 1;
    for (size_t i = 0; i < n; ++i) {
      const struct Reply* reply = replyTo(answered++);
      if (!reply || writeJamReply(&jam, reply) != 0) return 1;
    }
    if (settle(jam.hdr) != 0) return 1;
    for (size_t i = 0; i < n; ++i) {
      fixed[i][52] |= 0x08; /* the low byte of the attribute: read */
      if (pwrite(jam.hdr, fixed[i], kJamFixed, offsets[i]) != kJamFixed) return fail("mark");
    }
  }
  uint32_t active = le32(baseHeader + 12) + (uint32_t)answered;
  memcpy(baseHeader + 12, &active, 4);
  if (pwrite(jam.hdr, baseHeader, sizeof baseHeader, 0) != (ssize_t)sizeof baseHeader)
    return fail(base);
  if (settle(jam.hdr) != 0) return 1;
  free(index);
  return close(jam.hdr) || close(jam.txt) || close(jam.idx);
}

int main(int argc, char** argv) {
  if (argc != 5 || (strcmp(argv[1], "msg") != 0 && strcmp(argv[1], "jam") != 0)) {
    fputs("usage: robot_reply_minimal msg|jam DIR SIZES CONFIG\n", stderr);
    return 2;
  }
  if (readSizes(argv[3]) != 0 || readConfig(argv[4]) != 0) return 1;
  return strcmp(argv[1], "msg") == 0 ? answerMsgArea(argv[2]) : answerJamBase(argv[2]);
}
