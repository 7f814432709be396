// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
/* Runs a command and reports its wall time and peak resident size, for the whole-run
 * benchmarks. A process started by a big one counts the starter's resident pages at exec in
 * its own peak; started from this small program, the command's peak is its own.
 *
 *   peak_rss REPORT COMMAND [ARG ...]
 * REPORT gets one line: "SECONDS PEAK_KIB STATUS" (STATUS as wait(2) gives it). The command's
 * output goes where this program's goes. Exit 0 when the command could be run. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fputs("usage: peak_rss REPORT COMMAND [ARG ...]\n", stderr);
    return 2;
  }
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    execv(argv[2], argv + 2);
    perror(argv[2]);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) < 0) return 1;
  clock_gettime(CLOCK_MONOTONIC, &end);
  FILE* report = fopen(argv[1], "w");
  if (!report) return 1;
  double seconds = (double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
  fprintf(report, "%.6f %ld %d\n", seconds, usage.ru_maxrss, status);
  return fclose(report) == 0 ? 0 : 1;
}
