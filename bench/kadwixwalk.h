// What the exchange library's reading benchmarks share: a drawing opened
// and walked whole through the exported interface, and a whole process
// timed.
#pragma once

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbrecords.h"
#include "exchange/r12/r12drawing.h"
#include "platform/kernel/paths.h"

namespace kadwixbench {

// A digest of the records handed out: every byte of each record with its
// texts, handle, extended data and arrays by content (their addresses left
// out), so that two builds' readings of a file can be compared.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
  }
  void Text(char*& t) {
    if (t)
      Add(t, std::strlen(t) + 1);
    else
      Add("\xFF", 1);
    t = nullptr;
  }
  // An array by its values (a null one as a mark of its own), and the
  // pointer cleared so that its address is not hashed with the record.
  template <class T>
  void Array(T*& a, long count) {
    if (a && count > 0)
      Add(a, sizeof(T) * size_t(count));
    else
      Add("\xFE", 1);
    a = nullptr;
  }
  void MlineVertices(CDB_MLINE_ENTITY_type& m) {
    const auto* v = static_cast<const CDB_MLINE_VERTEX_type*>(m.vertex_data);
    for (int i = 0; v && i < m.vertex_count; ++i) {
      Add(v[i].vertex, sizeof v[i].vertex), Add(v[i].direction, sizeof v[i].direction);
      Add(v[i].miter, sizeof v[i].miter);
      CDB_MLINE_ELEMENT_type* el = static_cast<CDB_MLINE_ELEMENT_type*>(v[i].elements);
      for (int k = 0; el && k < m.element_count; ++k) {
        CDB_MLINE_ELEMENT_type x = el[k];
        Add(&x.segment_count, sizeof x.segment_count), Add(&x.fill_count, sizeof x.fill_count);
        Array(x.segments, x.segment_count), Array(x.fills, x.fill_count);
      }
    }
    m.vertex_data = nullptr;
  }
  void Entity(const CDB_ENTITY& record) {
    CDB_ENTITY e;
    const size_t size = KDW_EntityRecordSize(record.common.type);
    std::memcpy(static_cast<void*>(&e), &record, size);
    Text(e.common.handle);
    if (e.common.eed && e.common.eed_size > 0) Add(e.common.eed, size_t(e.common.eed_size));
    e.common.eed = nullptr;
    switch (e.common.type) {
      case CDB_TEXT: Text(e.text.value); break;
      case CDB_ATTDEF: Text(e.attdef.value), Text(e.attdef.prompt), Text(e.attdef.tag); break;
      case CDB_ATTRIB: Text(e.attrib.value), Text(e.attrib.tag); break;
      case CDB_DIMENSION: Text(e.dimension.text); break;
      case CDB_BLOCK: Text(e.block.name), Text(e.block.name2), Text(e.block.xref_path); break;
      case CDB_VIEWPORT:
        if (e.viewport.frozen_layers && e.viewport.frozen_count > 0)
          Add(e.viewport.frozen_layers, sizeof(int16_t) * size_t(e.viewport.frozen_count));
        e.viewport.frozen_layers = nullptr;
        break;
      // The types of R13 drawings: their texts and arrays by content too.
      case CDB_SPLINE:
        Array(e.spline.fit_points, 3L * e.spline.fit_count);
        Array(e.spline.control_points, 4L * e.spline.control_count);
        Array(e.spline.knots, e.spline.knot_count);
        break;
      case CDB_REGION:
      case CDB_3DSOLID:
      case CDB_BODY: Text(e.region.acis_data); break;
      case CDB_MTEXT: Text(e.mtext.text), Text(e.mtext.style_handle); break;
      case CDB_LEADER: Array(e.leader.vertices, 3L * e.leader.vertex_count), Text(e.leader.dimstyle_name); break;
      case CDB_TOLERANCE: Text(e.tolerance.text), Text(e.tolerance.dimstyle_name); break;
      case CDB_MLINE: MlineVertices(e.mline), Text(e.mline.style_handle); break;
      case CDB_OLE2FRAME: Array(e.ole2frame.data, e.ole2frame.data_length); break;
      default: break;
    }
    Add(&e, size);
  }
};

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
