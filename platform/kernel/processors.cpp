/*
 * Counts the CPUs in the calling thread's affinity mask.
 */
#include "platform/kernel/processors.h"

#include <sched.h>

namespace kernel {

int ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Also fails where the kernel's mask outgrows cpu_set_t.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int n = CPU_COUNT(&set);
  return n > 0 ? n : 1;
}

}  // namespace kernel
