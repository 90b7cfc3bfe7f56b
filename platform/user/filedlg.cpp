// The open and save dialogs drawn for a person when a presenter is visible
// and no script answers: the folder, its sub-folders and the files of the
// chosen type in a list, the file name, the file types, and OK / Cancel;
// beside them the caller's panel when the caller has one.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/sjis.h"
#include "platform/kernel/files.h"
#include "platform/user/commdlg.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/internal.h"
#include "platform/user/msgbox.h"

HWND userimpl::MakeDialogControl(HWND dlg, const char* cls, const char* text, DWORD style, int id, int x, int y, int w,
                                 int h) {
  HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  SendMessageA(c, WM_SETFONT, SendMessageA(dlg, WM_GETFONT, 0, 0), FALSE);
  return c;
}

namespace {

// The plain dialog's own ids; a dialog that holds a caller's panel takes
// the ids of the explorer style instead, which the panel's hook asks its
// parent for (the list 0x461, the name box 0x480, the type combo 0x470).
enum { kFolder = 1001, kPlainList = 1002, kPlainName = 1003, kPlainTypes = 1004 };
enum { kPanelList = 0x461, kPanelName = 0x480, kPanelTypes = 0x470 };

struct Ask {
  script::FileRequest* req;
  std::string folder;
  std::vector<std::string> dirs;  // as listed, the sub-folders first
  HWND panel = nullptr;           // the caller's panel, shown beside the list
  int list = kPlainList, name = kPlainName, types = kPlainTypes;
  bool filling = false;
};

bool IsDir(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Join(const std::string& folder, const std::string& name) {
  if (name.size() >= 2 && name[1] == ':' && !sjis::IsLead(name[0])) return name;  // already whole
  const char* last = sjis::FindLastChar(folder.c_str(), '\\');
  if (last && last[1] == 0) return folder + name;
  return folder + "\\" + name;
}

std::string Parent(const std::string& folder) {
  const char* p = folder.c_str();
  const char* slash = sjis::FindLastChar(p, '\\');
  if (!slash) return folder;
  std::string up(p, slash - p);
  if (up.size() == 2 && up[1] == ':') up += "\\";
  return up;
}

bool NoCaseLess(const std::string& a, const std::string& b) { return sjis::CompareNoCase(a.c_str(), b.c_str()) < 0; }

// The extension a type's patterns give a saved name: that of the first
// pattern "*.ext" without wild cards in ext, "" when none has one.
std::string TypeExtension(const std::string& patterns) {
  size_t start = 0;
  while (start < patterns.size()) {
    size_t semi = patterns.find(';', start);
    const std::string pat = patterns.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    if (pat.size() > 2 && pat.compare(0, 2, "*.") == 0 && pat.find_first_of("*?", 2) == std::string::npos)
      return pat.substr(1);
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return "";
}

// A save dialog's name follows a change of type: a name ending in the
// extension of one of the listed types takes the new type's, so that the
// file written is the type chosen. Other names are the person's own.
void FollowType(HWND dlg, const Ask& a) {
  const int type = static_cast<int>(SendDlgItemMessageA(dlg, a.types, CB_GETCURSEL, 0, 0));
  if (!a.req->save || type < 0 || static_cast<size_t>(type) >= a.req->filters.size()) return;
  const std::string to = TypeExtension(a.req->filters[size_t(type)].second);
  char buf[MAX_PATH] = "";
  GetDlgItemTextA(dlg, a.name, buf, sizeof buf);
  const std::string name = buf;
  const char* dot = sjis::FindLastChar(buf, '.');
  const char* slash = sjis::FindLastChar(buf, '\\');
  if (to.empty() || !dot || (slash && slash > dot)) return;
  const std::string ext(dot);
  for (const auto& f : a.req->filters) {
    const std::string listed = TypeExtension(f.second);
    if (listed.empty() || sjis::CompareNoCase(listed.c_str(), ext.c_str()) != 0) continue;
    SetDlgItemTextA(dlg, a.name, (name.substr(0, size_t(dot - buf)) + to).c_str());
    return;
  }
}

void Fill(HWND dlg, Ask& a) {
  SetDlgItemTextA(dlg, kFolder, a.folder.c_str());
  HWND list = GetDlgItem(dlg, a.list);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  std::vector<std::string> dirs, files;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(Join(a.folder, "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string n = fd.cFileName;
      if (n == "." || n == "..") continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) dirs.push_back(n);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  std::string patterns = "*.*";
  int type = static_cast<int>(SendDlgItemMessageA(dlg, a.types, CB_GETCURSEL, 0, 0));
  if (type >= 0 && static_cast<size_t>(type) < a.req->filters.size()) patterns = a.req->filters[type].second;
  files = ListFolderFiles(a.folder, patterns);
  std::sort(dirs.begin(), dirs.end(), NoCaseLess);
  a.dirs.clear();
  if (Parent(a.folder) != a.folder) a.dirs.push_back("..");
  a.dirs.insert(a.dirs.end(), dirs.begin(), dirs.end());
  for (const std::string& d : a.dirs)
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("[" + d + "]").c_str()));
  for (const std::string& f : files) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
}

void Enter(HWND dlg, Ask& a, const std::string& dir) {
  a.folder = dir == ".." ? Parent(a.folder) : Join(a.folder, dir);
  Fill(dlg, a);
}

// What the list's selected line names: a sub-folder (true) or a file.
bool Selected(HWND dlg, Ask& a, std::string& name) {
  int i = static_cast<int>(SendDlgItemMessageA(dlg, a.list, LB_GETCURSEL, 0, 0));
  if (i < 0) return false;
  if (static_cast<size_t>(i) < a.dirs.size()) {
    name = a.dirs[i];
    return true;
  }
  char buf[MAX_PATH] = "";
  SendDlgItemMessageA(dlg, a.list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
  name = buf;
  return false;
}

// What the dialog holds chosen: the name typed or picked, in the folder
// shown ("" without a name), as the panel's hook asks for it.
std::string Chosen(HWND dlg, const Ask& a) {
  char buf[MAX_PATH] = "";
  GetDlgItemTextA(dlg, a.name, buf, sizeof buf);
  return *buf ? Join(a.folder, buf) : std::string();
}

// The panel's hook hears of each change as from the explorer-style
// dialog: the name in the box is the selection, so that its preview and
// its enabling of OK follow what the person typed or picked.
void TellPanel(HWND dlg, Ask& a, UINT code) {
  if (!a.panel || a.filling) return;
  script::FileRequest& r = *a.req;
  if (code == static_cast<UINT>(CDN_FOLDERCHANGE) && r.SetFolder) r.SetFolder(a.folder);
  if (code == static_cast<UINT>(CDN_TYPECHANGE) && r.SetType) {
    const int type = static_cast<int>(SendDlgItemMessageA(dlg, a.types, CB_GETCURSEL, 0, 0));
    if (type >= 0) r.SetType(static_cast<DWORD>(type + 1));
  }
  const std::string chosen = Chosen(dlg, a);
  if (r.Select && (code == static_cast<UINT>(CDN_SELCHANGE) || !chosen.empty())) r.Select(chosen);
}

LRESULT AnswerText(HWND dlg, const std::string& text, WPARAM size, LPARAM out) {
  if (out && size > 0) sjis::CopyBounded(reinterpret_cast<char*>(out), static_cast<size_t>(size), text.c_str());
  const LRESULT r = static_cast<LRESULT>(text.size() + 1);
  SetWindowLongA(dlg, DWL_MSGRESULT, static_cast<LONG>(r));
  return TRUE;
}

// The panel sits right of the list, the dialog grown to hold it: its
// controls, wherever the dialog that made it had laid them out, are moved
// together to its top left corner and the panel cut to their size.
void PlacePanel(HWND dlg, Ask& a) {
  RECT box{0, 0, 0, 0};
  bool any = false;
  for (HWND c = GetWindow(a.panel, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    // Its own style: the panel itself is hidden still.
    if (!(GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, a.panel, reinterpret_cast<POINT*>(&r), 2);
    if (!any) box = r;
    box.left = std::min(box.left, r.left), box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right), box.bottom = std::max(box.bottom, r.bottom);
    any = true;
  }
  constexpr int kMargin = 4, kLeft = 420, kTop = 32;
  for (HWND c = GetWindow(a.panel, GW_CHILD); c && any; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, a.panel, reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(c, nullptr, int(r.left - box.left) + kMargin, int(r.top - box.top) + kMargin, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const int w = int(box.right - box.left) + 2 * kMargin, h = int(box.bottom - box.top) + 2 * kMargin;
  SetParent(a.panel, dlg);
  SetWindowPos(a.panel, nullptr, kLeft, kTop, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(a.panel, SW_SHOW);
  RECT dr{}, cr{};
  GetWindowRect(dlg, &dr);
  GetClientRect(dlg, &cr);
  const int growW = std::max(0, kLeft + w + 8 - int(cr.right)), growH = std::max(0, kTop + h + 8 - int(cr.bottom));
  SetWindowPos(dlg, nullptr, 0, 0, int(dr.right - dr.left) + growW, int(dr.bottom - dr.top) + growH,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The panel goes back to the dialog that made it, which asks it last
// whether the name may be taken and then destroys it.
void ReturnPanel(Ask& a) {
  if (!a.panel || !IsWindow(a.panel)) return;
  ShowWindow(a.panel, SW_HIDE);
  SetParent(a.panel, a.req->dialog);
  a.panel = nullptr;
}

INT_PTR Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  Ask* a = reinterpret_cast<Ask*>(GetWindowLongA(dlg, DWL_USER));
  if (msg == WM_INITDIALOG) {
    a = reinterpret_cast<Ask*>(lp);
    SetWindowLongA(dlg, DWL_USER, lp);
    userimpl::MakeDialogControl(dlg, "static", "場所:", SS_LEFT, -1, 8, 10, 60, 16);
    userimpl::MakeDialogControl(dlg, "static", "", SS_LEFT | SS_NOPREFIX, kFolder, 70, 10, 342, 16);
    userimpl::MakeDialogControl(dlg, "listbox", "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, a->list, 8, 32,
                                404, 196);
    userimpl::MakeDialogControl(dlg, "static", "ファイル名(&N):", SS_LEFT, -1, 8, 242, 110, 16);
    HWND name = userimpl::MakeDialogControl(dlg, "edit", a->req->file.c_str(), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                                            a->name, 120, 238, 292, 22);
    userimpl::MakeDialogControl(dlg, "static", "ファイルの種類(&T):", SS_LEFT, -1, 8, 272, 110, 16);
    HWND types = userimpl::MakeDialogControl(dlg, "combobox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, a->types,
                                             120, 268, 292, 160);
    for (const auto& f : a->req->filters)
      SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
    if (!a->req->filters.empty()) {
      DWORD i = a->req->filterIndex;
      SendMessageA(types, CB_SETCURSEL, i >= 1 && i <= a->req->filters.size() ? i - 1 : 0, 0);
    }
    userimpl::MakeDialogControl(dlg, "button", a->req->save ? "保存(&S)" : "開く(&O)", BS_DEFPUSHBUTTON | WS_TABSTOP,
                                IDOK, 236, 302, 84, 24);
    userimpl::MakeDialogControl(dlg, "button", "キャンセル", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 328, 302, 84, 24);
    a->filling = true;
    Fill(dlg, *a);
    a->filling = false;
    if (a->panel) {
      PlacePanel(dlg, *a);
      TellPanel(dlg, *a, static_cast<UINT>(CDN_FOLDERCHANGE));
    }
    SetFocus(name);
    return FALSE;
  }
  if (!a) return FALSE;
  if (msg == WM_DESTROY) {
    ReturnPanel(*a);
    return FALSE;
  }
  if (msg == CDM_GETSPEC || msg == CDM_GETFILEPATH || msg == CDM_GETFOLDERPATH) {
    const std::string chosen = Chosen(dlg, *a);
    const char* slash = sjis::FindLastChar(chosen.c_str(), '\\');
    if (msg == CDM_GETFOLDERPATH) return AnswerText(dlg, a->folder, wp, lp);
    if (msg == CDM_GETFILEPATH) return AnswerText(dlg, chosen, wp, lp);
    return AnswerText(dlg, slash ? std::string(slash + 1) : chosen, wp, lp);
  }
  if (msg != WM_COMMAND) return FALSE;
  int id = LOWORD(wp), code = HIWORD(wp);
  std::string sel;
  if (id == a->list && code == LBN_SELCHANGE) {
    if (!Selected(dlg, *a, sel)) SetDlgItemTextA(dlg, a->name, sel.c_str());
  } else if (id == a->name && code == EN_CHANGE) {
    TellPanel(dlg, *a, static_cast<UINT>(CDN_SELCHANGE));
  } else if (id == a->list && code == LBN_DBLCLK) {
    if (Selected(dlg, *a, sel)) {
      Enter(dlg, *a, sel);
      TellPanel(dlg, *a, static_cast<UINT>(CDN_FOLDERCHANGE));
    } else {
      PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
  } else if (id == a->types && code == CBN_SELCHANGE) {
    FollowType(dlg, *a);
    Fill(dlg, *a);
    TellPanel(dlg, *a, static_cast<UINT>(CDN_TYPECHANGE));
  } else if (id == IDOK) {
    char buf[MAX_PATH] = "";
    GetDlgItemTextA(dlg, a->name, buf, sizeof buf);
    std::string name = buf;
    if (name.empty()) {
      if (Selected(dlg, *a, sel)) {
        Enter(dlg, *a, sel);
        TellPanel(dlg, *a, static_cast<UINT>(CDN_FOLDERCHANGE));
      }
      return TRUE;
    }
    if (name == ".." || IsDir(Join(a->folder, name))) {
      Enter(dlg, *a, name);
      SetDlgItemTextA(dlg, a->name, "");
      TellPanel(dlg, *a, static_cast<UINT>(CDN_FOLDERCHANGE));
      return TRUE;
    }
    a->req->path = Join(a->folder, name);
    int type = static_cast<int>(SendDlgItemMessageA(dlg, a->types, CB_GETCURSEL, 0, 0));
    if (type >= 0) a->req->filterIndex = static_cast<DWORD>(type + 1);
    ReturnPanel(*a);
    EndDialog(dlg, IDOK);
  } else if (id == IDCANCEL) {
    ReturnPanel(*a);
    EndDialog(dlg, IDCANCEL);
  }
  return TRUE;
}

}  // namespace

namespace userimpl {

bool AskFileOnScreen(script::FileRequest& req, HWND owner) {
  Ask a{&req, "", {}};
  // A caller's panel (the explorer style's template or hook dialog) is
  // shown in the dialog a person sees, and its hook answered as there.
  if (req.panel && req.dialog && IsWindow(req.panel)) {
    a.panel = req.panel;
    a.list = kPanelList, a.name = kPanelName, a.types = kPanelTypes;
  }
  if (!req.initialDir.empty()) {
    a.folder = req.initialDir;
  } else if (sjis::FindLastChar(req.file.c_str(), '\\')) {
    a.folder = Parent(req.file);
    req.file = req.file.substr(a.folder.size() + (a.folder.back() == '\\' ? 0 : 1));
  } else {
    char cwd[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof cwd, cwd);
    a.folder = cwd;
  }
  res::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.pointSize = 9;
  t.fontName = "ＭＳ Ｐゴシック";
  t.caption = req.title;
  // 420 x 334 pixels of client area in the dialog units of the font.
  LONG units = GetDialogBaseUnits();
  int bx = LOWORD(units) ? LOWORD(units) : 8, by = HIWORD(units) ? HIWORD(units) : 16;
  t.cx = static_cast<short>((420 * 4 + bx - 1) / bx);
  t.cy = static_cast<short>((334 * 8 + by - 1) / by);
  NoDialogScripts() = true;
  INT_PTR r = DialogBoxIndirectParamA(nullptr, &t, owner ? GetAncestor(owner, GA_ROOT) : nullptr, Proc,
                                      reinterpret_cast<LPARAM>(&a));
  NoDialogScripts() = false;
  return r == IDOK && !req.path.empty();
}

}  // namespace userimpl
