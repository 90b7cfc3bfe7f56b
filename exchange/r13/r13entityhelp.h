// What the R13 entity readers share: DXF values and point groups, handle
// references read as text, and table lookups with a merged drawing's
// index offsets.
#pragma once

#include <memory>
#include <string>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13tables.h"
#include "platform/base/sjis.h"

namespace kdw13 {

inline bool Is(const char* name, const char* word) { return sjis::CompareNoCase(name, word) == 0; }
inline double Real(const char* v) { return KDW_DxfReal(v); }
inline int16_t Int(const char* v) { return int16_t(KDW_DxfInteger(v)); }

// A coordinate group of a point: x for base, y for base + 10, z for base + 20.
inline bool Point(short code, short base, const char* v, double* p) {
  const int d = code - base;
  if (d == 0 || d == 10 || d == 20) {
    p[d / 10] = Real(v);
    return true;
  }
  return false;
}

// A handle reference's handle as text; its code is passed over.
inline std::string HandleText(CBitReader& r) {
  r.ReadBits(4);
  char h[17];
  return std::string(h, size_t(r.ReadHandleText(h)));
}

// The handle of a table's record of that name ("" for none).
inline std::string TableHandle(CR13Drawing* d, int table, const char* name) {
  CR13SymbolTable* t = d->GetTable(table);
  const char* h = t ? t->GetHandleByName(name) : nullptr;
  return h ? h : "";
}

// The index of a table's record of that handle (-1 for none or "").
inline short IndexOf(CR13Drawing* d, int table, const std::string& handle) {
  CR13SymbolTable* t = d->GetTable(table);
  return t && !handle.empty() ? t->FindIndexByHandle(handle.c_str()) : short(-1);
}

// The count of the host's table that a merged drawing's indexes start at.
inline short XrefBase(CR13Drawing* d, int which) {
  const int32_t* offsets = d->GetXrefOffsets();
  return offsets ? short(offsets[which]) : short(0);
}

}  // namespace kdw13
