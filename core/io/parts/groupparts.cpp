#include "core/io/parts/groupparts.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/api/copybuf.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/state.h"
#include "core/classlib/app.h"
#include "core/classlib/mainwnd.h"
#include "core/classlib/window.h"
#include "core/commands/fitpartdef.h"
#include "core/commands/framework.h"
#include "core/commands/hooks.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/quietproject.h"
#include "core/database/windowdata.h"
#include "core/elements/catalogue.h"
#include "core/io/parts/partslib.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/windows.h"

CAD_GroupPartsComClass GroupPartsCom;

namespace {

constexpr double kTwoPi = 6.283185307;
char kAngleLabel[] = "角度";

// The texts of "LIBRARY_REGIST", kept from one registration to the next:
// the attributes of the group part registered next.
std::string g_name, g_maker, g_comment;

std::string Field(HWND dlg, int id) {
  char text[260] = {};
  GetDlgItemTextA(dlg, id, text, sizeof text);
  return text;
}

INT_PTR CALLBACK RegistProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      APP_DialogAccepted = 1;
      SendDlgItemMessageA(h, 113, EM_LIMITTEXT, 30, 0);
      SendDlgItemMessageA(h, 114, EM_LIMITTEXT, 30, 0);
      SendDlgItemMessageA(h, 1167, EM_LIMITTEXT, 100, 0);
      SetDlgItemTextA(h, 113, g_name.c_str());
      SetDlgItemTextA(h, 114, g_maker.c_str());
      SetDlgItemTextA(h, 1167, g_comment.c_str());
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        g_name = Field(h, 113), g_maker = Field(h, 114), g_comment = Field(h, 1167);
        EndDialog(h, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        APP_DialogAccepted = 0;
        EndDialog(h, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      // The frame's close box registers nothing: the texts typed are not
      // taken, and the part would carry the last ones.
      APP_DialogAccepted = 0;
      EndDialog(h, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

HWND MainHwnd() {
  C_WINDOW* w = APP_LibMainWindow();
  return w ? w->Hwnd() : nullptr;
}

void Exclamation(const char* text) {
  if (C_WINDOW* w = APP_LibMainWindow()) w->ExclamationO(text, nullptr);
}

bool HasParts() { return CLI_CountCopyPrim() > 0 || CLI_CountCopyObject() > 0; }

// The buffer's objects and loose prims, each group's too, under the
// transform: pasted into the group, or as rubber bands.
void Transformed(const EDT_Transform& t, LONG group) {
  const EDT_BufferContents b = EDT_ReadBuffer();
  std::vector<LONG> objects = b.Objects, prims = b.Prims;
  std::vector<std::vector<LONG>> objectPrims = b.ObjectPrims;
  for (const EDT_BufferContents::Group& g : b.Groups) {
    const LONG system = CLI_GetCopyGroupSystemObject(g.Id);
    for (LONG o : g.Objects) {
      if (o == system) continue;
      objects.push_back(o);
      std::vector<LONG> own;
      CLI_StartCopyObjectPrim(o);
      for (LONG p; (p = CLI_GetCopyObjectPrim()) >= 0;) own.push_back(p);
      objectPrims.push_back(own);
    }
    prims.insert(prims.end(), g.Prims.begin(), g.Prims.end());
  }
  if (group < 0) {
    for (const std::vector<LONG>& own : objectPrims)
      for (LONG p : own) EDT_RubberCopyPrim(p, t);
    for (LONG p : prims) EDT_RubberCopyPrim(p, t);
    return;
  }
  CLI_InitPasteObject();
  for (LONG o : objects) EDT_ReemitObjectPasted(o, group, t);
  CLI_SetCurObject(0);
  for (LONG p : prims) {
    CLI_SetCurObject(0);
    EDT_ReemitPrimPasted(p, group, t);
  }
  CLI_TermPasteObject();
}

EDT_Transform PlacementAt(double x, double y, double angle, double ax, double ay) {
  double cx = 0, cy = 0, x1, y1, x2, y2;
  CLI_GetCopyCenterRect(&cx, &cy, &x1, &y1, &x2, &y2);
  EDT_Transform t;
  t.Dx = x + ax - cx, t.Dy = y + ay - cy;
  t.Bx = x + ax, t.By = y + ay;
  t.Angle = angle / 360.0 * kTwoPi;
  return t;
}

}  // namespace

int CAD_GroupPartsComClass::ParamList(char** labels) {
  labels[0] = kAngleLabel;
  return 1;
}

int CAD_GroupPartsComClass::StartCommand(char*) {
  // The selection is in the buffer already (the start copied it before the
  // command before this one let it go). In a parts file the group goes
  // where the person is; otherwise into the group chosen on the sheet.
  if (PARTS_IsPartsFileActive()) return 1;
  PARTS_ShowLibrarySheet(MainHwnd());
  if (!APP_DialogAccepted) return 0;
  return PARTS_OpenPartsFile(PARTS_ChosenPartsFile()) == 1 ? 1 : 0;
}

int CAD_GroupPartsComClass::Init() {
  CLI_CommandInit();
  m_angle = 0;
  m_anchorX = m_anchorY = 0;
  // A selection of objects alone is something to register too.
  if (!HasParts()) {
    CLI_OutputMessage(1890);
    return 0;
  }
  CLI_OutputMessage(1891);
  return CLI_ResetSelect();
}

int CAD_GroupPartsComClass::LButtonDown(double x, double y) {
  if (!HasParts()) return 0;
  CLI_OutputMessage(1893);
  m_pressX = x, m_pressY = y;
  m_anchorX = m_anchorY = 0;
  CLI_SetFixPoint(x, y);
  return 0;
}

// A drag of more than a quarter of the part's size to one side puts the
// opposite edge (a corner when both) on the press point, judged in the
// turned frame of the part.
int CAD_GroupPartsComClass::LButtonDownMove(double x, double y) {
  if (!HasParts()) return 0;
  double cx, cy, x1, y1, x2, y2;
  CLI_GetCopyCenterRect(&cx, &cy, &x1, &y1, &x2, &y2);
  const double hw = (x2 - x1) / 2, hh = (y2 - y1) / 2;
  const double a = m_angle / 360.0 * kTwoPi;
  const double rx = m_pressX + (x - m_pressX) * std::cos(-a) - (y - m_pressY) * std::sin(-a);
  const double ry = m_pressY + (x - m_pressX) * std::sin(-a) + (y - m_pressY) * std::cos(-a);
  const double dx = rx < m_pressX - hw / 2 ? -hw : rx > m_pressX + hw / 2 ? hw : 0.0;
  const double dy = ry < m_pressY - hh / 2 ? -hh : ry > m_pressY + hh / 2 ? hh : 0.0;
  m_anchorX = dx * std::cos(a) - dy * std::sin(a);
  m_anchorY = dx * std::sin(a) + dy * std::cos(a);
  LButtonUpMove(m_pressX, m_pressY);
  return 1;
}

int CAD_GroupPartsComClass::LButtonUpMove(double x, double y) {
  if (!HasParts()) return 1;
  Transformed(PlacementAt(x, y, m_angle, m_anchorX, m_anchorY), -1);
  return 1;
}

LONG CAD_GroupPartsComClass::RegisterGroup() {
  // Without a layer to draw on nothing is pasted, no group is made and the
  // parts file is not saved.
  const short layer = CLI_GetDrawLayer();
  if (layer < 0 || CLI_SetCurLayer(layer) != 0) return -1;
  char name[] = "Group_Parts";
  const LONG group = CLI_CreateGroup(name);
  if (group < 0) return -1;
  Transformed(PlacementAt(m_pressX, m_pressY, m_angle, m_anchorX, m_anchorY), group);
  return group;
}

int PARTS_SetGroupPartAttr(LONG groupId) {
  const CAD_ElementKind* kind = ELM_FindKind(50);
  if (!kind) return -1;
  char name[31] = {}, maker[31] = {}, comment[101] = {};
  sjis::CopyBounded(name, sizeof name, g_name.c_str());
  sjis::CopyBounded(maker, sizeof maker, g_maker.c_str());
  sjis::CopyBounded(comment, sizeof comment, g_comment.c_str());
  std::vector<CLI_ObjectTypeAttrTag> attrs(kind->Attrs.size());
  for (size_t i = 0; i < kind->Attrs.size(); ++i) {
    const CAD_ElemAttrDef& d = kind->Attrs[i];
    CLI_ObjectTypeAttrTag& a = attrs[i];
    sjis::CopyBounded(a.Name, sizeof a.Name, d.Name);
    const char* value = "";
    if (i == 0)
      value = d.Default ? d.Default : "";
    else if (std::strcmp(d.Name, "部品名") == 0)
      value = name;
    else if (std::strcmp(d.Name, "メーカ名") == 0)
      value = maker;
    else if (std::strcmp(d.Name, "コメント") == 0)
      value = comment;
    sjis::CopyBounded(a.Value, sizeof a.Value, value);
    a.CopyFlag = d.Copy, a.MaskFlag = d.NoEdit, a.SeqFlag = d.Numbering;
  }
  return CLI_SetGroupAttr(groupId, static_cast<int>(attrs.size()), attrs.data());
}

int CAD_GroupPartsComClass::SaveGroupPartsFile() {
  const LONG window = API_ViewWindowId();
  CAD_WindowData* w = window > 0 ? FileWindowList.FindWindow(window) : nullptr;
  if (!w) return -1;
  FileWindowList.SetCurWindow(window);
  FileWindowList.SetCurFile(w->GetFileId());
  CAD_FileData* f = CurFile;
  if (!f) return -1;
  char path[1024] = {};
  f->GetFileName(path);
  CAD_ProjectInfo info;
  f->GetInfo(&info);
  const CAD_ProjectInfo old = info;
  SYSTEMTIME t{};
  GetLocalTime(&t);
  std::snprintf(info.Date, sizeof info.Date, "%04d/%02d/%02d", t.wYear % 10000, t.wMonth % 100, t.wDay % 100);
  f->SetInfo(&info);
  HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  const bool saved = *path && f->SaveProjectFile(path) == 0;
  // The shared tables follow a parts file only once it is saved.
  std::string ext;
  if (const char* dot = sjis::FindLastChar(path, '.')) ext = dot;
  sjis::ToUpper(&ext[0]);
  if (saved && ext == ".KMP") {
    char set[MAX_PATH];
    QPR_PartsSettingPath(set, sizeof set, true);
    f->SaveSetFile(set);
  }
  SetCursor(cursor);
  if (saved) {
    CLI_SetEditFlag(0);
    return 0;
  }
  Exclamation("プロジェクト(データ)が保存できません。");
  f->SetInfo(&old);
  return -1;
}

int CAD_GroupPartsComClass::LButtonUp(double, double) {
  if (!HasParts()) return Cancel();
  if (PARTS_RunRegistDialog(MainHwnd())) {
    // Without a layer to draw on nothing is registered, and nothing saved.
    const LONG group = RegisterGroup();
    if (group >= 0) {
      PARTS_SetGroupPartAttr(group);
      SaveGroupPartsFile();
      CLI_CancelCommand(0);
    }
  }
  CLI_OutputMessage(1891);
  m_anchorX = m_anchorY = 0;
  return 1;
}

int PARTS_RunRegistDialog(HWND owner) {
  APP_DialogAccepted = 1;
  const INT_PTR r = DialogBoxParamA(App.Instance(RT_DIALOG, "LIBRARY_REGIST"), "LIBRARY_REGIST", owner, RegistProc, 0);
  return r == IDOK && APP_DialogAccepted ? 1 : 0;
}

int PARTS_StartGroupParts(int id) {
  // Copied before the start: the command it replaces lets the selection go.
  CLI_Copy2();
  return DRW_StartCommand(&GroupPartsCom, id);
}

namespace {
[[maybe_unused]] const bool g_groupHooked = (CMD_Hooks().startGroupParts = PARTS_StartGroupParts, true);
}  // namespace
