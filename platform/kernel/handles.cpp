/*
 * Maps handle values to shared objects through one process-wide table. Insert draws a number and
 * stores the object under it, Find hands out a further reference, and Remove gives up the table's
 * own; tableMutex guards all three.
 */
#include "platform/kernel/handles.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace kernel {
namespace {

std::mutex tableMutex;
std::unordered_map<uintptr_t, std::shared_ptr<Object>>& Table() {
  static auto* table = new std::unordered_map<uintptr_t, std::shared_ptr<Object>>();
  return *table;
}

}  // namespace

uintptr_t NewHandleValue() {
  static std::atomic<uint32_t> next{0x1000};
  // Values run 0x1000, 0x1004, 0x1008; the atomic add keeps concurrent callers apart without the
  // table's lock.
  uint32_t v = next.fetch_add(4);
  // Half a billion handles in one run: stop rather than hand a value out twice.
  if (v >= 0x7FFFFFF0u) std::abort();
  return v;
}

HANDLE Insert(std::shared_ptr<Object> object) {
  uintptr_t v = NewHandleValue();
  std::lock_guard<std::mutex> lock(tableMutex);
  Table()[v] = std::move(object);
  return reinterpret_cast<HANDLE>(v);
}

std::shared_ptr<Object> Find(HANDLE h) {
  std::lock_guard<std::mutex> lock(tableMutex);
  auto it = Table().find(reinterpret_cast<uintptr_t>(h));
  return it == Table().end() ? nullptr : it->second;
}

std::shared_ptr<Object> Remove(HANDLE h) {
  std::lock_guard<std::mutex> lock(tableMutex);
  auto it = Table().find(reinterpret_cast<uintptr_t>(h));
  if (it == Table().end()) return nullptr;
  // Taken out before the erase, so the object outlives its entry and is not destroyed under
  // tableMutex.
  std::shared_ptr<Object> o = std::move(it->second);
  Table().erase(it);
  return o;
}

}  // namespace kernel
