// How many processors this process may run on: the one answer every place
// that decides a thread count asks.
//
// It is the process's affinity (sched_getaffinity), not the machine's
// processor count: under `taskset -c 0` or a container's CPU set the
// machine may have sixteen and the process one, and a worker thread on one
// processor only takes turns with the work it was meant to run beside.
#pragma once

namespace kernel {

// At least 1. Asked anew at each call (one system call): the affinity may
// change while the process runs.
int ProcessorCount();

}  // namespace kernel
