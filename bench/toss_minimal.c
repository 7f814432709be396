/* The bare file work of a toss, the yardstick of toss_bench: for each received file read it
 * and compute its CRC-32, rename it into its area (or the passthrough directory), and for each
 * downlink take the busy file with O_EXCL, write one TIC-sized file, append one line to the
 * flow file and drop the busy file. It knows the node's layout from toss_bench instead of
 * reading TIC files or a configuration: that is the ticker's own work.
 *
 *   toss_minimal ROOT FILES LINKS AREAS PASS_EVERY
 * File i is ROOT/in/F%07d.ZIP and goes to area i % AREAS; an area whose number is a multiple of
 * PASS_EVERY is passthrough (ROOT/pass/), any other is ROOT/files/AREA%03d/. Downlink k is
 * 2:5020/(3+k) with the flow file ROOT/out/139c%04x.flo. */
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

int main(int argc, char** argv) {
  if (argc != 6) {
    fputs("usage: toss_minimal ROOT FILES LINKS AREAS PASS_EVERY\n", stderr);
    return 2;
  }
  const char* root = argv[1];
  long files = atol(argv[2]), links = atol(argv[3]), areas = atol(argv[4]);
  long passEvery = atol(argv[5]);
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
    if (area % passEvery == 0) {
      snprintf(placed, sizeof placed, "%s/pass/F%07ld.ZIP", root, i);
    } else {
      snprintf(placed, sizeof placed, "%s/files/AREA%03ld/F%07ld.ZIP", root, area, i);
    }
    if (rename(source, placed) != 0) return fail("rename", source);
    int lineLength = snprintf(line, sizeof line, "%s\n", placed);
    for (long link = 0; link < links; ++link) {
      unsigned node = (unsigned)(3 + link);
      snprintf(busy, sizeof busy, "%s/out/139c%04x.bsy", root, node);
      int busyFd = open(busy, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (busyFd < 0) return fail("busy file", busy);
      close(busyFd);
      snprintf(tic, sizeof tic, "%s/ticout/%08lx.tic", root, ticCounter++);
      int ticFd = open(tic, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (ticFd < 0) return fail("TIC file", tic);
      int ok = writeAll(ticFd, ticText, sizeof ticText);
      if (close(ticFd) != 0 || !ok) return fail("TIC write", tic);
      snprintf(flow, sizeof flow, "%s/out/139c%04x.flo", root, node);
      int flowFd = open(flow, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      if (flowFd < 0) return fail("flow file", flow);
      ok = writeAll(flowFd, line, (size_t)lineLength);
      if (close(flowFd) != 0 || !ok) return fail("flow append", flow);
      if (unlink(busy) != 0) return fail("busy removal", busy);
    }
  }
  return check == 1 ? 3 : 0; /* keeps the CRC work from being optimised away */
}
