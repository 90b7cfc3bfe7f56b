// A colour table: colours kept by id in insertion order, one current.
// The system has one global table; every project keeps its own copy.
#pragma once

#include "core/classlib/containers.h"
#include "core/database/records.h"
#include "platform/base/wintypes.h"

// The RGB value of colour components (the low byte of each counts), as the
// device and the colour look-ups take it.
inline COLORREF CAD_Rgb(int16_t red, int16_t green, int16_t blue) {
  return static_cast<COLORREF>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}
inline COLORREF CAD_Rgb(const CAD_ColorStruct& c) { return CAD_Rgb(c.Red, c.Green, c.Blue); }

class CAD_ColorTable {
 public:
  CAD_ColorTable();
  ~CAD_ColorTable();
  CAD_ColorTable(const CAD_ColorTable&) = delete;
  CAD_ColorTable& operator=(const CAD_ColorTable&) = delete;

  void Init();
  void Term();
  C_DIM* Dim() { return &m_dim; }
  LONG Set(const CAD_ColorStruct* rec, LONG index);
  LONG Modify(const CAD_ColorStruct* rec);
  LONG Delete(int16_t id);
  LONG SetCur(int16_t id);
  int16_t GetCur() const { return m_curId; }
  LONG GetCurData(CAD_ColorStruct* out) const;
  LONG Get(CAD_ColorStruct* out, int16_t id);
  LONG GetAt(CAD_ColorStruct* out, LONG index);
  LONG GetRgb(int16_t id);
  LONG GetRgbAt(LONG index);
  LONG Count() const { return m_dim.Count(); }
  int16_t GetMaxId();
  int16_t Scan(const CAD_ColorStruct* key, CAD_ColorStruct* out);

  // A new value at every change of what Get answers (and at Touch, for a
  // caller that changes m_dim itself), never one another table had, so that
  // a copy of a colour can tell that it may be stale.
  uint32_t Changes() const { return m_changes; }
  void Touch();

  C_DIM m_dim;
  CAD_ColorStruct m_cur;
  int16_t m_curId;

 private:
  uint32_t m_changes = 0;
};

// The system colour table.
extern CAD_ColorTable SystemColorTable;
