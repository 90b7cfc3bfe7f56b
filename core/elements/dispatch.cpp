#include "core/elements/dispatch.h"

#include "core/api/state.h"
#include "core/api/windows.h"
#include "core/commands/framework.h"
#include "core/commands/trace.h"
#include "core/elements/arcelems.h"
#include "core/elements/arcfix.h"
#include "core/elements/auxline.h"
#include "core/elements/axes.h"
#include "core/elements/bentwall.h"
#include "core/elements/columns.h"
#include "core/elements/fittings.h"
#include "core/elements/regions.h"
#include "core/elements/sectbeam.h"
#include "core/elements/sectfit.h"
#include "core/elements/stairs.h"
#include "core/elements/straight.h"

namespace {

// A command of one mode; kNone marks a mode the element has no command in
// (the id is taken and nothing starts), null a command still to come (the
// id is not taken and the menu greys it).
CAD_DrawComClass* const kNone = reinterpret_cast<CAD_DrawComClass*>(1);

struct ElementRow {
  int id;
  CAD_DrawComClass* plan;
  CAD_DrawComClass* section;
};

const ElementRow kElementRows[] = {
    {501, &SColPlaneCom, &ColSectCom}, {502, &SColBulkCom, kNone}, {503, &CColPlaneCom, &ColSectCom},
    {504, &GirderPlaneCom, &GirderSectCom},   {505, &WallCom, &WallCom},  {506, &BentWallCom, kNone},
    {507, &TraceCom, &SlabSectCom},
    // Fittings: plan and section.
    {509, &FitPlaneCom, &FitSectCom}, {511, &FitPlaneCom, &FitSectCom}, {512, &FitPlaneCom, &FitSectCom},
    {513, &FitPlaneCom, &FitSectCom}, {514, &FitPlaneCom, &FitSectCom}, {516, &FitPlaneCom, &FitSectCom},
    {517, &FitPlaneCom, &FitSectCom}, {518, nullptr, &FitSectCom},     {519, nullptr, &FitSectCom},
    {521, &TraceCom, &TraceCom},  {522, &TraceCom, &TraceCom},
    {523, &AuxLineCom, &AuxLineCom},   {524, &AxisIndvCom, &AxisIndvCom},
    {525, &AxisBundleCom, &AxisBundleCom},
    {541, &StairTurnCom, kNone},       {542, &StairTurnRCom, kNone}, {543, &StairStraightCom, kNone},
    {544, &PartitionCom, &PartitionCom},
    // The arc elements: one command object per input variant, in both modes.
    {550, &ArcElemAngleCom, &ArcElemAngleCom},   {551, &ArcElemTwoPntCom, &ArcElemTwoPntCom},
    {552, &ArcElemThreePntCom, &ArcElemThreePntCom}, {553, &ArcElemAngleCom, &ArcElemAngleCom},
    {554, &ArcElemTwoPntCom, &ArcElemTwoPntCom},   {555, &ArcElemThreePntCom, &ArcElemThreePntCom},
    {556, &ArcElemAngleCom, &ArcElemAngleCom},     {557, &ArcElemTwoPntCom, &ArcElemTwoPntCom},
    {558, &ArcElemThreePntCom, &ArcElemThreePntCom}, {560, &ArcElemAngleCom, &ArcElemAngleCom},
    {561, &ArcElemTwoPntCom, &ArcElemTwoPntCom},   {562, &ArcElemThreePntCom, &ArcElemThreePntCom},
    {559, &FitArcCom, &FitArcCom},     {563, &AreaCom, &AreaCom},    {564, &AreaDelCom, &AreaDelCom},
};

CAD_DrawComClass* CommandOf(int id) {
  const bool plan = CLI_GetBildDrawMode() == 1;
  for (const ElementRow& r : kElementRows)
    if (r.id == id) return plan ? r.plan : r.section;
  return nullptr;
}

}  // namespace

int ELM_ExecElementCommand(int id) {
  CAD_DrawComClass* command = CommandOf(id);
  if (!command) return 0;
  // The element has no command in this mode: the id is taken, and the
  // running command goes on untouched.
  if (command == kNone) return 1;
  if (id == 525 && !ELM_RunAxisBundleDialog()) return 0;  // cancelled: the running command goes on
  DRW_StartCommand(command, id, 1);
  return 1;
}

int ELM_IsElementCommandBuilt(int id) {
  CAD_DrawComClass* command = CommandOf(id);
  return command && command != kNone ? 1 : 0;
}
