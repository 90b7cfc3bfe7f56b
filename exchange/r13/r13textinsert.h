// The R13 entities that refer to a text style or a block: TEXT, SHAPE,
// ATTDEF, ATTRIB and INSERT (a DWG MINSERT too), each read from its DXF groups or its DWG R13
// object record. Their references stay handle texts until the first
// GetRecord turns them into table indexes.
#pragma once

#include <string>

#include "exchange/r13/r13drawing.h"

class CR13EntText : public CR13Entity {
 public:
  explicit CR13EntText(CR13Drawing* drawing) : CR13Entity(drawing, CDB_TEXT) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;
  // The caller's record with a copy of its text and its style's handle:
  // 1, or 0 with -429 for a style index the STYLE table has not (negative
  // included), or for a negative height or width factor.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;
  const std::string& GetStyleHandle() const { return m_styleHandle; }

 protected:
  void CopyTexts(CDB_ENTITY* out) override;
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  void ReadDwgHandles(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
  void WriteDwgHandles(CBitWriter& w) override;
  void ResolveOwn() override;
  void SetText(const char* text);
  std::string m_text;
  std::string m_styleHandle;  // "" none
};

// An attribute definition (in a block) and an attribute (after an INSERT):
// their texts are the entity's own.
class CR13EntAttdef : public CR13Entity {
 public:
  explicit CR13EntAttdef(CR13Drawing* drawing) : CR13Entity(drawing, CDB_ATTDEF) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;
  // As a TEXT's, with copies of the value, prompt and tag.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;

 protected:
  void CopyTexts(CDB_ENTITY* out) override;
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  void ReadDwgHandles(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
  void WriteDwgHandles(CBitWriter& w) override;
  void ResolveOwn() override;
  std::string m_value, m_prompt, m_tag;
  std::string m_styleHandle;
};

// Its DWG body opens with the elevation's two-bit code (kept), takes
// rotations outside 0 to 6.4 radians as 0, and reads a height that is not
// above 0 (or a width factor of 0) again 8 bytes further on.
class CR13EntAttrib : public CR13Entity {
 public:
  explicit CR13EntAttrib(CR13Drawing* drawing) : CR13Entity(drawing, CDB_ATTRIB) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;
  // Copies of the value and tag, the style's handle (-429 without one),
  // owned by the INSERT taken in last. A refusal leaves the caller's
  // record and texts as they were.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;
  const std::string& GetStyleHandle() const { return m_styleHandle; }
  int m_elevationCode = 0;

 protected:
  void CopyTexts(CDB_ENTITY* out) override;
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  void ReadDwgHandles(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
  void WriteDwgHandles(CBitWriter& w) override;
  void ResolveOwn() override;
  std::string m_value, m_tag;
  std::string m_styleHandle;
};

// The shape number and style come from the drawing's shape table: -1 and
// -1 for a shape it does not know.
class CR13EntShape : public CR13Entity {
 public:
  explicit CR13EntShape(CR13Drawing* drawing) : CR13Entity(drawing, CDB_SHAPE) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  void ReadDwgHandles(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
  void WriteDwgHandles(CBitWriter& w) override;
  void ResolveOwn() override;
  std::string m_styleHandle;
};

// The block is found by its BLOCK_RECORD handle (DWG) or its name of any
// length (DXF).
class CR13EntInsert : public CR13Entity {
 public:
  explicit CR13EntInsert(CR13Drawing* drawing) : CR13Entity(drawing, CDB_INSERT) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;
  // The block's handle by its index (-430 for none), DWG type 8 for a grid
  // of more than one column or row; its handle owns the attributes taken
  // in next. 1, or 0.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;
  const std::string& GetBlockHandle() const { return m_blockHandle; }
  // 8 for a grid of more than one cell, else 7 (a 1 x 1 grid becomes 7).
  short DwgObjectType() override;
  // The attributes' references of a DWG insert whose attributes follow.
  KDW_HandleRef m_firstAttrib{0, 0}, m_lastAttrib{0, 0}, m_seqend{0, 0};

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  void ReadDwgHandles(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
  void WriteDwgHandles(CBitWriter& w) override;
  void ResolveOwn() override;
  std::string m_blockName;
  std::string m_blockHandle;
};
