// The R13 polyline run: POLYLINE (2D, 3D, polyface and polygon mesh), its
// VERTEX entities and the SEQEND that closes it (or an INSERT's
// attributes). A vertex takes its polyline's elevation and extrusion: from
// the drawing's last POLYLINE in a DXF run, from its owner in a DWG file.
#pragma once

#include "exchange/r13/r13drawing.h"

class CR13EntPolyline : public CR13Entity {
 public:
  explicit CR13EntPolyline(CR13Drawing* drawing) : CR13Entity(drawing, CDB_POLYLINE) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;
  // The caller's record taken in; its DWG kind chosen by its flags' bits
  // (8 a 3D polyline, 16 a polygon mesh, 64 a polyface mesh), its handle
  // the owner of the vertices and SEQEND taken in next. 1, or 0.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;
  // Its first and last VERTEX and its SEQEND, as read or as the DWG writer
  // fills them from the run behind it.
  KDW_HandleRef m_firstVertex{4, 0}, m_lastVertex{4, 0}, m_seqend{3, 0};

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  void ReadDwgHandles(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
  void WriteDwgHandles(CBitWriter& w) override;
};

class CR13EntVertex : public CR13Entity {
 public:
  explicit CR13EntVertex(CR13Drawing* drawing) : CR13Entity(drawing, CDB_VERTEX) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;
  // The caller's record taken in, owned by the last POLYLINE taken in; its
  // DWG kind by its flags' bits (32 3D, 64 mesh, 128 polyface, both a
  // polyface point). 1, or 0.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;
  // A DWG vertex given its polyline's elevation (2D points and faces) and
  // extrusion once its owner is known, or the values its open gave it.
  void TakeOwnerValues(const double* extrusion, double elevation);
  short m_vertexKind = 0;

 protected:
  void TakeGroup(short code, const char* value) override;
  void ReadDwgBody(CBitReader& r) override;
  int WriteDwgBody(CBitWriter& w) override;
  bool m_meshMarker = false;
};

class CR13EntSeqend : public CR13Entity {
 public:
  explicit CR13EntSeqend(CR13Drawing* drawing) : CR13Entity(drawing, CDB_SEQEND) {}
  int ReadDxf(char* name) override;
  int WriteDxf() override;
  // Owned by the last POLYLINE or INSERT taken in. 1, or 0.
  int SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) override;

 protected:
  int WriteDwgBody(CBitWriter&) override { return 1; }
};

// The handle text of the INSERT or POLYLINE most recently taken in for
// writing (one for the library), which its ATTRIB, VERTEX and SEQEND
// records taken in after it name as their owner.
std::string& KDW_LastOwnerHandle();
// The entity marked as owned by KDW_LastOwnerHandle.
void KDW_OwnByLastOwner(CR13Entity::DwgLinks* links, const char* handle);
