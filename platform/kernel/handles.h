// Kernel handles. Every object of the kernel stand-in (files, searches, and
// whatever later kinds need a HANDLE) is kept here under a value that is never
// given out twice in a run, so a stale handle can never reach an object
// opened later.
//
// Handle values stay below 2^31: the system passes handles through 32-bit
// message parameters and fields (the WPARAM and LPARAM values it stores,
// HFILE), where a larger value would be cut or read back sign-extended.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/wintypes.h"

namespace kernel {

class Object {
 public:
  virtual ~Object() = default;
  // Releases the object's resources when its handle is closed; false (with
  // the last error set) when that fails.
  virtual bool Close() { return true; }
  // Whether CloseHandle takes this kind (searches are closed by FindClose).
  virtual bool ClosedByCloseHandle() const { return true; }
};

// A fresh value: non-zero, a multiple of 4, below 2^31 (so it also fits the
// 32-bit HFILE of OpenFile), never INVALID_HANDLE_VALUE, never repeated.
uintptr_t NewHandleValue();

// Registers an object and returns its new handle.
HANDLE Insert(std::shared_ptr<Object> object);
// The object of a handle, null when the handle names none of that kind.
std::shared_ptr<Object> Find(HANDLE h);
template <class T>
std::shared_ptr<T> FindAs(HANDLE h) {
  return std::dynamic_pointer_cast<T>(Find(h));
}
// Takes the object out of the table (its handle is then dead); null when none.
std::shared_ptr<Object> Remove(HANDLE h);

}  // namespace kernel
