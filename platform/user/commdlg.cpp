// The common dialogs over the script driver.
#include "platform/user/commdlg.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/profile.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/internal.h"
#include "platform/user/msgbox.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"
#include "platform/user/toolbar.h"

using namespace userimpl;

namespace {

// Runs the file, font, colour and printer dialogs by taking the answer from scripts queued
// beforehand; without a script the file and printer dialogs can ask on the screen, and whatever
// gets no answer counts as Cancel. Each dialog call clears the shared error code, checks the
// caller's record, lets any hook it supports see its messages, obtains the answer and writes
// results back to the record on OK. Calls that reach the asking stage are then recorded and echoed
// with their outcome. Scripts must be registered before the dialog is opened, and are tried in the
// order they were added.
struct FileScript {
  std::string match;
  script::FileAnswer answer;
  bool once;
};

// Shared by all the dialogs. The bool paired with an answer means it is used once and then
// dropped. A lasting font, print or colour answer stays at the front of its queue, so answers
// added behind it are not reached until the queues are reset.
struct CommonState {
  DWORD error = 0;
  std::deque<FileScript> files;
  std::deque<std::pair<script::FontAnswer, bool>> fonts;
  std::deque<std::pair<script::PrintAnswer, bool>> prints;
  std::deque<std::pair<script::ColorAnswer, bool>> colors;
};

CommonState& C() {
  // Created on first use and never deleted, so it stays usable while other static objects are
  // being destroyed at exit.
  static auto* s = new CommonState;
  return *s;
}

void Echo(const script::Shown& s) {
  if (script::Echo())
    std::fprintf(stderr, "[%s %s] %s -> %d\n", s.kind.c_str(), enc::Cp932ToUtf8(s.caption).c_str(),
                 winpath::ForTerminal(s.text).c_str(), s.answer);
}

// A hidden dialog that stands for the common dialog while its hook runs.
HWND HookDialog(HWND owner, const char* title, LPOFNHOOKPROC hook) {
  // The hook itself serves as the dialog procedure. Callers send WM_INITDIALOG themselves
  // afterwards, because its lParam has to be the caller's own record.
  return CreateDialogWindow(0, "#32770", title, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 400, 300, owner, nullptr,
                            nullptr, reinterpret_cast<DLGPROC>(hook));
}

// Splits the double-zero-terminated list into pairs of description and pattern: "Text", "*.txt",
// "All", "*.*" gives two pairs. A null filter gives none.
std::vector<std::pair<std::string, std::string>> ParseFilter(const char* f) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!f) return out;
  while (*f) {
    std::string desc = f;
    f += desc.size() + 1;
    std::string pattern = f;
    // The zero after the pattern is skipped just when there was a pattern. For a description with
    // nothing behind it the pointer stays on the final zero, the pair is kept with an empty
    // pattern, and the loop ends without reading past the list.
    f += pattern.size() + (*f ? 1 : 0);
    out.push_back({desc, pattern});
    if (pattern.empty()) break;
  }
  return out;
}

// Offsets of the file name and of its extension inside a Windows path; the
// separators are found character by character, so a trail byte 0x5C of a
// double-byte character is never taken for '\'.
void Offsets(const std::string& path, WORD& nameOffset, WORD& extOffset) {
  const char* p = path.c_str();
  const char* slash = sjis::FindLastChar(p, '\\');
  const char* name = slash ? slash + 1 : p;
  // A drive letter without a backslash, as in "C:a.txt", still does not belong to the name, which
  // then begins at offset 2.
  if (!slash && path.size() >= 2 && path[1] == ':' && !sjis::IsLead(path[0])) name = p + 2;
  nameOffset = static_cast<WORD>(name - p);
  // The dot is looked for from the name onwards, so a dot in a folder name is not taken for an
  // extension. In "C:\dir\a.txt" the name is at 7 and the extension at 9; without a dot the
  // extension offset is the length of the path.
  const char* dot = sjis::FindLastChar(name, '.');
  if (!dot)
    extOffset = static_cast<WORD>(path.size());
  else if (dot[1] == 0)
    extOffset = 0;  // a name ending in '.' has no extension
  else
    extOffset = static_cast<WORD>(dot + 1 - p);
}

// True for folders as well, since any existing entry has attributes.
bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The explorer-style dialog's own controls, with the ids a hook looks for:
// the file list area and the shell view inside it, the file-name and
// file-type labels and fields, OK and Cancel.
enum : int {
  kTypeLabel = 0x441,
  kNameLabel = 0x442,
  kListArea = 0x460,
  kShellView = 0x461,
  kTypeCombo = 0x470,
  kNameBox = 0x480,
};

// The selection of an explorer-style dialog: the file chosen in its list
// (full path) and the folder it shows; okPressed when a program pressed OK
// (WM_COMMAND IDOK), with the name box's text at that moment.
struct Selection {
  std::string file;
  std::string folder;
  bool okPressed = false;
  std::string okName;
};

// Copies as much as fits and returns the full size needed including the terminator, also when
// there is no buffer. A caller can thus ask for the size first: "a.txt" answers 6.
LRESULT Answer(const std::string& text, WPARAM size, LPARAM out) {
  if (out && size > 0) sjis::CopyBounded(reinterpret_cast<char*>(out), static_cast<size_t>(size), text.c_str());
  return static_cast<LRESULT>(text.size() + 1);
}

INT_PTR FrameProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until FileDialog has stored the address after creating the frame; messages that come
  // earlier are left unhandled.
  auto* sel = reinterpret_cast<Selection*>(GetWindowLongA(dlg, DWL_USER));
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK && sel) {
    char name[MAX_PATH] = {};
    GetDlgItemTextA(dlg, kNameBox, name, sizeof name);
    sel->okPressed = true;
    // The name is taken at the moment of the press, so later changes to the box do not matter.
    // FileDialog looks at it after the script or screen has answered.
    sel->okName = name;
    return TRUE;
  }
  if (msg < CDM_GETSPEC || msg > CDM_GETFOLDERPATH) return FALSE;
  if (!sel) return FALSE;
  LRESULT r = 0;
  // With "C:\a\b.txt" selected, the spec is "b.txt", the file path the whole string and the folder
  // "C:\a". With no file selected the folder shown is answered instead.
  const char* slash = sjis::FindLastChar(sel->file.c_str(), '\\');
  if (msg == CDM_GETSPEC)
    r = Answer(slash ? std::string(slash + 1) : sel->file, wp, lp);
  else if (msg == CDM_GETFILEPATH)
    r = Answer(sel->file, wp, lp);
  else
    r = Answer(slash ? sel->file.substr(0, static_cast<size_t>(slash - sel->file.c_str())) : sel->folder, wp, lp);
  // A dialog procedure's return value just says that the message was handled; the actual reply to
  // the sender travels in DWL_MSGRESULT.
  SetWindowLongA(dlg, DWL_MSGRESULT, static_cast<LONG>(r));
  return TRUE;
}

void AddStandardControls(HWND frame, const script::FileRequest& req) {
  HINSTANCE none = nullptr;
  auto make = [&](const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h) {
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, frame,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), none, nullptr);
  };
  make("STATIC", "", SS_LEFT, kListArea, 8, 8, 536, 232);
  make("LISTBOX", "", LBS_NOTIFY, kShellView, 10, 10, 532, 228);
  make("STATIC", "ファイル名(&N):", SS_LEFT, kNameLabel, 8, 252, 90, 20);
  make("EDIT", req.file.c_str(), ES_AUTOHSCROLL, kNameBox, 100, 250, 300, 22);
  make("STATIC", "ファイルの種類(&T):", SS_LEFT, kTypeLabel, 8, 282, 90, 20);
  HWND types = make("COMBOBOX", "", CBS_DROPDOWNLIST, kTypeCombo, 100, 280, 300, 200);
  // The combo box is made without sorting, so its entries keep the order of the filters and filter
  // number n stays at index n - 1.
  for (const auto& f : req.filters) SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
  if (!req.filters.empty()) SendMessageA(types, CB_SETCURSEL, req.filterIndex - 1, 0);
  make("BUTTON", req.save ? "保存(&S)" : "開く(&O)", BS_DEFPUSHBUTTON, IDOK, 420, 250, 100, 24);
  make("BUTTON", "キャンセル", 0, IDCANCEL, 420, 280, 100, 24);
  // The tool bar beside the file list, its last sibling: up one folder,
  // new folder (image 11 of the view images) and the details view last.
  HWND bar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS, 300, 0, 200, 26, frame,
                             nullptr, none, nullptr);
  if (bar) {
    TBBUTTON b[5] = {};
    b[0].iBitmap = 8, b[0].idCommand = 0xA001, b[0].fsState = TBSTATE_ENABLED;
    b[1].iBitmap = 8, b[1].fsStyle = TBSTYLE_SEP;
    b[2].iBitmap = 11, b[2].idCommand = 0xA002, b[2].fsState = TBSTATE_ENABLED;
    b[3].iBitmap = 8, b[3].fsStyle = TBSTYLE_SEP;
    b[4].iBitmap = 3, b[4].idCommand = 0xA004, b[4].fsState = TBSTATE_ENABLED;
    // The tool bar has to know the size of the button structure before it is given any buttons.
    SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(bar, TB_ADDBUTTONSA, 5, reinterpret_cast<LPARAM>(b));
  }
}

// Carries both the open and the save dialog through in fixed stages: check the record, build the
// frame and hook windows if asked for, get an answer, complete and check the path, let the hook
// object, and copy the result out. Each later stage runs only while ok still holds, so a refusal
// anywhere ends as Cancel. Cancel leaves the caller's file buffer untouched, apart from the size
// written when the buffer is too small.
BOOL FileDialog(LPOPENFILENAMEA ofn, bool save) {
  CommonState& c = C();
  // Cleared at the start so that a plain Cancel can be told from a failure: both return FALSE, but
  // Cancel leaves the error at 0.
  c.error = 0;
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
    c.error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    c.error = CDERR_INITIALIZATION;
    return FALSE;
  }
  if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
    c.error = CDERR_NOHOOK;
    return FALSE;
  }
  script::FileRequest req;
  req.save = save;
  req.title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "名前を付けて保存" : "ファイルを開く");
  req.initialDir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
  // The initial file name is read only up to the buffer's size.
  req.file.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  req.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
  req.filters = ParseFilter(ofn->lpstrFilter);
  // Filter numbers count from 1; 0 from the caller is taken as the first filter.
  req.filterIndex = ofn->nFilterIndex ? ofn->nFilterIndex : 1;
  req.flags = ofn->Flags;
  req.readOnly = (ofn->Flags & OFN_READONLY) != 0;

  if (!(ofn->Flags & OFN_EXPLORER) && (ofn->Flags & OFN_ENABLETEMPLATE)) {
    if (!ofn->lpTemplateName) {
      c.error = CDERR_NOTEMPLATE;
      return FALSE;
    }
    return OldStyleFileDialog(ofn, save, req);
  }
  // Explorer style: the file dialog answers its hook's questions about the
  // selection; the hook's dialog (or the caller's template) is its child.
  Selection sel;
  sel.folder = req.initialDir;
  HWND frame = nullptr, hookDlg = nullptr;
  const bool hooked = (ofn->Flags & OFN_ENABLEHOOK) != 0;
  const bool templated = (ofn->Flags & OFN_EXPLORER) && (ofn->Flags & OFN_ENABLETEMPLATE);
  if (templated && !ofn->lpTemplateName) {
    c.error = CDERR_NOTEMPLATE;
    return FALSE;
  }
  if (hooked || templated) {
    if (ofn->Flags & OFN_EXPLORER) {
      frame = CreateDialogWindow(0, "#32770", req.title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 560, 380,
                                 ofn->hwndOwner, nullptr, nullptr, FrameProc);
      // Stored before any control or hook dialog exists, so that a hook which asks for the
      // selection during its own start already gets an answer.
      SetWindowLongA(frame, DWL_USER, reinterpret_cast<LPARAM>(&sel));
      AddStandardControls(frame, req);
      if (templated) {
        // The template's dialog gets WM_INITDIALOG with the record, as the hook expects.
        hookDlg = CreateDialogParamA(ofn->hInstance, ofn->lpTemplateName, frame,
                                     hooked ? reinterpret_cast<DLGPROC>(ofn->lpfnHook) : nullptr,
                                     reinterpret_cast<LPARAM>(ofn));
        if (!hookDlg) {
          if (IsWindow(frame)) DestroyWindow(frame);
          c.error = CDERR_FINDRESFAILURE;
          return FALSE;
        }
      } else {
        // Without a template the hook gets an empty child dialog, and WM_INITDIALOG is sent by
        // hand; in the template case CreateDialogParamA delivers it.
        hookDlg = CreateDialogWindow(0, "#32770", "", WS_CHILD | DS_CONTROL, 0, 0, 560, 380, frame, nullptr,
                                     ofn->hInstance, reinterpret_cast<DLGPROC>(ofn->lpfnHook));
        if (hookDlg) SendMessageA(hookDlg, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(ofn));
      }
      // The hook can destroy its dialog in answer to any message, so the window is tested again
      // before each notification.
      if (hookDlg && IsWindow(hookDlg)) {
        OFNOTIFYA n{{frame, 0, static_cast<UINT>(CDN_INITDONE)}, ofn, nullptr};
        SendMessageA(hookDlg, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
      }
      // The first folder shown is a folder change as well, as in Win32.
      if (hookDlg && IsWindow(hookDlg)) {
        OFNOTIFYA n{{frame, 0, static_cast<UINT>(CDN_FOLDERCHANGE)}, ofn, nullptr};
        SendMessageA(hookDlg, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
      }
      req.dialog = frame;
      req.panel = hookDlg && IsWindow(hookDlg) ? hookDlg : nullptr;
      // The selection is stored before the hook is told, because a hook typically answers
      // CDN_SELCHANGE by asking the frame for the file path, and must get the new one.
      req.Select = [&sel, frame, hookDlg, ofn](const std::string& file) {
        sel.file = file;
        if (!IsWindow(hookDlg)) return;
        OFNOTIFYA n{{frame, 0, static_cast<UINT>(CDN_SELCHANGE)}, ofn, nullptr};
        SendMessageA(hookDlg, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
      };
      req.SetType = [&req, frame, hookDlg, ofn](DWORD index) {
        // Numbers outside 1 to the count of filters are ignored. A valid one is stored in the
        // request, the caller's record and the type box before the hook hears of it, so all three
        // agree.
        if (index < 1 || index > req.filters.size()) return;
        req.filterIndex = index;
        ofn->nFilterIndex = index;  // the hook reads the record as Win32 keeps it current
        SendDlgItemMessageA(frame, kTypeCombo, CB_SETCURSEL, index - 1, 0);
        if (!IsWindow(hookDlg)) return;
        OFNOTIFYA n{{frame, 0, static_cast<UINT>(CDN_TYPECHANGE)}, ofn, nullptr};
        SendMessageA(hookDlg, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
      };
      req.SetFolder = [&sel, frame, hookDlg, ofn](const std::string& folder) {
        sel.folder = folder;
        // The selected file belonged to the previous folder. If it stayed, FrameProc would go on
        // answering folder questions from that file's path.
        sel.file.clear();
        if (!IsWindow(hookDlg)) return;
        OFNOTIFYA n{{frame, 0, static_cast<UINT>(CDN_FOLDERCHANGE)}, ofn, nullptr};
        SendMessageA(hookDlg, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
      };
    } else {
      // For an old-style hook one window plays both parts, frame and hook dialog. It gets
      // WM_INITDIALOG but none of the CDN_ notifications.
      frame = hookDlg = HookDialog(ofn->hwndOwner, req.title.c_str(), ofn->lpfnHook);
      if (hookDlg) SendMessageA(hookDlg, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(ofn));
    }
  }

  script::Shown shown;
  shown.kind = save ? "savefile" : "openfile";
  shown.caption = req.title;
  shown.text = req.file;
  shown.type = ofn->Flags;
  bool ok = false;
  auto& list = c.files;
  // The first script whose text occurs in the title is used; an empty match fits every title.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!it->match.empty() && req.title.find(it->match) == std::string::npos) continue;
    // Copied out before a one-time script is erased, since erasing destroys the entry. Removing it
    // before the call also keeps a dialog opened from within the answer from using the same script
    // again.
    script::FileAnswer fn = it->answer;
    if (it->once) list.erase(it);
    shown.scripted = true;
    // An entry without a function counts as a scripted Cancel, so the screen is not asked either.
    ok = fn && fn(req);
    break;
  }
  if (!shown.scripted && present::Visible()) ok = AskFileOnScreen(req, ofn->hwndOwner);
  HWND boxOwner = frame ? frame : ofn->hwndOwner;
  std::string path = req.path;
  // OK pressed by the hook (a choice made in a list of its own): the name
  // box's file in the folder shown.
  if (sel.okPressed && !sel.okName.empty()) {
    ok = true;
    // A name with a drive letter replaces the folder; any other is put behind it: "a.txt" pressed
    // in "C:\work" gives "C:\work\a.txt". The lead byte test keeps a double-byte character from
    // passing for a drive letter.
    const bool whole = sel.okName.size() >= 2 && sel.okName[1] == ':' && !sjis::IsLead(sel.okName[0]);
    path = whole || sel.folder.empty() ? sel.okName : sel.folder + "\\" + sel.okName;
  }
  if (ok && path.empty()) ok = false;
  if (ok && save && !req.defExt.empty()) {
    WORD no, eo;
    Offsets(path, no, eo);
    // An extension offset equal to the length means the name has no dot. With the default "txt",
    // "note" becomes "note.txt", while "note.dat" and "note." stay as they are. This comes before
    // the overwrite question, so that question is about the final name.
    if (eo == path.size()) path += "." + req.defExt;
  }
  if (ok && !save && (ofn->Flags & OFN_FILEMUSTEXIST) && !FileExists(path)) {
    MessageBoxA(boxOwner, (path + "\r\nファイルが見つかりません。\r\nファイル名を確認してください。").c_str(),
                req.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
    ok = false;
  }
  if (ok && save && (ofn->Flags & OFN_OVERWRITEPROMPT) && FileExists(path)) {
    // No is the default button, and any answer other than Yes turns the save into a Cancel.
    if (MessageBoxA(boxOwner, (path + " は既に存在します。\r\n上書きしますか?").c_str(), req.title.c_str(),
                    MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
      ok = false;
  }
  if (ok && hookDlg && IsWindow(hookDlg) && (ofn->Flags & OFN_EXPLORER)) {
    // The hook may refuse the name: a nonzero DWL_MSGRESULT keeps the dialog from closing.
    std::string copy = path;
    // The hook may ask for the file path while it decides, so the selection is brought up to the
    // completed name. The record gets a pointer to a copy, which keeps whatever the hook writes
    // there out of the path.
    sel.file = path;
    OFNOTIFYA n{{frame, 0, static_cast<UINT>(CDN_FILEOK)}, ofn, &copy[0]};
    // Cleared beforehand, since a value left from an earlier message would look like a refusal.
    SetWindowLongA(hookDlg, DWL_MSGRESULT, 0);
    SendMessageA(hookDlg, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    if (IsWindow(hookDlg) && GetWindowLongA(hookDlg, DWL_MSGRESULT)) ok = false;
  }
  if (ok && path.size() + 1 > ofn->nMaxFile) {
    // As Win32 does, the first two bytes give the size the name needs.
    if (ofn->nMaxFile >= 2) {
      // The size includes the terminator: a path of 300 bytes for a buffer of 260 reports 301.
      // Sizes beyond 16 bits are held to 0xFFFF.
      WORD need = static_cast<WORD>(path.size() + 1 > 0xFFFF ? 0xFFFF : path.size() + 1);
      std::memcpy(ofn->lpstrFile, &need, 2);
    }
    c.error = FNERR_BUFFERTOOSMALL;
    ok = false;
  }
  if (ok) {
    // The length check above guarantees that the path and its terminator fit.
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    WORD no, eo;
    Offsets(path, no, eo);
    ofn->nFileOffset = no;
    ofn->nFileExtension = eo;
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0)
      sjis::CopyBounded(ofn->lpstrFileTitle, ofn->nMaxFileTitle, path.c_str() + no);
    if (!req.filters.empty()) {
      DWORD idx = req.filterIndex;
      // An answer may have set any number as the filter; one outside the list is reported as the
      // first filter.
      if (idx < 1 || idx > req.filters.size()) idx = 1;
      ofn->nFilterIndex = idx;
    }
    if (req.readOnly)
      ofn->Flags |= OFN_READONLY;
    else
      ofn->Flags &= ~OFN_READONLY;
    ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
    if (!req.defExt.empty()) {
      // A path without an extension, or ending in a dot, compares as empty and so sets the flag
      // whenever a default extension was given. The comparison ignores case: "A.TXT" with the
      // default "txt" does not set it.
      const char* ext = eo && eo < path.size() ? path.c_str() + eo : "";
      if (sjis::CompareNoCase(ext, req.defExt.c_str()) != 0) ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    }
    shown.text = path;
  }
  if (frame && IsWindow(frame)) DestroyWindow(frame);
  shown.answer = ok ? IDOK : IDCANCEL;
  script::Record(shown);
  Echo(shown);
  return ok ? TRUE : FALSE;
}

}  // namespace

namespace userimpl {

// Picks a script by the same rule as FileDialog, for dialogs that run their own course. On false
// the caller's function is left unchanged; a one-time script is used up as soon as it is handed
// over.
bool TakeFileScript(const std::string& title, std::function<bool(script::FileRequest&)>& answer) {
  auto& list = C().files;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!it->match.empty() && title.find(it->match) == std::string::npos) continue;
    answer = it->answer;
    if (it->once) list.erase(it);
    return true;
  }
  return false;
}

void SetCommonDialogError(DWORD error) { C().error = error; }

}  // namespace userimpl

namespace {

// Falls back to 96 dots per inch without a device context, or when the device reports nothing
// usable.
int Dpi(HDC dc) {
  int d = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  return d > 0 ? d : 96;
}

// Divides with halves rounded away from zero, alike for both signs: 5 / 2 gives 3 and -5 / 2 gives
// -3. The divisor must be positive.
int RoundDiv(long long a, long long b) { return static_cast<int>(a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b)); }

// The default printer that win.ini names: "device,driver,port".
void DefaultPrinter(std::string& device, std::string& driver, std::string& port) {
  char buf[256];
  GetProfileStringA("windows", "device", "", buf, sizeof buf);
  std::string s = buf;
  // Finds the two commas, either of which may be missing: "Name" alone leaves driver and port
  // empty, "Name,drv" just the port. An entry with an empty device name is replaced as a whole by
  // the built-in printer.
  size_t a = s.find(','), b = a == std::string::npos ? a : s.find(',', a + 1);
  device = s.substr(0, a);
  driver = a == std::string::npos ? "" : s.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
  port = b == std::string::npos ? "" : s.substr(b + 1);
  if (device.empty()) {
    device = TEKUMA_PRINTER_NAME;
    driver = TEKUMA_PRINTER_DRIVER;
    port = TEKUMA_PRINTER_PORT;
  }
}

DEVMODEA DefaultMode(const std::string& device) {
  DEVMODEA dm;
  // The spooler's settings of a printer it knows.
  std::vector<char> block(sizeof dm + TEKUMA_PRINTER_EXTRA);
  if (DocumentPropertiesA(nullptr, nullptr, const_cast<char*>(device.c_str()),
                          reinterpret_cast<DEVMODEA*>(block.data()), nullptr, DM_OUT_BUFFER) == 1) {
    std::memcpy(&dm, block.data(), sizeof dm);
    return dm;
  }
  // For a printer the spooler does not know, a plain mode is made up: A4 portrait, one copy, 600
  // dots per inch, colour. The bits in dmFields name the members that count as set.
  std::memset(&dm, 0, sizeof dm);
  sjis::CopyBounded(reinterpret_cast<char*>(dm.dmDeviceName), CCHDEVICENAME, device.c_str());
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmPrintQuality = 600;
  dm.dmYResolution = 600;
  dm.dmColor = 2;  // DMCOLOR_COLOR
  return dm;
}

HGLOBAL MakeDevNames(const std::string& driver, const std::string& device, const std::string& port, bool isDefault) {
  // One block holds the header and the three strings, each with its terminator (hence the 3). With
  // an 8-byte header, driver "drv", device "Name" and port "P:", the offsets are 8, 12 and 17 and
  // the size is 20. The caller owns the returned handle.
  size_t size = sizeof(DEVNAMES) + driver.size() + device.size() + port.size() + 3;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!h) return nullptr;
  char* p = static_cast<char*>(GlobalLock(h));
  DEVNAMES dn;
  dn.wDriverOffset = sizeof(DEVNAMES);
  dn.wDeviceOffset = static_cast<WORD>(dn.wDriverOffset + driver.size() + 1);
  dn.wOutputOffset = static_cast<WORD>(dn.wDeviceOffset + device.size() + 1);
  dn.wDefault = isDefault ? DN_DEFAULTPRN : 0;
  std::memcpy(p, &dn, sizeof dn);
  std::memcpy(p + dn.wDriverOffset, driver.c_str(), driver.size() + 1);
  std::memcpy(p + dn.wDeviceOffset, device.c_str(), device.size() + 1);
  std::memcpy(p + dn.wOutputOffset, port.c_str(), port.size() + 1);
  GlobalUnlock(h);
  return h;
}

// Writes the settings into the caller's handle, reusing the block when it is large enough.
// Otherwise the old block is freed and the handle replaced, so a copy of the old handle kept
// elsewhere is no longer valid. When allocating fails, the handle is left null and the result is
// false.
bool StoreMode(HGLOBAL& handle, const DEVMODEA& dm) {
  // A printer the spooler knows gets its own bytes after the fixed part, and
  // only the settings it can do.
  std::vector<char> block(sizeof dm + TEKUMA_PRINTER_EXTRA);
  DEVMODEA in = dm;
  if (DocumentPropertiesA(nullptr, nullptr, reinterpret_cast<char*>(in.dmDeviceName),
                          reinterpret_cast<DEVMODEA*>(block.data()), &in, DM_IN_BUFFER | DM_OUT_BUFFER) == 1) {
    if (!handle || GlobalSize(handle) < block.size()) {
      if (handle) GlobalFree(handle);
      handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, block.size());
      if (!handle) return false;
    }
    void* p = GlobalLock(handle);
    if (!p) return false;
    std::memcpy(p, block.data(), block.size());
    GlobalUnlock(handle);
    return true;
  }
  // For a printer unknown to the spooler just the fixed part is stored. A larger block is kept,
  // with the bytes behind that part unchanged.
  if (handle && GlobalSize(handle) >= sizeof dm) {
    void* p = GlobalLock(handle);
    if (!p) return false;
    std::memcpy(p, &dm, sizeof dm);
    GlobalUnlock(handle);
    return true;
  }
  if (handle) GlobalFree(handle);
  handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof dm);
  if (!handle) return false;
  std::memcpy(GlobalLock(handle), &dm, sizeof dm);
  GlobalUnlock(handle);
  return true;
}

}  // namespace

namespace userimpl {
void ResetCommonDialogs() {
  C().files.clear();
  C().fonts.clear();
  C().prints.clear();
  C().colors.clear();
}
}  // namespace userimpl

// Keeps the result of the latest dialog until the next one clears it.
DWORD CommDlgExtendedError() { return C().error; }

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) { return FileDialog(ofn, false); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return FileDialog(ofn, true); }

BOOL ChooseFontA(LPCHOOSEFONTA cf) {
  CommonState& c = C();
  c.error = 0;
  if (!cf || cf->lStructSize != sizeof(CHOOSEFONTA)) {
    c.error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!cf->lpLogFont) {
    c.error = CDERR_INITIALIZATION;
    return FALSE;
  }
  if ((cf->Flags & CF_ENABLEHOOK) && !cf->lpfnHook) {
    c.error = CDERR_NOHOOK;
    return FALSE;
  }
  if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin) {
    c.error = CFERR_MAXLESSTHANMIN;
    return FALSE;
  }
  // Only printer fonts are measured with the caller's device context; for screen fonts the null
  // context gives 96 dots per inch.
  int dpi = Dpi((cf->Flags & CF_PRINTERFONTS) ? cf->hDC : nullptr);
  LOGFONTA lf;
  if (cf->Flags & CF_INITTOLOGFONTSTRUCT) {
    lf = *cf->lpLogFont;
  } else {
    std::memset(&lf, 0, sizeof lf);
    // A negative height means character height without internal leading. Nine points at 96 dots
    // per inch give 9 * 96 / 72 = 12, stored as -12.
    lf.lfHeight = -RoundDiv(9LL * dpi, 72);
    lf.lfWeight = 400;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    sjis::CopyBounded(lf.lfFaceName, LF_FACESIZE, "ＭＳ ゴシック");
  }
  // Sizes are kept in tenths of a point: a height of -12 at 96 dots per inch is 720 * 12 / 96 =
  // 90, that is 9 points. A height of 0 is also taken as 9 points.
  INT point = lf.lfHeight < 0 ? RoundDiv(-720LL * lf.lfHeight, dpi)
                              : (lf.lfHeight > 0 ? RoundDiv(720LL * lf.lfHeight, dpi) : 90);
  COLORREF color = cf->rgbColors;
  HWND hookDlg = nullptr;
  if (cf->Flags & CF_ENABLEHOOK) {
    hookDlg = HookDialog(cf->hwndOwner, "フォント", cf->lpfnHook);
    if (hookDlg) SendMessageA(hookDlg, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(cf));
  }
  script::Shown shown;
  shown.kind = "choosefont";
  shown.caption = "フォント";
  shown.text = lf.lfFaceName;
  shown.type = cf->Flags;
  bool ok = false;
  if (!c.fonts.empty()) {
    auto entry = c.fonts.front();
    if (entry.second) c.fonts.pop_front();
    shown.scripted = true;
    // The starting values show which of the two sizes the answer changed. Raising the points from
    // 90 to 120 at 96 dots per inch sets the height to -16; changing just the height recomputes
    // the points from it.
    LOGFONTA before = lf;
    INT pointBefore = point;
    ok = entry.first && entry.first(lf, point, color);
    if (ok) {
      // The size given in points wins over an unchanged height, and the other way round.
      if (point != pointBefore)
        lf.lfHeight = -RoundDiv(static_cast<long long>(point) * dpi, 720);
      else if (lf.lfHeight != before.lfHeight)
        point = lf.lfHeight < 0 ? RoundDiv(-720LL * lf.lfHeight, dpi) : RoundDiv(720LL * lf.lfHeight, dpi);
      // The limits are in whole points and the chosen size in tenths: limits of 8 and 12 allow 80
      // to 120. A size outside them turns the answer into a Cancel.
      if ((cf->Flags & CF_LIMITSIZE) && (point < cf->nSizeMin * 10 || point > cf->nSizeMax * 10)) ok = false;
    }
  }
  if (ok) {
    *cf->lpLogFont = lf;
    cf->iPointSize = point;
    // The colour belongs to the effects, so without that flag the caller's value is left as it
    // was.
    if (cf->Flags & CF_EFFECTS) cf->rgbColors = color;
    cf->nFontType = static_cast<WORD>((lf.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                                      (lf.lfItalic ? ITALIC_FONTTYPE : 0) |
                                      ((cf->Flags & CF_PRINTERFONTS) ? PRINTER_FONTTYPE : SCREEN_FONTTYPE));
    shown.text = lf.lfFaceName;
  }
  if (hookDlg && IsWindow(hookDlg)) DestroyWindow(hookDlg);
  shown.answer = ok ? IDOK : IDCANCEL;
  script::Record(shown);
  Echo(shown);
  return ok ? TRUE : FALSE;
}

BOOL ChooseColorA(LPCHOOSECOLORA cc) {
  CommonState& c = C();
  c.error = 0;
  if (!cc || cc->lStructSize != sizeof(CHOOSECOLORA)) {
    c.error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if ((cc->Flags & CC_ENABLEHOOK) && !cc->lpfnHook) {
    c.error = CDERR_NOHOOK;
    return FALSE;
  }
  // The top byte is masked off here and again on the result. Without CC_RGBINIT the choice starts
  // from black.
  COLORREF color = (cc->Flags & CC_RGBINIT) ? cc->rgbResult & 0xFFFFFFu : 0;
  script::Shown shown;
  shown.kind = "choosecolor";
  shown.caption = "色の設定";
  char start[16];
  // The digits follow the COLORREF layout, blue first and red last, so pure red is recorded as
  // 0000FF.
  std::snprintf(start, sizeof start, "%06X", static_cast<unsigned>(color));
  shown.text = start;
  shown.type = cc->Flags;
  bool ok = false;
  if (!c.colors.empty()) {
    auto entry = c.colors.front();
    if (entry.second) c.colors.pop_front();
    shown.scripted = true;
    ok = entry.first && entry.first(color);
  }
  if (ok) cc->rgbResult = color & 0xFFFFFFu;
  shown.answer = ok ? IDOK : IDCANCEL;
  script::Record(shown);
  Echo(shown);
  return ok ? TRUE : FALSE;
}

BOOL PrintDlgA(LPPRINTDLGA pd) {
  CommonState& c = C();
  c.error = 0;
  if (!pd || pd->lStructSize != sizeof(PRINTDLGA)) {
    c.error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  std::string device, driver, port;
  DefaultPrinter(device, driver, port);
  DEVMODEA dm = DefaultMode(device);
  // Fills in the default printer's handles without asking, recording or using up a script.
  if (pd->Flags & PD_RETURNDEFAULT) {
    // The default printer without a dialog; the caller must not pass handles of its own.
    if (pd->hDevMode || pd->hDevNames) {
      c.error = PDERR_RETDEFFAILURE;
      return FALSE;
    }
  } else {
    if (pd->hDevMode) {
      // The caller's mode, trusted only as far as its fixed part goes.
      const void* p = GlobalLock(pd->hDevMode);
      // A block too small for the fixed part is ignored and the default mode stays in use. From a
      // larger one the private bytes are not taken over, so the extra size is set to 0 to match,
      // and the device name is ended by force.
      size_t have = GlobalSize(pd->hDevMode);
      if (p && have >= sizeof dm) {
        std::memcpy(&dm, p, sizeof dm);
        dm.dmSize = sizeof dm;
        dm.dmDriverExtra = 0;
        dm.dmDeviceName[CCHDEVICENAME - 1] = 0;
      }
      if (p) GlobalUnlock(pd->hDevMode);
    }
    bool setup = (pd->Flags & PD_PRINTSETUP) != 0;
    script::Shown shown;
    shown.kind = setup ? "printsetup" : "printdlg";
    shown.caption = setup ? "プリンタの設定" : "印刷";
    shown.text = reinterpret_cast<const char*>(dm.dmDeviceName);
    shown.type = pd->Flags;
    bool ok = false;
    if (!c.prints.empty()) {
      auto entry = c.prints.front();
      if (entry.second) c.prints.pop_front();
      shown.scripted = true;
      ok = entry.first && entry.first(dm, *pd);
    }
    if (!shown.scripted && present::Visible()) ok = AskPrinterOnScreen(dm, shown.caption, pd->hwndOwner);
    shown.answer = ok ? IDOK : IDCANCEL;
    script::Record(shown);
    Echo(shown);
    // On Cancel nothing has been written to the record here, and the caller's handles are still
    // the ones it passed in.
    if (!ok) return FALSE;
    dm.dmSize = sizeof dm;
    dm.dmDriverExtra = 0;
    if (dm.dmCopies < 1) dm.dmCopies = 1;
    // The number of copies is reported in nCopies unless the caller asked to find it in the mode,
    // where it is kept in either case.
    if (!(pd->Flags & PD_USEDEVMODECOPIES)) {
      pd->nCopies = static_cast<WORD>(dm.dmCopies);
    }
  }
  if (!StoreMode(pd->hDevMode, dm)) {
    c.error = CDERR_MEMALLOCFAILURE;
    return FALSE;
  }
  // The old names block is freed and a new one built, so the caller must take the handle from the
  // record again after the call.
  if (pd->hDevNames) GlobalFree(pd->hDevNames);
  pd->hDevNames = MakeDevNames(driver, device, port, true);
  if (!pd->hDevNames) {
    c.error = CDERR_MEMALLOCFAILURE;
    return FALSE;
  }
  if (pd->Flags & PD_RETURNDEFAULT) pd->nCopies = 1;
  pd->hDC = nullptr;
  if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
    // When both flags are given, the full device context wins over the information context. If
    // neither can be made the call fails, but the mode and names already stored stay with the
    // caller.
    pd->hDC = (pd->Flags & PD_RETURNDC) ? CreateDCA(driver.c_str(), device.c_str(), port.c_str(), &dm)
                                        : CreateICA(driver.c_str(), device.c_str(), port.c_str(), &dm);
    if (!pd->hDC) {
      c.error = PDERR_CREATEICFAILURE;
      return FALSE;
    }
  }
  return TRUE;
}

namespace script {

void OnFileDialog(const std::string& match, FileAnswer answer, bool once) {
  C().files.push_back({match, std::move(answer), once});
}

// Wraps a fixed path as an answer that accepts the dialog. The path is copied into the function,
// so the caller's string need not outlive the call. FileDialog still applies the default extension
// and the existence and overwrite checks to it.
void OnFileDialog(const std::string& match, const std::string& path, bool once) {
  OnFileDialog(
      match,
      [path](FileRequest& r) {
        r.path = path;
        return true;
      },
      once);
}

void OnChooseFont(FontAnswer answer, bool once) { C().fonts.push_back({std::move(answer), once}); }
void OnPrintDialog(PrintAnswer answer, bool once) { C().prints.push_back({std::move(answer), once}); }
void OnChooseColor(ColorAnswer answer, bool once) { C().colors.push_back({std::move(answer), once}); }

}  // namespace script
