// The IFC import's options and its plan and layer helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

struct ELK_IfcReadOptions {
  int allKinds = 1;
  int checked[14] = {};
  int logWindow = 0;
  int project = 0;  // 0 a new project, 1 added to the active one
  int profileAxis = 0;
  bool Selected(int kind) const { return allKinds || (kind >= 0 && kind < 14 && checked[kind]); }
};

// What the read options dialog answers (IDOK goes on); the import takes
// all kinds into a new project while none is set.
extern int (*ELK_AskReadOptions)(ELK_IfcReadOptions* options);
// The error dialog over the messages of a faulty read (IDOK goes on).
extern int (*ELK_ShowIfcErrors)(const std::vector<std::string>& messages);

namespace step {
class Model;
}
// How an IfcAxis2Placement3D maps its local axes onto the world's (without
// swap: the axis of its reference direction, the one left, that of its
// axis); ratios are truncated, so a direction not exactly along an axis
// gives (0, 1, 2).
void ELK_GetAxisOrder(const step::Model& model, uint32_t placement, bool swap, int order[3]);
// The first three coordinates of a point, 0 for those it lacks.
void ELK_GetPointCoords(const step::Model& model, uint32_t point, double* x, double* y, double* z);

short ELK_InsertPlan(const char* name, const char* text1, const char* text2);
LONG ELK_InsertLayer(short plan, const char* name, const char* text2);
