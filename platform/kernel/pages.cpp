/*
 * Asks the kernel with one madvise call to fault in the whole pages of a buffer.
 */
#include "platform/kernel/pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace kernel {

void TakePages(void* from, size_t bytes) {
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14
#endif
  if (!from || bytes == 0) return;
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t start = (reinterpret_cast<uintptr_t>(from) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(from) + bytes) & ~(page - 1);
  // Adding to start avoids a wrapped difference: 100 bytes at 0x1001 with 4096-byte pages give
  // start 0x2000, end 0x1000.
  if (end < start + 16 * page) return;
  madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);  // a refusal leaves the faults
}

}  // namespace kernel
