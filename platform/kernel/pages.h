// Memory pages taken from the system in one request: for a large buffer
// about to be written whole, whose pages would otherwise each be taken at
// a fault of their own (on this system a fault costs about twice what the
// request does per page).
#pragma once

#include <cstddef>

namespace kernel {

// The whole pages inside [from, from + bytes) made present and writable;
// what they hold does not change. Below sixteen pages, or where the kernel
// does not know the request, nothing is done.
void TakePages(void* from, size_t bytes);

}  // namespace kernel
