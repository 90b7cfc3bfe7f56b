// The open and save dialogs drawn for a person when a presenter is visible
// and no script answers: the folder, its sub-folders and the files of the
// chosen type in a list, the file name, the file types, and OK / Cancel.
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

HWND userimpl::MakeDialogControl(HWND dlg, const char* cls, const char* text, DWORD style, int id, int x, int y,
                                 int w, int h) {
  HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  SendMessageA(c, WM_SETFONT, SendMessageA(dlg, WM_GETFONT, 0, 0), FALSE);
  return c;
}

namespace {

enum { kFolder = 1001, kList = 1002, kName = 1003, kTypes = 1004 };

struct Ask {
  script::FileRequest* req;
  std::string folder;
  std::vector<std::string> dirs;  // as listed, the sub-folders first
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
  const int type = static_cast<int>(SendDlgItemMessageA(dlg, kTypes, CB_GETCURSEL, 0, 0));
  if (!a.req->save || type < 0 || static_cast<size_t>(type) >= a.req->filters.size()) return;
  const std::string to = TypeExtension(a.req->filters[size_t(type)].second);
  char buf[MAX_PATH] = "";
  GetDlgItemTextA(dlg, kName, buf, sizeof buf);
  const std::string name = buf;
  const char* dot = sjis::FindLastChar(buf, '.');
  const char* slash = sjis::FindLastChar(buf, '\\');
  if (to.empty() || !dot || (slash && slash > dot)) return;
  const std::string ext(dot);
  for (const auto& f : a.req->filters) {
    const std::string listed = TypeExtension(f.second);
    if (listed.empty() || sjis::CompareNoCase(listed.c_str(), ext.c_str()) != 0) continue;
    SetDlgItemTextA(dlg, kName, (name.substr(0, size_t(dot - buf)) + to).c_str());
    return;
  }
}

void Fill(HWND dlg, Ask& a) {
  SetDlgItemTextA(dlg, kFolder, a.folder.c_str());
  HWND list = GetDlgItem(dlg, kList);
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
  int type = static_cast<int>(SendDlgItemMessageA(dlg, kTypes, CB_GETCURSEL, 0, 0));
  if (type >= 0 && static_cast<size_t>(type) < a.req->filters.size()) patterns = a.req->filters[type].second;
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t semi = patterns.find(';', start);
    std::string pat = patterns.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    if (!pat.empty()) {
      h = FindFirstFileA(Join(a.folder, pat).c_str(), &fd);
      if (h != INVALID_HANDLE_VALUE) {
        do {
          if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(fd.cFileName);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
      }
    }
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  std::sort(dirs.begin(), dirs.end(), NoCaseLess);
  std::sort(files.begin(), files.end(), NoCaseLess);
  files.erase(std::unique(files.begin(), files.end()), files.end());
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
  int i = static_cast<int>(SendDlgItemMessageA(dlg, kList, LB_GETCURSEL, 0, 0));
  if (i < 0) return false;
  if (static_cast<size_t>(i) < a.dirs.size()) {
    name = a.dirs[i];
    return true;
  }
  char buf[MAX_PATH] = "";
  SendDlgItemMessageA(dlg, kList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
  name = buf;
  return false;
}

INT_PTR Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  Ask* a = reinterpret_cast<Ask*>(GetWindowLongA(dlg, DWL_USER));
  if (msg == WM_INITDIALOG) {
    a = reinterpret_cast<Ask*>(lp);
    SetWindowLongA(dlg, DWL_USER, lp);
    userimpl::MakeDialogControl(dlg, "static", "場所:", SS_LEFT, -1, 8, 10, 60, 16);
    userimpl::MakeDialogControl(dlg, "static", "", SS_LEFT | SS_NOPREFIX, kFolder, 70, 10, 342, 16);
    userimpl::MakeDialogControl(dlg, "listbox", "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, kList, 8, 32, 404, 196);
    userimpl::MakeDialogControl(dlg, "static", "ファイル名(&N):", SS_LEFT, -1, 8, 242, 110, 16);
    HWND name =
        userimpl::MakeDialogControl(dlg, "edit", a->req->file.c_str(), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kName, 120, 238, 292, 22);
    userimpl::MakeDialogControl(dlg, "static", "ファイルの種類(&T):", SS_LEFT, -1, 8, 272, 110, 16);
    HWND types = userimpl::MakeDialogControl(dlg, "combobox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kTypes, 120, 268, 292, 160);
    for (const auto& f : a->req->filters)
      SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
    if (!a->req->filters.empty()) {
      DWORD i = a->req->filterIndex;
      SendMessageA(types, CB_SETCURSEL, i >= 1 && i <= a->req->filters.size() ? i - 1 : 0, 0);
    }
    userimpl::MakeDialogControl(dlg, "button", a->req->save ? "保存(&S)" : "開く(&O)", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 236, 302, 84, 24);
    userimpl::MakeDialogControl(dlg, "button", "キャンセル", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 328, 302, 84, 24);
    Fill(dlg, *a);
    SetFocus(name);
    return FALSE;
  }
  if (msg != WM_COMMAND || !a) return FALSE;
  int id = LOWORD(wp), code = HIWORD(wp);
  std::string sel;
  if (id == kList && code == LBN_SELCHANGE) {
    if (!Selected(dlg, *a, sel)) SetDlgItemTextA(dlg, kName, sel.c_str());
  } else if (id == kList && code == LBN_DBLCLK) {
    if (Selected(dlg, *a, sel))
      Enter(dlg, *a, sel);
    else
      PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  } else if (id == kTypes && code == CBN_SELCHANGE) {
    FollowType(dlg, *a);
    Fill(dlg, *a);
  } else if (id == IDOK) {
    char buf[MAX_PATH] = "";
    GetDlgItemTextA(dlg, kName, buf, sizeof buf);
    std::string name = buf;
    if (name.empty()) {
      if (Selected(dlg, *a, sel)) Enter(dlg, *a, sel);
      return TRUE;
    }
    if (name == ".." || IsDir(Join(a->folder, name))) {
      Enter(dlg, *a, name);
      SetDlgItemTextA(dlg, kName, "");
      return TRUE;
    }
    a->req->path = Join(a->folder, name);
    int type = static_cast<int>(SendDlgItemMessageA(dlg, kTypes, CB_GETCURSEL, 0, 0));
    if (type >= 0) a->req->filterIndex = static_cast<DWORD>(type + 1);
    EndDialog(dlg, IDOK);
  } else if (id == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
  }
  return TRUE;
}

}  // namespace

namespace userimpl {

bool AskFileOnScreen(script::FileRequest& req, HWND owner) {
  Ask a{&req, "", {}};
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
