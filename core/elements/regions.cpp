/*
 * Groups closed outlines into a region object and takes such a region apart again. AreaCom
 * collects prims click by click in a list in command memory; Term adds up their areas, asks for
 * the classification and attaches the outlines, the attributes and a label to a new object.
 * AreaDelCom goes from the clicked prim to its object and passes it to ELM_DissolveRegion. Many of
 * the CLI calls work on the current object or prim, so the one meant has to be made current just
 * before them.
 */
#include "core/elements/regions.h"

#include <algorithm>
#include <string>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/pickscan.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/classlib/input.h"
#include "core/commands/hooks.h"
#include "core/elements/elemcom.h"

CAD_AreaComClass AreaCom;
CAD_AreaDelComClass AreaDelCom;

namespace {

constexpr char kRegionType[] = "TKMD:部分領域";
constexpr int kMost = 100;

// The prim under the point: 1 with it, 0 none, -1 several candidates.
int PrimAt(double x, double y, LONG* prim) {
  LONG n = 0;
  *prim = -1;
  return CLI_ScanPrimPoint(x, y, &n, prim, 0);
}

// Whether every element of the prim is a text (the region's label).
bool TextOnly(LONG prim) {
  if (CLI_StartPrimData(prim) != 0) return false;
  double v[10];
  int texts = 0;
  for (char k = CLI_GetPrimData(v); k != 0; k = CLI_GetPrimData(v)) {
    if (k != 7) return false;
    ++texts;
  }
  // A prim without any element is not a label, so dissolving frees it instead of deleting it.
  return texts > 0;
}

}  // namespace

// Null and empty texts are skipped without leaving a blank line: "A", "" and "101" give
// "A\r\n101". Three empty texts give an empty label, for which MakeRegion draws nothing.
std::string ELM_RegionLabel(const char* division, const char* floor, const char* room) {
  std::string label;
  for (const char* t : {division, floor, room}) {
    if (!t || !*t) continue;
    if (!label.empty()) label += "\r\n";
    label += t;
  }
  return label;
}

// ---- Making a region -------------------------------------------------------------

int CAD_AreaComClass::Init() {
  CLI_CommandInit();
  CLI_ResetSelectPrim();
  // Every Init needs a new list, since CLI_CommandInit ends the life of the old one. The 800 bytes
  // hold 100 entries whether a LONG takes four bytes or eight. If the allocation yields null,
  // LButtonUp takes no prims.
  m_list = static_cast<LONG*>(CLI_AllocateMemory(kMost * sizeof(int32_t) * 2));
  m_count = 0;
  CLI_SetSelPointCursor();
  CLI_OutputMessage(2330);
  CLI_InitMarker();
  return 0;
}

std::vector<LONG> CAD_AreaComClass::Chosen() const {
  return m_list ? std::vector<LONG>(m_list, m_list + m_count) : std::vector<LONG>{};
}

int CAD_AreaComClass::LButtonUp(double x, double y) {
  LONG prim = -1;
  const int found = PrimAt(x, y, &prim);
  // With several candidates nothing is chosen and the list stays as it is.
  if (found < 0) return 1;
  if (found == 0) return 0;
  int count = 0, more = 0;
  // Only a closed prim that belongs to no object is accepted. CLI_GetPrimObject takes no index, so
  // the prim must be made current before it is asked.
  if (CLI_CheckPrimClosed(prim, &count, &more) != 1 || CLI_SetCurPrim(prim) != 0 || CLI_GetPrimObject() > 0) {
    CLI_OutputMessage(2331);
    return 0;
  }
  // Without its list (no memory) the command takes nothing.
  if (!m_list) return 0;
  CLI_OpenTerminateButton("部分領域", "終了");
  // A prim listed twice would count its area twice in MakeRegion.
  if (std::find(m_list, m_list + m_count, prim) != m_list + m_count) {
    CLI_OutputMessage(2332);
    return 0;
  }
  if (m_count >= kMost) {
    CLI_OutputMessage(2333);
    return 0;
  }
  m_list[m_count++] = prim;
  CLI_MarkerPrim(prim);
  return 0;
}

// Takes back the last pick. The markers are reset as a whole, so the remaining prims are marked
// again; when none remains, Init starts over with the first prompt.
int CAD_AreaComClass::BackSpace(double, double) {
  if (m_count <= 0) {
    Init();
    return 0;
  }
  --m_count;
  CLI_InitMarker();
  if (m_count == 0) {
    Init();
    return 0;
  }
  for (int i = 0; i < m_count; ++i) CLI_MarkerPrim(m_list[i]);
  return 0;
}

int CAD_AreaComClass::Term() {
  if (m_count <= 0) return 0;
  CLI_CloseTerminateButton();
  MakeRegion();
  // Runs whether or not a region was made, so cancelling the dialog also drops the picks.
  Init();
  return 1;
}

void CAD_AreaComClass::MakeRegion() {
  CLI_InitMarker();
  // A region with a wrong area is worse than none: one outline whose area
  // cannot be had stops it, and nothing is made.
  double sum = 0;
  for (int i = 0; i < m_count; ++i) {
    double a = 0;
    if (CLI_CalcPrimArea(m_list[i], &a) != 0) {
      CLI_OutputMessage(2334);
      return;
    }
    sum += a;
  }
  Ime.Close();
  EDT_AreaSetting setting;
  setting.area = sum;
  if (CMD_AreaSettingDialog(&setting) != 1 || setting.accepted != 1) return;
  // Layer and type are checked before the insertion, so a failure here leaves nothing to undo.
  const short layer = CLI_GetDrawLayer();
  const short type = CLI_GetObjectTypeId(const_cast<char*>(kRegionType));
  if (layer < 0 || type == 0 || CLI_SetCurLayer(layer) != 0) return;
  const LONG object = CLI_InsertObject(type);
  if (object < 0) return;
  if (CLI_SetCurObject(object) != 0) {
    CLI_DeleteObject(object);
    return;
  }
  // The area is divided by a million: 12,500,000 square drawing units are written as 12.5. It
  // stays positive for a subtracted region too; only the last text tells the sign.
  ELM_WriteAttributes(kRegionType, {setting.division, setting.floor, setting.room, ELM_Size(sum / 1000000.0),
                                    setting.sign == 1 ? "加算" : "減算"});
  for (int i = 0; i < m_count; ++i) {
    // CLI_ChangePrimObject gets just the prim and attaches it to the current object, which is
    // therefore set for each one.
    CLI_SetCurObject(object);
    CLI_ChangePrimObject(m_list[i]);
  }
  std::string label = ELM_RegionLabel(setting.division, setting.floor, setting.room);
  // The region is complete from here on; if a later step fails, it merely stays without a label.
  if (label.empty()) return;
  double cx = 0, cy = 0, x1, y1, x2, y2;
  // Asked after the outlines are attached, because the rectangle comes from what the object
  // contains.
  if (CLI_GetObjectCenterRect(object, &cx, &cy, &x1, &y1, &x2, &y2) != 0) return;
  CLI_SetCurObject(object);
  const LONG prim = CLI_InsertPrim();
  if (prim < 0 || CLI_SetCurPrim(prim) != 0) return;
  if (CLI_GetCurColor() >= 0) CLI_SetColor(CLI_GetCurColor());
  if (CLI_GetCurLStyle() >= 0) CLI_SetLStyle(CLI_GetCurLStyle());
  if (CLI_GetCurFont() >= 0) CLI_SetFont(CLI_GetCurFont());
  CLI_DrawText(cx, cy, 0, &label[0], 34);
}

// ---- Dissolving a region ------------------------------------------------------------

bool ELM_DissolveRegion(LONG object) {
  // The type check keeps every other kind of object from being dissolved; a free prim is turned
  // away by the test for a positive index.
  const short type = CLI_GetObjectTypeId(const_cast<char*>(kRegionType));
  if (object <= 0 || type == 0 || CLI_SetCurObject(object) != 0 || CLI_GetCurObjectType() != type) return false;
  // The indices are collected first, because the loop below deletes and moves the very prims this
  // walk goes through. Index 0 is a valid prim; a negative one ends the walk.
  std::vector<LONG> prims;
  if (CLI_StartObjectPrim(object) == 0)
    for (LONG p = CLI_GetObjectPrim(); p >= 0; p = CLI_GetObjectPrim()) prims.push_back(p);
  CLI_SetCurObject(0);
  // Only the label goes: an outline that carries a text of its own too
  // stays an outline.
  for (LONG p : prims) {
    if (TextOnly(p))
      CLI_DeletePrim(p);
    else {
      // With object 0 current, the change makes the prim free instead of giving it to another
      // object.
      CLI_SetCurObject(0);
      CLI_ChangePrimObject(p);
    }
  }
  // Last, when no outline belongs to the object any more.
  CLI_DeleteObject(object);
  return true;
}

int CAD_AreaDelComClass::Init() {
  CLI_CommandInit();
  CLI_ResetSelectObject();
  CLI_ResetSelectPrim();
  CLI_SetSelPointCursor();
  CLI_OutputMessage(2335);
  CLI_InitMarker();
  return 0;
}

int CAD_AreaDelComClass::LButtonUp(double x, double y) {
  LONG prim = -1;
  const int found = PrimAt(x, y, &prim);
  if (found < 0) return 1;
  if (found == 0 || CLI_SetCurPrim(prim) != 0) {
    CLI_OutputMessage(2336);
    return 0;
  }
  // Outline and label lead to the same object, so a click on either dissolves the region.
  m_object = CLI_GetPrimObject();
  if (!ELM_DissolveRegion(m_object)) {
    CLI_OutputMessage(2336);
    return 0;
  }
  Init();
  return 0;
}

int CAD_AreaDelComClass::BackSpace(double, double) {
  Init();
  return 0;
}

int CAD_AreaDelComClass::Term() {
  Init();
  return 0;
}
