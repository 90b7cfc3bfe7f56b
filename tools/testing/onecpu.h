// Pins the calling thread to the first processor it may run on, as
// `taskset -c 0` pins a process, and gives the old affinity back at the end
// of the scope: tests of what a program does on one processor use it.
// Header only: the engine's tests, which link nothing of the system, share it.
#pragma once

#include <sched.h>

namespace testing_support {

class OneProcessor {
 public:
  OneProcessor() {
    ok_ = sched_getaffinity(0, sizeof was_, &was_) == 0;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; ok_ && c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &was_)) {
        CPU_SET(c, &one);
        break;
      }
    ok_ = ok_ && sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneProcessor() { Release(); }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;
  // Whether the thread is pinned.
  bool ok() const { return ok_; }
  // The affinity it had, given back now.
  void Release() {
    if (ok_) sched_setaffinity(0, sizeof was_, &was_);
    ok_ = false;
  }
  int Before() const { return CPU_COUNT(&was_); }

 private:
  cpu_set_t was_;
  bool ok_ = false;
};

}  // namespace testing_support
