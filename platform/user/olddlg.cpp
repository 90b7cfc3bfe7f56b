// The old-style open and save dialogs: a caller's template with the
// standard controls (name box edt1, file list lst1, folder list lst2, type
// combo cmb1, drive combo cmb2, the folder text), filled and worked here,
// and the caller's hook asked first about every message. The dialog keeps
// the folder it shows itself: the process's current folder stays, and a
// hook asks for the shown folder with CDM_GETFOLDERPATH.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/base/sjis.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/user/commdlg.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/internal.h"
#include "platform/user/msgbox.h"
#include "platform/user/script.h"

namespace {

// Ids the caller's template must use for its controls, since each one is looked up by number.
enum : int {
  kFolderText = 1088,
  kNameBox = 1152,
  kFileList = 1120,
  kFolderList = 1121,
  kTypeCombo = 1136,
  kDriveCombo = 1137,
};
// Posted to the dialog once its modal loop runs: a file script's turn.
constexpr UINT kScriptTurn = WM_APP + 0x3A1;

// The state of one running dialog. It lives on the stack of OldStyleFileDialog, and Open() points
// to it from WM_INITDIALOG until WM_DESTROY.
struct OldDialog {
  LPOPENFILENAMEA ofn;
  bool save;
  script::FileRequest req;
  std::string folder;                // shown, a whole Windows path without a trailing '\' (but a root's)
  std::string pattern;               // of the files listed
  // Kept in step with the list's lines, so that a selected line's index finds its path.
  std::vector<std::string> folders;  // lst2's entries as whole paths
  std::string path;                  // chosen on OK
};

// Finds the record for a dialog's window. The map is never freed, so it stays usable while the
// process shuts down.
std::map<HWND, OldDialog*>& Open() {
  static auto* m = new std::map<HWND, OldDialog*>;
  return *m;
}

bool IsDir(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// True for a name that must not be put under the shown folder: one with a drive letter or a
// leading '\'. A double-byte lead byte in first place is not a drive letter.
bool Whole(const std::string& name) {
  return (name.size() >= 2 && name[1] == ':' && !sjis::IsLead(name[0])) || (!name.empty() && name[0] == '\\');
}

std::string Join(const std::string& folder, const std::string& name) {
  if (Whole(name)) return name;
  // In Shift-JIS the byte of '\' can also be the second half of a character, so the last separator
  // is searched by character. "C:\" + "a.txt" gives "C:\a.txt", while "C:\DATA" gets a separator
  // added.
  const char* last = sjis::FindLastChar(folder.c_str(), '\\');
  if (last && last[1] == 0) return folder + name;
  return folder + "\\" + name;
}

// A folder in its full form, without a trailing separator but a root's.
std::string Normal(const std::string& folder) {
  std::string full;
  if (winpath::FullPath(folder.c_str(), full) != 0) return folder;
  // "C:" alone would mean the drive's current folder, so a root gets its '\' back.
  if (full.size() == 2 && full[1] == ':') full += "\\";
  return full;
}

// index counts from 1. With no selection the combo answers -1, which arrives here as 0 and gives
// "*.*".
std::string Pattern(const OldDialog& d, int index) {
  if (index >= 1 && static_cast<size_t>(index) <= d.req.filters.size()) return d.req.filters[size_t(index - 1)].second;
  return "*.*";
}

// A plain byte search is enough: '*' and '?' lie below the range of Shift-JIS second bytes.
bool Wild(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

void ListFiles(HWND dlg, OldDialog& d) {
  HWND list = GetDlgItem(dlg, kFileList);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& name : ListFolderFiles(d.folder, d.pattern))
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

// The folder list: the shown folder's path from its drive's root, one
// line a level deeper each, then its sub-folders.
void ListFolders(HWND dlg, OldDialog& d) {
  HWND list = GetDlgItem(dlg, kFolderList);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  d.folders.clear();
  const std::vector<std::string> parts = winpath::Split(d.folder.c_str());
  std::string at;
  std::vector<std::string> lines;
  for (size_t i = 0; i < parts.size(); ++i) {
    // With the parts "C:", "A" and "B" the paths are "C:\", "C:\A" and "C:\A\B", and the lines are
    // indented by 0, 1 and 2 spaces. Each path is pushed together with its line.
    at = i == 0 ? parts[0] + "\\" : Join(at, parts[i]);
    d.folders.push_back(at);
    lines.push_back(std::string(i, ' ') + (i == 0 ? at : parts[i]));
  }
  std::vector<std::string> subs;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(Join(d.folder, "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string n = fd.cFileName;
      if (n != "." && n != ".." && (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) subs.push_back(n);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  // Sorted before the paths are pushed, so that folders and lines receive the sub-folders in the
  // same order.
  std::sort(subs.begin(), subs.end(),
            [](const std::string& a, const std::string& b) { return sjis::CompareNoCase(a.c_str(), b.c_str()) < 0; });
  for (const std::string& s : subs) {
    d.folders.push_back(Join(d.folder, s));
    lines.push_back(std::string(parts.size(), ' ') + s);
  }
  for (const std::string& l : lines) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l.c_str()));
  const WPARAM current = parts.empty() ? 0 : parts.size() - 1;
  SendMessageA(list, LB_SETCURSEL, current, 0);
}

void ShowFolder(HWND dlg, OldDialog& d, const std::string& folder) {
  // Must come first: both lists read d.folder. The argument may also refer to an entry of
  // d.folders, which ListFolders clears, so it must not be read after this line.
  d.folder = Normal(folder);
  SetDlgItemTextA(dlg, kFolderText, d.folder.c_str());
  ListFolders(dlg, d);
  ListFiles(dlg, d);
  HWND drives = GetDlgItem(dlg, kDriveCombo);
  const std::string drive = d.folder.substr(0, 2);
  // The search ignores case, so "C:" finds the entry "c:". Setting the selection by message sends
  // no CBN_SELCHANGE, so this does not come back as a drive change.
  const LRESULT at =
      SendMessageA(drives, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(drive.c_str()));
  SendMessageA(drives, CB_SETCURSEL, at >= 0 ? static_cast<WPARAM>(at) : 0, 0);
}

void Init(HWND dlg, OldDialog& d) {
  if (d.ofn->lpstrTitle) SetWindowTextA(dlg, d.ofn->lpstrTitle);
  HWND types = GetDlgItem(dlg, kTypeCombo);
  for (const auto& f : d.req.filters) SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
  // Filter indexes count from 1 and the combo's from 0. An index of 0 or past the last filter
  // selects the first.
  const DWORD index = d.req.filterIndex >= 1 && d.req.filterIndex <= d.req.filters.size() ? d.req.filterIndex : 1;
  SendMessageA(types, CB_SETCURSEL, index - 1, 0);
  d.pattern = Pattern(d, static_cast<int>(index));
  HWND drives = GetDlgItem(dlg, kDriveCombo);
  for (char letter = 'a'; letter <= 'z'; ++letter)
    if (!winpath::DriveFolder(static_cast<char>(letter - 'a' + 'A')).empty()) {
      const char drive[3] = {letter, ':', 0};
      SendMessageA(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(drive));
    }
  // The start: the initial folder, else the folder of the file given, else
  // the process's current folder; the name box the file's name or the pattern.
  std::string folder = d.req.initialDir, name = d.req.file;
  // A file given as "C:\X\A.TXT" is split into "C:\X" and "A.TXT"; an initial folder, when there
  // is one, wins over the file's. The folder is cut out before name is overwritten, as slash
  // points into name.
  const char* slash = sjis::FindLastChar(name.c_str(), '\\');
  if (slash) {
    if (folder.empty()) folder = name.substr(0, static_cast<size_t>(slash - name.c_str()));
    name = slash + 1;
  }
  if (folder.empty() || !IsDir(folder)) folder = winpath::CurrentDirectory();
  // A wildcard given as the file name replaces the filter's pattern. This has to be settled before
  // ShowFolder lists the files.
  if (name.empty() || Wild(name)) {
    if (Wild(name)) d.pattern = name;
    name = d.pattern;
  }
  // One byte is left for the terminator: a buffer of 260 allows 259 bytes. A limit of 0 means the
  // edit control's own maximum.
  SendDlgItemMessageA(dlg, kNameBox, EM_LIMITTEXT, d.ofn->nMaxFile > 1 ? d.ofn->nMaxFile - 1 : 0, 0);
  SetDlgItemTextA(dlg, kNameBox, name.c_str());
  ShowFolder(dlg, d, folder);
}

std::string Text(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  const int n = c ? GetWindowTextLengthA(c) : 0;
  std::string s(static_cast<size_t>(n) + 1, '\0');
  if (c) GetWindowTextA(c, &s[0], n + 1);
  // The reported length may exceed what is really copied, so the string is cut at its terminator.
  // A missing control gives an empty string.
  s.resize(strnlen(s.c_str(), s.size()));
  return s;
}

std::string Caption(HWND dlg) {
  char t[256] = "";
  GetWindowTextA(dlg, t, sizeof t);
  return t;
}

// OK's own work: a pattern lists, a folder is entered, a file name ends
// the dialog once the flags' checks pass.
void Ok(HWND dlg, OldDialog& d) {
  // Trailing spaces are dropped, and a name left empty does nothing: the dialog stays open.
  std::string name = Text(dlg, kNameBox);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return;
  if (Wild(name)) {
    d.pattern = name;
    ListFiles(dlg, d);
    return;
  }
  // A whole path typed into the box passes through Join unchanged, so it may leave the shown
  // folder.
  std::string path = Join(d.folder, name), full;
  if (winpath::FullPath(path.c_str(), full) != 0) {
    MessageBoxA(dlg, (name + "\r\nファイル名が正しくありません。").c_str(), Caption(dlg).c_str(),
                MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Entering a folder puts the pattern back into the name box, so the next OK lists files instead
  // of entering the folder name again.
  if (IsDir(full)) {
    ShowFolder(dlg, d, full);
    SetDlgItemTextA(dlg, kNameBox, d.pattern.c_str());
    return;
  }
  const char* slash = sjis::FindLastChar(full.c_str(), '\\');
  const std::string parent = slash ? full.substr(0, static_cast<size_t>(slash - full.c_str())) : d.folder;
  // A file in a root leaves "C:" as its parent, which is tested as "C:\".
  if (!IsDir(parent.size() == 2 ? parent + "\\" : parent)) {
    MessageBoxA(dlg, (full + "\r\nパスが見つかりません。").c_str(), Caption(dlg).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const char* leaf = slash ? slash + 1 : full.c_str();
  // Only the leaf is searched for a dot: with the default extension "txt", "C:\v1.0\data" still
  // becomes "C:\v1.0\data.txt". The existence test follows, so the overwrite question is about the
  // final name.
  if (d.save && !d.req.defExt.empty() && !sjis::FindLastChar(leaf, '.')) full += "." + d.req.defExt;
  const bool exists = GetFileAttributesA(full.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!d.save && (d.ofn->Flags & OFN_FILEMUSTEXIST) && !exists) {
    MessageBoxA(dlg, (full + "\r\nファイルが見つかりません。\r\nファイル名を確認してください。").c_str(),
                Caption(dlg).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // No is the default, so the file is kept unless Yes is answered; any other answer leaves the
  // dialog open.
  if (d.save && (d.ofn->Flags & OFN_OVERWRITEPROMPT) && exists &&
      MessageBoxA(dlg, (full + " は既に存在します。\r\n上書きしますか?").c_str(), Caption(dlg).c_str(),
                  MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
    return;
  // The path and the filter index must be stored before the dialog ends, as OldStyleFileDialog
  // reads both from the record.
  d.path = full;
  const LRESULT type = SendDlgItemMessageA(dlg, kTypeCombo, CB_GETCURSEL, 0, 0);
  if (type >= 0) d.req.filterIndex = static_cast<DWORD>(type + 1);
  EndDialog(dlg, IDOK);
}

// What the hook hears before the dialog acts; true when it took it.
bool Hooked(HWND dlg, const OldDialog& d, UINT msg, WPARAM wp, LPARAM lp) {
  return (d.ofn->Flags & OFN_ENABLEHOOK) && d.ofn->lpfnHook && d.ofn->lpfnHook(dlg, msg, wp, lp) != 0;
}

// Sends what a control would send to its dialog, so the hook hears it first and the dialog's own
// handling has finished when this returns.
void Command(HWND dlg, int id, int code) {
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
}

// A file script answers as a person would: the folder entered (a double
// click in the folder list, which the hook hears), the name typed unless
// the box is read-only, OK; or Cancel.
void ScriptTurn(HWND dlg, OldDialog& d) {
  script::FileAnswer answer;
  // The script is looked up by the title, which Init has already set. Without one the dialog
  // simply waits for a person.
  if (!userimpl::TakeFileScript(Caption(dlg), answer)) return;
  d.req.dialog = dlg;
  // The hook hears the double click but its result is not used: the folder comes from the
  // argument, not from the list's selection. The function refers to d, so it may be called only
  // while the dialog's record lives.
  d.req.SetFolder = [dlg, &d](const std::string& folder) {
    if (d.ofn->lpfnHook && (d.ofn->Flags & OFN_ENABLEHOOK))
      d.ofn->lpfnHook(dlg, WM_COMMAND, MAKEWPARAM(kFolderList, LBN_DBLCLK),
                      reinterpret_cast<LPARAM>(GetDlgItem(dlg, kFolderList)));
    ShowFolder(dlg, d, folder);
  };
  // index counts from 1. Selecting by message sends no notification, so the change is sent
  // separately to refresh the pattern and the file list.
  d.req.SetType = [dlg](DWORD index) {
    SendDlgItemMessageA(dlg, kTypeCombo, CB_SETCURSEL, index - 1, 0);
    Command(dlg, kTypeCombo, CBN_SELCHANGE);
  };
  // Cleared so that a path already in the request is not taken for the script's choice.
  d.req.path.clear();
  if (!answer || !answer(d.req)) {
    Command(dlg, IDCANCEL, BN_CLICKED);
    return;
  }
  // The script may have closed the dialog itself; then there is nothing left to press.
  if (!IsWindow(dlg) || Open().find(dlg) == Open().end()) return;
  const std::string chosen = d.req.path;
  if (!chosen.empty()) {
    const char* slash = sjis::FindLastChar(chosen.c_str(), '\\');
    std::string folder = slash ? chosen.substr(0, static_cast<size_t>(slash - chosen.c_str())) : "";
    if (folder.size() == 2) folder += "\\";
    // Both sides are in full form here, so a folder that is already shown is not entered again and
    // the hook hears no double click for it.
    if (!folder.empty() && !winpath::EqualNoCase(Normal(folder).c_str(), d.folder.c_str())) d.req.SetFolder(folder);
    const bool readOnly = (GetWindowLongA(GetDlgItem(dlg, kNameBox), GWL_STYLE) & ES_READONLY) != 0;
    const std::string leaf = slash ? slash + 1 : chosen;
    if (!readOnly && !leaf.empty()) SetDlgItemTextA(dlg, kNameBox, leaf.c_str());
  }
  // Goes through the hook and then all of Ok's checks, which may still keep the dialog open. With
  // an empty path, OK is pressed on whatever the box holds.
  Command(dlg, IDOK, BN_CLICKED);
}

// The sender receives the size needed with the terminator, even when the copy was cut short or
// size was 0: "C:\DATA" answers 8. A dialog procedure returns that value through DWL_MSGRESULT,
// and TRUE marks the message as handled.
LRESULT Answer(HWND dlg, const std::string& text, WPARAM size, LPARAM out) {
  if (out && size > 0) sjis::CopyBounded(reinterpret_cast<char*>(out), static_cast<size_t>(size), text.c_str());
  const LRESULT r = static_cast<LRESULT>(text.size() + 1);
  SetWindowLongA(dlg, DWL_MSGRESULT, static_cast<LONG>(r));
  return TRUE;
}

INT_PTR Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* d = reinterpret_cast<OldDialog*>(lp);
    // Registered before Init, because filling the controls can send messages back here and they
    // need the record.
    Open()[dlg] = d;
    Init(dlg, *d);
    // Posted rather than sent, so the hook has finished its own WM_INITDIALOG before a script
    // acts.
    PostMessageA(dlg, kScriptTurn, 0, 0);
    // The hook's start comes after the dialog's, with the record.
    if ((d->ofn->Flags & OFN_ENABLEHOOK) && d->ofn->lpfnHook)
      return static_cast<INT_PTR>(d->ofn->lpfnHook(dlg, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(d->ofn)));
    return TRUE;
  }
  auto it = Open().find(dlg);
  // Messages before WM_INITDIALOG or after WM_DESTROY have no record and get the default handling.
  if (it == Open().end()) return FALSE;
  OldDialog& d = *it->second;
  if (msg == WM_DESTROY) {
    // The hook hears the end while the record can still be found; its result does not stop the
    // removal.
    Hooked(dlg, d, msg, wp, lp);
    Open().erase(it);
    return FALSE;
  }
  // These questions are answered ahead of the hook, so a hook can ask them while handling a
  // message without being called again for them.
  if (msg == CDM_GETFOLDERPATH) return Answer(dlg, d.folder, wp, lp);
  if (msg == CDM_GETSPEC) return Answer(dlg, Text(dlg, kNameBox), wp, lp);
  if (msg == CDM_GETFILEPATH) return Answer(dlg, Join(d.folder, Text(dlg, kNameBox)), wp, lp);
  if (msg == kScriptTurn) {
    ScriptTurn(dlg, d);
    return TRUE;
  }
  // A nonzero result from the hook skips the dialog's own action, OK and Cancel included.
  if (Hooked(dlg, d, msg, wp, lp)) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wp), code = HIWORD(wp);
  if (id == IDOK && code == BN_CLICKED) {
    Ok(dlg, d);
  } else if (id == IDCANCEL && code == BN_CLICKED) {
    EndDialog(dlg, IDCANCEL);
  } else if (id == kFileList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
    const LRESULT at = SendDlgItemMessageA(dlg, kFileList, LB_GETCURSEL, 0, 0);
    if (at < 0) return TRUE;
    char name[MAX_PATH] = "";
    SendDlgItemMessageA(dlg, kFileList, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name));
    // A single click only fills in the name; a double click goes on to press OK.
    SetDlgItemTextA(dlg, kNameBox, name);
    if (code == LBN_DBLCLK) Command(dlg, IDOK, BN_CLICKED);
  } else if (id == kFolderList && code == LBN_DBLCLK) {
    const LRESULT at = SendDlgItemMessageA(dlg, kFolderList, LB_GETCURSEL, 0, 0);
    if (at >= 0 && static_cast<size_t>(at) < d.folders.size()) ShowFolder(dlg, d, d.folders[size_t(at)]);
  } else if (id == kTypeCombo && code == CBN_SELCHANGE) {
    const LRESULT at = SendDlgItemMessageA(dlg, kTypeCombo, CB_GETCURSEL, 0, 0);
    // Without a selection at is -1: the pattern becomes "*.*" and the stored filter index stays as
    // it was.
    d.pattern = Pattern(d, static_cast<int>(at) + 1);
    if (at >= 0) d.req.filterIndex = static_cast<DWORD>(at + 1);
    const std::string name = Text(dlg, kNameBox);
    // A file name already typed survives a change of type; only a pattern or an empty box is
    // replaced.
    if (name.empty() || Wild(name)) SetDlgItemTextA(dlg, kNameBox, d.pattern.c_str());
    ListFiles(dlg, d);
  } else if (id == kDriveCombo && code == CBN_SELCHANGE) {
    char drive[8] = "";
    const LRESULT at = SendDlgItemMessageA(dlg, kDriveCombo, CB_GETCURSEL, 0, 0);
    if (at >= 0)
      SendDlgItemMessageA(dlg, kDriveCombo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(drive));
    // Choosing the drive already shown does nothing, so the current folder is not thrown back to
    // its root.
    if (*drive && !winpath::EqualNoCase(std::string(drive).c_str(), d.folder.substr(0, 2).c_str()))
      ShowFolder(dlg, d, std::string(drive) + "\\");
  } else {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::vector<std::string> ListFolderFiles(const std::string& folder, const std::string& patterns) {
  std::vector<std::string> files;
  size_t start = 0;
  // "*.txt;*.doc" is cut at 5, giving "*.txt", and the next piece starts at 6. A trailing ';'
  // leaves one empty piece, which is skipped.
  while (start <= patterns.size()) {
    const size_t semi = patterns.find(';', start);
    const std::string pat = patterns.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    if (!pat.empty()) {
      WIN32_FIND_DATAA fd;
      HANDLE h = FindFirstFileA(Join(folder, pat).c_str(), &fd);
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
  auto less = [](const std::string& a, const std::string& b) { return sjis::CompareNoCase(a.c_str(), b.c_str()) < 0; };
  std::sort(files.begin(), files.end(), less);
  // A file matched by two patterns is listed twice until here. unique drops only neighbours, so
  // the sort must come first.
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

namespace userimpl {

BOOL OldStyleFileDialog(LPOPENFILENAMEA ofn, bool save, script::FileRequest& req) {
  // Works on a copy of the request, so the script's changes to it do not reach the caller's req.
  OldDialog d{ofn, save, req, "", "", {}, ""};
  const INT_PTR r =
      DialogBoxParamA(ofn->hInstance, ofn->lpTemplateName, ofn->hwndOwner, Proc, reinterpret_cast<LPARAM>(&d));
  // -1 means the dialog could not be created, so nothing was shown and nothing is recorded.
  if (r == -1) {
    SetCommonDialogError(CDERR_FINDRESFAILURE);
    return FALSE;
  }
  script::Shown shown;
  shown.kind = save ? "savefile" : "openfile";
  shown.caption = ofn->lpstrTitle ? ofn->lpstrTitle : ofn->lpTemplateName;
  shown.text = d.path;
  shown.type = ofn->Flags;
  shown.answer = r == IDOK ? IDOK : IDCANCEL;
  // A cancelled dialog is recorded too, with an empty path, as is a choice that turns out not to
  // fit the buffer below.
  script::Record(shown);
  if (r != IDOK || d.path.empty()) return FALSE;
  if (d.path.size() + 1 > ofn->nMaxFile) {
    if (ofn->nMaxFile >= 2) {
      // When the path does not fit, the first two bytes of the buffer carry the size needed: a
      // path of 300 bytes stores 301, capped at 0xFFFF. A buffer under two bytes is left alone.
      const WORD need = static_cast<WORD>(std::min<size_t>(d.path.size() + 1, 0xFFFF));
      std::memcpy(ofn->lpstrFile, &need, 2);
    }
    SetCommonDialogError(FNERR_BUFFERTOOSMALL);
    return FALSE;
  }
  std::memcpy(ofn->lpstrFile, d.path.c_str(), d.path.size() + 1);
  const char* slash = sjis::FindLastChar(d.path.c_str(), '\\');
  const char* leaf = slash ? slash + 1 : d.path.c_str();
  const char* dot = sjis::FindLastChar(leaf, '.');
  // For "C:\DIR\A.TXT" the name starts at 7 and the extension at 9. Without a dot the extension
  // offset is the path's length; a name ending in a dot gives 0.
  ofn->nFileOffset = static_cast<WORD>(leaf - d.path.c_str());
  ofn->nFileExtension = static_cast<WORD>(!dot ? d.path.size() : dot[1] ? dot + 1 - d.path.c_str() : 0);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) sjis::CopyBounded(ofn->lpstrFileTitle, ofn->nMaxFileTitle, leaf);
  // Written back only when the request had filters; otherwise the caller's index stays as it was.
  if (!d.req.filters.empty()) ofn->nFilterIndex = d.req.filterIndex;
  return TRUE;
}

}  // namespace userimpl
