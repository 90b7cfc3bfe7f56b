// The element usage count "APL_ELEMCOUNT" (610): the drawing elements per
// kind and the objects per type, counted per layer number of the current
// project when the dialog opens, and shown for the project, a plan or a
// layer chosen in a tree. A plain dialog with its own procedure that reads
// the project through the programming interface and changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows.h"

// The data of each tree item: 1 project, 2 plan, 3 layer.
#pragma pack(push, 1)
struct CAD_ElemCountItemStruct {
  uint8_t Kind;
  uint8_t Shared;  // the layer was already listed under an earlier plan
  int16_t PlanId;
  int32_t Layer;  // the layer number
};
#pragma pack(pop)
static_assert(sizeof(CAD_ElemCountItemStruct) == 8, "the item data is 8 bytes");

// The counts per layer number (one spare row last for numbers beyond the
// table): nine element kinds and one counter per object type id.
struct MSR_ElementCounts {
  static constexpr int kKinds = 9;
  int rows = 0, types = 0;
  std::vector<int32_t> elements;  // rows x kKinds
  std::vector<int32_t> objects;   // rows x types
  int32_t& Element(int row, int kind) { return elements[size_t(row) * kKinds + size_t(kind)]; }
  int32_t& Object(int row, int type) { return objects[size_t(row) * size_t(types) + size_t(type)]; }
  int RowOf(long layer) const { return layer >= 0 && layer < rows - 1 ? int(layer) : rows - 1; }
  // Sized from the current project and filled.
  void Count();
};

// The display mode: 1162 per object type, 1163 per element kind.
extern int MSR_ElementCountMode;

// Opens the dialog modally over the window with the focus; answers 1.
int MSR_ShowElementCount();
INT_PTR CALLBACK MSR_ElementCountProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp);
// Fills the list 1004 for the item.
void MSR_FillElementCountList(HWND dialog, CAD_ElemCountItemStruct* item);
// The lines the list shows for the item, from the counts.
std::vector<std::string> MSR_ElementCountLines(MSR_ElementCounts& counts, const CAD_ElemCountItemStruct& item, int mode);
