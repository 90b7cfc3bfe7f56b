/*
 * Runs two modal dialogs, each held in a form object handed out by CLIB_FirstUse, with a table of
 * events that ties handlers to its controls. Results travel through variables shared by the file:
 * a button handler sets the answer and closes the dialog, and the entry function returns that
 * answer once Create comes back. The icon chooser edits its own copy of the caller's text and
 * writes the caller's buffer only when OK is accepted. As this state is shared, one run of a
 * dialog must end before the next begins.
 */
#include "core/dialogs/personaldlgs.h"
#include "core/api/hooks.h"
#include "core/api/state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/classlib/bmpfile.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/file.h"
#include "core/classlib/input.h"
#include "core/classlib/listbox.h"
#include "core/classlib/text.h"
#include "platform/base/sjis.h"
#include "platform/user/icons.h"
#include "platform/user/msgbox.h"
#include "platform/windows.h"

namespace {

// ---- The overwrite question ------------------------------------------------

INT_PTR OverwriteProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct OverwriteForm {
  C_DIALOGBOX dialog{0, OverwriteProc, "CUST_OVERWRITE"};
  C_PUSHBUTTON overwriteOk{&dialog, 1};
  C_PUSHBUTTON overwriteCancel{&dialog, 2};
  C_PUSHBUTTON overwriteInsert{&dialog, 1130};
};
void BindOverwriteForm(OverwriteForm& c);
CLIB_FirstUse<OverwriteForm, BindOverwriteForm> OverwriteBox;
INT_PTR OverwriteProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return OverwriteBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}
int g_answer = 0;

int OverwriteOpen(unsigned, unsigned, long) {
  // Cancel is the answer from the start, so the close box, whose handler sets nothing, still
  // yields 0.
  g_answer = kSlotCancel;
  OverwriteBox().dialog.Update();
  return 1;
}
int OverwriteAnswer(int answer) {
  g_answer = answer;
  OverwriteBox().dialog.Close();
  return 1;
}
int OverwriteClose(unsigned, unsigned, long) { return 1; }

// Nothing reads the array after it is filled, so the binding has to happen while its C_EVENT
// entries are constructed.
void BindOverwriteForm(OverwriteForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, OverwriteOpen, unsigned(CLIB_EV_CREATE)},
      {&c.dialog, OverwriteClose, unsigned(CLIB_EV_CLOSE)},
      {&c.overwriteOk, [](unsigned, unsigned, long) { return OverwriteAnswer(kSlotOverwrite); },
       unsigned(CLIB_EV_CLICKED)},
      {&c.overwriteCancel, [](unsigned, unsigned, long) { return OverwriteAnswer(kSlotCancel); },
       unsigned(CLIB_EV_CLICKED)},
      {&c.overwriteInsert, [](unsigned, unsigned, long) { return OverwriteAnswer(kSlotInsert); },
       unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// ---- The icon chooser ------------------------------------------------------

constexpr int kItemSize = 40;
constexpr int kImageSize = 16;  // the tool bar's button image
constexpr char kNoIcons[] = "指定されたﾌｧｲﾙにはｱｲｺﾝがありません";
constexpr char kRefused[] = "指定されたﾌｧｲﾙが存在しないか、ﾌｧｲﾙ内にｱｲｺﾝがありません";

INT_PTR IconProc(HWND h, UINT m, WPARAM w, LPARAM l);
char g_fileText[kSlotIconFileSize + 1] = "";
int g_index = 0;
// The dialog's controls, made at its first use.
struct IconForm {
  C_DIALOGBOX dialog{0, IconProc, "CUST_ICON_CHANGE"};
  C_TEXT file{&dialog, 1131, g_fileText, int(kSlotIconFileSize)};
  C_LISTBOX icons{&dialog, 1132, &g_index, 0u};
  C_PUSHBUTTON iconOk{&dialog, 1};
  C_PUSHBUTTON iconCancel{&dialog, 2};
  C_PUSHBUTTON browse{&dialog, 1002};
};
void BindIconForm(IconForm& c);
CLIB_FirstUse<IconForm, BindIconForm> IconBox;
INT_PTR IconProc(HWND h, UINT m, WPARAM w, LPARAM l) { return IconBox().dialog.DefWndProc(h, m, unsigned(w), long(l)); }
// Can differ from g_fileText while the user types; IconOk compares the two to learn whether the
// list still fits the name.
std::string g_loaded;  // the file whose icons the list shows
std::string g_folder;  // the folder browsed last
// The caller's buffer, set by DLG_ChooseSlotIcon for the length of one run and null otherwise,
// which is why its users test it.
char* g_buffer = nullptr;
int g_iconAnswer = 0;
C_FILE g_chooser;

// The file part of a text "file" or "file,index".
std::string FilePart(const char* text) {
  const char* comma = std::strchr(text, ',');
  return comma ? std::string(text, size_t(comma - text)) : std::string(text);
}

// The call takes a writable pointer, so it gets a copy; an empty name counts as 0 without asking.
int Count(const std::string& file) {
  std::string f = file;
  return f.empty() ? 0 : API_CountFileIcons(&f[0]);
}

// The items carry no text, only their number matters: DrawIconItem paints each from its index.
void Refill(int count) {
  IconBox().icons.Clear();
  for (int i = 0; i < count; ++i) IconBox().icons.Add("");
}

// The list of the file text's icons; a text "file,index" selects that icon
// and the field keeps the file alone.
void LoadList() {
  g_index = 0;
  IconBox().icons.Clear();
  if (g_fileText[0]) {
    // A text such as "a.dll,3" is cut in place to "a.dll" and g_index becomes 3.
    if (char* comma = std::strchr(g_fileText, ',')) {
      g_index = std::atoi(comma + 1);
      *comma = '\0';
    }
    Refill(Count(g_fileText));
    IconBox().icons.Select(g_index);
    IconBox().icons.TopIndex(g_index);
  }
  // Taken after the cut, so the name equals the field's text and the next OK sees no change.
  g_loaded = g_fileText;
  IconBox().file.Update();
}

// An icon of the file drawn on white at 32 by 32, else the file read as a
// bitmap at the button image's size; at the item's corner + (4, 4).
void DrawIconItem(HDC dc, int index, int left, int top, int, int, int) {
  std::string file = g_loaded;
  if (file.empty()) return;
  HDC mem = CreateCompatibleDC(dc);
  if (HICON icon = API_ExtractFileIcon(&file[0], index)) {
    // The icon is composed off screen because its transparent parts would otherwise show whatever
    // the list had behind it.
    HBITMAP face = CreateCompatibleBitmap(dc, 32, 32);
    HGDIOBJ old = SelectObject(mem, face);
    RECT all{0, 0, 32, 32};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(mem, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    BitBlt(dc, left + 4, top + 4, 32, 32, mem, 0, 0, SRCCOPY);
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(mem, old);
    DeleteObject(face);
    DestroyIcon(icon);
  } else {
    C_BMPFILE bmp;
    if (bmp.ReadBmpFile(file.c_str())) {
      if (HBITMAP image = bmp.MakeBitmap(dc, kImageSize, kImageSize)) {
        HGDIOBJ old = SelectObject(mem, image);
        BitBlt(dc, left + 4, top + 4, kImageSize, kImageSize, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
      }
    }
  }
  DeleteDC(mem);
}

int IconOpen(unsigned, unsigned, long) {
  sjis::CopyBounded(g_fileText, sizeof g_fileText, g_buffer ? g_buffer : "");
  IconBox().icons.DrawCallBack(DrawIconItem, kItemSize);
  if (IconBox().icons.Hwnd()) {
    // The 40-pixel cell is the 32-pixel icon with the 4-pixel margin that DrawIconItem leaves on
    // either side.
    SendMessageA(IconBox().icons.Hwnd(), LB_SETITEMHEIGHT, 0, kItemSize);
    SendMessageA(IconBox().icons.Hwnd(), LB_SETCOLUMNWIDTH, kItemSize, 0);
  }
  g_iconAnswer = 0;
  LoadList();
  return 1;
}

int IconOk(unsigned, unsigned, long) {
  IconBox().dialog.Input();
  const std::string file = FilePart(g_fileText);
  // An empty field passes, as it means no icon file; a named file without icons is refused and the
  // dialog stays open.
  if (!file.empty() && Count(file) == 0) {
    MessageBoxA(IconBox().dialog.Hwnd(), kRefused, "ｱｲｺﾝの変更", MB_OK | MB_ICONEXCLAMATION);
    IconBox().icons.Clear();
    g_loaded.clear();
    IconBox().file.SetFocus();
    return 1;
  }
  // The first OK after a new name was typed only loads its icons, so that one can be picked; the
  // next OK accepts. A typed "file,2" takes this path too, and LoadList strips the index.
  if (!file.empty() && g_fileText != g_loaded) {
    LoadList();
    return 1;
  }
  g_iconAnswer = 1;
  // No selection gives a negative index, which counts as 0 and so yields the name alone.
  const int index = IconBox().icons.Index() > 0 ? IconBox().icons.Index() : 0;
  // The 16 spare bytes take the comma and up to ten digits, so the text is built whole before its
  // length is tested. A 253-byte name with index 12 makes 256 bytes, one too many for the slot,
  // and falls back to the name.
  char result[kSlotIconFileSize + 16] = "";
  if (!file.empty() && index)
    std::snprintf(result, sizeof result, "%s,%d", file.c_str(), index);
  else if (!file.empty())
    std::snprintf(result, sizeof result, "%s", file.c_str());
  // A file name that leaves no room for its index keeps the name alone.
  if (std::strlen(result) >= kSlotIconFileSize) std::snprintf(result, sizeof result, "%s", file.c_str());
  if (g_buffer) sjis::CopyBounded(g_buffer, kSlotIconFileSize, result);
  IconBox().dialog.Close();
  return 1;
}

int IconCancel(unsigned, unsigned, long) {
  g_iconAnswer = 0;
  IconBox().dialog.Close();
  return 1;
}

int IconBrowse(unsigned, unsigned, long) {
  Ime.Close();
  g_chooser.Directory(g_folder.c_str());
  g_chooser.File("");
  g_chooser.FileFilter("ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp|ｱｲｺﾝ(*.ico)|*.ico|実行可能ﾌｧｲﾙ(*.exe;*.dll)|*.exe;*.dll|", 1);
  g_chooser.OpenTitle("ｱｲｺﾝの変更");
  g_chooser.OpenFlags(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  if (!g_chooser.OpenDialog(&IconBox().dialog, 0)) return 1;
  sjis::CopyBounded(g_fileText, sizeof g_fileText, g_chooser.FileName());
  // Set before Refill because the items are painted from this name; OK then accepts at once
  // instead of loading the list again.
  g_loaded = g_fileText;
  g_folder = g_chooser.Directory();
  const int n = Count(g_loaded);
  Refill(n);
  g_index = 0;
  if (n > 0)
    IconBox().icons.Select(0);
  else
    MessageBoxA(IconBox().dialog.Hwnd(), kNoIcons, "ｱｲｺﾝの変更", MB_OK | MB_ICONEXCLAMATION);
  IconBox().file.Update();
  return 1;
}

int IconClose(unsigned, unsigned, long) { return 1; }

void BindIconForm(IconForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, IconOpen, unsigned(CLIB_EV_CREATE)},    {&c.dialog, IconClose, unsigned(CLIB_EV_CLOSE)},
      {&c.iconOk, IconOk, unsigned(CLIB_EV_CLICKED)},     {&c.iconCancel, IconCancel, unsigned(CLIB_EV_CLICKED)},
      {&c.browse, IconBrowse, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

int DLG_AskSlotOverwrite(C_WINDOW* owner) {
  g_answer = kSlotCancel;
  if (!OverwriteBox().dialog.Create(owner)) return kSlotCancel;
  return g_answer;
}

int DLG_ChooseSlotIcon(C_WINDOW* owner, char* iconFile) {
  if (!iconFile) return 0;
  g_buffer = iconFile;
  g_iconAnswer = 0;
  const int ran = IconBox().dialog.Create(owner);
  // The pointer is valid only during the modal run, so it is dropped before returning.
  g_buffer = nullptr;
  return ran ? g_iconAnswer : 0;
}
