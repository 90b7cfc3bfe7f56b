// Plans and layers of the current project as the programming interface sees
// them, and the rules between the project's records and the current
// window's copies of them.
//
// A layer is named three ways, and each call says which it takes:
//   layer id     never reused; plan-layer entries refer to layers by id;
//   layer index  its place in the project's layer list (prims, external
//                objects and the windows' layer lists use it); deleting a
//                layer lowers the index of every later one;
//   position     the rank of its entry among the entries of one plan.
// Plan ids are one more than the largest id at insertion (never renumbered).
//
// Without a current project a call answers -1 (short results -1, i.e.
// 65535 unsigned), 0 for counts and predicates. While the project's mode
// flag is 2 the two-argument CLI_InsertLayer, CLI_DeleteLayer and
// CLI_SetLayer refuse with -1. Names come back in static buffers of 64
// bytes that the next call of the same function overwrites.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

#pragma pack(push, 2)
// The interface copy of a plan; the plan id is never taken from it.
struct CLI_PlanStruct {
  char Name[61];
  char Comment[101];
  char Date[11];
  signed char PaperNo;      // row of the paper table; others: a size entered
  signed char Orientation;  // 1 portrait, 2 landscape, 0 not chosen
  double Width;
  double Length;
};
// The interface copy of a layer.
struct CLI_LayerStruct {
  int32_t Reserved;  // kept with the layer and handed back unchanged
  char Name[61];
  char Comment[97];
  int16_t Order1;  // display-order numbers; 0 no order
  int16_t Order2;
  signed char Mode;  // CAD_LAYER_DRAW ... CAD_LAYER_HIDDEN
  signed char PaperNo;
  signed char Orientation;
  double OriginX;
  double OriginY;
  double Scale;  // the denominator: 100 means 1/100
  double Width;
  double Length;
};
#pragma pack(pop)

// The management plan and layer that the group-attribute carriers use.
extern const char kControlPlanName[];   // "!#$%&管理用図面&%$#!"
extern const char kControlLayerName[];  // "!#$%&管理用レイヤ&%$#!"

// ----- Plans -----
short CLI_InsertPlan(CLI_PlanStruct* plan, LONG index);
int CLI_DeletePlan(short planId);
int CLI_GetPlan(CLI_PlanStruct* out, LONG index);
int CLI_SetPlan(CLI_PlanStruct* plan, LONG index);
LONG CLI_CountPlan();
short CLI_GetPlanId(LONG index);
short CLI_GetPlanId(char* name);
int CLI_SetCurPlan(short planId);
int CLI_SetCurPlan(char* name);
short CLI_GetCurPlan();
int CLI_GetCurPlanData(CLI_PlanStruct* out);
char* CLI_GetCurPlanName();
LONG CLI_CopyPlanId();
short CLI_InsertVornPlan(CLI_PlanStruct* plan, CLI_LayerStruct* pattern, int n);
short CLI_InsertControlPlan();
short CLI_GetControlPlanId();

// ----- Layers of a plan -----
LONG CLI_InsertLayer(short planId, CLI_LayerStruct* layer);
LONG CLI_InsertLayer(short planId, CLI_LayerStruct* layer, int refresh);
// After a run of insertions with refresh 0: every window of the current
// project rebuilt once, as an insertion with refresh leaves it (a refresh
// after each of n new layers rebuilt n lists of up to n layers).
void CLI_RefreshLayerLists();
LONG CLI_CommonLayer(short newPlan, short ownPlan, CLI_LayerStruct* layer);
int CLI_DeleteLayer(short planId, LONG pos);
int CLI_DeleteLayer(short planId, LONG pos, int refresh);
int CLI_GetLayer(short planId, CLI_LayerStruct* out, LONG pos);
// What a plan-layer entry gives a layer copy: its mode, paper, orientation,
// origin, scale and size.
struct CAD_PlanLayer;
void API_TakePlanLayerEntry(const CAD_PlanLayer& e, CLI_LayerStruct* out);
int CLI_SetLayer(short planId, CLI_LayerStruct* layer, LONG pos);
LONG CLI_CountLayer(short planId);
int CLI_QueryLayer(short plan1, short plan2, CLI_LayerStruct* layer);
int CLI_CountCommon(short planId, CLI_LayerStruct* layer);
LONG CLI_InsertControlLayer(short planId);
LONG CLI_GetControlLayerId();

// ----- Look-ups -----
LONG CLI_GetLayerIdx(short planId, LONG pos);
LONG CLI_GetLayerIdx(LONG layerId);
short CLI_GetLayerIdx(char* planName, char* layerName);
short CLI_GetLayerId(short planId, LONG pos);
int CLI_GetLayer(CLI_LayerStruct* out, short layerIdx);
double CLI_GetLayerScale(short layerIdx);
LONG CLI_StartLayerPlan(LONG layerIdx);
LONG CLI_GetLayerPlan(LONG* pos);
short CLI_GetPrimLayer();
LONG CLI_ChangePrimLayer(LONG primIdx);

// ----- Modes of the current window -----
char CLI_GetPLayerMode(short planId, LONG pos);
int CLI_SetPLayerMode(short planId, LONG pos, char mode);
char CLI_GetLayerMode(short planId, LONG pos);
int CLI_SetLayerMode(short planId, LONG pos, char mode);
char CLI_GetLayerMode(LONG layerIdx);
char CLI_GetLayerMode(char* planName, char* layerName);
int CLI_SetLayerMode(char* planName, char* layerName, char mode);
// Flag form: input gives mode 1 (and the drawing layer), disp and search
// mode 2, disp alone mode 4, neither mode 5. Search without disp is a layer
// shown and not searched: mode 4.
int CLI_SetLayerMode(short planId, LONG pos, int disp, int search, int input);
int CLI_GetLayerMode(short planId, LONG pos, int* disp, int* search, int* input);
int CLI_IsInputLayer(short planId, LONG pos);
int CLI_IsDispLayer(short planId, LONG pos);
int CLI_IsSearchLayer(short planId, LONG pos);
// The positions of the plan that are shown (disp non-zero) or not, at most
// room of them; the forms without room trust the caller for as many as
// CLI_CountLayer gives for the plan.
int CLI_GetDispLayerIds(short planId, int disp, LONG* out, int room);
int CLI_GetDispLayerIds(short planId, int disp, LONG* out);
int CLI_GetSearchLayerIds(short planId, int search, LONG* out, int room);
int CLI_GetSearchLayerIds(short planId, int search, LONG* out);

// ----- Drawing, current and base layer -----
int CLI_SetDrawPLayer(short planId, LONG pos);
int CLI_SetDrawLayer(short planId, LONG pos);
int CLI_SetDrawLayer(LONG layerIdx);
int CLI_SetCurLayer(short layerIdx);
int CLI_SetCurLayer(short planId, LONG pos);
int CLI_SetCurLayer(char* planName, char* layerName);
short CLI_GetDrawLayer();
short CLI_GetBaseLayer();
char* CLI_GetDrawLayerName();
char* CLI_GetBaseLayerName();

// ----- Window copies, display order, shared-layer counts, bars -----
int CLI_CopyLayer(int fresh);
// Copies the contents of the layer at a plan position of one window into
// the layer at a plan position of another (dstPos -1: a new layer made in
// the destination plan from the source's record), within one project or
// between projects: 1 copied, 0 not (a window or layer missing, the layer
// itself, or nothing to copy within one project). The source's project is
// left current after a copy between projects, the destination's otherwise.
int CLI_CopyLayer(LONG dstWindow, short dstPlan, LONG dstPos, LONG srcWindow, short srcPlan, LONG srcPos);
int CLI_CopyPLayer(int fresh);
int CLI_SetLayerOrder(LONG layerIdx, int kind, int n);
int CLI_SetLayerOrder(short planId, LONG pos, int kind, int n);
int CLI_SetLayerOrder2(LONG layerIdx, int which, int kind, int n);
int CLI_SetLayerOrder2(short planId, LONG pos, int which, int kind, int n);
int CLI_GetLayerOrder(LONG layerIdx, int* kind, int* n);
int CLI_GetLayerOrder(short planId, LONG pos, int* kind, int* n);
int CLI_GetLayerOrder2(LONG layerIdx, int which, int* kind, int* n);
int CLI_GetLayerOrder2(short planId, LONG pos, int which, int* kind, int* n);
int CLI_ResetLayerOrder(LONG layerIdx);
int CLI_ResetLayerOrder(short planId, LONG pos);
int CLI_ResetLayerOrder(short planId);
int CLI_InitCountSharedLayer();
int CLI_CountSharedLayer(LONG layerId);
int CLI_CountSharedLayer(short planId, LONG pos);
void CLI_TermCountSharedLayer();
void CLI_UpdatePlanLayerBar();
void CLI_UpdateLayerBox();
