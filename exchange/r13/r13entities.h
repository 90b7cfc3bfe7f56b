// The simple curves of R13 drawings: LINE (and "3DLINE"), CIRCLE, ARC and
// ELLIPSE, each read from its DXF groups or its DWG R13 object record into
// its member of CDB_ENTITY.
#pragma once

#include "exchange/r13/r13drawing.h"

class CR13EntLine : public CR13Entity {
 public:
  explicit CR13EntLine(CR13Drawing* drawing) : CR13Entity(drawing) { m_record.common.type = CDB_LINE; }
  int ReadDxf(char* name) override;
  int WriteDxf() override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
};

class CR13EntCircle : public CR13Entity {
 public:
  explicit CR13EntCircle(CR13Drawing* drawing) : CR13Entity(drawing) { m_record.common.type = CDB_CIRCLE; }
  int ReadDxf(char* name) override;
  int WriteDxf() override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
};

class CR13EntArc : public CR13Entity {
 public:
  explicit CR13EntArc(CR13Drawing* drawing) : CR13Entity(drawing) { m_record.common.type = CDB_ARC; }
  int ReadDxf(char* name) override;
  int WriteDxf() override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
};

// Its parameters stay in radians; the DXF reader takes no extrusion.
class CR13EntEllipse : public CR13Entity {
 public:
  explicit CR13EntEllipse(CR13Drawing* drawing) : CR13Entity(drawing) { m_record.common.type = CDB_ELLIPSE; }
  int ReadDxf(char* name) override;
  int WriteDxf() override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
};

namespace kadwix_fuzz {
// The bytes as a DWG R13 entity object record, read by each class.
int R13EntityRecordOne(const uint8_t* data, size_t size);
}  // namespace kadwix_fuzz
