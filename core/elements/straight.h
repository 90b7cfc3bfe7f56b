// The straight elements: a band of constant thickness along a reference
// line given by two points -- the wall (plan and section), the partition
// wall, the beam in plan and the floor in section.
#pragma once

#include "core/elements/elemcom.h"

// What tells the four apart.
struct ELM_StraightKind {
  const char* planType;     // the type written in plan mode
  const char* sectionType;  // and in section mode
  DWORD prompts[3];         // start, after the first point, after the second
  int hideMyself, hidePartner;
  bool partition;  // no extensions, hatched, refuses a release on its first point, no first dot
};

class CAD_StraightComClass : public ELM_ElementComClass {
 public:
  CAD_StraightComClass(const char* section, const char* presetName, const char* labels[4],
                       std::vector<ELM_LabelColumn> columns, const char* dialog, int shortCutAnswer,
                       const ELM_StraightKind& kind, std::vector<DRW_Field> fields);

  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonDown(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int Return(double x, double y) override;

  // The outline's corners 1 to 4 (x, y each) from the points, the side shift
  // and the sizes; false when the points coincide.
  bool Outline(double* corners) const;
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0, m_shift = 0;

 private:
  double Thickness() { return Param(0); }
  double Offset() { return Param(1); }
  void Rubber();
  void Insert();
  ELM_StraightKind m_kind;
};

// The four commands, one class each on the one design.
class CAD_WallComClass : public CAD_StraightComClass {
  using CAD_StraightComClass::CAD_StraightComClass;
};
class CAD_PartitionComClass : public CAD_StraightComClass {
  using CAD_StraightComClass::CAD_StraightComClass;
};
class CAD_GirderPlaneComClass : public CAD_StraightComClass {
  using CAD_StraightComClass::CAD_StraightComClass;
};
class CAD_SlabSectComClass : public CAD_StraightComClass {
  using CAD_StraightComClass::CAD_StraightComClass;
};

extern CAD_WallComClass WallCom;
extern CAD_PartitionComClass PartitionCom;
extern CAD_GirderPlaneComClass GirderPlaneCom;
extern CAD_SlabSectComClass SlabSectCom;
