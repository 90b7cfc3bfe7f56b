/*
 * Gathers prims from clicks or rectangles into one list and puts them on the drawing layer when
 * the command is finished. Each click or completed rectangle has a pick number, which its entries
 * carry so that BackSpace can take them back together. Take appends the entries and keeps two hash
 * sets in step with them; code that shortens the list must call Relist, or dropped prims would
 * still count as listed. Init empties all this and gets a new buffer, and it also serves as the
 * restart.
 */
#include "core/commands/layerchange.h"

#include <vector>

#include "core/api/cmdinput.h"
#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/highlight.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/pickscan.h"
#include "core/api/planlayer.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"

CAD_LayerChangeComClass ElemLayerCom;

namespace {

constexpr DWORD kPromptPick = 1396, kPromptCorner1 = 1397, kPromptCorner2 = 1398;
const char kFull[] = "選択された要素数が制限値を越えました。";
const char kNoDrawLayer[] = "描画ﾚｲﾔがありません。";

void Item(int id, const char* text) { CLI_SetShortCutMenuItem(id, const_cast<char*>(text)); }

}  // namespace

// Switching drops a first corner already given, so the next click in rectangle mode starts a new
// rectangle. The collected entries stay.
void CAD_LayerChangeComClass::SetMode(int mode) {
  m_mode = mode;
  m_corner = 0;
  if (mode == 1) {
    CLI_SetSelRectCursor();
    CLI_OutputMessage(kPromptCorner1);
  } else {
    CLI_SetSelPointCursor();
    CLI_OutputMessage(kPromptPick);
  }
}

int CAD_LayerChangeComClass::Init() {
  // The count is zeroed before Relist, which then empties the sets without reading the entries of
  // an earlier run. If the allocation below yields null, clicks and Term return at once.
  m_count = 0;
  Relist();
  m_corner = 0;
  m_pick = 0;
  CLI_CommandInit();
  CLI_ResetSelect();
  SetMode(m_mode);
  CLI_CloseTerminateButton();
  m_entries =
      static_cast<CAD_LayerChangeEntry*>(CLI_AllocateMemory(unsigned(kEntries * sizeof(CAD_LayerChangeEntry))));
  return 1;
}

bool CAD_LayerChangeComClass::Listed(LONG prim) const { return m_listed.count(prim) != 0; }

bool CAD_LayerChangeComClass::ObjectListed(LONG object) const { return m_listedObjects.count(object) != 0; }

void CAD_LayerChangeComClass::Relist() {
  m_listed.clear();
  m_listedObjects.clear();
  for (int i = 0; i < m_count; ++i) {
    m_listed.insert(m_entries[i].Prim);
    // Prims taken on their own carry -1 and must not enter the object set.
    if (m_entries[i].Object >= 0) m_listedObjects.insert(m_entries[i].Object);
  }
}

bool CAD_LayerChangeComClass::Take(const LONG* prims, int n) {
  for (int k = 0; k < n; ++k) {
    const LONG prim = prims[k];
    // A candidate must report exactly 1 as visible, while the members of its object below are left
    // out only for a negative answer.
    if (CLI_IsPrimVisible(prim) != 1 || CLI_SetCurPrim(prim) != 0) continue;
    const LONG object = CLI_GetPrimObject();
    // A prim outside any object, or one whose object is listed though the prim itself isn't, is
    // entered alone with object -1.
    if (object <= 0 || ObjectListed(object)) {
      if (Listed(prim)) continue;
      // Entries made before the list filled up stay in it; false only tells the caller that
      // something was left out.
      if (m_count >= kEntries) return false;
      m_entries[m_count++] = {prim, -1, m_pick};
      m_listed.insert(prim);
      CLI_MarkerPrim(prim);
      continue;
    }
    // The whole object comes with one of its prims.
    std::vector<LONG> members;
    if (CLI_SetCurObject(object) == 0 && CLI_StartObjectPrim(object) == 0)
      for (LONG p; (p = CLI_GetObjectPrim()) >= 0;) members.push_back(p);
    for (LONG p : members) {
      if (CLI_IsPrimVisible(p) < 0 || Listed(p)) continue;
      if (m_count >= kEntries) return false;
      m_entries[m_count++] = {p, object, m_pick};
      m_listed.insert(p);
      m_listedObjects.insert(object);
    }
    CLI_MarkerObject(object);
  }
  return true;
}

int CAD_LayerChangeComClass::LButtonUp(double x, double y) {
  if (!m_entries) return 0;
  std::vector<LONG> candidates;
  if (m_mode == 1) {
    if (!m_corner) {
      m_x1 = x, m_y1 = y;
      m_corner = 1;
      CLI_OutputMessage(kPromptCorner2);
      return 0;
    }
    m_x2 = x, m_y2 = y;
    m_corner = 0;
    LONG* found = nullptr;
    const int n = CLI_ScanPrimRect(m_x1, m_y1, m_x2, m_y2, 0, &found);
    // The walk ends at the count or at the first negative number, whichever comes first.
    for (int i = 0; found && i < n && found[i] >= 0; ++i) candidates.push_back(found[i]);
    CLI_OutputMessage(kPromptCorner1);
    if (candidates.empty()) return 0;
  } else {
    LONG prim = -1, element = -1;
    double v[7];
    if (CLI_ScanElementPoint(x, y, &prim, &element, v, 0) <= 0) return 0;
    candidates.push_back(prim);
  }
  // Raised even if the pick adds nothing new. The gap does no harm, since BackSpace compares the
  // numbers only for equality.
  ++m_pick;
  const int before = m_count;
  const bool room = Take(candidates.data(), int(candidates.size()));
  CLI_IndicateMarker();
  if (!room) CLI_OutputError(const_cast<char*>(kFull), 0);
  // Opens the button only as the list goes from empty to filled: picks adding 5 and then 3 prims
  // find 0 and 5 before them, so only the first opens it.
  if (before == 0 && m_count > 0) CLI_OpenTerminateButton("要素レイヤ変更", "終了");
  return 1;
}

int CAD_LayerChangeComClass::LButtonUpMove(double x, double y) {
  if (m_mode == 1 && m_corner) CLI_RectRubber(m_x1, m_y1, x, y, 1.0);
  return 1;
}

int CAD_LayerChangeComClass::BackSpace(double, double) {
  if (m_count <= 0) return 0;
  // Entries are only appended, so those of the last pick lie together at the end. With picks 1, 1,
  // 2, 2, 2 the count falls from 5 to 2.
  const LONG last = m_entries[m_count - 1].Pick;
  while (m_count > 0 && m_entries[m_count - 1].Pick == last) --m_count;
  Relist();
  if (m_count == 0) {
    Init();
    return 0;
  }
  // Markers are cleared and set again for the entries that remain, as the dropped ones were marked
  // too.
  CLI_InitMarker();
  for (int i = 0; i < m_count; ++i) CLI_MarkerPrim(m_entries[i].Prim);
  CLI_IndicateMarker();
  return 0;
}

void EDT_CollectingMenu() {
  CLI_CreateShortCutMenu();
  Item(kCollectRestart, "取り消し");
  CLI_SetShortCutMenuSeparator();
  Item(kCollectPicks, "要素選択");
  Item(kCollectRects, "矩形選択");
  CLI_PopupShortCutMenu();
  CLI_DestroyShortCutMenu();
}

int CAD_LayerChangeComClass::RButtonDown(double, double) {
  EDT_CollectingMenu();
  return 0;
}

int CAD_LayerChangeComClass::ShortCut(int item) {
  switch (item) {
    case kCollectRestart: Init(); return 1;
    case kCollectPicks: SetMode(0); break;
    case kCollectRects: SetMode(1); break;
    // The toggle is not in the popup menu; it comes as its own item number and flips between the
    // two modes.
    case kCollectToggle: SetMode(m_mode ? 0 : 1); break;
    default: break;
  }
  return 1;
}

int CAD_LayerChangeComClass::Term() {
  if (!CurFile || !m_entries) return 0;
  // Without a drawing layer the copies would land on whatever layer the
  // project had current: refused, and the collection stays.
  const short layer = CLI_GetDrawLayer();
  if (layer < 0) {
    CLI_OutputError(const_cast<char*>(kNoDrawLayer), 0);
    return 0;
  }
  CLI_SetCurPlan(CLI_GetCurPlan());
  if (CLI_SetCurLayer(layer) != 0) {
    CLI_OutputError(const_cast<char*>(kNoDrawLayer), 0);
    return 0;
  }
  // The entries must be used up before Init, which sets the count to 0 and replaces the buffer.
  for (int i = 0; i < m_count; ++i) CurFile->ModifyPrim(m_entries[i].Prim, 2);
  Init();
  CLI_CloseTerminateButton();
  return 1;
}
