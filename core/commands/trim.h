// Trimming against a cutting edge (id 223): the first pick takes the
// cutting edge, each further pick cuts the picked element back to it on the
// pick's side or lengthens it up to it. The results are kept as markers and
// written together, one undo step, by the finish button.
#pragma once

#include "core/api/drawcom.h"
#include "core/commands/trimgeom.h"

class CAD_TrimComClass : public CAD_DrawComClass {
 public:
  // Room for the cutting edge and 100 trims.
  static constexpr int kRecords = 101;

  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int Term() override;
  int Return(double x, double y) override { return LButtonUp(x, y); }

  int m_count = 0;          // records in the trim list; 0 while no cutting edge is taken
  int m_finishButton = 0;   // the finish button was asked for in this run
  int m_savedCount = 0;     // the count before a pick that re-trims a prim of the list
  int m_multi = 0;          // the picked prim holds more than one element (or pair)
  int m_elementCount = 0;   // elements of the picked prim
  char m_kind = 0;          // kind of the last scanned element
  CAD_TrimElemRec* m_list = nullptr;  // in command memory
  LONG m_edgePrim = -1, m_edgeElement = -1;
  LONG m_prim = -1, m_element = -1;
  double m_data[7] = {};

 private:
  bool DoubleEdge() const { return m_list && m_count > 0 && m_list[0].Kind == 3; }
  int FirstTrim() const { return DoubleEdge() ? 2 : 1; }
  int PickEdge(double x, double y);
  int PickElement(double x, double y);
  bool TrimOnce(double x, double y);
  void MarkEdge();
  void MarkAll();
  void Apply();
};

extern CAD_TrimComClass TrimCom;
