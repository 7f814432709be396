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
 * A batch is BATCH files (all of them without BATCH). At its end the work is made durable, as a
 * ticker must before it lets go of what it received or lets a mailer read the flow files, and
 * then the busy files go: SYNC "syncfs" syncs the node's file system with one call, "fsync" each
 * file written in the batch and then each directory changed, "no" nothing (the default). */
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
  long size, files;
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

/* Makes the batch durable and drops the busy files of its `links`; 0 when that failed. */
static int endBatch(struct Batch* b, const char* root, long links) {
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
  b->files = 0;
  memset(b->dirSeen, 0, b->dirNumbers);
  for (long link = 0; link < links; ++link) {
    char busy[4096];
    busyName(busy, sizeof busy, root, link);
    ok = ok && unlink(busy) == 0;
  }
  return ok;
}

int main(int argc, char** argv) {
  if (argc != 6 && argc != 8) {
    fputs("usage: toss_minimal ROOT FILES LINKS AREAS PASS_EVERY [BATCH no|syncfs|fsync]\n",
          stderr);
    return 2;
  }
  const char* root = argv[1];
  long files = atol(argv[2]), links = atol(argv[3]), areas = atol(argv[4]);
  long passEvery = atol(argv[5]);
  struct Batch batch = {kNoSync, argc == 8 ? atol(argv[6]) : files, 0, NULL, 0, 0, NULL, 0, 0,
                        NULL};
  if (argc == 8) {
    batch.sync = strcmp(argv[7], "syncfs") == 0  ? kSyncFs
                 : strcmp(argv[7], "fsync") == 0 ? kFsync
                                                 : kNoSync;
  }
  batch.dirNumbers = (size_t)areas + 4;
  batch.dirs = calloc(batch.dirNumbers, sizeof *batch.dirs);
  batch.dirSeen = calloc(batch.dirNumbers, 1);
  if (!batch.dirs || !batch.dirSeen) return fail("allocation", root);
  char inDir[4096], ticDir[4096], outDir[4096];
  snprintf(inDir, sizeof inDir, "%s/in", root);
  snprintf(ticDir, sizeof ticDir, "%s/ticout", root);
  snprintf(outDir, sizeof outDir, "%s/out", root);
  char ticText[kTicSize];
  memset(ticText, 'x', sizeof ticText);
  ticText[kTicSize - 2] = '\r';
  ticText[kTicSize - 1] = '\n';
  unsigned long ticCounter = 0, check = 0;
  char source[4096], placed[4096], busy[4096], flow[4096], tic[4096], line[4200];
  for (long i = 0; i < files; ++i) {
    snprintf(source, sizeof source, "%s/in/F%07ld.ZIP", root, i);
    int fd = open(source, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("open", source);
    uLong crc = crc32_z(0, Z_NULL, 0);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) crc = crc32_z(crc, buffer, n);
    close(fd);
    check ^= crc;
    long area = i % areas;
    char placedDir[2048];
    long dirNumber = area % passEvery == 0 ? 1 : 4 + area;
    if (area % passEvery == 0) {
      snprintf(placedDir, sizeof placedDir, "%s/pass", root);
    } else {
      snprintf(placedDir, sizeof placedDir, "%s/files/AREA%03ld", root, area);
    }
    snprintf(placed, sizeof placed, "%s/F%07ld.ZIP", placedDir, i);
    if (rename(source, placed) != 0) return fail("rename", source);
    if (!noteFile(&batch, placed) || !noteDir(&batch, 0, inDir) ||
        !noteDir(&batch, dirNumber, placedDir) || !noteDir(&batch, 2, ticDir) ||
        !noteDir(&batch, 3, outDir)) {
      return fail("allocation", placed);
    }
    int lineLength = snprintf(line, sizeof line, "%s\n", placed);
    for (long link = 0; link < links; ++link) {
      unsigned node = (unsigned)(3 + link);
      if (batch.files == 0) {
        busyName(busy, sizeof busy, root, link);
        int busyFd = open(busy, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (busyFd < 0) return fail("busy file", busy);
        close(busyFd);
      }
      snprintf(tic, sizeof tic, "%s/ticout/%08lx.tic", root, ticCounter++);
      int ticFd = open(tic, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (ticFd < 0) return fail("TIC file", tic);
      int ok = writeAll(ticFd, ticText, sizeof ticText);
      if (close(ticFd) != 0 || !ok) return fail("TIC write", tic);
      if (!noteFile(&batch, tic)) return fail("allocation", tic);
      snprintf(flow, sizeof flow, "%s/out/139c%04x.flo", root, node);
      int flowFd = open(flow, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      if (flowFd < 0) return fail("flow file", flow);
      ok = writeAll(flowFd, line, (size_t)lineLength);
      if (close(flowFd) != 0 || !ok) return fail("flow append", flow);
      /* A flow file is synced once per batch, however many lines it gained. */
      if (batch.files == 0 && !noteFile(&batch, flow)) return fail("allocation", flow);
    }
    if (++batch.files == batch.size && !endBatch(&batch, root, links)) {
      return fail("batch end", root);
    }
  }
  if (batch.files > 0 && !endBatch(&batch, root, links)) return fail("batch end", root);
  return check == 1 ? 3 : 0; /* keeps the CRC work from being optimised away */
}
