#include "core/io/filedialog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/api/hooks.h"
#include "core/api/info.h"
#include "core/api/shellsvc.h"
#include "core/api/state.h"
#include "core/classlib/app.h"
#include "core/classlib/bmpfile.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/io/archiver.h"
#include "core/io/lists/filehelpers.h"
#include "core/io/output/fileoutput.h"
#include "core/io/thumblist.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/user/commdlg.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/folderdlg.h"
#include "platform/user/msgbox.h"
#include "platform/user/toolbar.h"
#include "platform/user/treeview.h"

FileDialogSettings FileDialogs;

namespace {

// Copies text into the column of line from..to (0-based, to exclusive):
// at most to - from - 1 bytes, the rest blanks; a lead byte left as the
// last kept byte becomes a blank.
void Column(char* line, size_t from, size_t to, const char* text, size_t size) {
  const size_t keep = to - from - 1;
  size_t n = text ? strnlen(text, size) : 0;
  if (n > keep) n = keep;
  std::memset(line + from, ' ', to - from);
  std::memcpy(line + from, text, n);
  // Only a lead byte that starts a character (not a trail byte) is cut.
  for (size_t i = 0; i < n;) {
    if (sjis::IsLead(text[i])) {
      if (i + 1 >= n) line[from + i] = ' ';
      i += 2;
    } else {
      ++i;
    }
  }
}

}  // namespace

void FILE_FormatProjectLine(const CAD_ProjectInfo& info, char* out) {
  Column(out, 0, 61, info.Name, sizeof info.Name);
  Column(out, 61, 92, info.Comment, sizeof info.Comment);
  out[92] = '\0';
}

void FILE_GetShortFolderLabel(const char* folder, char* out, size_t size) {
  if (!folder || !out || !size) return;
  std::string f = folder;
  if (f.empty() || f.back() != '\\') f += '\\';
  std::string drive;
  if (f.size() >= 2 && f[1] == ':' && !sjis::IsLead(f[0])) {
    drive = f.substr(0, 2);
    f = f.substr(2);
  }
  // Leading folders give way to "\..." (counted in characters).
  auto chars = [](const std::string& t) {
    size_t n = 0;
    for (const char* p = t.c_str(); *p; p = sjis::Next(p)) ++n;
    return n;
  };
  while (chars(f) > 59) {
    const bool cut = f.compare(0, 4, "\\...") == 0;
    const int want = cut ? 2 : 1;
    int seen = 0;
    size_t at = std::string::npos;
    for (const char* p = f.c_str() + 1; *p; p = sjis::Next(p))
      if (*p == '\\' && ++seen == want) {
        at = static_cast<size_t>(p - f.c_str());
        break;
      }
    if (at == std::string::npos) break;
    f = "\\..." + f.substr(at);
  }
  std::string label = drive + f;
  if (f.size() > 1) label.pop_back();
  sjis::CopyBounded(out, size, label.c_str());
}

void FileDialogSettings::SetInitialFolder(const char* folder) { m_initialFolder = folder ? folder : ""; }

void FileDialogSettings::SetFilter(const char* given, int index) {
  // A copy first: the text may be this object's own (GetFilterText).
  const std::string text = given ? given : "";
  const char* filter = text.c_str();
  m_filter.clear();
  m_filterText.clear();
  m_filterIndex = 0;
  if (!filter || !*filter) return;
  m_filterText = filter;
  const size_t n = std::strlen(filter);
  const char separator = filter[n - 1];
  m_filter.assign(filter, filter + n);
  // Two terminators end the list.
  m_filter.push_back('\0');
  m_filter.push_back('\0');
  // Only whole characters: a double-byte character's trail byte may look
  // like the separator.
  for (size_t i = 0; i < n;) {
    const size_t step = std::max<size_t>(1, sjis::CharLen(m_filter.data() + i));
    if (m_filter[i] == separator) m_filter[i] = '\0';
    i += step;
  }
  m_filterIndex = index;
}

void FileDialogSettings::SetFileName(const char* path) { m_fileName = path ? path : ""; }

void FileDialogSettings::RegisterFileType(const char* name, const char* pattern, CAD_FileReader reader,
                                          CAD_FileWriter writer, int flag) {
  CAD_FileTypeStruct t{};
  t.Flag = flag;
  sjis::CopyBounded(t.Name, sizeof t.Name, name ? name : "");
  sjis::CopyBounded(t.Pattern, sizeof t.Pattern, pattern ? pattern : "");
  std::memcpy(t.PatternUpper, t.Pattern, sizeof t.Pattern);
  sjis::ToUpper(t.PatternUpper);
  t.Reader = reader;
  t.Writer = writer;
  m_types.push_back(t);
}

int FileDialogSettings::FileExists(const char* path) const {
  return path && *path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}
int FileDialogSettings::DeleteFile(const char* path) { return path && *path && DeleteFileA(path) ? 1 : 0; }

const CAD_FileTypeStruct* FileDialogSettings::GetFileType(int i) const {
  return i >= 0 && i < CountFileTypes() ? &m_types[static_cast<size_t>(i)] : nullptr;
}

namespace {

enum class Listed { Reader, Writer, Flag };

// The system's own text, then every registered type that qualifies.
std::string Built(const std::vector<CAD_FileTypeStruct>& types, const char* fixed, Listed which) {
  std::string f = fixed;
  for (const CAD_FileTypeStruct& t : types) {
    const bool take = which == Listed::Reader   ? t.Reader != nullptr
                      : which == Listed::Writer ? t.Writer != nullptr
                                                : t.Flag != 0;
    if (take) f += std::string(t.Name) + "(" + t.Pattern + ")|" + t.Pattern + "|";
  }
  return f;
}

void CopyOut(const std::string& text, char* out, size_t size) {
  if (out && size) sjis::CopyBounded(out, size, text.c_str());
}

const char kOpenNew[] =
    "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)|*.kmd;*.kmd2;*.kmc|ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙ(*.kmt)|*.kmt|部品ﾌｧｲﾙ(*.kmp)|*.kmp|"
    "ｱｰｶｲﾌﾞﾌｧｲﾙ(*.*)|*.*|";
const char kOpenOld[] = "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)|*.kmd;*.kmc|ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙ(*.kmt)|*.kmt|部品ﾌｧｲﾙ(*.kmp)|*.kmp|";
const char kListOpenOld[] = "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)|*.kmd;*.kmc|部品ﾌｧｲﾙ(*.kmp)|*.kmp|";
const char kNetOpen[] =
    "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)|*.kmd;*.kmd2;*.kmc|部品ﾌｧｲﾙ(*.kmp)|*.kmp|ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙ(*.kmt)|*.kmt|";
const char kNetSave[] =
    "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmc;*.kmd;*.kmd2)|*.kmc;*.kmd;*.kmd2|部品ﾌｧｲﾙ(*.kmp)|*.kmp|ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙ(*.kmt)|*.kmt|";
const char kSave[] =
    "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmc)|*.kmc|ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd)|*.kmd|ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd2)|*.kmd2|"
    "ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙ(*.kmt)|*.kmt|部品ﾌｧｲﾙ(*.kmp)|*.kmp|";
const char kProjectNew[] = "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)|*.kmd;*.kmd2;*.kmc|部品ﾌｧｲﾙ(*.kmp)|*.kmp|";
const char kProjectOld[] = "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)|*.kmd;*.kmc|部品ﾌｧｲﾙ(*.kmp)|*.kmp|";
const char kReferenceNew[] = "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)|*.kmd;*.kmd2;*.kmc|ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙ(*.kmt)|*.kmt|";
const char kReferenceOld[] = "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)|*.kmd;*.kmc|ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙ(*.kmt)|*.kmt|";

bool NewShell() { return APP_ShellType == 1; }

}  // namespace

std::string FileDialogSettings::OpenFilterText() const {
  return Built(m_types, NewShell() ? kOpenNew : kOpenOld, Listed::Reader);
}
std::string FileDialogSettings::SaveFilterText() const { return Built(m_types, kSave, Listed::Writer); }
void FileDialogSettings::SetOpenFilter() { SetFilter(OpenFilterText().c_str(), LoadFilterIndex); }
void FileDialogSettings::SetSaveFilter() { SetFilter(SaveFilterText().c_str(), SaveFilterIndex); }
void FileDialogSettings::SetProjectFilter() {
  SetFilter(Built(m_types, NewShell() ? kProjectNew : kProjectOld, Listed::Flag).c_str(), 1);
}
void FileDialogSettings::SetReferenceFilter() { SetFilter(NewShell() ? kReferenceNew : kReferenceOld, 1); }
void FileDialogSettings::GetOpenFilterText(char* out, size_t size) const {
  CopyOut(Built(m_types, NewShell() ? kOpenNew : kListOpenOld, Listed::Reader), out, size);
}
void FileDialogSettings::BuildNetFilter(char* out, size_t size) const {
  CopyOut(Built(m_types, kNetOpen, Listed::Reader), out, size);
}
void FileDialogSettings::BuildNetSaveFilter(char* out, size_t size) const {
  CopyOut(Built(m_types, kNetSave, Listed::Writer), out, size);
}

const CAD_FileTypeStruct* FileDialogSettings::Find(const char* ext, bool reader) const {
  if (!ext || ext[0] != '.' || !ext[1]) return nullptr;
  std::string up = ext;
  sjis::ToUpper(&up[0]);
  // A longer extension than the pattern's field holds finds nothing.
  if (up.size() >= sizeof(CAD_FileTypeStruct::PatternUpper)) return nullptr;
  for (const CAD_FileTypeStruct& t : m_types) {
    if (reader ? !t.Reader : !t.Writer) continue;
    if (std::strstr(t.PatternUpper, up.c_str())) return &t;
  }
  return nullptr;
}

CAD_FileReader FileDialogSettings::FindReader(const char* ext) const {
  const CAD_FileTypeStruct* t = Find(ext, true);
  return t ? t->Reader : nullptr;
}

CAD_FileWriter FileDialogSettings::FindWriter(const char* ext) const {
  const CAD_FileTypeStruct* t = Find(ext, false);
  return t ? t->Writer : nullptr;
}

// ---- The message filter of the dialogs --------------------------------------------

int FDLG_FilterMessage(int code, const MSG* m) {
  if (code != MSGF_DIALOGBOX || !m) return 0;
  const int menu = CLI_GetMenuNo();
  auto help = [] {
    // A plug-in's help comes first; the shell's context help when none showed any.
    APP_HelpOpened = 0;
    API_CallCustmHook("TKMD_CustmHelp");
    if (!APP_HelpOpened) API_ShowContextHelp();
  };
  switch (m->message) {
    case WM_KEYDOWN:
      if (m->wParam == VK_F1) return help(), 1;
      return 0;
    case WM_KEYUP: return m->wParam == VK_DELETE || m->wParam == VK_F1 ? 1 : 0;
    case WM_NCLBUTTONDOWN: return m->wParam == HTHELP ? 1 : 0;
    case WM_NCLBUTTONUP:
      if (m->wParam == HTHELP) return help(), 1;
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      // No context menus in the file dialogs.
      for (int id : {102, 107, 108, 135, 151, 152})
        if (menu == id) return 1;
      return 0;
  }
  return 0;
}

LRESULT CALLBACK FDLG_MsgFilterProc(int code, WPARAM wp, LPARAM lp) {
  if (code >= 0 && FDLG_FilterMessage(code, reinterpret_cast<const MSG*>(lp))) return 1;
  return CallNextHookEx(nullptr, code, wp, lp);
}

// ---- The newer shell's project dialogs ----------------------------------------------

namespace {

enum {
  kThumbnail = 2000,
  kPlanTree = 2001,
  kProjectName = 2003,
  kComment = 2005,
  kArchive = 2033,
  kViewer = 2034,
};
constexpr char kPanel[] = "IDD_CUSTM_FILE";
constexpr char kArchiveType[] = "ｱｰｶｲﾌﾞﾌｧｲﾙ(*.*)";
constexpr int kThumbWidth = 200, kThumbHeight = 120;

std::string UpperExtension(const std::string& path) {
  const char* name = sjis::FindLastChar(path.c_str(), '\\');
  const char* dot = sjis::FindLastChar(name ? name : path.c_str(), '.');
  if (!dot) return std::string();
  std::string ext = dot;
  sjis::ToUpper(&ext[0]);
  return ext;
}

bool HasThumbnailKind(const std::string& ext) {
  return ext == ".KMD" || ext == ".KMC" || ext == ".KMD2" || ext == ".KMT";
}

// The picture of the panel: the thumbnail when it is a readable BMP of
// exactly 200 x 120, else "FILE_NOT2". The static's previous picture goes.
void ShowThumbnail(HWND panel, const std::string& path) {
  HBITMAP picture = nullptr;
  const std::string ext = UpperExtension(path);
  if (HasThumbnailKind(ext)) {
    std::string bmp = path.substr(0, path.size() - ext.size()) + ".BMP";
    C_BMPFILE file;
    if (file.ReadBmpFile(bmp.c_str()) && file.BitmapWidth() == kThumbWidth && file.BitmapHeight() == kThumbHeight) {
      // A bitmap of the static's own, drawn from the file's picture.
      HDC screen = GetDC(nullptr);
      HDC mem = CreateCompatibleDC(screen);
      picture = mem ? CreateCompatibleBitmap(screen, kThumbWidth, kThumbHeight) : nullptr;
      if (picture) {
        HGDIOBJ old = SelectObject(mem, picture);
        if (!file.StretchDIBits(mem, 0, 0, kThumbWidth, kThumbHeight)) {
          SelectObject(mem, old);
          DeleteObject(picture);
          picture = nullptr;
        } else {
          SelectObject(mem, old);
        }
      }
      if (mem) DeleteDC(mem);
      ReleaseDC(nullptr, screen);
    }
  }
  if (!picture) picture = LoadBitmapA(App.Instance(), "FILE_NOT2");
  HGDIOBJ old = reinterpret_cast<HGDIOBJ>(
      SendDlgItemMessageA(panel, kThumbnail, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture)));
  if (old && old != picture) DeleteObject(old);
  RedrawWindow(GetDlgItem(panel, kThumbnail), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// The project's name, comment and plans with their layers (the management
// plan and layer left out); all empty when its information cannot be read.
void ShowInformation(HWND panel, const std::string& path) {
  HWND tree = GetDlgItem(panel, kPlanTree);
  TreeView_DeleteAllItems(tree);
  std::string arg = path;
  if (path.empty() || CLI_InfoLoad(&arg[0]) != 0) {
    SetDlgItemTextA(panel, kProjectName, "");
    SetDlgItemTextA(panel, kComment, "");
    return;
  }
  char name[64] = {}, comment[104] = {};
  CLI_InfoGetProjectName(name);
  CLI_InfoGetProjectComment(comment);
  auto add = [tree](HTREEITEM parent, const std::string& text) {
    TVINSERTSTRUCTA is{};
    is.hParent = parent;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT;
    is.item.pszText = const_cast<char*>(text.c_str());
    return TreeView_InsertItem(tree, &is);
  };
  // The project at the root, its plans under it, their layers under them.
  HTREEITEM root = add(TVI_ROOT, name);
  for (int i = 0; i < CLI_InfoCountPlan(); ++i) {
    CLI_PlanStruct plan{};
    if (CLI_InfoGetPlan(&plan, i) != 0) continue;
    std::string planName(plan.Name, strnlen(plan.Name, sizeof plan.Name));
    if (planName == "!#$%&管理用図面&%$#!") continue;
    HTREEITEM item = add(root, planName);
    const short id = CLI_InfoGetPlanId(i);
    for (LONG n = 0; n < CLI_InfoCountLayer(id); ++n) {
      CLI_LayerStruct layer{};
      if (CLI_InfoGetLayer(id, &layer, n) != 0) continue;
      std::string layerName(layer.Name, strnlen(layer.Name, sizeof layer.Name));
      if (layerName != "!#$%&管理用レイヤ&%$#!") add(item, layerName);
    }
  }
  TreeView_Expand(tree, root, TVE_EXPAND);
  EnableWindow(tree, TRUE);
  SetDlgItemTextA(panel, kProjectName, name);
  SetDlgItemTextA(panel, kComment, comment);
}

// The selected file of the dialog, upper-cased as the preview reads it.
std::string Selected(HWND panel) {
  char path[MAX_PATH] = {};
  SendMessageA(GetParent(panel), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
  sjis::ToUpper(path);
  return path;
}

void Preview(HWND panel) {
  const std::string path = Selected(panel);
  ShowInformation(panel, path);
  ShowThumbnail(panel, path);
}

UINT Notification(LPARAM lp) { return reinterpret_cast<NMHDR*>(lp)->code; }

// The common dialog's own controls.
enum {
  kTypeLabel = 0x441,
  kNameLabel = 0x442,
  kListArea = 0x460,
  kTypeCombo = 0x470,
  kNameBox = 0x480,
  kCommentLabel = 2004,
};

RECT ScreenRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

// Adds the offsets to a control's place in its window's client area.
void MoveControl(HWND window, int id, int dx, int dy) {
  HWND c = GetDlgItem(window, id);
  if (!c) return;
  RECT r = ScreenRect(c);
  POINT at{r.left, r.top};
  ScreenToClient(window, &at);
  SetWindowPos(c, nullptr, at.x + dx, at.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The panel below the list: the dialog and the list area 30 taller, the
// panel's controls moved under the list, the dialog's buttons and fields
// under the panel.
void LayoutPanel(HWND panel) {
  HWND dialog = GetParent(panel);
  HWND list = GetDlgItem(dialog, kListArea);
  if (!dialog || !list) return;
  RECT d = ScreenRect(dialog);
  SetWindowPos(dialog, nullptr, 0, 0, d.right - d.left, d.bottom - d.top + 30,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT l = ScreenRect(list);
  SetWindowPos(list, nullptr, 0, 0, l.right - l.left, l.bottom - l.top + 30,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  l = ScreenRect(list);
  POINT listAt{l.left, l.top};
  ScreenToClient(dialog, &listAt);
  HWND thumb = GetDlgItem(panel, kThumbnail);
  if (!thumb) return;
  const int dy = static_cast<int>(l.bottom - ScreenRect(thumb).top + 5);
  for (int id : {2000, 2001, 2002, 2003, 2004, 2005, 2033, 2034}) MoveControl(panel, id, listAt.x, dy);
  HWND comment = GetDlgItem(panel, kCommentLabel);
  if (!comment) return;
  const int below = static_cast<int>(ScreenRect(comment).bottom - l.bottom + 60);
  for (int id : {int{IDOK}, int{IDCANCEL}, int{kTypeLabel}, int{kTypeCombo}, int{kNameLabel}, int{kNameBox}})
    MoveControl(dialog, id, 0, below);
}

// The list button added to the dialog's tool bar, and the projects of the
// folder shown that the thumbnail list offers.
constexpr int kListButton = 51;
HWND g_toolBar = nullptr;
bool g_toolBarSought = false;

// The dialog's tool bar: from the file list's last sibling backwards, the
// first tool bar. Unless findOnly, the details view is chosen, the list
// button added for the commands that open a project (its commands go to
// the panel) and the new-folder button taken away.
void FDLG_FindToolBar(HWND panel, bool findOnly) {
  HWND dialog = GetParent(panel);
  g_toolBar = nullptr;
  HWND list = GetDlgItem(dialog, 0x461);
  for (HWND w = list ? GetWindow(list, GW_HWNDLAST) : nullptr; w; w = GetWindow(w, GW_HWNDPREV)) {
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (std::strcmp(cls, "ToolbarWindow32") == 0) {
      g_toolBar = w;
      break;
    }
  }
  if (!g_toolBar || findOnly) return;
  const LRESULT count = SendMessageA(g_toolBar, TB_BUTTONCOUNT, 0, 0);
  TBBUTTON last{};
  if (count > 0 && SendMessageA(g_toolBar, TB_GETBUTTON, count - 1, reinterpret_cast<LPARAM>(&last)))
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(last.idCommand, 0), reinterpret_cast<LPARAM>(g_toolBar));
  const int command = CLI_GetMenuNo();
  if (command == 102 || command == 151 || command == 152 || command == 107 || command == 135) {
    TBBUTTON add[2] = {};
    add[0].iBitmap = 8, add[0].fsStyle = TBSTYLE_SEP;
    add[1].iBitmap = 0, add[1].idCommand = kListButton, add[1].fsState = TBSTATE_ENABLED;
    SendMessageA(g_toolBar, TB_ADDBUTTONSA, 2, reinterpret_cast<LPARAM>(add));
    // The bar's commands reach the panel, whose hook runs the list.
    SendMessageA(g_toolBar, TB_SETPARENT, reinterpret_cast<WPARAM>(panel), 0);
  }
  const LRESULT n = SendMessageA(g_toolBar, TB_BUTTONCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    TBBUTTON b{};
    if (!SendMessageA(g_toolBar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b))) continue;
    if ((b.fsStyle & TBSTYLE_SEP) || b.iBitmap != 11) continue;
    SendMessageA(g_toolBar, TB_DELETEBUTTON, i, 0);
    TBBUTTON next{};
    if (SendMessageA(g_toolBar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&next)) && (next.fsStyle & TBSTYLE_SEP))
      SendMessageA(g_toolBar, TB_DELETEBUTTON, i, 0);
    break;
  }
}

// The project and template files of the folder shown under the chosen type.
void CollectProjectNames(HWND panel, const OPENFILENAMEA* ofn) {
  ProjectNameList.clear();
  char folder[MAX_PATH] = {};
  SendMessageA(GetParent(panel), CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
  if (!*folder) return;
  std::string patterns;
  const char* f = ofn ? ofn->lpstrFilter : nullptr;
  for (DWORD i = 1; f && *f; ++i) {
    f += std::strlen(f) + 1;
    if (i == (ofn->nFilterIndex ? ofn->nFilterIndex : 1)) patterns = f;
    f += std::strlen(f) + 1;
  }
  std::string up = patterns;
  sjis::ToUpper(&up[0]);
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((std::string(folder) + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string ext = UpperExtension(fd.cFileName);
    const bool shown =
        up.find("*.*") != std::string::npos || up.find("*" + ext + ";") != std::string::npos ||
        (up.size() >= ext.size() + 1 && up.compare(up.size() - ext.size() - 1, std::string::npos, "*" + ext) == 0);
    if (shown && HasThumbnailKind(ext)) ProjectNameList.push_back(std::string(folder) + "\\" + fd.cFileName);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  std::sort(ProjectNameList.begin(), ProjectNameList.end());
}

void SetListButton() {
  if (g_toolBar) SendMessageA(g_toolBar, TB_ENABLEBUTTON, kListButton, MAKELONG(ProjectNameList.empty() ? 0 : 1, 0));
}

// The list button: the thumbnail list over the folder's projects; a choice
// there is the dialog's choice.
void ShowProjectList(HWND panel) {
  HWND dialog = GetParent(panel);
  const int chosen = FILE_RunThumbList(dialog, ProjectNameList);
  if (chosen < 0 || static_cast<size_t>(chosen) >= ProjectNameList.size()) return;
  const std::string& file = ProjectNameList[static_cast<size_t>(chosen)];
  const char* slash = sjis::FindLastChar(file.c_str(), '\\');
  SetDlgItemTextA(dialog, kNameBox, slash ? slash + 1 : file.c_str());
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

bool IsFolder(const std::string& path) {
  DWORD a = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// OK follows the selection: the project open commands need one; the other
// commands' OK reads "開く" on a folder, else "削除" (108) or "実行", and
// with disableWhenNone goes grey while nothing is selected.
void UpdateOkButton(HWND panel, bool disableWhenNone) {
  HWND ok = GetDlgItem(GetParent(panel), IDOK);
  char path[MAX_PATH] = {};
  SendMessageA(GetParent(panel), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
  const bool selected = *path != '\0';
  const int command = CLI_GetMenuNo();
  if (command == 102 || command == 151 || command == 152) {
    EnableWindow(ok, selected ? TRUE : FALSE);
    return;
  }
  if (!selected) {
    if (disableWhenNone) EnableWindow(ok, FALSE);
    return;
  }
  SetWindowTextA(ok, IsFolder(path) ? "開く" : command == 108 ? "削除" : "実行");
  EnableWindow(ok, TRUE);
}

// The picture goes with the panel.
void DropPicture(HWND panel) {
  HGDIOBJ held = reinterpret_cast<HGDIOBJ>(SendDlgItemMessageA(panel, kThumbnail, STM_SETIMAGE, IMAGE_BITMAP, 0));
  if (held) DeleteObject(held);
}

UINT_PTR FDLG_OpenProjectHookProc(HWND panel, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) {
    DropPicture(panel);
    ProjectNameList.clear();
    g_toolBar = nullptr;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == kListButton) ShowProjectList(panel);
  if (msg == WM_NOTIFY) {
    const UINT code = Notification(lp);
    if (code == static_cast<UINT>(TTN_NEEDTEXTA) && reinterpret_cast<NMHDR*>(lp)->idFrom == kListButton) {
      static char tip[] = "一覧表の表示";
      reinterpret_cast<NMTTDISPINFOA*>(lp)->lpszText = tip;
      return 0;
    }
    HWND dialog = GetParent(panel);
    if (code == static_cast<UINT>(CDN_FOLDERCHANGE) || code == static_cast<UINT>(CDN_TYPECHANGE)) {
      if (!g_toolBarSought) FDLG_FindToolBar(panel, false);
      g_toolBarSought = true;
      CollectProjectNames(panel, reinterpret_cast<OFNOTIFYA*>(lp)->lpOFN);
      SetListButton();
    }
    if (code == static_cast<UINT>(CDN_INITDONE)) {
      g_toolBarSought = false;
      ProjectNameList.clear();
      // A project is chosen in the list: the name box goes.
      ShowWindow(GetDlgItem(dialog, kNameBox), SW_HIDE);
      ShowWindow(GetDlgItem(dialog, kNameLabel), SW_HIDE);
      const int command = CLI_GetMenuNo();
      if (command == 151 || command == 152) SetDlgItemTextA(dialog, IDOK, "実行");
      EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
      LayoutPanel(panel);
      ShowThumbnail(panel, std::string());
      // The open offers no archive options.
      EnableWindow(GetDlgItem(panel, kArchive), FALSE);
      EnableWindow(GetDlgItem(panel, kViewer), FALSE);
    } else if (code == static_cast<UINT>(CDN_FOLDERCHANGE) || code == static_cast<UINT>(CDN_TYPECHANGE)) {
      // Another folder or type shows nothing selected yet.
      EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
      Preview(panel);
    } else if (code == static_cast<UINT>(CDN_SELCHANGE)) {
      Preview(panel);
      UpdateOkButton(panel, true);
    }
  }
  return 0;
}

std::string FilterEntry(const char* filter, DWORD index);
std::string DefaultExtension(const std::string& desc);

// A type chosen while the save dialog runs: the name in the box takes the
// type's extension at once (a folder typed into the box is dropped).
void TypeChanged(HWND panel, const OFNOTIFYA* n) {
  if (!n || !n->lpOFN) return;
  HWND dialog = GetParent(panel);
  const std::string ext = DefaultExtension(FilterEntry(n->lpOFN->lpstrFilter, n->lpOFN->nFilterIndex));
  sjis::CopyBounded(FDLG_DefaultExtension, sizeof FDLG_DefaultExtension, ext.c_str());
  if (ext.empty()) return;
  char box[256] = {};
  GetDlgItemTextA(dialog, kNameBox, box, sizeof box);
  if (!*box) return;
  const char* slash = sjis::FindLastChar(box, '\\');
  std::string name = slash ? slash + 1 : box;
  const char* dot = sjis::FindLastChar(name.c_str(), '.');
  if (dot) name.resize(static_cast<size_t>(dot - name.c_str()));
  SetDlgItemTextA(dialog, kNameBox, (name + ext).c_str());
}

UINT_PTR FDLG_SaveProjectAsHookProc(HWND panel, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_DESTROY) DropPicture(panel);
  if (msg != WM_NOTIFY) return 0;
  const UINT code = Notification(lp);
  if (code == static_cast<UINT>(CDN_INITDONE)) {
    LayoutPanel(panel);
    ShowThumbnail(panel, std::string());
    // The options need a compression program; they start as the last save left them.
    const BOOL offered = *ARC_SaveArchiverName() ? TRUE : FALSE;
    EnableWindow(GetDlgItem(panel, kArchive), offered);
    EnableWindow(GetDlgItem(panel, kViewer), offered);
    CheckDlgButton(panel, kArchive, offered && FDLG_ArchiveOutput ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(panel, kViewer, offered && FDLG_AttachViewer ? BST_CHECKED : BST_UNCHECKED);
  } else if (code == static_cast<UINT>(CDN_SELCHANGE)) {
    Preview(panel);
    UpdateOkButton(panel, false);
  } else if (code == static_cast<UINT>(CDN_FOLDERCHANGE)) {
    FDLG_FindToolBar(panel, true);
  } else if (code == static_cast<UINT>(CDN_TYPECHANGE)) {
    TypeChanged(panel, reinterpret_cast<OFNOTIFYA*>(lp));
  } else if (code == static_cast<UINT>(CDN_FILEOK)) {
    // A chosen folder without a file name keeps the dialog open.
    const char* chosen = reinterpret_cast<OFNOTIFYA*>(lp)->pszFile;
    const char* slash = chosen ? sjis::FindLastChar(chosen, '\\') : nullptr;
    if (!chosen || !*(slash ? slash + 1 : chosen)) {
      MessageBoxA(GetFocus(), "ﾌｧｲﾙ名が入力されていません", "Tekuma Web", MB_OK);
      SetWindowLongA(panel, DWL_MSGRESULT, 1);
      return 1;
    }
    auto on = [panel](int id) {
      return IsWindowEnabled(GetDlgItem(panel, id)) && IsDlgButtonChecked(panel, id) == BST_CHECKED ? 1 : 0;
    };
    FDLG_ArchiveOutput = on(kArchive);
    FDLG_AttachViewer = on(kViewer);
  }
  return 0;
}

// The description of the filter's entry (1-based), "" when none.
std::string FilterEntry(const char* filter, DWORD index) {
  for (DWORD i = 1; filter && *filter; ++i) {
    std::string desc = filter;
    if (i == index) return desc;
    filter += desc.size() + 1;
    filter += std::strlen(filter) + 1;
  }
  return std::string();
}

// ".KMC" from "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmc)": from the last point, the closing
// parenthesis dropped, upper-cased; "" without a point.
std::string DefaultExtension(const std::string& desc) {
  const char* dot = sjis::FindLastChar(desc.c_str(), '.');
  if (!dot) return std::string();
  std::string ext = dot;
  if (!ext.empty()) ext.pop_back();
  sjis::ToUpper(&ext[0]);
  return ext;
}

// The fields the project open and save dialogs share: the filter and its
// index, the file buffer, the initial folder and the preview panel under its
// hook.
OPENFILENAMEA PanelDialog(HWND owner, const char* filter, LONG index, char* file, DWORD size, const char* folder,
                          LPOFNHOOKPROC hook) {
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = App.Instance();
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = static_cast<DWORD>(index > 0 ? index : 1);
  ofn.lpstrFile = file;
  ofn.nMaxFile = size;
  ofn.lpstrInitialDir = *folder ? folder : nullptr;
  ofn.lpfnHook = hook;
  ofn.lpTemplateName = kPanel;
  return ofn;
}

// The chosen path becomes the present one, and its folder the next start.
void TakeChosenPath(FileDialogSettings& settings, const std::string& path) {
  settings.SetFileName(path.c_str());
  const char* slash = sjis::FindLastChar(path.c_str(), '\\');
  if (slash) settings.SetInitialFolder(path.substr(0, static_cast<size_t>(slash - path.c_str())).c_str());
}

}  // namespace

std::vector<std::string> ProjectNameList;
int FileDialogResult = -1;
char FDLG_DefaultExtension[16] = {};
C_BUFFER OutputFolderBuffer(1024);
int FDLG_ListFilterIndex = 1;
std::string FDLG_ListFolder;

// A dialog with no folder of its own yet starts in the settings' project
// folder, which also becomes the current folder.
void FileDialogSettings::StartInProjectFolder() {
  if (m_initialFolder[0]) return;
  SetInitialFolder(CustmData.GetProjectDir());
  if (m_initialFolder[0]) SetCurrentDirectoryA(m_initialFolder.c_str());
}

int FileDialogSettings::OpenProjectDialog(HWND owner, const char* title) {
  StartInProjectFolder();
  char file[MAX_PATH] = {};
  OPENFILENAMEA ofn = PanelDialog(owner, GetFilter(), LoadFilterIndex, file, sizeof file, m_initialFolder.c_str(),
                                  FDLG_OpenProjectHookProc);
  if (!title) {
    const int command = CLI_GetMenuNo();
    title = command == 151   ? "参照するプロジェクトの指定"
            : command == 152 ? "取り込むプロジェクトの指定"
                             : "プロジェクトを開く";
  }
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  FDLG_ArchiveTypeChosen = 0;
  FileDialogResult = -1;
  if (!GetOpenFileNameA(&ofn) || !*file) return 0;
  FileDialogResult = 0;
  LoadFilterIndex = static_cast<LONG>(ofn.nFilterIndex);
  FDLG_ArchiveTypeChosen = FilterEntry(ofn.lpstrFilter, ofn.nFilterIndex) == kArchiveType ? 1 : 0;
  std::string path = file;
  const std::string ext = UpperExtension(path);
  path = path.substr(0, path.size() - ext.size()) + ext;
  TakeChosenPath(*this, path);
  return 1;
}

int FileDialogSettings::SaveProjectAsDialog(HWND owner) {
  StartInProjectFolder();
  // The box starts with the present file's name, without folder or extension.
  char file[MAX_PATH] = {};
  {
    const char* slash = sjis::FindLastChar(m_fileName.c_str(), '\\');
    std::string base = slash ? slash + 1 : m_fileName;
    const std::string ext = UpperExtension(base);
    base.resize(base.size() - ext.size());
    sjis::CopyBounded(file, sizeof file, base.c_str());
  }
  OPENFILENAMEA ofn = PanelDialog(owner, GetFilter(), SaveFilterIndex, file, sizeof file, m_initialFolder.c_str(),
                                  FDLG_SaveProjectAsHookProc);
  ofn.lpstrTitle = "プロジェクトを別名で保存";
  ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  FileDialogResult = -1;
  sjis::CopyBounded(FDLG_DefaultExtension, sizeof FDLG_DefaultExtension,
                    DefaultExtension(FilterEntry(ofn.lpstrFilter, ofn.nFilterIndex)).c_str());
  if (!GetSaveFileNameA(&ofn) || !*file) return 0;
  FileDialogResult = 0;
  SaveFilterIndex = static_cast<LONG>(ofn.nFilterIndex);
  // A name without extension (or ending in a bare point) takes the chosen type's.
  std::string path = file;
  std::string ext = UpperExtension(path);
  if (ext.size() <= 1) {
    path.resize(path.size() - ext.size());
    sjis::CopyBounded(FDLG_DefaultExtension, sizeof FDLG_DefaultExtension,
                      DefaultExtension(FilterEntry(ofn.lpstrFilter, ofn.nFilterIndex)).c_str());
    path += FDLG_DefaultExtension;
  }
  TakeChosenPath(*this, path);
  return 1;
}

// ---- File output, saved-drawing print and delete -----------------------------------

namespace {

int g_fileCommand = 0;

std::string DialogText(HWND dialog, UINT message) {
  const LRESULT need = SendMessageA(dialog, message, 0, 0);
  std::string s(static_cast<size_t>(need > 0 ? need : 0) + MAX_PATH, '\0');
  SendMessageA(dialog, message, s.size(), reinterpret_cast<LPARAM>(&s[0]));
  s.resize(std::strlen(s.c_str()));
  return s;
}

void Exclaim(HWND owner, const char* text) { MessageBoxA(owner, text, "", MB_OK | MB_ICONEXCLAMATION); }

// The output of the chosen file to dest (in folder) from a file dialog:
// refused with a message (owned by boxOwner) into the source's own folder
// under any spelling (the source must never be truncated) or onto a disk
// that cannot be read; else "FILEMOVE_MSG" runs with the dialog disabled.
// false when refused.
bool OutputInto(HWND boxOwner, HWND dialog, const std::string& folder, const std::string& sourceFolder,
                const std::string& dest) {
  if (FILE_SameFolder(folder.c_str(), sourceFolder.c_str())) {
    Exclaim(boxOwner, "同一ディレクトリへの出力です。");
    return false;
  }
  uint32_t spc = 0, bps = 0, free = 0;
  if (!FILE_GetDiskFreeSpace(dest.c_str(), &spc, &bps, &free)) {
    Exclaim(boxOwner, "ディスクにアクセスできません。");
    return false;
  }
  OutputFolderBuffer.Init(static_cast<unsigned>(std::max<size_t>(1024, dest.size() + 1)));
  if (OutputFolderBuffer.Ptr()) sjis::CopyBounded(OutputFolderBuffer.Ptr(), OutputFolderBuffer.Size(), dest.c_str());
  EnableWindow(dialog, FALSE);
  FILE_RunOutputDialog(nullptr);
  EnableWindow(dialog, TRUE);
  SetActiveWindow(dialog);
  return true;
}

// The folder asked for, the output run from the chosen file into it.
void OutputChosen(HWND panel) {
  HWND dialog = GetParent(panel);
  std::string path = DialogText(dialog, CDM_GETFILEPATH);
  if (path.empty()) return;
  const std::string ext = UpperExtension(path);
  path = path.substr(0, path.size() - ext.size()) + ext;
  FileDialogs.SetFileName(path.c_str());
  BROWSEINFOA bi{};
  bi.hwndOwner = dialog;
  bi.lpszTitle = "出力先フォルダ";
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  LPITEMIDLIST item = SHBrowseForFolderA(&bi);
  if (!item) return;
  char folder[MAX_PATH] = {};
  SHGetPathFromIDListA(item, folder);
  CoTaskMemFree(item);
  const char* slash = sjis::FindLastChar(path.c_str(), '\\');
  std::string dest = folder;
  if (dest.empty() || dest.back() != '\\') dest += '\\';
  const std::string sourceFolder = slash ? path.substr(0, static_cast<size_t>(slash - path.c_str()) + 1) : path;
  dest += slash ? slash + 1 : path.c_str();
  OutputInto(panel, dialog, folder, sourceFolder, dest);
}

void PrintChosen(HWND panel) {
  HWND dialog = GetParent(panel);
  std::string path = DialogText(dialog, CDM_GETFILEPATH);
  if (!path.empty() && API_Hooks().printSavedFile) API_Hooks().printSavedFile(dialog, &path[0]);
}

// The names of the name box: each in double quotes, separated by blanks,
// or one name without quotes.
std::vector<std::string> QuotedNames(const std::string& text) {
  std::vector<std::string> names;
  if (!sjis::FindChar(text.c_str(), '"')) {
    if (!text.empty()) names.push_back(text);
    return names;
  }
  const char* open = nullptr;
  for (const char* p = text.c_str(); *p; p = sjis::Next(p)) {
    if (*p != '"') continue;
    if (!open) {
      open = p + 1;
    } else {
      if (p > open) names.emplace_back(open, static_cast<size_t>(p - open));
      open = nullptr;
    }
  }
  return names;
}

const char* const kProjectCompanions[] = {".SET", ".PTH", ".BMP"};
const char* const kDrawingCompanions[] = {".KML"};

void DeleteChosen(HWND panel) {
  HWND dialog = GetParent(panel);
  if (MessageBoxA(dialog, "選択されたプロジェクトを削除してよいですか？", "", MB_YESNO) != IDYES) return;
  CLI_CommandInit();
  const std::string folder = DialogText(dialog, CDM_GETFOLDERPATH);
  if (folder.empty()) return;
  HWND box = GetDlgItem(dialog, kNameBox);
  const int n = box ? GetWindowTextLengthA(box) : 0;
  std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  if (box) GetWindowTextA(box, &text[0], static_cast<int>(text.size()));
  text.resize(std::strlen(text.c_str()));
  std::vector<std::string> names = QuotedNames(text);
  if (names.empty()) {
    const std::string single = DialogText(dialog, CDM_GETSPEC);
    if (!single.empty()) names.push_back(single);
  }
  for (const std::string& name : names) {
    const std::string path = folder + (folder.back() == '\\' ? "" : "\\") + name;
    if (!DeleteFileA(path.c_str())) {
      const std::string why = path + " の削除に失敗しました。";
      MessageBoxA(dialog, why.c_str(), "", MB_OK);
      return;
    }
    const std::string ext = UpperExtension(path);
    const std::string stem = path.substr(0, path.size() - ext.size());
    if (ext == ".KMD" || ext == ".KMC" || ext == ".KMP" || ext == ".KMD2") {
      for (const char* e : kProjectCompanions) DeleteFileA((stem + e).c_str());
    } else if (ext == ".DXF" || ext == ".OPD") {
      for (const char* e : kDrawingCompanions) DeleteFileA((stem + e).c_str());
    }
  }
}

// The open dialog's panel and list, OK naming what it does; OK does the
// command's work and the dialog closes after it.
UINT_PTR FDLG_FileCommandHookProc(HWND panel, UINT msg, WPARAM wp, LPARAM lp) {
  const UINT_PTR r = FDLG_OpenProjectHookProc(panel, msg, wp, lp);
  if (msg != WM_NOTIFY) return r;
  const UINT code = Notification(lp);
  HWND dialog = GetParent(panel);
  if (code == static_cast<UINT>(CDN_INITDONE) || code == static_cast<UINT>(CDN_FOLDERCHANGE)) {
    SetDlgItemTextA(dialog, IDOK, g_fileCommand == 108 ? "削除" : "実行");
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
  } else if (code == static_cast<UINT>(CDN_FILEOK)) {
    if (g_fileCommand == 107) OutputChosen(panel);
    if (g_fileCommand == 135) PrintChosen(panel);
    if (g_fileCommand == 108) DeleteChosen(panel);
  }
  return r;
}

int RunFileCommand(FileDialogSettings& settings, HWND owner, int command, const char* title, DWORD flags) {
  g_fileCommand = command;
  char file[MAX_PATH] = {};
  const char* folder = settings.GetFolder();
  OPENFILENAMEA ofn = PanelDialog(owner, settings.GetFilter(), settings.GetFilterIndex(), file, sizeof file, folder,
                                  FDLG_FileCommandHookProc);
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | flags;
  FileDialogResult = -1;
  const BOOL ok = GetOpenFileNameA(&ofn);
  g_fileCommand = 0;
  if (ok) FileDialogResult = 0;
  return ok ? 1 : 0;
}

}  // namespace

int FileDialogSettings::FileOutputDialog(HWND owner) {
  StartInProjectFolder();
  return RunFileCommand(*this, owner, 107, "ファイル入出力", 0);
}
int FileDialogSettings::SavedPrintDialog(HWND owner) {
  StartInProjectFolder();
  return RunFileCommand(*this, owner, 135, "保存図面印刷", 0);
}
int FileDialogSettings::DeleteProjectDialog(HWND owner) {
  StartInProjectFolder();
  return RunFileCommand(*this, owner, 108, "プロジェクトを削除", OFN_ALLOWMULTISELECT);
}

namespace {

// ----- the older shell's dialogs in the old style -----

enum : int { kOldName = 1152, kOldFiles = 1120, kOldFolders = 1121, kOldTypes = 1136, kOldDrives = 1137 };
enum : int { kOldTypeLabel = 1089 };

std::string TemplateName(UINT id) {
  char name[32] = "";
  LoadStringA(App.Instance(), id, name, sizeof name);
  return name;
}

std::string OldFolder(HWND dialog) {
  const LRESULT n = SendMessageA(dialog, CDM_GETFOLDERPATH, 0, 0);
  std::string folder(static_cast<size_t>(n > 0 ? n : 1), '\0');
  SendMessageA(dialog, CDM_GETFOLDERPATH, folder.size(), reinterpret_cast<LPARAM>(&folder[0]));
  folder.resize(std::strlen(folder.c_str()));
  return folder;
}

std::string WithBackslash(std::string folder) {
  const char* last = sjis::FindLastChar(folder.c_str(), '\\');
  if (!last || last[1]) folder += '\\';
  return folder;
}

// A name of the listing with its extension upper-cased.
std::string UpperExtensionOf(const std::string& name) {
  const std::string ext = UpperExtension(name);
  return name.substr(0, name.size() - ext.size()) + ext;
}

// The filter index and the folder a listing ended on.
void RecordListing(HWND dialog) {
  const LRESULT type = SendDlgItemMessageA(dialog, kOldTypes, CB_GETCURSEL, 0, 0);
  FDLG_ListFilterIndex = type >= 0 ? static_cast<int>(type) + 1 : 1;
  FDLG_ListFolder = WithBackslash(OldFolder(dialog));
}

void TakeFileList(HWND dialog) {
  ProjectNameList.clear();
  const LRESULT n = SendDlgItemMessageA(dialog, kOldFiles, LB_GETCOUNT, 0, 0);
  ProjectNameList.reserve(static_cast<size_t>(std::max<LRESULT>(n, 0)) + 1);
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT len = SendDlgItemMessageA(dialog, kOldFiles, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    std::string name(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1, '\0');
    SendDlgItemMessageA(dialog, kOldFiles, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&name[0]));
    name.resize(std::strlen(name.c_str()));
    ProjectNameList.push_back(UpperExtensionOf(name));
  }
}

// The folder-change dialogs' mode: -1 folder only and not yet moved, 0
// folder and files; the argument of the last ChangeFolderDialog (folder
// only before any); whether the last OK took the shown folder's files.
int g_folderMode = -1;
int g_folderOnly = 1;
bool g_folderListed = false;

UINT_PTR FDLG_ChangeFolderHookProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    g_folderMode = g_folderOnly ? -1 : 0;
    return TRUE;
  }
  if (msg == WM_PAINT) {
    if (SendDlgItemMessageA(dialog, kOldFiles, LB_GETCOUNT, 0, 0) > 0) {
      char first[MAX_PATH] = "";
      if (SendDlgItemMessageA(dialog, kOldFiles, LB_GETTEXTLEN, 0, 0) < MAX_PATH) {
        SendDlgItemMessageA(dialog, kOldFiles, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
        SetDlgItemTextA(dialog, kOldName, first);
      }
    }
    return FALSE;
  }
  if (msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wp), code = HIWORD(wp);
  if ((id == kOldFolders && code == LBN_DBLCLK) || ((id == kOldTypes || id == kOldDrives) && code == CBN_SELCHANGE)) {
    g_folderMode = 0;
    return FALSE;
  }
  if (id == kOldFiles && code == LBN_DBLCLK) return TRUE;
  if (id != IDOK) return FALSE;
  if (g_folderMode == -1) {
    RecordListing(dialog);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return TRUE;
  }
  TakeFileList(dialog);
  RecordListing(dialog);
  g_folderListed = true;
  if (ProjectNameList.empty()) {
    char typed[16] = "";
    GetDlgItemTextA(dialog, kOldName, typed, sizeof typed);
    if (std::strchr(typed, '*')) {
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return TRUE;
    }
    return FALSE;
  }
  SetDlgItemTextA(dialog, kOldName, ProjectNameList.front().c_str());
  return FALSE;
}

int RunChangeFolder(FileDialogSettings& settings, HWND owner, UINT templateId) {
  const std::string name = TemplateName(templateId);
  // Room for a whole Linux path: the chosen file is the folder's first.
  std::vector<char> buffer(32768, '\0');
  char* file = buffer.data();
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = App.Instance();
  ofn.lpstrFilter = settings.GetFilter();
  ofn.nFilterIndex = static_cast<DWORD>(std::max(1, settings.GetFilterIndex()));
  ofn.lpstrFile = file;
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = *settings.GetFolder() ? settings.GetFolder() : nullptr;
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  ofn.lpfnHook = FDLG_ChangeFolderHookProc;
  ofn.lpTemplateName = name.c_str();
  g_folderListed = false;
  const BOOL ok = GetOpenFileNameA(&ofn);
  if (ok && *file) {
    const char* slash = sjis::FindLastChar(file, '\\');
    settings.SetFolder(slash ? std::string(file, static_cast<size_t>(slash - file)).c_str() : file);
    return 1;
  }
  settings.SetFilter(settings.GetFilterText(), FDLG_ListFilterIndex);
  std::string folder = FDLG_ListFolder;
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  if (!folder.empty()) settings.SetFolder(folder.c_str());
  // The files of a folder entered and found empty were taken as well: the
  // lists show that folder's (none), not the one left.
  return g_folderListed ? 1 : 0;
}

UINT_PTR FDLG_SaveAsHookProc(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    sjis::CopyBounded(FDLG_DefaultExtension, sizeof FDLG_DefaultExtension, ".KMC");
    return TRUE;
  }
  return FALSE;
}

// The output-folder dialog: the name is the chosen project's, only the
// folder is chosen; OK writes there and closes once the output ran.
std::string g_outputName;
FileDialogSettings* g_outputSettings = nullptr;

UINT_PTR FDLG_OutputFolderHookProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    const int choice = g_outputSettings ? g_outputSettings->GetListChoice() : -1;
    if (choice >= 0 && static_cast<size_t>(choice) < ProjectNameList.size()) {
      g_outputName = ProjectNameList[static_cast<size_t>(choice)];
    } else {
      const char* path = g_outputSettings ? g_outputSettings->GetFileName() : "";
      const char* slash = sjis::FindLastChar(path, '\\');
      g_outputName = slash ? slash + 1 : path;
    }
    SetDlgItemTextA(dialog, kOldName, g_outputName.c_str());
    SendDlgItemMessageA(dialog, kOldName, EM_SETREADONLY, TRUE, 0);
    SetDlgItemTextA(dialog, kOldTypeLabel, "");
    ShowWindow(GetDlgItem(dialog, kOldTypes), SW_HIDE);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wp), code = HIWORD(wp);
  if (id == kOldFiles && code == LBN_DBLCLK) return TRUE;
  if (id != IDOK) return FALSE;
  const std::string folder = OldFolder(dialog);
  const std::string dest = WithBackslash(folder) + g_outputName;
  const char* source = g_outputSettings ? g_outputSettings->GetFileName() : "";
  const char* slash = sjis::FindLastChar(source, '\\');
  const std::string sourceFolder = slash ? std::string(source, static_cast<size_t>(slash - source)) : "";
  if (!OutputInto(dialog, dialog, folder, sourceFolder, dest) || FILE_OutputResult == -1) return TRUE;
  if (FILE_OutputResult == 2) {
    // Stopped on the first disk, its copies removed: the files shown anew.
    char types[64] = "";
    GetDlgItemTextA(dialog, kOldTypes, types, sizeof types);
    const char* star = std::strchr(types, '*');
    const std::string pattern = star ? std::string(star).substr(0, 5) : "*.*";
    SendDlgItemMessageA(dialog, kOldFiles, LB_RESETCONTENT, 0, 0);
    for (const std::string& n : ListFolderFiles(folder, pattern))
      SendDlgItemMessageA(dialog, kOldFiles, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int FileDialogSettings::OpenFileDialog(HWND) {
  StartInProjectFolder();
  // The folder is listed directly, as the hidden dialog's file list shows
  // it: the names of the filter entry's patterns, extensions upper-cased.
  int index = std::max(1, GetFilterIndex());
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char* f = GetFilter(); *f;) {
    const char* pattern = f + std::strlen(f) + 1;
    entries.push_back({f, pattern});
    if (!*pattern) break;
    f = pattern + std::strlen(pattern) + 1;
  }
  if (static_cast<size_t>(index) > entries.size()) index = 1;
  const std::string patterns = entries.empty() ? "*.*" : entries[static_cast<size_t>(index - 1)].second;
  ProjectNameList.clear();
  for (const std::string& name : ListFolderFiles(m_initialFolder, patterns))
    ProjectNameList.push_back(UpperExtensionOf(name));
  FDLG_ListFilterIndex = index;
  FDLG_ListFolder = WithBackslash(m_initialFolder);
  m_filterIndex = FDLG_ListFilterIndex;
  return 0;
}

int FileDialogSettings::ChangeFolderDialog(HWND owner, int folderOnly) {
  g_folderOnly = folderOnly;
  return RunChangeFolder(*this, owner, 90);
}

int FileDialogSettings::ChangeDeleteFolderDialog(HWND owner) { return RunChangeFolder(*this, owner, 92); }

int FileDialogSettings::OutputFolderDialog(HWND owner) {
  const std::string name = TemplateName(91);
  const char* slash = sjis::FindLastChar(m_fileName.c_str(), '\\');
  const std::string start = slash ? m_fileName.substr(0, static_cast<size_t>(slash - m_fileName.c_str())) : "";
  std::vector<char> file(1024, '\0');
  sjis::CopyBounded(file.data(), file.size(), slash ? slash + 1 : m_fileName.c_str());
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = App.Instance();
  ofn.lpstrFilter = GetFilter();
  ofn.nFilterIndex = static_cast<DWORD>(std::max(1, GetFilterIndex()));
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
  ofn.lpstrTitle = "ファイル出力先の指定";
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  ofn.lpfnHook = FDLG_OutputFolderHookProc;
  ofn.lpTemplateName = name.c_str();
  g_outputSettings = this;
  const BOOL ok = GetSaveFileNameA(&ofn);
  g_outputSettings = nullptr;
  OutputFolderBuffer.Term();
  return ok ? 1 : 0;
}

int FileDialogSettings::SaveAsDialog(HWND owner) {
  StartInProjectFolder();
  std::vector<char> buffer(std::max<size_t>(32768, m_fileName.size() + 1), '\0');
  char* file = buffer.data();
  sjis::CopyBounded(file, buffer.size(), m_fileName.c_str());
  // The entry whose pattern is the file's extension, else the last.
  DWORD index = 0;
  const std::string ext = UpperExtension(file);
  if (*file) {
    DWORD entries = 0;
    for (const char* f = GetFilter(); *f;) {
      const char* pattern = f + std::strlen(f) + 1;
      ++entries;
      std::string up = pattern;
      if (!up.empty()) sjis::ToUpper(&up[0]);
      if (!index && !ext.empty() && up == "*" + ext) index = entries;
      if (!*pattern) break;
      f = pattern + std::strlen(pattern) + 1;
    }
    if (!index) index = entries;
  }
  const std::string name = TemplateName(91);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = App.Instance();
  ofn.lpstrFilter = GetFilter();
  ofn.nFilterIndex = index;
  ofn.lpstrFile = file;
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = m_initialFolder.empty() ? nullptr : m_initialFolder.c_str();
  ofn.lpstrTitle = "プロジェクトを別名で保存";
  ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  ofn.lpfnHook = FDLG_SaveAsHookProc;
  ofn.lpTemplateName = name.c_str();
  FileDialogResult = -1;
  if (!GetSaveFileNameA(&ofn) || !*file) return 0;
  FileDialogResult = 0;
  std::string path = file;
  const std::string typed = UpperExtension(path);
  if (typed.size() <= 1) {
    path.resize(path.size() - typed.size());
    path += FDLG_DefaultExtension;
  }
  TakeChosenPath(*this, path);
  return 1;
}

namespace {

// The façade registers plug-ins' file types and reads the dialogs' settings
// through these.
[[maybe_unused]] const bool g_apiHooked = (
    API_Hooks().addFileType = [](char* name, char* pattern, int (*reader)(char*, LONG, LONG, int),
                                 int (*writer)(char*, int),
                                 int flag) { FileDialogs.AddFileType(name, pattern, reader, writer, flag); },
    API_Hooks().dialogFileName = [] { return FileDialogs.GetFileName(); },
    API_Hooks().setInitialFolder = [](const char* folder) { FileDialogs.SetInitialFolder(folder); }, true);

}  // namespace
