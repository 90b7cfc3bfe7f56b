// The font, line-style and hatch-pattern tables: styles kept by id in
// insertion order, one current. The system has one of each; every project
// keeps its own copies.
#pragma once

#include <cstddef>
#include <vector>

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
  // n records put before the record at index (Count() appends them), in
  // their order, with the records after them moved once: putting each in
  // front in turn moved the whole table for every record.
  LONG SetRun(const Rec* recs, LONG n, LONG index);
  LONG Modify(const Rec* rec);
  LONG Delete(int16_t id);
  LONG SetCur(int16_t id);
  int16_t GetCur() const { return m_curId; }
  LONG GetCurData(Rec* out) const;
  LONG Get(Rec* out, int16_t id);
  // Whether Get of the id answers 0, without the copy of the record.
  bool Has(int16_t id) { return (id == m_curId && m_curId != -1) || Find(id) >= 0; }
  LONG GetAt(Rec* out, LONG index);
  LONG Count() const { return m_dim.Count(); }
  int16_t GetMaxId();

  // ----- Stored form (stylestore.cpp) -----
  // The records in table order, each in its stored layout, back to back:
  // Count() x the record's stored size bytes appended to out.
  void SaveStored(std::vector<uint8_t>& out);
  // Replaces the records with those of a stored form. A size that is not a
  // whole number of records, or records that cannot all be placed, answer
  // -1 and leave the table as it was; else the record count. A text field
  // that fills its width without a NUL is cut to end within it. The current
  // copy is taken again from the new records (none when its id is absent).
  LONG LoadStored(const void* data, size_t size);
  // The same through an array of stored records (element size = the stored
  // size), as the record file keeps it: SaveStoredDim initialises `staged`;
  // LoadStoredDim answers -1 for an array of another element size.
  LONG SaveStoredDim(C_DIM* staged);
  LONG LoadStoredDim(C_DIM* staged);

  C_DIM m_dim;
  Rec m_cur;
  int16_t m_curId = -1;

 protected:
  CAD_StyleTableBase() : m_cur() {}
  void InitDim(LONG perBlock);
  // First index with the id, -1 none.
  LONG Find(int16_t id);

 private:
  // Index of each id's first record, built by a walk and kept while the
  // count stays; every answer is checked against the record, so a change
  // made through Dim() costs a walk, never a wrong record. Texts look up
  // their font once each, and a drawing brought in can hold hundreds.
  std::vector<LONG> m_firstOf;
  LONG m_firstOfCount = -1;
  LONG Walk(int16_t id);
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

  // ----- Pattern definition files (patternfile.cpp) -----
  // The format name of a file, cut on a character boundary to fit nameSize
  // bytes with its NUL (by default a pattern record's FormatName): 0; -1 the
  // file cannot be opened, -2 line 1 lacks "TekumaPattern", -3 it lacks
  // "Ver1.0".
  LONG LoadFormatName(const char* path, char* name, size_t nameSize = sizeof(CAD_PatternStruct::FormatName));
  // Appends the file's shapes as format lines of formatId; the lines that
  // had that id before keep their place under id 0. 0 when every shape line
  // was stored; -1, -2, -3 as above (nothing changed); -4 when a shape line
  // had the wrong number of values or could not be stored (what was read
  // stays).
  LONG LoadFormatData(const char* path, int16_t formatId);

  // ----- Stored form of the format lines (stylestore.cpp) -----
  void SaveFormsStored(std::vector<uint8_t>& out);
  LONG LoadFormsStored(const void* data, size_t size);
  LONG SaveFormsStoredDim(C_DIM* staged);
  LONG LoadFormsStoredDim(C_DIM* staged);

  C_DIM m_forms;
  int16_t m_iterId = -1;
  LONG m_iterIndex = 0;
};

// The id under which a style record that comes from elsewhere (another
// project, the copy buffer) is known in `table`: the record of the same name
// (a scan by the name alone); else, while the largest id is below 255 (prims
// keep style ids in one byte), the record added under the largest id + 1;
// else the record closest by its fields, or `missId` (stylestore.cpp).
// Records with an empty name are never taken by name.
int16_t CAD_AdoptStyle(CAD_FontTable& table, const CAD_FontStruct& rec, int16_t missId);
int16_t CAD_AdoptStyle(CAD_LStyleTable& table, const CAD_LStyleStruct& rec, int16_t missId);
int16_t CAD_AdoptStyle(CAD_PatternTable& table, const CAD_PatternStruct& rec, int16_t missId);

// The system tables.
extern CAD_FontTable SystemFontTable;
extern CAD_LStyleTable SystemLStyleTable;
extern CAD_PatternTable SystemPatternTable;
