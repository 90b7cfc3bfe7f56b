/*
 * Edits six archive program settings in a dialog and hands them back only on confirmation. The
 * caller's values are copied into g_values, which the opening handler writes into the fields. OK
 * reads the fields into a local copy, checks the two program paths, then stores the copy and sets
 * g_confirmed before closing. The caller's struct is written after Create returns, and only if
 * that flag is set, so Create has to return after the dialog has closed.
 */
#include "core/dialogs/archivedlg.h"
#include "core/api/hooks.h"
#include "core/api/state.h"

#include <cstring>

#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/file.h"
#include "platform/user/commdlg.h"
#include "platform/user/msgbox.h"
#include "platform/windows.h"

namespace {

// Fields in the order of the values.
const int kFields[6] = {1283, 1284, 1287, 1285, 1286, 1288};
constexpr int kBrowseSave = 1291, kBrowseLoad = 1292;
// Counts the terminating null, so a field holds at most 255 bytes of text.
constexpr int kValueRoom = 256;

// Declared ahead because DialogForm takes its address, while its body needs DialogBox, which is
// built from DialogForm.
INT_PTR ArchiveProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct DialogForm {
  C_DIALOGBOX dialog{164, ArchiveProc, MAKEINTRESOURCEA(177)};
  C_PUSHBUTTON ok{&dialog, IDOK};
  C_PUSHBUTTON cancel{&dialog, IDCANCEL};
  C_PUSHBUTTON browseSave{&dialog, kBrowseSave};
  C_PUSHBUTTON browseLoad{&dialog, kBrowseLoad};
};
void BindDialogForm(DialogForm& c);
CLIB_FirstUse<DialogForm, BindDialogForm> DialogBox;

DLG_ArchiveValues g_values;
bool g_confirmed = false;

std::string Field(int id) {
  char text[kValueRoom] = {};
  GetDlgItemTextA(DialogBox().dialog.Hwnd(), id, text, sizeof text);
  return text;
}

// A program exists when its path names a file; wildcards never do.
bool Exists(const std::string& path) {
  return !path.empty() && path.find_first_of("?*") == std::string::npos && File.Exist(path.c_str());
}

int Opening(unsigned, unsigned, long) {
  HWND dlg = DialogBox().dialog.Hwnd();
  for (int i = 0; i < 6; ++i) {
    // The limit keeps typed text within what Field can read back whole.
    SendDlgItemMessageA(dlg, kFields[i], EM_LIMITTEXT, kValueRoom - 1, 0);
    SetDlgItemTextA(dlg, kFields[i], g_values.value[i].c_str());
  }
  DialogBox().dialog.Center();
  return 1;
}

int Ok(unsigned, unsigned, long) {
  // Read into a local so that a refused OK leaves g_values, and with it the folder Browse starts
  // in, unchanged.
  DLG_ArchiveValues typed;
  for (int i = 0; i < 6; ++i) typed.value[i] = Field(kFields[i]);
  HWND dlg = DialogBox().dialog.Hwnd();
  if (!Exists(typed.value[0])) {
    MessageBoxA(dlg, "指定された圧縮用の実行ファイルが見つかりません。", "", MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  // Index 3 is control 1285, not 1287: kFields does not run in ascending order.
  if (!Exists(typed.value[3])) {
    MessageBoxA(dlg, "指定された解凍用の実行ファイルが見つかりません。", "", MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  g_values = typed;
  g_confirmed = true;
  DialogBox().dialog.Close();
  return 1;
}

int Cancel(unsigned, unsigned, long) {
  DialogBox().dialog.Close();
  return 1;
}

// The file dialog for a program, opened in the folder of the value last
// confirmed (not of text typed since). The executables of this system have
// no ".exe", so every file is offered beside that filter.
void Browse(int valueIndex) {
  const std::string& confirmed = g_values.value[valueIndex];
  const size_t cut = confirmed.rfind('\\');
  if (!confirmed.empty() && cut != std::string::npos) SetCurrentDirectoryA(confirmed.substr(0, cut).c_str());
  // Must start empty, since GetOpenFileNameA takes the buffer's content as the initial file name.
  char path[MAX_PATH] = {};
  // The filter list must end with two nulls: the last one written here and the one the literal
  // adds itself.
  static const char kFilter[] = "実行ﾌｧｲﾙ(*.exe)\0*.exe\0すべてのﾌｧｲﾙ(*.*)\0*.*\0";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = DialogBox().dialog.Hwnd();
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&ofn)) return;
  // Only the field changes; g_values waits for OK.
  SetDlgItemTextA(DialogBox().dialog.Hwnd(), kFields[valueIndex], path);
}

int BrowseSave(unsigned, unsigned, long) {
  Browse(0);
  return 1;
}
int BrowseLoad(unsigned, unsigned, long) {
  Browse(3);
  return 1;
}

INT_PTR ArchiveProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DialogBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

void BindDialogForm(DialogForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, Opening, unsigned(CLIB_EV_CREATE)},         {&c.ok, Ok, unsigned(CLIB_EV_CLICKED)},
      {&c.cancel, Cancel, unsigned(CLIB_EV_CLICKED)},         {&c.browseSave, BrowseSave, unsigned(CLIB_EV_CLICKED)},
      {&c.browseLoad, BrowseLoad, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

bool DLG_ArchiveSettings(DLG_ArchiveValues& values) {
  g_values = values;
  // Cleared on each run, or an OK from an earlier run would make a cancel count as confirmed.
  g_confirmed = false;
  DialogBox().dialog.Create(APP_LibMainWindow());
  if (g_confirmed) values = g_values;
  return g_confirmed;
}

C_DIALOGBOX& ArchiveSettingsDialog() { return DialogBox().dialog; }
