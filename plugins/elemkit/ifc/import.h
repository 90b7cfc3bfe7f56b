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
struct Value;
}  // namespace step
// How an IfcAxis2Placement3D maps its local axes onto the world's (without
// swap: the axis of its reference direction, the one left, that of its
// axis); ratios are truncated, so a direction not exactly along an axis
// gives (0, 1, 2).
void ELK_GetAxisOrder(const step::Model& model, uint32_t placement, bool swap, int order[3]);
// The first three coordinates of a point, 0 for those it lacks.
void ELK_GetPointCoords(const step::Model& model, uint32_t point, double* x, double* y, double* z);
// A string value's text in one buffer every call overwrites (255 bytes at
// most, cut before a character); an unset string gives "".
const char* ELK_GetIfcText(const step::Value* value);
// A placement value's location, reference direction and axis; (0, 0, 0),
// (1, 0, 0) and (0, 0, 1) where it has none.
void ELK_GetPlacementAxes(const step::Model& model, uint32_t placement, double* x, double* y, double* z, double ref[3],
                          double axis[3]);
// A placement's location, a 3-D one read in its axis order without and with
// swap.
void ELK_GetPlacementLocation(const step::Model& model, uint32_t placement, double* x, double* y, double* z);
void ELK_GetPlacementLocationSwapped(const step::Model& model, uint32_t placement, double* x, double* y, double* z);
// An element's position (x, y in its parent's coordinates) and direction
// carried into the project's through its chain of placements; profileAxis
// is the read option of the same name. 0.
int ELK_GetElementPose(const step::Model& model, uint32_t localPlacement, int profileAxis, double* x, double* y,
                       double dir[2]);

short ELK_InsertPlan(const char* name, const char* text1, const char* text2);
LONG ELK_InsertLayer(short plan, const char* name, const char* text2);
