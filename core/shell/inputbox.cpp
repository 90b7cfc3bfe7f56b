#include "core/shell/inputbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "core/api/frame.h"
#include "core/classlib/numtext.h"
#include "core/commands/pickmodes.h"
#include "core/geometry/sge_split.h"
#include "core/shell/addons.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shellcontrol.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/imm.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"

APP_ShellBarsRec APP_ShellBars;
int32_t APP_ParamStartField = 0;
char APP_ParamLabels[APP_PARAM_COUNT][APP_PARAM_LABEL_MAX + 1] = {};

namespace {

constexpr int kTextMax = 100;

std::set<int>& CheckedButtons() {
  static std::set<int> checked;
  return checked;
}

// The ten fields in focus order.
HWND Field(int index) {
  if (index < 0 || index >= APP_INPUT_FIELDS) return nullptr;
  if (index < 4) return APP_ShellBars.positionBox ? GetDlgItem(APP_ShellBars.positionBox, IDC_POS_X + index) : nullptr;
  return APP_ShellBars.paramBox ? GetDlgItem(APP_ShellBars.paramBox, IDC_PARAM_1 + index - 4) : nullptr;
}

int FocusedField() {
  HWND focus = GetFocus();
  if (!focus) return -1;
  for (int i = 0; i < APP_INPUT_FIELDS; ++i)
    if (Field(i) == focus) return i;
  return -1;
}

bool Usable(int index) {
  HWND f = Field(index);
  return f && IsWindowEnabled(f);
}

// Sets a field's text only when it differs from what the field shows.
void SetIfChanged(HWND field, const char* text, int readMax) {
  if (!field) return;
  char now[kTextMax + 1] = "";
  GetWindowTextA(field, now, readMax + 1);
  if (std::strcmp(now, text) != 0) SetWindowTextA(field, text);
}

double ReadNumber(HWND field) {
  char text[kTextMax + 1] = "";
  if (field) GetWindowTextA(field, text, sizeof text);
  return std::atof(text);
}

const char* ZoneText(int zone) {
  switch (zone) {
    case 4: return "標準表示をします。(Home)";
    case 5: return "全体表示をします。(Ctrl+Home)";
    case 6: return "拡大します。(PageUp)";
    case 7: return "矩形を指定して拡大します。(Ctrl+F2)";
    case 8: return "縮小します。(PageDown)";
    case 9: return "再描画します。(Ctrl+2)";
    case 10: return "表示を元に戻します。";
    case 11: return "同じ作図ウインドウを開きます。(Ctrl+1)";
    case 12: return "左へスクロールします。(←)";
    case 13: return "右へスクロールします。(→)";
    case 14: return "上へスクロールします。(↑)";
    case 15: return "下へスクロールします。(↓)";
    case 16: return "左上へスクロールします。";
    case 17: return "左下へスクロールします。";
    case 18: return "右上へスクロールします。";
    case 19: return "右下へスクロールします。";
    case 20: return "描画を中断します。";
    case 21:
      return ZoomRectCom.m_count ? "［矩形拡大］矩形の対角点を指定してください。"
                                 : "［矩形拡大］矩形の１点を指定してください。";
    default: return "";
  }
}

// A folder path that removing could take far beyond what a caller meant:
// nothing, a path that is not absolute ("C:" and "a\b" name folders by the
// current directory), a drive's root or the Linux root.
bool IsUnsafeFolder(const char* folder, const std::string& linux) {
  if (!folder || !folder[0] || linux.empty()) return true;
  bool absolute = (std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':' &&
                   (folder[2] == '\\' || folder[2] == '/')) ||
                  folder[0] == '\\' || folder[0] == '/';
  if (!absolute) return true;
  std::string p = linux;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p == "/") return true;
  winpath::LinuxPath lp;
  return winpath::ToLinux(folder, lp) != 0 || lp.isRoot;
}

// Removes the entries below an open folder, then nothing else: links are
// removed as links, folders are entered without following a link.
void RemoveBelow(int dirFd, int depth) {
  if (depth > 256) return;
  DIR* d = fdopendir(dirFd);
  if (!d) {
    close(dirFd);
    return;
  }
  while (struct dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // A read-only folder is opened for removing its files all the same.
      fchmodat(dirfd(d), e->d_name, st.st_mode | S_IRWXU, 0);
      int sub = openat(dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
      if (sub >= 0) RemoveBelow(sub, depth + 1);
      unlinkat(dirfd(d), e->d_name, AT_REMOVEDIR);
    } else {
      unlinkat(dirfd(d), e->d_name, 0);
    }
  }
  closedir(d);
}

}  // namespace

int APP_IsParamFieldFocused() { return APP_GetView() && FocusedField() >= 0 ? 1 : 0; }

int APP_IsButtonChecked(int id) { return CheckedButtons().count(id) ? 1 : 0; }

void APP_CloseInputMethod() {
  HWND focus = GetFocus();
  if (!focus) return;
  HIMC imc = ImmGetContext(focus);
  if (!imc) return;
  ImmSetOpenStatus(imc, FALSE);
  ImmReleaseContext(focus, imc);
}

// ----- Zone hints ---------------------------------------------------------------

void CAD_ShellControl::ShowZoneTip(int zone) {
  // The drawing area, with or without a command's cursor (zone 0 when no
  // command runs), keeps the requested prompt ("コマンドを選択してください。"
  // after a command's end); an empty line would leave the person without it.
  if (zone >= 0 && zone <= 3) {
    OutputPrompt(nullptr);
    return;
  }
  const char* text = ZoneText(zone);
  if (std::strcmp(text, m_shownPrompt) == 0) return;
  sjis::CopyBounded(m_shownPrompt, sizeof m_shownPrompt, text);
  if (LineShown) LineShown(1, m_shownPrompt);
}

// ----- Positioning box ------------------------------------------------------------

void CAD_ShellControl::SetPositionValues(double x, double y, double dx, double dy) {
  if (!APP_ShellBars.positionBox) return;
  const double values[4] = {x, y, SGE_RoundOff1_02(dx, 4), SGE_RoundOff1_02(dy, 4)};
  for (int i = 0; i < 4; ++i) SetIfChanged(Field(i), strd(values[i], 0), kTextMax);
}

void CAD_ShellControl::ClearPositionValues() {
  for (int i = 0; i < 4; ++i)
    if (HWND f = Field(i)) SetWindowTextA(f, "");
}

void CAD_ShellControl::GetPositionValues(double* x, double* y, double* dx, double* dy, int) {
  double v[4];
  for (int i = 0; i < 4; ++i) v[i] = ReadNumber(Field(i));
  switch (FocusedField()) {
    case 0: v[2] = v[0] - FixPoint.X; break;
    case 1: v[3] = v[1] - FixPoint.Y; break;
    case 2: v[0] = v[2] + FixPoint.X; break;
    case 3: v[1] = v[3] + FixPoint.Y; break;
    default: break;
  }
  if (x) *x = v[0];
  if (y) *y = v[1];
  if (dx) *dx = v[2];
  if (dy) *dy = v[3];
}

void CAD_ShellControl::EnablePositionBox(int enable) {
  HWND box = APP_ShellBars.positionBox;
  if (!box) return;
  int focused = FocusedField();
  if (focused >= 0 && focused < 4) SetFocus(box);
  if (!enable) ClearPositionValues();
  for (int i = 0; i < 4; ++i) {
    if (HWND label = GetDlgItem(box, IDC_POS_LABEL_X + i)) EnableWindow(label, enable ? TRUE : FALSE);
    if (HWND f = Field(i)) ShowWindow(f, SW_SHOW);
  }
}

// ----- Parameter box --------------------------------------------------------------

void CAD_ShellControl::SetParamLabels(char* labels[6], int count, int show) {
  HWND box = APP_ShellBars.paramBox;
  for (int i = 0; i < APP_PARAM_COUNT; ++i) {
    APP_ParamLabels[i][0] = '\0';
    if (box)
      if (HWND label = GetDlgItem(box, IDC_PARAM_LABEL_1 + i)) EnableWindow(label, FALSE);
  }
  for (int i = 0; show && labels && i < APP_PARAM_COUNT && i < count; ++i) {
    if (!labels[i]) continue;
    sjis::CopyBounded(APP_ParamLabels[i], sizeof APP_ParamLabels[i], labels[i]);
    if (box)
      if (HWND label = GetDlgItem(box, IDC_PARAM_LABEL_1 + i)) EnableWindow(label, TRUE);
  }
  for (int i = 0; box && i < APP_PARAM_COUNT; ++i)
    if (HWND label = GetDlgItem(box, IDC_PARAM_LABEL_1 + i)) SetWindowTextA(label, APP_ParamLabels[i]);
}

void CAD_ShellControl::SetParamMask(char* labels[6], int flags[10], int count) {
  for (int i = 0; i < APP_PARAM_COUNT; ++i) {
    HWND f = Field(4 + i);
    if (!f) continue;
    SetWindowTextA(f, "");
    ShowWindow(f, SW_HIDE);
    EnableWindow(f, FALSE);
  }
  for (int i = 0; labels && i < count && i < APP_PARAM_COUNT; ++i) {
    HWND f = Field(4 + i);
    if (!f || !labels[i]) continue;
    ShowWindow(f, SW_SHOW);
    if (!flags || flags[i] == 0) EnableWindow(f, TRUE);
  }
}

void CAD_ShellControl::SetParamValues(double values[6], int show) {
  for (int i = 0; i < APP_PARAM_COUNT; ++i) {
    HWND f = Field(4 + i);
    if (!f) continue;
    if (!show) {
      SetWindowTextA(f, "");
      continue;
    }
    if (!APP_ParamLabels[i][0] || !values) continue;
    char text[64];
    sjis::CopyBounded(text, sizeof text, strd(values[i], 0));
    APP_TruncateDecimals(text, 2);
    SetIfChanged(f, text, kTextMax - 1);
  }
}

void CAD_ShellControl::ReadParamValues(double values[6]) {
  if (!values) return;
  for (int i = 0; i < APP_PARAM_COUNT; ++i)
    if (Usable(4 + i)) values[i] = ReadNumber(Field(4 + i));
}

void CAD_ShellControl::ClearParamFlags(int flags[10]) {
  if (flags) std::memset(flags, 0, sizeof(int) * APP_INPUT_FIELDS);
}

void CAD_ShellControl::MoveInputFocus(int direction) {
  if (!APP_GetView()) return;
  int start = APP_ParamStartField >= 0 && APP_ParamStartField < APP_INPUT_FIELDS ? APP_ParamStartField : 0;
  int at = FocusedField();
  int to = -1;
  if (at < 0) {
    to = Usable(4) ? 4 : start;
  } else if (direction > 0) {
    for (int i = at + 1; i < APP_INPUT_FIELDS && to < 0; ++i)
      if (Usable(i)) to = i;
    if (to < 0) to = start;
  } else {
    for (int i = at - 1; i >= 0 && to < 0; --i)
      if (Usable(i)) to = i;
    for (int i = APP_INPUT_FIELDS - 1; i >= 0 && to < 0; --i)
      if (Usable(i)) to = i;
  }
  if (HWND f = Field(to)) SetFocus(f);
}

// ----- Bars and menus ------------------------------------------------------------

void CAD_ShellControl::RefreshPlanLayerBar(int) {
  const bool view = APP_GetView() != nullptr;
  if (view) {
    // The boxes show the plans and layers of the drawing view's project;
    // the bar fills them through the slot it enters when it is made.
    CLI_SetCurProject(0);
    APP_RefillPlanLayerBar();
  }
  HWND bar = APP_ShellBars.planLayerBar;
  if (!bar) return;
  HWND plans = GetDlgItem(bar, 1635), layers = GetDlgItem(bar, 1636);
  for (HWND box : {plans, layers}) {
    if (!box) continue;
    if (!view) SendMessageA(box, CB_RESETCONTENT, 0, 0);
    EnableWindow(box, view ? TRUE : FALSE);
  }
}

void CAD_ShellControl::RefreshLStyleCombo() {
  if (StyleComboRefresh) StyleComboRefresh(1);
}
void CAD_ShellControl::RefreshFontCombo() {
  if (StyleComboRefresh) StyleComboRefresh(2);
}
void CAD_ShellControl::RefreshColorCombo() {
  if (StyleComboRefresh) StyleComboRefresh(3);
}
void CAD_ShellControl::RefreshPatternCombo() {
  if (StyleComboRefresh) StyleComboRefresh(4);
}

void CAD_ShellControl::CheckCommand(int id, int check) {
  if (APP_ShellBars.mainMenu)
    CheckMenuItem(APP_ShellBars.mainMenu, static_cast<UINT>(id), MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
  if (check)
    CheckedButtons().insert(id);
  else
    CheckedButtons().erase(id);
  // The button of the id in the three command bars; a bar without one is unaffected.
  if (CMainFrame* f = APP_GetMainFrame())
    for (CCommandToolBar* bar :
         {static_cast<CCommandToolBar*>(&f->m_mainBar), static_cast<CCommandToolBar*>(&f->m_coordinateBox),
          static_cast<CCommandToolBar*>(&f->m_personalBox)})
      if (bar->m_hWnd && bar->CommandToIndex(static_cast<UINT>(id)) >= 0)
        bar->CheckButton(static_cast<UINT>(id), check);
}

void CAD_ShellControl::EnableCommand(int id, int enable) {
  if (APP_ShellBars.mainMenu)
    EnableMenuItem(APP_ShellBars.mainMenu, static_cast<UINT>(id), MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

int CAD_ShellControl::IsMenuChecked(int id) {
  if (!APP_ShellBars.mainMenu) return 0;
  UINT state = GetMenuState(APP_ShellBars.mainMenu, static_cast<UINT>(id), MF_BYCOMMAND);
  return state != UINT(-1) && (state & MF_CHECKED) ? 1 : 0;
}

int CAD_ShellControl::IsMenuEnabled(int id) {
  if (!APP_ShellBars.mainMenu) return 1;
  UINT state = GetMenuState(APP_ShellBars.mainMenu, static_cast<UINT>(id), MF_BYCOMMAND);
  return state != UINT(-1) && (state & MF_GRAYED) ? 0 : 1;
}

// ----- File utilities --------------------------------------------------------------

int CAD_ShellControl::RemoveFolderTree(const char* folder) {
  std::string linux = folder ? winpath::LinuxOf(folder) : std::string();
  if (IsUnsafeFolder(folder, linux)) return 1;
  struct stat st;
  // The folder itself must be a folder, not a link to one.
  if (lstat(linux.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 1;
  int fd = open(linux.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd >= 0) RemoveBelow(fd, 0);
  rmdir(linux.c_str());
  return 1;
}

int CAD_ShellControl::RemoveMatchingFiles(const char* pattern) {
  if (!pattern || !pattern[0]) return 1;
  const char* slash = sjis::FindLastChar(pattern, '\\');
  std::string folder = slash ? std::string(pattern, slash + 1) : std::string();
  std::string names = slash ? std::string(slash + 1) : std::string(pattern);
  std::string linux = winpath::LinuxOf(folder.c_str());
  if (folder.empty() || IsUnsafeFolder(folder.c_str(), linux)) return 1;
  DIR* d = opendir(linux.c_str());
  if (!d) return 1;
  while (struct dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::string name = winpath::ToWindows(linux + "/" + e->d_name);
    const char* last = sjis::FindLastChar(name.c_str(), '\\');
    if (!winpath::MatchPattern(names.c_str(), last ? last + 1 : name.c_str())) continue;
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
      unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
  rmdir(linux.c_str());
  return 1;
}

int CAD_ShellControl::PathExists(char* path, int mode) {
  if (!path) return -1;
  size_t n = std::strlen(path);
  // The folder part follows the drive and runs to the last backslash: "\"
  // alone (a drive's root) keeps its backslash.
  const char* folder = n >= 2 && path[1] == ':' ? path + 2 : path;
  const char* last = n ? sjis::FindLastChar(path, '\\') : nullptr;
  if (last && last == path + n - 1 && last - folder + 1 >= 2) path[n - 1] = '\0';
  std::string linux = winpath::LinuxOf(path);
  if (linux.empty()) return -1;
  int how = F_OK;
  if (mode & 2) how |= W_OK;
  if (mode & 4) how |= R_OK;
  return access(linux.c_str(), how) == 0 ? 0 : -1;
}
