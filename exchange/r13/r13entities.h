// The simple curves of R13 drawings: LINE (and "3DLINE"), CIRCLE, ARC and
// ELLIPSE, each read from its DXF groups or its DWG R13 object record into
// its member of CDB_ENTITY; and 3DFACE, REGION, 3DSOLID, BODY, POINT, RAY,
// MLINE, MTEXT and the OLE frames (r13faces.cpp, r13mtext.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exchange/r13/r13drawing.h"

class CR13EntLine : public CR13Entity {
 public:
  explicit CR13EntLine(CR13Drawing* drawing) : CR13Entity(drawing, CDB_LINE) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
};

class CR13EntCircle : public CR13Entity {
 public:
  explicit CR13EntCircle(CR13Drawing* drawing) : CR13Entity(drawing, CDB_CIRCLE) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
};

class CR13EntArc : public CR13Entity {
 public:
  explicit CR13EntArc(CR13Drawing* drawing) : CR13Entity(drawing, CDB_ARC) {}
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
  explicit CR13EntEllipse(CR13Drawing* drawing) : CR13Entity(drawing, CDB_ELLIPSE) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
};

// ---- Faces, solids, points, rays, multilines, multiline texts, OLE frames ----

class CR13Ent3dFace : public CR13Entity {
 public:
  explicit CR13Ent3dFace(CR13Drawing* drawing) : CR13Entity(drawing, CDB_3DFACE) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
};

// REGION, 3DSOLID and BODY: the modeler's text kept whole as the record's
// acis_data, grown by amortised appends however many lines it has.
class CR13EntAcis : public CR13Entity {
 public:
  CR13EntAcis(CR13Drawing* drawing, short type, const char* dxfName);
  int ReadDxf(char* name) override;
  int WriteDxf() override;
  // The caller's text is copied: the record keeps its own.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;
  size_t GetAcisLength() const { return m_hasAcis ? m_acis.size() : 0; }

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  void SetAcis(const char* bytes, size_t n);
  void PointAtAcis();
  const char* m_dxfName;
  std::string m_acis;
  bool m_hasAcis = false;
};

class CR13EntRegion : public CR13EntAcis {
 public:
  explicit CR13EntRegion(CR13Drawing* drawing) : CR13EntAcis(drawing, CDB_REGION, "REGION") {}
};
class CR13Ent3dSolid : public CR13EntAcis {
 public:
  explicit CR13Ent3dSolid(CR13Drawing* drawing) : CR13EntAcis(drawing, CDB_3DSOLID, "3DSOLID") {}
};
class CR13EntBody : public CR13EntAcis {
 public:
  explicit CR13EntBody(CR13Drawing* drawing) : CR13EntAcis(drawing, CDB_BODY, "BODY") {}
};

// Its x-axis angle is kept as the source gives it (radians from DWG,
// degrees from DXF).
class CR13EntPoint : public CR13Entity {
 public:
  explicit CR13EntPoint(CR13Drawing* drawing) : CR13Entity(drawing, CDB_POINT) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
};

class CR13EntRay : public CR13Entity {
 public:
  explicit CR13EntRay(CR13Drawing* drawing) : CR13Entity(drawing, CDB_RAY) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;

 protected:
  // XLINE's record and bodies are a RAY's.
  CR13EntRay(CR13Drawing* drawing, short type) : CR13Entity(drawing, type) {}
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
};

// The vertices, their elements and the parameter lists are the entity's
// own blocks, which the record points into.
class CR13EntMline : public CR13Entity {
 public:
  explicit CR13EntMline(CR13Drawing* drawing) : CR13Entity(drawing, CDB_MLINE) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;
  // Copies of the caller's vertices, elements, parameters and style handle.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;
  const std::string& GetStyleHandle() const { return m_styleHandle; }
  int WriteDwgBody(CBitWriter& w) override;
  void WriteDwgHandles(CBitWriter& w) override;
  // Elements a DXF multiline may have at each vertex (a style holds 16).
  static constexpr int kMaxDxfElements = 16;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  void ReadDwgHandles(CBitReader& r) override;
  void ResolveOwn() override;
  void Clear();
  void SetVertexCount(int n);
  CDB_MLINE_ELEMENT_type* Elements(int vertex);
  double* NewParameters(int n);
  void PointAtStyle();
  std::vector<CDB_MLINE_VERTEX_type> m_vertices;
  std::vector<std::unique_ptr<CDB_MLINE_ELEMENT_type[]>> m_elements;
  std::vector<std::unique_ptr<double[]>> m_parameters;
  std::string m_styleHandle;
  // The DXF reader's cursors and switches.
  int m_vertex = -1, m_element = -1, m_segment = 0, m_fill = 0;
  bool m_vertexData = false, m_elementData = false;
  int64_t m_inputLeft = -1;
};

// The text grows by amortised appends; a DXF group 50 turns the x direction
// unless an 11 gives it.
class CR13EntMtext : public CR13Entity {
 public:
  explicit CR13EntMtext(CR13Drawing* drawing) : CR13Entity(drawing, CDB_MTEXT) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;
  // A copy of the caller's text; the style's handle by index (-429 for
  // none); 0 for a negative height or width.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;
  const std::string& GetStyleHandle() const { return m_styleHandle; }
  int WriteDwgBody(CBitWriter& w) override;
  void WriteDwgHandles(CBitWriter& w) override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  void ReadDwgHandles(CBitReader& r) override;
  void ResolveOwn() override;
  void PointAtTexts();
  std::string m_text, m_styleHandle;
  bool m_hasText = false, m_hasStyle = false;
};

// OLEFRAME and OLE2FRAME, and the DWG object of type 500: the OLE data kept
// as bytes, never more than the input holds.
class CR13EntOleFrame : public CR13Entity {
 public:
  explicit CR13EntOleFrame(CR13Drawing* drawing) : CR13Entity(drawing, CDB_OLE2FRAME) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;
  // A copy of the caller's data.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  void SetLength(int64_t n);
  std::vector<unsigned char> m_data;
  size_t m_at = 0;
  bool m_sawLength = false;
};

namespace kadwix_fuzz {
// The bytes as a DWG R13 entity object record, read by each class.
int R13EntityRecordOne(const uint8_t* data, size_t size);
}  // namespace kadwix_fuzz
