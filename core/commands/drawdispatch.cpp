#include "core/commands/drawdispatch.h"

#include <set>
#include <string>

#include "core/api/drawcom.h"
#include "core/api/hooks.h"
#include "core/api/state.h"
#include "core/commands/angleline.h"
#include "core/commands/arcs.h"
#include "core/commands/areafill.h"
#include "core/commands/circles.h"
#include "core/commands/dimensions.h"
#include "core/commands/doublelines.h"
#include "core/commands/ellipses.h"
#include "core/commands/fans.h"
#include "core/commands/fillorder.h"
#include "core/commands/framework.h"
#include "core/commands/hatchcmds.h"
#include "core/commands/hooks.h"
#include "core/commands/lines.h"
#include "core/commands/offsetlines.h"
#include "core/commands/partsplace.h"
#include "core/commands/pointtext.h"
#include "core/commands/polygons.h"
#include "core/commands/tangentcircles.h"
#include "core/commands/tangentlines.h"
#include "core/api/state.h"
#include "core/commands/hooks.h"
#include "core/commands/fitpartdef.h"
#include "core/commands/partsplace.h"

int (*G_fnReadXml)() = nullptr;
int (*G_fnXmlPartsSave)() = nullptr;
int (*G_fnCreateExcelData)() = nullptr;
int (*G_fnXmlParts)() = nullptr;
int (*G_fnEtcCadPartsPlace)(int) = nullptr;
int32_t DRW_DropPending = 0;
char DRW_DropTexts[3][256] = {};
int32_t DRW_DropPartsId = 0;

namespace {
std::set<std::string>& DropFolders() {
  static std::set<std::string> folders;
  return folders;
}
}  // namespace

void DRW_NoteDropFolder(const char* folder) {
  if (folder && *folder) DropFolders().insert(folder);
}

bool DRW_ForgetDropFolder(const char* folder) { return folder && DropFolders().erase(folder) > 0; }

bool DRW_IsDropFolder(const char* folder) { return folder && DropFolders().count(folder) > 0; }

namespace {

struct Row {
  int id;
  CAD_DrawComClass* command;  // null: its command comes later and the id answers not done
};

// Every drawing id with a row. Ids sharing an object tell themselves apart
// by Id.
const Row kRows[] = {
    {127, &FitPartDefCom}, {161, nullptr}, {301, nullptr},          {311, &TwoPointLineCom}, {312, &PolyLineCom},
    {313, nullptr},        {314, nullptr}, {315, nullptr},          {316, nullptr},          {317, nullptr},
    {321, nullptr},        {322, nullptr}, {323, &InfiniteLineCom}, {324, nullptr},          {331, nullptr},
    {332, nullptr},        {333, nullptr}, {334, nullptr},          {341, nullptr},          {342, nullptr},
    {343, nullptr},        {344, nullptr}, {345, nullptr},          {346, nullptr},          {347, nullptr},
    {348, nullptr},        {349, nullptr}, {350, nullptr},          {351, nullptr},          {352, nullptr},
    {353, nullptr},        {354, nullptr}, {361, nullptr},          {362, nullptr},          {371, nullptr},
    {372, nullptr},        {373, nullptr}, {374, nullptr},          {375, nullptr},          {376, nullptr},
    {377, nullptr},        {378, nullptr}, {379, nullptr},          {380, nullptr},          {381, nullptr},
    {391, &PartsPlaceCom}, {392, nullptr}, {401, nullptr},          {402, nullptr},          {403, nullptr},
    {404, nullptr},        {405, nullptr}, {411, nullptr},          {412, nullptr},          {413, nullptr},
    {414, nullptr},        {415, nullptr}, {421, nullptr},          {422, nullptr},          {423, nullptr},
    {424, nullptr},        {425, nullptr}, {426, nullptr},          {430, nullptr},
};

// The line, circle, arc, ellipse and one-point fill commands. Looked up
// before the table above, so their rows there no longer decide.
const Row kShapeRows[] = {
    {313, &OffsetLineCom},   {314, &ParallelLineCom}, {315, &TangentLineCom},    {316, &TangentLineCom},
    {317, &PerpLineCom},     {324, &AngleLineCom},    {341, &CircleRadiusCom},   {342, &CircleDiameterCom},
    {343, &Circle3PntCom},   {344, &ArcAngleCom},     {345, &Arc2PntCom},        {346, &Arc3PntCom},
    {351, &Ellipse2PntCom},  {352, &Ellipse3PntCom},  {353, &EllipseArc2PntCom}, {354, &EllipseArc3PntCom},
    {416, &OnePointFillCom}, {423, &ChordArc2PntCom}, {424, &ChordArc3PntCom},
};

// The general drawing commands of rectangles and polygons, double lines,
// hatching and fills, points, splines, texts, tangent circles, fans and the
// fill order: the objects of their rows above (and of 420, which has
// none there).
const Row kDrawRows[] = {
    {301, &PointCom},          {321, &WLine2PntCom},      {322, &WLineContCom},      {331, &RectDiagonalCom},
    {332, &RectCentreCom},     {333, &PolygonCom},        {334, &RegularPolygonCom}, {347, &QuarterHalfFanCom},
    {348, &QuarterHalfFanCom}, {349, &TangentCircle2Com}, {350, &TangentCircle3Com}, {361, &SplineCom},
    {362, &SplineCom},         {381, &TextCom},           {401, &HatchRectCom},      {402, &HatchCircleCom},
    {403, &HatchPolygonCom},   {404, &HatchFigureCom},    {405, &HatchRemoveCom},    {411, &HatchRectCom},
    {412, &HatchCircleCom},    {413, &HatchPolygonCom},   {414, &HatchFigureCom},    {415, &HatchRemoveCom},
    {420, &FanAngleCom},       {421, &Fan2PntCom},        {422, &Fan3PntCom},        {425, &FillFrontCom},
    {426, &FillBackCom},
};

// The ids that call an entry of a plug-in; a missing entry does nothing
// and the id still counts as taken.
struct EntryRow {
  int id;
  int (**entry)();
};
const EntryRow kEntryRows[] = {
    {154, &G_fnReadXml}, {155, &G_fnXmlPartsSave}, {167, &G_fnCreateExcelData}, {394, &G_fnXmlParts}};

const EntryRow* EntryRowOf(int id) {
  for (const EntryRow& r : kEntryRows)
    if (r.id == id) return &r;
  return nullptr;
}

int CallEntry(int (*entry)()) { return entry ? (entry() != 0 ? 1 : 0) : 1; }

}  // namespace

int DRW_IsDrawCommandBuilt(int id) {
  if (const EntryRow* r = EntryRowOf(id)) return *r->entry ? 1 : 0;
  if (id == 393) return G_fnEtcCadPartsPlace ? 1 : 0;
  if (id == 161) return CMD_Hooks().startGroupParts ? 1 : 0;
  if (id == 392) return CMD_Hooks().startPartsExplorer ? 1 : 0;
  if (id == 125) return 0;  // no command of its own: it would only restart the running one
  if (id == 430) return 1;  // the placement of a dropped file, taken while one is pending
  return DRW_CommandOf(id) ? 1 : 0;
}

CAD_DrawComClass* DRW_CommandOf(int id) {
  if (CAD_DrawComClass* dimension = DRW_DimensionCommandOf(id)) return dimension;
  for (const Row& r : kShapeRows)
    if (r.id == id) return r.command;
  for (const Row& r : kRows)
    if (r.id == id && r.command) return r.command;
  for (const Row& d : kDrawRows)
    if (d.id == id) return d.command;
  return nullptr;
}

int DRW_DispatchDrawCommand(int id) {
  if (const EntryRow* r = EntryRowOf(id)) return CallEntry(*r->entry);
  switch (id) {
    case 393: return G_fnEtcCadPartsPlace ? (G_fnEtcCadPartsPlace(0) != 0 ? 1 : 0) : 1;
    case 125:
      // The registration restarts the running command under its id; with no
      // command there is nothing to restart, and nothing is started.
      return CommandState.Command ? DRW_StartCommand(CommandState.Command, 125) : 0;
    case 391: return CMD_StartPartsPlacement(id);
    case 161: return CMD_Hooks().startGroupParts ? CMD_Hooks().startGroupParts(id) : 0;
    case 392: return CMD_Hooks().startPartsExplorer ? CMD_Hooks().startPartsExplorer(id) : 0;
    case 430:
      // The oldest finished download becomes the drop to place.
      API_TakeDownload();
      if (!DRW_DropPending) return 0;
      return CMD_Hooks().startDropPlace ? CMD_Hooks().startDropPlace(id) : 0;
    default: break;
  }
  CAD_DrawComClass* command = DRW_CommandOf(id);
  if (!command) return 0;
  int32_t state = CAD_CommandState;
  CAD_DrawComClass* previous = CommandState.Command;
  if (id == 425 || id == 426) {
    // The fill order works on the selection as it stands: the running
    // command is left alone until it is given back, since its Init clears
    // the selection.
    CommandState.Command = command;
    CAD_CommandState = 1;
    command->Id(static_cast<unsigned>(id));
    char scratch[256] = {};
    if (command->StartCommand(scratch) != 0) {
      command->Init();
      DRW_ExecCommand(command);
    }
    CommandState.Command = previous;
    CAD_CommandState = state;
    if (previous) {
      DRW_InitShown(previous);
      DRW_FillParamBox(previous);
    } else {
      DRW_ClearParamBox();
    }
    return 1;
  }
  if (id == 381) TextCom.ClearText();
  if (!DRW_StartCommand(command, id)) return 0;
  if (id == 381 || id == 375) {  // the text entry dialog first
    DRW_ExecCommand(command);
    return CommandState.Command == command ? 1 : 0;  // a cancelled dialog stopped it
  }
  return 1;
}
