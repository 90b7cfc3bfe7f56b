/*
 * Collects prims by click or by rectangle, then at the finish replaces each collected prim with
 * new prims built from its elements. LButtonUp adds to the collection, BackSpace removes what the
 * last adding pick brought, and Term hands the list to Split and starts over through Init. m_prims
 * and m_picks run in parallel and m_listed mirrors the membership by prim index, so the three have
 * to change together.
 */
#include "core/commands/decompose.h"
#include "core/commands/layerchange.h"

#include "core/api/command.h"
#include "core/api/cmdinput.h"
#include "core/api/drawing.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"

CAD_DecomposeComClass DecomposeCom;

namespace {

const char kElementPrompt[] = "プリミティブを分解する要素を指定(複数可)。[F9]でﾓｰﾄﾞ変更。";
const char kFirstCorner[] = "選択領域の矩形の１点を指定。[F9]でモード変更。";
const char kSecondCorner[] = "選択領域の矩形の対角点を指定。[F9]でモード変更。";

std::vector<DRW_Step> StepsOf(int mode) {
  if (mode == 1) return {DRW_PromptText(kFirstCorner), DRW_PromptText(kSecondCorner)};
  return {DRW_PromptText(kElementPrompt)};
}

}  // namespace

CAD_DecomposeComClass::CAD_DecomposeComClass() {
  m_steps = StepsOf(0);
  m_rightMenu = &EDT_CollectingMenu;
}

void CAD_DecomposeComClass::SetMode(int mode) {
  m_mode = mode;
  m_steps = StepsOf(mode);
  // A half-given rectangle is dropped by a mode change, while the prims collected so far stay.
  m_step = 0;
  if (mode == 1)
    CLI_SetSelRectCursor();
  else
    CLI_SetSelPointCursor();
  Prompt(0);
}

int CAD_DecomposeComClass::Init() {
  m_prims.clear();
  m_picks.clear();
  // Without a current file the table starts empty; LButtonUp grows it when a higher index arrives.
  m_listed.assign(CurFile ? static_cast<size_t>(CurFile->CountPrim()) : 0, 0);
  m_pick = 0;
  CLI_CommandInit();
  CLI_ResetSelect();
  CLI_CloseTerminateButton();
  SetMode(m_mode);
  return 1;
}

int CAD_DecomposeComClass::LButtonUp(double x, double y) {
  std::vector<LONG> found;
  if (m_mode == 1) {
    if (m_step == 0) {
      m_x1 = x, m_y1 = y;
      Next();
      return 0;
    }
    m_x2 = x, m_y2 = y;
    // The step goes back before the scan result is looked at, so an empty rectangle also leaves
    // the command waiting for a new first corner.
    m_step = 0;
    LONG* list = nullptr;
    const int n = CLI_ScanPrimRect(m_x1, m_y1, m_x2, m_y2, 0, &list);
    Prompt(0);
    if (n <= 0 || !list) return 0;
    found.assign(list, list + n);
  } else {
    LONG prim = -1;
    if (CLI_ScanPrimPoint(x, y, &prim, 0) < 1) return 0;
    found.push_back(prim);
  }
  // The number is raised before the loop so that all prims of one pick share it. A pick of prims 4
  // and 7 followed by one of 7 and 9 gives m_prims 4, 7, 9 and m_picks 1, 1, 2.
  ++m_pick;
  bool added = false;
  for (LONG p : found) {
    if (p < 0) continue;
    if (static_cast<size_t>(p) >= m_listed.size()) m_listed.resize(static_cast<size_t>(p) + 1, 0);
    if (m_listed[p]) continue;
    m_listed[p] = 1;
    m_prims.push_back(p);
    m_picks.push_back(m_pick);
    CLI_MarkerPrim(p);
    added = true;
  }
  if (!m_prims.empty()) CLI_OpenTerminateButton("プリミティブ分解", "終了");
  if (!added) --m_pick;  // the same prims again: no pick to take back
  return 1;
}

int CAD_DecomposeComClass::LButtonUpMove(double x, double y) {
  if (m_mode == 1 && m_step == 1) CLI_RectRubber(m_x1, m_y1, x, y, 1.0);
  return 1;
}

int CAD_DecomposeComClass::ShortCut(int item) {
  switch (item) {
    case kCollectRestart: Init(); break;
    case kCollectPicks: SetMode(0); break;
    case kCollectRects: SetMode(1); break;
    case kCollectToggle: SetMode(m_mode == 1 ? 0 : 1); break;
    default: break;
  }
  return 1;
}

int CAD_DecomposeComClass::BackSpace(double, double) {
  // Pick numbers only rise along the list, so the prims of the last pick are its tail. Their flags
  // are cleared too, or they could not be collected again.
  while (!m_picks.empty() && m_picks.back() == m_pick) {
    if (static_cast<size_t>(m_prims.back()) < m_listed.size()) m_listed[m_prims.back()] = 0;
    m_prims.pop_back();
    m_picks.pop_back();
  }
  if (m_prims.empty()) {
    m_pick = 0;
    Init();
    return 1;
  }
  --m_pick;
  CLI_InitMarker();
  for (LONG p : m_prims) CLI_MarkerPrim(p);
  // Shown now: a step back called outside the view's event has no event
  // after it to show them.
  CLI_IndicateMarker();
  return 1;
}

LONG CAD_DecomposeComClass::Split(LONG prim) {
  if (!CurFile) return 0;
  CAD_FileData& f = *CurFile;
  CAD_PrimRec source;
  if (f.GetPrim(prim, &source) < 0 || (source.Flags & PRIM_DELETE)) return 0;
  // The copy leaves its group; each piece is put back in it.
  const LONG group = (source.Flags & PRIM_GROUP) ? source.Owner : 0;
  const std::vector<EDT_Element> elements = EDT_ReadPrimElements(prim);
  LONG made = 0, current = -1;
  bool startedNew = false;  // the element before started a prim
  for (const EDT_Element& el : elements) {
    if (el.Kind < 2) continue;  // pen moves carry nothing of their own
    // Kinds 12 and 14 join whatever prim is current. A kind 3 joins only directly after an element
    // that started a prim, so four of them in a row become two prims of two.
    const bool joins = current >= 0 && (el.Kind == 12 || el.Kind == 14 || (el.Kind == 3 && startedNew));
    startedNew = false;
    if (!joins) {
      current = f.CopyPrim(prim, 4);
      if (current < 0) break;
      // The copy is made current first, because SetGroupPrim is given no prim index.
      f.SetCurPrim(current);
      if (group > 0) f.SetGroupPrim(group);
      ++made;
      startedNew = true;
    }
    if (CLI_SetCurPrim(current) != 0) break;
    double v[7];
    for (int i = 0; i < 7; ++i) v[i] = el.V[i];
    std::vector<char> text = el.Text;
    // An empty vector may have a null data pointer; one terminator gives the draw call a readable
    // empty string.
    if (text.empty()) text.push_back('\0');
    // A dimension comes apart into its line and its value text.
    CLI_DrawPrim(el.Kind == 8 ? char(2) : el.Kind, v, text.data());
  }
  // The source goes last, since every CopyPrim in the loop copies from it.
  CLI_DeletePrim(prim);
  return made;
}

int CAD_DecomposeComClass::Term() {
  for (LONG p : m_prims) Split(p);
  // Init empties m_prims, so it has to follow the loop; it also resizes the table to the prim
  // count after the split.
  Init();
  CLI_CloseTerminateButton();
  return 1;
}
