// The engine benchmarks' clock: seconds on the monotonic clock.
#pragma once

#include <ctime>

namespace {

inline double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

}  // namespace
