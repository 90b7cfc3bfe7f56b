// The number of processors this process may run on: its affinity, the one
// place the system asks. Thread pools and reports take it from here.
#pragma once

namespace kernel {

// At least 1.
int ProcessorCount();

}  // namespace kernel
