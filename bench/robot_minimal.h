// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
/* What the two yardsticks of robot_scan_bench share: the names of *.MSG messages and the
 * little-endian words of a JAM base. */
#ifndef MOVRA_BENCH_ROBOT_MINIMAL_H_
#define MOVRA_BENCH_ROBOT_MINIMAL_H_

#include <ctype.h>
#include <stdint.h>
#include <string.h>
#include <strings.h>

static inline int isMsgName(const char* name) {
  const char* dot = strrchr(name, '.');
  if (!dot || dot == name || strcasecmp(dot, ".msg") != 0) return 0;
  for (const char* c = name; c < dot; ++c) {
    if (!isdigit((unsigned char)*c)) return 0;
  }
  return 1;
}

static inline uint32_t le32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

#endif /* MOVRA_BENCH_ROBOT_MINIMAL_H_ */
