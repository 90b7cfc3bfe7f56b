// The R13 annotation entities that refer to a dimension style: DIMENSION
// (the seven DWG kinds and the DXF entity) and LEADER. Their style and
// block references stay handle texts until the first GetRecord.
#pragma once

#include <string>
#include <vector>

#include "exchange/r13/r13drawing.h"

class CR13EntDimension : public CR13Entity {
 public:
  explicit CR13EntDimension(CR13Drawing* drawing) : CR13Entity(drawing, CDB_DIMENSION) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;
  // Copies of the user text; the style's handle by index, -431 for none.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;
  const std::string& GetStyleHandle() const { return m_styleHandle; }
  const std::string& GetBlockHandle() const { return m_blockHandle; }
  // The type read (20 to 26), else the one of the record's kind.
  short DwgObjectType() override;
  // What only a DWG record carries: its flags byte, its horizontal
  // direction (degrees) and an ordinate's type byte.
  int m_dwgFlags = 0;
  double m_dwgHorizontal = 0;
  int m_ordinateType = 1;
  // The scale and rotation (radians) of the block's insertion.
  double m_insertScale[3] = {1, 1, 1};
  double m_insertRotation = 0;

 protected:
  void CopyTexts(CDB_ENTITY* out) override;
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  void ReadDwgHandles(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
  void WriteDwgHandles(CBitWriter& w) override;
  void ResolveOwn() override;
  std::string m_text, m_blockName, m_blockHandle, m_styleHandle;
};

class CR13EntLeader : public CR13Entity {
 public:
  explicit CR13EntLeader(CR13Drawing* drawing) : CR13Entity(drawing, CDB_LEADER) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;
  // A copy of the caller's vertices; the style's handle by index, -431.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;
  const std::string& GetStyleHandle() const { return m_styleHandle; }
  // The value after the integer 77 in the leader's "ACAD" extended data
  // (-1 for none), found on the first GetRecord.
  int m_override77 = -1;
  // The DWG record's values DXF does not carry.
  double m_origin[3] = {0, 0, 0}, m_blockOffset[3] = {0, 0, 0};
  double m_gap = 0, m_arrowSize = 0;
  int m_arrowType = 0, m_byBlockColor = 0;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  void ReadDwgHandles(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
  void WriteDwgHandles(CBitWriter& w) override;
  void ResolveOwn() override;
  void SetVertexCount(int n);
  std::vector<double> m_vertices;
  std::string m_styleHandle;
  int m_cursor = 0;
  bool m_storing = false;
};
