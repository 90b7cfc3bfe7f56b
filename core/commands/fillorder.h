// The painting order of filled and hatched areas: the order of the prims
// in the project's table. 425 brings the selected prims to the front, 426
// puts every prim overlapping a selected one after it, so the selected one
// is painted first. Prims move by being re-inserted (their old records are
// deleted in the same undo step), so one undo brings the old order back.
#pragma once

#include "core/api/drawcom.h"

class CAD_FillFrontComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};

class CAD_FillBackComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};

extern CAD_FillFrontComClass FillFrontCom;
extern CAD_FillBackComClass FillBackCom;
