// What the exchange library's reading benchmarks share: a drawing opened
// and walked whole through the exported interface, and a whole process
// timed.
#pragma once

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "exchange/interface/cdb.h"
#include "exchange/r12/r12drawing.h"
#include "platform/kernel/paths.h"

namespace kadwixbench {

// Each block of the open drawing h, the texts its record hands over let
// go, with `each(k)` for its index k.
template <class Each>
inline void ForEachBlock(short h, Each each) {
  CDB_STARTBLOCK_ENTITY_type b;
  short k = 0;
  for (short r = CDBGetFirstBlock(h, &b); r >= 0; r = CDBGetNextBlock(h, &b), ++k) {
    delete[] b.name;
    delete[] b.name2;
    delete[] b.xref_path;
    each(k);
  }
}

// Opening, the header, the layers and the whole walk; the number of
// entities handed out, -1 when the drawing does not open.
inline long Walk(const std::string& path) {
  const short h = CDBStartFileReading(winpath::ToWindows(path).c_str(), nullptr);
  if (h < 0) {
    std::printf("%s: error %d\n", path.c_str(), CDBGetReadErrorNumber(h));
    return -1;
  }
  long n = 0;
  CDB_ENTITY e;
  auto entities = [&](short block) {
    for (int32_t id = CDBFirstEntity(h, block); id >= 0; id = CDBNextEntity(h))
      if (CDBGetCurrentEntity(h, &e) >= 0) {
        ++n;
        KDW_FreeEntityCopy(&e);
      }
  };
  CDB_HEADER_type header;
  CDBGetAllVariables(h, &header);
  CDB_LAYER_TBL_type layer;
  for (short i = 0, c = CDBLayerTableCount(h); i < c; ++i) CDBLayerTableGet(h, i, &layer);
  entities(-1);
  ForEachBlock(h, entities);
  CDBEndOperation(h);
  return n;
}

using benchutil::InTurns;
using benchutil::InTurnsOf;
using benchutil::Median;
using benchutil::Process;
using benchutil::Turns;

// The first `n` processors of this process's affinity as taskset's list
// ("9", "9,10"); empty when it has fewer.
inline std::string FirstProcessors(int n) {
  cpu_set_t mine;
  if (sched_getaffinity(0, sizeof mine, &mine) != 0) return n == 1 ? "0" : "";
  std::string list;
  for (int i = 0, k = 0; i < CPU_SETSIZE && k < n; ++i)
    if (CPU_ISSET(i, &mine)) list += (k++ ? "," : "") + std::to_string(i);
  return std::count(list.begin(), list.end(), ',') + 1 == n ? list : "";
}

}  // namespace kadwixbench
