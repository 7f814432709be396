// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
/* The bare file work of a toss, the yardstick of toss_bench: for each received file read it
 * and compute its CRC-32, rename it into its area (or the passthrough directory), and for each
 * downlink write one TIC-sized file and append one line to the flow file, holding the link's
 * busy file (taken with O_EXCL) from its first file of a batch to the batch's end. It knows the
 * node's layout from toss_bench instead of reading TIC files or a configuration: that is the
 * ticker's own work.
 *
 *   toss_minimal ROOT FILES LINKS AREAS PASS_EVERY [BATCH SYNC]
 * File i is ROOT/in/F%07d.ZIP and goes to area i % AREAS; an area whose number is a multiple of
 * PASS_EVERY is passthrough (ROOT/pass/), any other is ROOT/files/AREA%03d/. Downlink k is
 * 2:5020/(3+k) with the flow file ROOT/out/139c%04x.flo.
 *
 * A batch is BATCH files (all of them without BATCH), worked as a toss works its batch: every
 * file is checked, then every file placed, then every file forwarded, and after each of the three
 * the work so far is made durable, as a ticker must before it lets go of what it received or lets
 * a mailer read the flow files; then the busy files go. SYNC "syncfs" syncs the node's file system
 * with one call, "fsync" each file written since the last commit and then each directory changed,
 * "no" nothing (the default). */
#define _GNU_SOURCE /* syncfs */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

enum { kTicSize = 600 };

static unsigned char buffer[1 << 20];

static int fail(const char* what, const char* path) {
  perror(path);
  fprintf(stderr, "toss_minimal: %s failed\n", what);
  return 1;
}

static int writeAll(int fd, const char* data, size_t size) {
  return write(fd, data, size) == (ssize_t)size;
}

enum Sync { kNoSync, kSyncFs, kFsync };

/* What a batch wrote: the files, and the directories whose entries changed (each once). */
struct Batch {
  enum Sync sync;
  long size;
  char** written;
  size_t count, capacity;
  char** dirs;
  size_t dirCount, dirNumbers;
  char* dirSeen; /* by directory number, see noteDir */
};

static int noteFile(struct Batch* b, const char* path) {
  if (b->sync != kFsync) return 1;
  if (b->count == b->capacity) {
    size_t capacity = b->capacity ? 2 * b->capacity : 1024;
    char** grown = realloc(b->written, capacity * sizeof *grown);
    if (!grown) return 0;
    b->written = grown;
    b->capacity = capacity;
  }
  return (b->written[b->count++] = strdup(path)) != NULL;
}

/* Directory `number` (0 in, 1 pass, 2 ticout, 3 out, 4 + area) is `path`. */
static int noteDir(struct Batch* b, long number, const char* path) {
  if (b->sync != kFsync || b->dirSeen[number]) return 1;
  b->dirSeen[number] = 1;
  return (b->dirs[b->dirCount++] = strdup(path)) != NULL;
}

static int syncPath(const char* path, int flags) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return 0;
  int ok = fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

static void busyName(char* name, size_t size, const char* root, long link) {
  snprintf(name, size, "%s/out/139c%04x.bsy", root, (unsigned)(3 + link));
}

/* Makes what the batch wrote since the last commit durable; 0 when that failed. A toss commits
 * three times a batch (its records before any file leaves the inbound, the placed files before
 * the links are served, the forwards before anything is let go), so the yardstick does too,
 * syncing what it wrote by then. */
static int commit(struct Batch* b, const char* root) {
  int ok = 1;
  if (b->sync == kSyncFs) {
    int fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = fd >= 0 && syncfs(fd) == 0;
    if (fd >= 0) close(fd);
  }
  for (size_t i = 0; i < b->count; ++i) {
    ok = ok && syncPath(b->written[i], 0);
    free(b->written[i]);
  }
  for (size_t i = 0; i < b->dirCount; ++i) {
    ok = ok && syncPath(b->dirs[i], O_DIRECTORY);
    free(b->dirs[i]);
  }
  b->count = b->dirCount = 0;
  memset(b->dirSeen, 0, b->dirNumbers);
  return ok;
}

static int dropBusyFiles(const char* root, long links) {
  int ok = 1;
  for (long link = 0; link < links; ++link) {
    char busy[4096];
    busyName(busy, sizeof busy, root, link);
    ok = ok && unlink(busy) == 0;
  }
  return ok;
}

/* The work of one toss, as toss_bench lays out its node. */
struct Node {
  const char* root;
  long links, areas, passEvery;
  char inDir[4096], ticDir[4096], outDir[4096];
  char ticText[kTicSize];
  unsigned long ticCounter, check;
};

static void placedPath(const struct Node* node, long i, char* path, size_t size, long* dirNumber,
                       char* dir, size_t dirSize) {
  long area = i % node->areas;
  *dirNumber = area % node->passEvery == 0 ? 1 : 4 + area;
  if (area % node->passEvery == 0) {
    snprintf(dir, dirSize, "%s/pass", node->root);
  } else {
    snprintf(dir, dirSize, "%s/files/AREA%03ld", node->root, area);
  }
  snprintf(path, size, "%s/F%07ld.ZIP", dir, i);
}

/* Reads received file `i` and computes its CRC-32: what accepting it takes. */
static int checkFile(struct Node* node, long i) {
  char source[4096];
  snprintf(source, sizeof source, "%s/in/F%07ld.ZIP", node->root, i);
  int fd = open(source, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("open", source);
  uLong crc = crc32_z(0, Z_NULL, 0);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) crc = crc32_z(crc, buffer, n);
  close(fd);
  node->check ^= crc;
  return 0;
}

static int placeFile(struct Node* node, struct Batch* batch, long i) {
  char source[4096], placed[4096], dir[2048];
  long dirNumber = 0;
  snprintf(source, sizeof source, "%s/in/F%07ld.ZIP", node->root, i);
  placedPath(node, i, placed, sizeof placed, &dirNumber, dir, sizeof dir);
  if (rename(source, placed) != 0) return fail("rename", source);
  if (!noteFile(batch, placed) || !noteDir(batch, 0, node->inDir) ||
      !noteDir(batch, dirNumber, dir)) {
    return fail("allocation", placed);
  }
  return 0;
}

/* Per downlink a TIC file and a flow line; the busy files are taken with the batch's first
 * file. */
static int forwardFile(struct Node* node, struct Batch* batch, long i, int first) {
  char placed[4096], dir[2048], busy[4096], flow[4096], tic[4096], line[4200];
  long dirNumber = 0;
  placedPath(node, i, placed, sizeof placed, &dirNumber, dir, sizeof dir);
  if (!noteDir(batch, 2, node->ticDir) || !noteDir(batch, 3, node->outDir)) {
    return fail("allocation", placed);
  }
  int lineLength = snprintf(line, sizeof line, "%s\n", placed);
  for (long link = 0; link < node->links; ++link) {
    if (first) {
      busyName(busy, sizeof busy, node->root, link);
      int busyFd = open(busy, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (busyFd < 0) return fail("busy file", busy);
      close(busyFd);
    }
    snprintf(tic, sizeof tic, "%s/ticout/%08lx.tic", node->root, node->ticCounter++);
    int ticFd = open(tic, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (ticFd < 0) return fail("TIC file", tic);
    int ok = writeAll(ticFd, node->ticText, sizeof node->ticText);
    if (close(ticFd) != 0 || !ok) return fail("TIC write", tic);
    if (!noteFile(batch, tic)) return fail("allocation", tic);
    snprintf(flow, sizeof flow, "%s/out/139c%04x.flo", node->root, (unsigned)(3 + link));
    int flowFd = open(flow, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (flowFd < 0) return fail("flow file", flow);
    ok = writeAll(flowFd, line, (size_t)lineLength);
    if (close(flowFd) != 0 || !ok) return fail("flow append", flow);
    /* A flow file is synced once per batch, however many lines it gained. */
    if (first && !noteFile(batch, flow)) return fail("allocation", flow);
  }
  return 0;
}

/* Files [from, to): checked, committed, placed, committed, forwarded, committed, let go. */
static int tossBatch(struct Node* node, struct Batch* batch, long from, long to) {
  for (long i = from; i < to; ++i) {
    if (checkFile(node, i) != 0) return 1;
  }
  if (!commit(batch, node->root)) return fail("commit", node->root);
  for (long i = from; i < to; ++i) {
    if (placeFile(node, batch, i) != 0) return 1;
  }
  if (!commit(batch, node->root)) return fail("commit", node->root);
  for (long i = from; i < to; ++i) {
    if (forwardFile(node, batch, i, i == from) != 0) return 1;
  }
  if (!commit(batch, node->root)) return fail("commit", node->root);
  return dropBusyFiles(node->root, node->links) ? 0 : fail("busy file removal", node->root);
}

int main(int argc, char** argv) {
  if (argc != 6 && argc != 8) {
    fputs("usage: toss_minimal ROOT FILES LINKS AREAS PASS_EVERY [BATCH no|syncfs|fsync]\n",
          stderr);
    return 2;
  }
  static struct Node node;
  node.root = argv[1];
  long files = atol(argv[2]);
  node.links = atol(argv[3]);
  node.areas = atol(argv[4]);
  node.passEvery = atol(argv[5]);
  struct Batch batch = {kNoSync, argc == 8 ? atol(argv[6]) : files, NULL, 0, 0, NULL, 0, 0, NULL};
  if (argc == 8) {
    batch.sync = strcmp(argv[7], "syncfs") == 0  ? kSyncFs
                 : strcmp(argv[7], "fsync") == 0 ? kFsync
                                                 : kNoSync;
  }
  if (batch.size <= 0) batch.size = files > 0 ? files : 1;
  batch.dirNumbers = (size_t)node.areas + 4;
  batch.dirs = calloc(batch.dirNumbers, sizeof *batch.dirs);
  batch.dirSeen = calloc(batch.dirNumbers, 1);
  if (!batch.dirs || !batch.dirSeen) return fail("allocation", node.root);
  snprintf(node.inDir, sizeof node.inDir, "%s/in", node.root);
  snprintf(node.ticDir, sizeof node.ticDir, "%s/ticout", node.root);
  snprintf(node.outDir, sizeof node.outDir, "%s/out", node.root);
  memset(node.ticText, 'x', sizeof node.ticText);
  node.ticText[kTicSize - 2] = '\r';
  node.ticText[kTicSize - 1] = '\n';
  for (long from = 0; from < files; from += batch.size) {
    long to = files - from < batch.size ? files : from + batch.size;
    if (tossBatch(&node, &batch, from, to) != 0) return 1;
  }
  return node.check == 1 ? 3 : 0; /* keeps the CRC work from being optimised away */
}
