/*
 * Turns clicks, drags, rectangles and polygons into selections in the current file, and builds the
 * right-button menu that acts on the result. Each command collects points in its mouse handlers
 * and reads Ctrl and Shift only when the selection is made. Clicks, drags and rectangles then go
 * to the file by kind, while the polygon scans elements and changes the selection one by one.
 * After selecting, a command runs its own Init, which clears the collected points and shows the
 * first prompt again, so result messages are put out after Init. The message table and the
 * selection services are shared by kind number.
 */
#include "core/commands/selection.h"

#include <cmath>
#include <initializer_list>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/cmdinput.h"
#include "core/api/hooks.h"
#include "core/api/messages.h"
#include "core/api/selection.h"
#include "core/classlib/mainwnd.h"
#include "core/commands/framework.h"
#include "core/commands/urllist.h"
#include "core/api/state.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "platform/windows.h"

CAD_SelPointComClass SelPointCom;
CAD_SelPrimComClass SelPrimCom;
CAD_SelObjectComClass SelObjectCom;
CAD_SelGroupComClass SelGroupCom;
CAD_SelPointRectComClass SelPointRectCom;
CAD_SelPrimRectComClass SelPrimRectCom;
CAD_SelObjectRectComClass SelObjectRectCom;
CAD_SelGroupRectComClass SelGroupRectCom;
CAD_SelPolygonComClass SelPolygonCom;
int (*EDT_ObjectAttrDialog)(LONG, int) = nullptr;
int (*EDT_PrimInfoDialog)() = nullptr;

namespace {

// Message numbers and display name of one kind. The table below is indexed by EDT_SelectKind, so
// its rows must stay in the order point, prim, object, group. A several of 0 means the kind has no
// such message, as for points.
struct KindMessages {
  DWORD clickPrompt, dragStarted, clickNothing, several;
  DWORD rectPrompt, afterCorner, rectNothing;
  const char* name;
};
const KindMessages kMessages[4] = {
    {1150, 1153, 1151, 0, 1152, 1153, 1154, "ﾎﾟｲﾝﾄ選択"},
    {1160, 1163, 1161, 1165, 1162, 1163, 1164, "ﾌﾟﾘﾐﾃｨﾌﾞ選択"},
    {1170, 1173, 1171, 1175, 1172, 1173, 1174, "ｵﾌﾞｼﾞｪｸﾄ選択"},
    {1180, 1183, 1181, 1185, 1182, 1183, 1181, "ｸﾞﾙｰﾌﾟ選択"},
};

// Puts the kind's name in brackets before the text, for the polygon prompts that have no message
// number. The casts only satisfy the char* parameters.
void Text(const char* kindName, const char* rest, bool error) {
  std::string t = std::string("［") + kindName + "］" + rest;
  if (error)
    CLI_OutputError(const_cast<char*>(t.c_str()), 0);
  else
    CLI_OutputPrompt(const_cast<char*>(t.c_str()), 0);
}

// Speaks only for 0 and 2. A changed selection (1) and a missing file (-1) stay silent, and so
// does 2 when the kind's several is 0.
void ShowResult(LONG r, DWORD nothing, DWORD several) {
  if (r == 0)
    CLI_OutputMessage(nothing);
  else if (r == 2 && several)
    CLI_OutputMessage(several);
}

}  // namespace

char EDT_SelectModeFromKeys() {
  int ctrl = CAD_DrawComClass::Key(VK_CONTROL), shift = CAD_DrawComClass::Key(VK_SHIFT);
  return ctrl && shift ? 4 : ctrl ? 2 : shift ? 3 : 1;
}

// Any kind other than point, prim or object is taken as a group. Besides the four key modes, mode
// may be 5, which ShortCut passes to step to the next candidate.
LONG EDT_SelectPoint(int kind, double x, double y, char mode) {
  if (!CurFile) return -1;
  switch (kind) {
    case SEL_POINT: return CurFile->SelectPointPoint(x, y, mode);
    case SEL_PRIM: return CurFile->SelectPrimPoint(x, y, mode);
    case SEL_OBJECT: return CurFile->SelectObjectPoint(x, y, mode);
    default: return CurFile->SelectGroupPoint(x, y, mode);
  }
}

LONG EDT_SelectRect(int kind, double x1, double y1, double x2, double y2, char mode) {
  if (!CurFile) return -1;
  switch (kind) {
    case SEL_POINT: return CurFile->SelectPointRect(x1, y1, x2, y2, mode);
    case SEL_PRIM: return CurFile->SelectPrimRect(x1, y1, x2, y2, mode);
    case SEL_OBJECT: return CurFile->SelectObjectRect(x1, y1, x2, y2, mode);
    default: return CurFile->SelectGroupRect(x1, y1, x2, y2, mode);
  }
}

// ---- Click or drag --------------------------------------------------------------

int EDT_SelClickCommand::Init() {
  // m_lastX and m_lastY are left alone here: LButtonUp calls Init after each pick, and F5 still
  // needs the picked point afterwards.
  m_px = m_py = 0.0;
  m_sx = m_sy = 0;
  m_drag = 0;
  CLI_OutputMessage(kMessages[m_kind].clickPrompt);
  CLI_SetUndo();
  CLI_SetSelPointCursor();
  return 0;
}

int EDT_SelClickCommand::LButtonDown(double x, double y) {
  CAD_DrawComClass::LButtonDown(x, y);
  // While a drag is on, a further press must not move the rectangle's first corner.
  if (m_drag) return 0;
  m_px = x, m_py = y;
  // The screen position is kept beside the drawing point so that the drag threshold is measured in
  // screen units, whatever the drawing's scale.
  POINT p{0, 0};
  GetCursorPos(&p);
  m_sx = p.x, m_sy = p.y;
  return 0;
}

int EDT_SelClickCommand::LButtonDownMove(double x, double y) {
  if (!m_drag) {
    POINT p{0, 0};
    GetCursorPos(&p);
    double dx = p.x - m_sx, dy = p.y - m_sy;
    // A hand tremor must not turn a click into a drag. A move of 3 and 4 gives exactly 5 and is
    // still a click; 4 and 4 gives about 5.66 and starts the drag. Once set, m_drag stays until
    // Init, even if the pointer returns to the press point.
    if (std::sqrt(dx * dx + dy * dy) > 5.0) {
      CLI_SetSelRectCursor();
      CLI_OutputMessage(kMessages[m_kind].dragStarted);
      m_drag = 1;
    }
  }
  if (m_drag) CLI_RectRubber(m_px, m_py, x, y, 1.0);
  return 0;
}

int EDT_SelClickCommand::LButtonUp(double x, double y) {
  char mode = EDT_SelectModeFromKeys();
  LONG r;
  // Return also ends up here without a press; m_drag is then 0 and the point under the cursor is
  // picked.
  if (m_drag) {
    r = EDT_SelectRect(m_kind, m_px, m_py, x, y, mode);
  } else {
    r = EDT_SelectPoint(m_kind, x, y, mode);
    // Only a click records the point, so after a drag F5 still works from the last click.
    m_lastX = x, m_lastY = y;
  }
  // Init clears the press point and m_drag, so it must follow the selection; the result is shown
  // after it because Init puts out the click prompt.
  Init();
  ShowResult(r, kMessages[m_kind].clickNothing, kMessages[m_kind].several);
  return 1;
}

// Item 2011 repeats the last click with mode 5 to reach the next near candidate; everything else
// is tried as a menu item.
int EDT_SelClickCommand::ShortCut(int item) {
  if (item == 2011) {
    EDT_SelectPoint(m_kind, m_lastX, m_lastY, 5);
    return 1;
  }
  return EDT_SelectionMenuItem(item);
}

int EDT_SelClickCommand::RButtonDown(double, double) {
  EDT_SelectionMenu();
  return 0;
}

// The preceding release has selected what lies under the pointer.
int EDT_SelClickCommand::LButtonDClick(double, double) {
  if (m_kind == SEL_POINT || !CurFile) return 0;
  C_WINDOW* main = APP_LibMainWindow();
  // The counts are taken before the hooks run, so the tests below use the selection as the release
  // left it. A hook returning more than 0 has dealt with the double click itself.
  LONG prims = CLI_CountSelectPrim(), objects = CLI_CountSelectObject(), groups = CLI_CountSelectGroup();
  if (m_kind == SEL_PRIM) {
    if (API_CallAddOnHook("TKMD_CustmPrimDblClick") > 0) return 0;
    if (prims == 1) {
      if (EDT_PrimInfoDialog) EDT_PrimInfoDialog();
      CAD_CommandState = 3;
    } else if (prims >= 2 && main) {
      main->InformationO("複数のプリミティブが選択されています");
    }
    return 0;
  }
  if (API_CallAddOnHook("TKMD_CustmObjectDblClick") > 0) return 0;
  if (m_kind == SEL_OBJECT) {
    if (objects == 1) {
      // The attribute dialog opens only when the object is the whole selection. One object
      // together with a prim or group gives message 1133 instead.
      if (prims > 0 || groups > 0) {
        CLI_OutputMessage(1133);
      } else {
        CLI_StartSelectObject();
        LONG id = CLI_GetSelectObject();
        // Object numbers count from 1 here, while a group may be number 0, hence the different
        // tests in the two branches. EDT_SelectByPolygon draws the same line.
        if (id >= 1 && EDT_ObjectAttrDialog) EDT_ObjectAttrDialog(id, 0);
      }
    } else if (objects > 1) {
      CLI_OutputMessage(1134);
    }
    return 0;
  }
  if (groups == 1 && prims == 0 && objects == 0) {
    CLI_StartSelectGroup();
    LONG id = CLI_GetSelectGroup();
    if (id >= 0 && EDT_ObjectAttrDialog) EDT_ObjectAttrDialog(id, 1);
  } else if (groups > 1) {
    MessageBoxA(main ? main->Hwnd() : nullptr, "複数選択されてます。", nullptr, MB_OK);
  }
  return 0;
}

// ---- The selection shortcut menu ------------------------------------------------------

namespace {

struct MenuItem {
  int id;
  const char* text;
};

bool Offered(int id) { return API_IsMenuEnabled(id) != 0; }

// Items of one run, the separator before the first shown among the leaders.
void AddRun(const MenuItem* items, int n, std::initializer_list<int> leaders, bool* separated, bool (*shown)(int id)) {
  // The separator comes before the first shown leader and only once per run. With leaders 213 and
  // 220, a shown 213 takes it and 220 gets none; if 213 is disabled, 214 and 219 follow without
  // one and 220 takes it.
  for (int i = 0; i < n; ++i) {
    if (!shown(items[i].id)) continue;
    bool leader = false;
    for (int l : leaders) leader = leader || l == items[i].id;
    if (leader && !*separated) {
      CLI_SetShortCutMenuSeparator();
      *separated = true;
    }
    CLI_SetShortCutMenuItem(items[i].id, const_cast<char*>(items[i].text));
    // The two URL items hang on the shown attribute item, so they vanish with it when 714 is
    // disabled or more than one object is selected.
    if (items[i].id == 714 && EDT_SelectedObjectHasUrl()) {
      CLI_SetShortCutMenuSeparator();
      CLI_SetShortCutMenuItem(611, const_cast<char*>("URLを開く"));
      CLI_SetShortCutMenuItem(612, const_cast<char*>("URLﾘｽﾄに追加"));
    }
  }
}

bool OneObject() { return CLI_CountSelectObject() == 1; }

}  // namespace

void EDT_SelectionMenu() {
  CLI_CreateShortCutMenu();
  bool any = (CurFile && CurFile->CountSelectPoint() > 0) || CLI_CountSelectPrim() > 0 || CLI_CountSelectObject() > 0 ||
             CLI_CountSelectGroup() > 0;
  if (any) {
    static const MenuItem kEdit[] = {{213, "切り取り"},  {214, "コピー"},         {219, "削除"},
                                     {220, "移動/回転"}, {221, "縮小/拡大/回転"}, {222, "配列複写(複写)"},
                                     {232, "鏡映反転"}};
    static const MenuItem kObjects[] = {{701, "ｵﾌﾞｼﾞｪｸﾄ化"}, {702, "ｵﾌﾞｼﾞｪｸﾄ解除"},     {703, "ｸﾞﾙｰﾌﾟ化"},
                                        {704, "ｸﾞﾙｰﾌﾟ解除"}, {714, "ｵﾌﾞｼﾞｪｸﾄ属性編集"}, {773, "ｵﾌﾞｼﾞｪｸﾄ形状変更"}};
    bool separated = false;
    AddRun(kEdit, 7, {213, 220}, &separated, Offered);
    // Cleared so that the second run gets a separator of its own. All its ids are leaders, so
    // whichever is shown first takes it.
    separated = false;
    AddRun(kObjects, 6, {701, 702, 703, 704, 714, 773}, &separated,
           [](int id) { return Offered(id) && ((id != 714 && id != 773) || OneObject()); });
    if (CLI_CountSelectPrim() == 1 && Offered(608)) {
      CLI_SetShortCutMenuSeparator();
      CLI_SetShortCutMenuItem(608, const_cast<char*>("属性表示"));
    }
    // Divides the edit items from the two selection commands; with nothing selected the menu
    // starts directly with those.
    CLI_SetShortCutMenuSeparator();
  }
  CLI_SetShortCutMenuItem(1302, const_cast<char*>("ﾌﾟﾘﾐﾃｨﾌﾞ選択"));
  CLI_SetShortCutMenuItem(1303, const_cast<char*>("ｵﾌﾞｼﾞｪｸﾄ選択"));
  CLI_PopupShortCutMenu();
}

// Must know each id that EDT_SelectionMenu can offer, otherwise the chosen item does nothing. It
// also takes some ids which that menu does not list.
int EDT_SelectionMenuItem(int item) {
  switch (item) {
    case 213:
    case 214:
    case 219:
    case 220:
    case 221:
    case 222:
    case 232:
    case 608:
    case 701:
    case 702:
    case 703:
    case 704:
    case 714:
    case 773:
    case 1301:
    case 1302:
    case 1303:
    case 1304:
    case 1312: API_ShellExecCommand(item); return 1;
    case 1313: {
      // The running command's id is read before 1313 is executed, so that the same command can be
      // started again afterwards; with id 0 nothing is restarted.
      int again = CLI_GetCurCommandId();
      API_ShellExecCommand(1313);
      if (again) API_ShellExecCommand(again);
      return 1;
    }
    case 611: return EDT_OpenObjectUrl();
    case 612: return EDT_AddObjectUrl();
    case 1365:
      if (APP_PrevCommand == 1314)
        if (CAD_DrawComClass* c = CommandState.Command) c->Init();
      return 1;
    default: return 0;
  }
}

// ---- Rectangle ----------------------------------------------------------------------

int EDT_SelRectCommand::Init() {
  CLI_CommandInit();
  m_x1 = m_y1 = m_x2 = m_y2 = 0.0;
  m_count = 0;
  CLI_OutputMessage(kMessages[m_kind].rectPrompt);
  CLI_SetSelRectCursor();
  return 0;
}

// With one corner set, starts over; before the first corner there is nothing to take back.
int EDT_SelRectCommand::BackSpace(double, double) {
  if (m_count) Init();
  return 0;
}

// The first release stores a corner and the second selects. The keys count at the second click
// only. Init comes after the selection because it zeroes both corners, and before the message
// because it shows the prompt.
int EDT_SelRectCommand::LButtonUp(double x, double y) {
  if (m_count == 0) {
    m_x1 = x, m_y1 = y;
    m_count = 1;
    CLI_OutputMessage(kMessages[m_kind].afterCorner);
    return 0;
  }
  m_x2 = x, m_y2 = y;
  char mode = EDT_SelectModeFromKeys();
  LONG r = EDT_SelectRect(m_kind, m_x1, m_y1, m_x2, m_y2, mode);
  Init();
  if (r == 0) CLI_OutputMessage(kMessages[m_kind].rectNothing);
  return 1;
}

int EDT_SelRectCommand::RButtonDown(double, double) {
  EDT_SelectionMenu();
  return 0;
}

int EDT_SelRectCommand::LButtonUpMove(double x, double y) {
  if (m_count == 1) CLI_RectRubber(m_x1, m_y1, x, y, 1.0);
  return 0;
}

// ---- Polygon ------------------------------------------------------------------------

int CAD_SelPolygonComClass::Init() {
  CLI_CommandInit();
  CLI_SetUndo();
  m_count = 0;
  m_xs = static_cast<double*>(CLI_AllocateMemory(kSlots * sizeof(double)));
  m_ys = static_cast<double*>(CLI_AllocateMemory(kSlots * sizeof(double)));
  // The fallback to prims serves only the choice of texts, keeping the table index within 0 to 3;
  // Select works with the unaltered Kind().
  int k = Kind() >= 0 && Kind() < 4 ? Kind() : SEL_PRIM;
  Text(kMessages[k].name, "多角形の始点を指定してください。", false);
  CLI_SetSelPolyCursor();
  return 0;
}

int CAD_SelPolygonComClass::LButtonUp(double x, double y) {
  if (!m_xs || !m_ys) return 0;
  int k = Kind() >= 0 && Kind() < 4 ? Kind() : SEL_PRIM;
  // Clicking the last corner again finishes the polygon. With one or two corners the repeated
  // click is ignored, so no corner is stored twice in a row. The fix point is set after Term,
  // since Term ends in Init.
  if (m_count > 0 && std::fabs(x - m_xs[m_count - 1]) <= 1e-10 && std::fabs(y - m_ys[m_count - 1]) <= 1e-10) {
    if (m_count <= 2) return 0;
    Term();
    CLI_SetFixPoint(x, y);
    return 1;
  }
  // Stops at 999 points so that index 999, the last of the 1000 slots, is free for the closing
  // point Term may add.
  if (m_count < kMaxPoints) {
    m_xs[m_count] = x, m_ys[m_count] = y;
    ++m_count;
    CLI_SetFixPoint(x, y);
  } else {
    Text(kMessages[k].name, "指定座標数の制限を越えました。", true);
  }
  if (m_count > 0) {
    Text(kMessages[k].name, "多角形のＮ点を指定してください。", false);
    LButtonUpMove(x, y);
  }
  // Equality is enough: each accepted corner raises the count by one, so the button opens on
  // reaching three. BackSpace closes it on falling to two, and the next corner opens it again.
  if (m_count == 3) CLI_OpenTerminateButton(kMessages[k].name, "終了");
  return 0;
}

// Redraws the whole outline on each move: fixed sides as markers, a rubber line from the last
// corner to the pointer and, from three corners on, a dotted line showing the side that Term would
// close.
int CAD_SelPolygonComClass::LButtonUpMove(double x, double y) {
  if (m_count == 0 || !m_xs) return 0;
  CLI_InitMarker();
  CLI_MoveMarker(m_xs[0], m_ys[0], 1.0);
  for (int i = 1; i < m_count; ++i) CLI_LineMarker(m_xs[i - 1], m_ys[i - 1], m_xs[i], m_ys[i], 1.0);
  CLI_LineRubber(m_xs[m_count - 1], m_ys[m_count - 1], x, y, 1.0);
  if (m_count >= 3) CLI_DotLineRubber(m_xs[m_count - 1], m_ys[m_count - 1], m_xs[0], m_ys[0], 1.0);
  return 0;
}

int CAD_SelPolygonComClass::BackSpace(double x, double y) {
  if (m_count == 0) return 0;
  --m_count;
  if (m_count == 0)
    Init();
  else if (m_count == 2)
    CLI_CloseTerminateButton(), LButtonUpMove(x, y);
  else
    LButtonUpMove(x, y);
  return 0;
}

int CAD_SelPolygonComClass::RButtonDown(double, double) {
  EDT_SelectionMenu();
  return 0;
}

// A polygon needs three corners: End with fewer keeps the points, as the
// finishing click does.
int CAD_SelPolygonComClass::Term() {
  if (m_count < 3 || !m_xs) return 0;
  // Appends the first corner unless the last already lies within 0.001 of it on both axes. For
  // (0,0), (10,0), (10,10), (0,10) the point (0,0) is added and five points go to the scan.
  if (std::fabs(m_xs[0] - m_xs[m_count - 1]) > 0.001 || std::fabs(m_ys[0] - m_ys[m_count - 1]) > 0.001) {
    m_xs[m_count] = m_xs[0], m_ys[m_count] = m_ys[0];
    ++m_count;
  }
  CLI_CloseTerminateButton();
  Select();
  return 1;
}

// Selects before Init, which resets the points. The point kind gets no "nothing selected" text,
// because EDT_SelectByPolygon returns 0 for it in every case.
void CAD_SelPolygonComClass::Select() {
  int k = Kind();
  LONG met = EDT_SelectByPolygon(k, m_count, m_xs, m_ys);
  Init();
  if (met == 0 && k != SEL_POINT && k >= 0 && k < 4) Text(kMessages[k].name, "選択されませんでした。", true);
}

LONG EDT_SelectByPolygon(int kind, LONG n, double* xs, double* ys) {
  if (!CurFile) return 0;
  CAD_FileData& f = *CurFile;
  char mode = EDT_SelectModeFromKeys();
  // Points and groups are cleared in every mode, objects and prims only when replacing, so Ctrl
  // and Shift work on the prims and objects already selected.
  f.ResetSelectPoint();
  f.ResetSelectGroup();
  if (mode == 1) {
    f.ResetSelectObject();
    f.ResetSelectPrim();
  }
  if (kind == SEL_POINT) return 0;
  // The scan is read to its end before the current prim or the selection is touched. A prim is
  // listed once for each of its elements returned.
  std::vector<LONG> prims;
  f.StartScanElement3(n, xs, ys, 0);
  for (LONG p, e; f.GetScanElement(&p, &e) >= 0;) prims.push_back(p);
  LONG met = 0;
  // Every element met counts; the replace happens once, later finds add.
  for (LONG p : prims) {
    LONG target = p;
    if (kind != SEL_PRIM) {
      // For objects and groups the prim leads to its owner. A prim that cannot be made current, or
      // that belongs to no object or group, is skipped and not counted.
      if (f.SetCurPrim(p) != 0) continue;
      target = kind == SEL_OBJECT ? f.GetCurPrimObject() : f.GetCurPrimGroup();
      if (target < 0 || (kind == SEL_OBJECT && target == 0)) continue;
    }
    ++met;
    const bool selected = kind == SEL_PRIM     ? f.IsSelectPrim(target) != 0
                          : kind == SEL_OBJECT ? f.IsSelectObject(target) != 0
                                               : f.IsSelectGroup(target) != 0;
    // Toggling looks at the state at this moment: a selected target is removed, an unselected one
    // added. Modes 1 and 2 both add, the clearing for mode 1 having been done above.
    const bool remove = mode == 3 || (mode == 4 && selected);
    if (kind == SEL_PRIM)
      remove ? f.DelSelectPrim(target) : f.AddSelectPrim(target);
    else if (kind == SEL_OBJECT)
      remove ? f.DelSelectObject(target) : f.AddSelectObject(target);
    else
      remove ? f.DelSelectGroup(target) : f.AddSelectGroup(target);
    if (mode == 1) mode = 2;
  }
  return met;
}
