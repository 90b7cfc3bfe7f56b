// The partial-area dialogs. "SUM_AREA" (609): every partial region of the
// current project ("TKMD:部分領域" objects on every plan) with its area
// recomputed from its outlines and a formula showing how, listed as
// tab-separated lines sorted and subtotalled by division, floor and room.
// A recomputed area that differs from the region's stored 面積 is written
// back, as an undo step of its own. "SET_AREAR3": the division, floor and
// room of a new region, offered from history lists kept in "tkmd.sys", and
// whether it adds to or subtracts from the sums.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/elements/regions.h"
#include "platform/base/wintypes.h"

extern const char kAreaRegionType[];  // "TKMD:部分領域"

// One partial region as the sum lists it. Its division, floor, room and
// plan are texts of the collection it belongs to (each distinct text kept
// once there, so that equal texts have one number); its formula and the
// text of its area are places in the collection's characters.
struct CAD_AreaSumRec {
  LONG object = 0;
  int32_t sign = 1;  // 2 subtracts (面積計算方法 "減算")
  uint32_t division = 0, floor = 0, room = 0, plan = 0;
  double area = 0;  // square metres
  uint32_t formulaAt = 0, formulaSize = 0;
  // The area as its text, formatted once when collected (for the value
  // stored back and the list), followed by a NUL.
  uint32_t areaAt = 0, areaSize = 0;
};

// The regions of a project and the texts they name, whole. The records
// are small and their texts in one run of characters: the first opening
// of a large project takes each memory page it fills fresh from the
// system, and a record with strings of its own was twice the size.
struct CAD_AreaSum {
  std::vector<CAD_AreaSumRec> records;
  std::vector<std::string> texts;
  std::string chars;
  std::string_view Formula(const CAD_AreaSumRec& r) const { return {chars.data() + r.formulaAt, r.formulaSize}; }
  std::string_view AreaText(const CAD_AreaSumRec& r) const { return {chars.data() + r.areaAt, r.areaSize}; }
  void Clear() { records.clear(), texts.clear(), chars.clear(); }
};

// The check boxes of SUM_AREA, kept while the program runs: by division,
// floor, room, the grand total, and the formulas shown.
struct MSR_AreaBoxes {
  int32_t division = 0, floor = 0, room = 0, total = 0, formulas = 1;
};
extern MSR_AreaBoxes MSR_AreaSumBoxes;

// The regions of the current project, their areas recomputed and written
// back where they differ, into `sum` (its room kept from an earlier call).
void MSR_CollectAreas(CAD_AreaSum* sum);
// The list text for the boxes, written into `out` (its room kept).
std::string MSR_BuildAreaList(const CAD_AreaSum& sum, const MSR_AreaBoxes& boxes);
void MSR_BuildAreaList(const CAD_AreaSum& sum, const MSR_AreaBoxes& boxes, std::string* out);
// The area of one outline primitive in square metres; its formula term is
// appended to `term` (nothing for the region's label, which sets `label`).
double MSR_PrimAreaTerm(LONG prim, std::string* term, bool* label);
// Command 609: the running command cancelled, the dialog shown modally.
int MSR_ShowAreaSum();

// What SET_AREAR3 exchanges with the partial-region command
// (EDT_AreaSetting): core/elements/regions.h.
// Runs the dialog modally on the exchange record; its accepted field.
int EDT_AreaSettingDialog(EDT_AreaSetting* io);
// The area text it shows: square metres with " m2".
std::string EDT_AreaText(double squareUnits);
