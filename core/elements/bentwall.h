// The bent wall: a chain of straight walls through clicked points, centred
// on the clicked polyline, mitred where two segments meet, one wall object
// per segment.
#pragma once

#include <cstdint>

#include "core/elements/elemcom.h"

// The command memory of the element commands that keep point or segment
// lists: CLI_AllocateMemory, or nothing while a test makes it fail.
void* ELM_CommandMemory(unsigned size);
void ELM_FailCommandMemory(bool fail);
// Shown by a command that has no memory for its lists: it then neither
// draws nor creates anything.
void ELM_NoCommandMemory();

struct ELM_PointRec {
  int32_t code;
  double x, y;
};

class CAD_BentWallComClass : public ELM_ElementComClass {
 public:
  static constexpr int kPoints = 1000;  // room of each list
  static constexpr int kMaxPoints = 999;

  CAD_BentWallComClass();

  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Term() override;
  int Tab(double x, double y) override;
  int Return(double x, double y) override { return LButtonUp(x, y); }
  int GetParam(double* values) override;

  int32_t Count() const { return m_n; }
  // The clicked points and the right and left side vertices.
  const ELM_PointRec* Points() const { return m_p; }
  const ELM_PointRec* Right() const { return m_r; }
  const ELM_PointRec* Left() const { return m_l; }

 private:
  double Thickness() { return Param(0); }
  double StartExt() { return Param(1); }
  double EndExt() { return Param(2); }
  // The side lines of the segment a-b at half the thickness.
  bool Sides(const ELM_PointRec& a, const ELM_PointRec& b, double* rs, double* re, double* ls, double* le);
  // R[0] and L[0] from the first segment, moved back by the start extension.
  void StartCorners();
  // Whether the point would fold the wall back onto the last segment.
  bool FoldsBack(double x, double y);
  void Insert();

  ELM_PointRec* m_p = nullptr;
  ELM_PointRec* m_r = nullptr;
  ELM_PointRec* m_l = nullptr;
  int32_t m_n = 0;
};

extern CAD_BentWallComClass BentWallCom;
