// The R13 entities of filled areas, free curves and construction lines, of
// feature control frames and of paper-space viewports: SOLID and TRACE,
// SPLINE, XLINE, TOLERANCE and VIEWPORT, each read from its DXF groups or
// its DWG R13 object record into its member of CDB_ENTITY.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13entities.h"

// SOLID and TRACE share their record and DWG body; the DXF elevation is the
// first corner's z for a SOLID and the fourth's for a TRACE.
class CR13EntSolid : public CR13Entity {
 public:
  explicit CR13EntSolid(CR13Drawing* drawing, short type = CDB_SOLID) : CR13Entity(drawing, type) {}
  int ReadDxf(char* name) override;
  // Corners at the elevation; TRACE's thickness before them, SOLID's after.
  int WriteDxf() override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
};

class CR13EntTrace : public CR13EntSolid {
 public:
  explicit CR13EntTrace(CR13Drawing* drawing) : CR13EntSolid(drawing, CDB_TRACE) {}
};

// The record owns its three arrays (knots, control points of four doubles,
// fit points of three); a record handed out shares them.
class CR13EntSpline : public CR13Entity {
 public:
  explicit CR13EntSpline(CR13Drawing* drawing) : CR13Entity(drawing, CDB_SPLINE) {}
  int ReadDxf(char* name) override;
  // The caller's arrays copied, so that the record never points into them.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;
  // Knots, control points (each with its weight when the curve is
  // rational), then fit points.
  int WriteDxf() override;
  // By control points, or by fit points when it has no control points.
  int WriteDwgBody(CBitWriter& w) override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  // Array sizes, entries zero; the record's pointers follow.
  void SetKnots(int n);
  void SetControls(int n);
  void SetFits(int n);
  std::vector<double> m_knots, m_controls, m_fits;
  // The DXF reader's next entries, and whether 10 and 11 still store.
  int m_knotAt = 0, m_controlAt = 0, m_weightAt = 0, m_fitAt = 0;
  bool m_controlsOn = false, m_fitsOn = false;
};

// A construction line: a point and a direction, no extrusion of its own,
// read as a RAY is.
class CR13EntXline : public CR13EntRay {
 public:
  explicit CR13EntXline(CR13Drawing* drawing) : CR13EntRay(drawing, CDB_XLINE) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;
};

// A feature control frame: its text and dimension style (a handle text
// until the first GetRecord turns it into a DIMSTYLE index).
class CR13EntTolerance : public CR13Entity {
 public:
  explicit CR13EntTolerance(CR13Drawing* drawing) : CR13Entity(drawing, CDB_TOLERANCE) {}
  int ReadDxf(char* name) override;
  // Copies of the text; the style's handle by index, -431 for none (a
  // negative index too).
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;
  const std::string& GetStyleHandle() const { return m_styleHandle; }
  // The frame's normal in 210; the direction only when it is not the x axis.
  int WriteDxf() override;
  int WriteDwgBody(CBitWriter& w) override;
  void WriteDwgHandles(CBitWriter& w) override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  void ReadDwgHandles(CBitReader& r) override;
  void ResolveOwn() override;
  void SetText(const char* text);
  std::string m_text, m_styleHandle;
};

// A paper-space viewport. The drawing numbers each as it is made and keeps
// it in its viewport chain while it lives (one whose read failed, or that
// its list drops, leaves it); the view it shows comes from the "MVIEW"
// extended data on the first GetRecord.
class CR13EntViewport : public CR13Entity {
 public:
  explicit CR13EntViewport(CR13Drawing* drawing);
  int ReadDxf(char* name) override;
  // The caller's frozen layers copied.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;
  // The view fields from the extended data's value sequence: as far as it
  // follows the sequence, the rest left as they are.
  void ReadViewportData();
  int WriteDxf() override;
  int WriteDwgBody(CBitWriter& w) override;
  void WriteDwgHandles(CBitWriter& w) override;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  void ReadDwgHandles(CBitReader& r) override;
  void ResolveOwn() override;
  void CopyTexts(CDB_ENTITY* out) override;
  void SetFrozen(const int16_t* layers, int n);
  std::vector<int16_t> m_frozen;
};

namespace kadwix_fuzz {
// The drawing's current object record read by each of these classes, each
// record handed out and freed (R13EntityRecordOne's part for them).
void R13CurveRecordRead(CR13Drawing& d);
}  // namespace kadwix_fuzz
