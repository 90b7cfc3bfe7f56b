/*
 * Builds tool bars out of bitmap resources and runs the eight group bars from one table. A bar
 * keeps an array of records; AddButton fills a free one after the control has accepted the picture
 * and the button, and the tip lookup searches the same records. Build turns a table row into a
 * floating bar and notes the command that opens it. APP_GroupBarCommand matches that command to
 * show one group bar at a time, so Build must have run before a group can open.
 */
#include "core/shell/bitmapbar.h"

#include "core/dialogs/commandtext.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"

namespace {

// The order in these lists is the order of the buttons on the bar. Build uses each number twice,
// as the command id and as the id of the bitmap resource, so a new command needs a bitmap of the
// same number.
const UINT kEdit[] = {213, 214, 215, 216, 217, 218, 220, 222};
const UINT kLines[] = {301, 311, 312, 314, 313, 317, 315, 316, 321, 322};
const UINT kPolygons[] = {331, 332, 333, 334};
const UINT kCircles[] = {341, 342, 343, 344, 345, 346, 347, 348};
const UINT kDimensions[] = {371, 372, 373, 374, 376, 377, 378, 375};
const UINT kBuilding1[] = {502, 501, 503, 504, 505, 506, 544, 507, 509, 511, 512, 513, 514, 516, 517, 518, 519, 563};
const UINT kBuilding2[] = {521, 522, 523, 525, 524, 541, 542, 543};
const UINT kMeasuring[] = {602, 603, 604, 606, 605, 607, 608, 609};

// Takes the length from the array's type; a plain pointer does not compile here.
template <size_t N>
constexpr int Count(const UINT (&)[N]) {
  return static_cast<int>(N);
}

}  // namespace

const APP_GroupBarDef kGroupBars[8] = {
    {0xE80A, 210, kEdit, Count(kEdit), true},
    {0xE80B, 300, kLines, Count(kLines), true},
    {0xE80C, 330, kPolygons, Count(kPolygons), true},
    {0xE80D, 340, kCircles, Count(kCircles), true},
    {0xE80E, 370, kDimensions, Count(kDimensions), true},
    {0xE80F, 500, kBuilding1, Count(kBuilding1), true},
    {0xE810, 520, kBuilding2, Count(kBuilding2), false},
    {0xE811, 601, kMeasuring, Count(kMeasuring), true},
};

CBitmapToolBar::~CBitmapToolBar() {
  for (Record& r : m_records) {
    // The record owns its bitmap object, which stays alive as long as the button's record does.
    delete r.Bitmap;
    r.Bitmap = nullptr;
  }
}

BOOL CBitmapToolBar::Create(CWnd* parent, UINT id) {
  if (!CToolBar::Create(parent, WS_CHILD | WS_VISIBLE, id)) return FALSE;
  SetBarStyle(GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
  LONG ws = GetWindowLongA(m_hWnd, GWL_STYLE);
  SetWindowLongA(m_hWnd, GWL_STYLE, ws | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS);
  // A bar created again starts with empty records, so no command of the former window is still
  // found by the tip lookup.
  for (Record& r : m_records) {
    delete r.Bitmap;
    r = Record();
  }
  return TRUE;
}

int CBitmapToolBar::SetBitmapSize(int cx, int cy) {
  return static_cast<int>(Ctl(TB_SETBITMAPSIZE, 0, MAKELONG(cx, cy)));
}
int CBitmapToolBar::SetButtonSize(int cx, int cy) {
  return static_cast<int>(Ctl(TB_SETBUTTONSIZE, 0, MAKELONG(cx, cy)));
}

int CBitmapToolBar::SetRowCount(int rows) {
  SetBarStyle(GetBarStyle() | CBRS_SIZE_FIXED);
  RECT r;
  // FALSE tells the control not to make more rows than asked for when the buttons cannot be split
  // evenly. The message needs the rectangle for its answer, which is not used.
  Ctl(TB_SETROWS, MAKEWPARAM(rows, FALSE), reinterpret_cast<LPARAM>(&r));
  return 1;
}

int CBitmapToolBar::AddButton(int position, UINT commandId, UINT bitmapId, const char* tip) {
  if (commandId == 0) return 0;  // a free record is one without a command
  CWinApp* app = AfxGetApp();
  for (Record& r : m_records) {
    if (r.CommandId != 0) continue;
    CBitmap* bm = new CBitmap;
    HBITMAP h = AfxLoadSysColorBitmap(app ? app->m_hInstance : nullptr, MAKEINTRESOURCEA(bitmapId));
    // On failure the record stays free and the loop tries again with the next free one; 0 is
    // returned after the last.
    if (!h || !bm->Attach(h)) {
      delete bm;
      continue;
    }
    // With a null instance the second field is taken as a bitmap handle instead of a resource id.
    TBADDBITMAP ab{nullptr, reinterpret_cast<UINT_PTR>(h)};
    int image = static_cast<int>(Ctl(TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&ab)));
    TBBUTTON b{};
    b.iBitmap = image;
    b.idCommand = static_cast<int>(commandId);
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = TBSTYLE_BUTTON;
    if (image < 0 || !Ctl(TB_INSERTBUTTON, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&b))) {
      delete bm;
      continue;
    }
    // Filled in last: a non-zero CommandId marks the record as used, so it must stand for a button
    // that is really on the bar.
    r.CommandId = commandId;
    r.Position = position;
    r.Tip = tip;
    r.Bitmap = bm;
    return 1;
  }
  return 0;
}

int CBitmapToolBar::CountButtons() const {
  int n = 0;
  for (const Record& r : m_records)
    if (r.CommandId) ++n;
  return n;
}

int CBitmapToolBar::GetTipText(NMHDR* n) {
  if (!n) return 0;
  UINT cmd = static_cast<UINT>(n->idFrom);
  bool found = false;
  // The command 0 is excluded because free records carry it.
  for (const Record& r : m_records) found = found || (r.CommandId != 0 && r.CommandId == cmd);
  if (!found) return 0;
  char text[80];
  APP_CommandTipText(cmd, text, sizeof text);
  APP_AnswerTip(n, text);
  return 1;
}

// ---- Group bars ---------------------------------------------------------------------

BOOL CGroupToolBar::Build(CFrameWnd* parent, int index) {
  if (index < 0 || index >= 8) return FALSE;
  const APP_GroupBarDef& def = kGroupBars[index];
  if (!Create(parent, def.Id)) return FALSE;
  // 0 allows no side to dock at, so the bar can only float.
  EnableDocking(0);
  // The control wants the sizes before the first bitmap is added; the rows are set after the
  // buttons, which they divide.
  SetBitmapSize(16, 15);
  SetButtonSize(24, 22);
  for (int i = 0; i < def.Count; ++i)
    AddButton(i, def.Commands[i], def.Commands[i], APP_GetCommandTip(static_cast<long>(def.Commands[i])));
  if (def.TwoRows) SetRowCount(2);
  m_openedBy = def.OpenedBy;
  return TRUE;
}

void CGroupToolBar::FloatAt(int x, int y) {
  if (!m_pDockSite) return;
  m_pDockSite->FloatControlBar(this, CPoint(x, y), CBRS_ALIGN_TOP);
  m_pDockSite->ShowControlBar(this, TRUE, FALSE);
}

void CGroupToolBar::Hide() {
  if (m_pDockSite) m_pDockSite->ShowControlBar(this, FALSE, FALSE);
}

void APP_GroupBarCommand(int id) {
  CMainFrame* f = APP_GetMainFrame();
  if (!f || !f->m_hWnd) return;
  auto shown = [](CGroupToolBar& g) { return g.m_hWnd && g.IsBarVisible(); };
  CGroupToolBar* group = nullptr;
  for (CGroupToolBar& g : f->m_groupBars)
    if (static_cast<int>(g.m_openedBy) == id) group = &g;
  if (group && shown(*group)) {
    group->Hide();
    return;
  }
  // Closes whatever group bar shows before the new one opens. With the bar of 300 open, id 340
  // hides it and floats the bar of 340; an id without a group ends with all of them hidden.
  for (CGroupToolBar& g : f->m_groupBars)
    if (shown(g)) g.Hide();
  int x = 0, y = 0;
  if (group && f->m_mainBar.GetButtonScreenPoint(static_cast<UINT>(id), &x, &y)) group->FloatAt(x, y);
}
