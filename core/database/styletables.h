// The font, line-style and hatch-pattern tables: styles kept by id in
// insertion order, one current. The system has one of each; every project
// keeps its own copies.
#pragma once

#include "core/classlib/containers.h"
#include "core/database/records.h"

// The operations common to the three tables over one record type.
template <class Rec>
class CAD_StyleTableBase {
 public:
  CAD_StyleTableBase(const CAD_StyleTableBase&) = delete;
  CAD_StyleTableBase& operator=(const CAD_StyleTableBase&) = delete;

  C_DIM* Dim() { return &m_dim; }
  LONG Set(const Rec* rec, LONG index);
  LONG Modify(const Rec* rec);
  LONG Delete(int16_t id);
  LONG SetCur(int16_t id);
  int16_t GetCur() const { return m_curId; }
  LONG GetCurData(Rec* out) const;
  LONG Get(Rec* out, int16_t id);
  LONG GetAt(Rec* out, LONG index);
  LONG Count() const { return m_dim.Count(); }
  int16_t GetMaxId();

  C_DIM m_dim;
  Rec m_cur;
  int16_t m_curId = -1;

 protected:
  CAD_StyleTableBase() : m_cur() {}
  void InitDim(LONG perBlock);
  // First index with the id, -1 none.
  LONG Find(int16_t id);
};

class CAD_FontTable : public CAD_StyleTableBase<CAD_FontStruct> {
 public:
  CAD_FontTable();
  ~CAD_FontTable();
  void Init();
  void Term();
  int16_t Scan(const CAD_FontStruct* key, CAD_FontStruct* out);
};

class CAD_LStyleTable : public CAD_StyleTableBase<CAD_LStyleStruct> {
 public:
  CAD_LStyleTable();
  ~CAD_LStyleTable();
  void Init();
  void Term();
  int16_t Scan(const CAD_LStyleStruct* key, CAD_LStyleStruct* out);
};

class CAD_PatternTable : public CAD_StyleTableBase<CAD_PatternStruct> {
 public:
  CAD_PatternTable();
  ~CAD_PatternTable();
  void Init();
  void Term();
  // A new pattern takes copies of the format lines of an older pattern of
  // the same format name when it has none of its own.
  LONG Set(const CAD_PatternStruct* rec, LONG index);
  int16_t Scan(const CAD_PatternStruct* key, CAD_PatternStruct* out);

  C_DIM* FormDim() { return &m_forms; }
  LONG StartFormatData(int16_t formatId);
  LONG GetFormatData(CAD_PatFormStruct* out);
  LONG CountFormat() const { return m_forms.Count(); }
  LONG GetFormat(CAD_PatFormStruct* out, LONG index);
  LONG SetFormat(const CAD_PatFormStruct* line, LONG index);

  C_DIM m_forms;
  int16_t m_iterId = -1;
  LONG m_iterIndex = 0;
};

// The system tables.
extern CAD_FontTable SystemFontTable;
extern CAD_LStyleTable SystemLStyleTable;
extern CAD_PatternTable SystemPatternTable;
