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
C_DIALOGBOX g_overwrite(0, OverwriteProc, "CUST_OVERWRITE");
INT_PTR OverwriteProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return g_overwrite.DefWndProc(h, m, unsigned(w), long(l));
}
C_PUSHBUTTON g_overwriteOk(&g_overwrite, 1);
C_PUSHBUTTON g_overwriteCancel(&g_overwrite, 2);
C_PUSHBUTTON g_overwriteInsert(&g_overwrite, 1130);
int g_answer = 0;

int OverwriteOpen(unsigned, unsigned, long) {
  g_answer = kSlotCancel;
  g_overwrite.Update();
  return 1;
}
int OverwriteAnswer(int answer) {
  g_answer = answer;
  g_overwrite.Close();
  return 1;
}
int OverwriteClose(unsigned, unsigned, long) { return 1; }

C_EVENT g_onOverwriteOpen(&g_overwrite, OverwriteOpen, unsigned(CLIB_EV_CREATE));
C_EVENT g_onOverwriteClose(&g_overwrite, OverwriteClose, unsigned(CLIB_EV_CLOSE));
C_EVENT g_onOverwriteOk(&g_overwriteOk, [](unsigned, unsigned, long) { return OverwriteAnswer(kSlotOverwrite); },
                        unsigned(CLIB_EV_CLICKED));
C_EVENT g_onOverwriteCancel(&g_overwriteCancel, [](unsigned, unsigned, long) { return OverwriteAnswer(kSlotCancel); },
                            unsigned(CLIB_EV_CLICKED));
C_EVENT g_onOverwriteInsert(&g_overwriteInsert,
                            [](unsigned, unsigned, long) { return OverwriteAnswer(kSlotInsert); },
                            unsigned(CLIB_EV_CLICKED));

// ---- The icon chooser ------------------------------------------------------

constexpr int kItemSize = 40;
constexpr int kImageSize = 16;  // the tool bar's button image
constexpr char kNoIcons[] = "指定されたﾌｧｲﾙにはｱｲｺﾝがありません";
constexpr char kRefused[] = "指定されたﾌｧｲﾙが存在しないか、ﾌｧｲﾙ内にｱｲｺﾝがありません";

INT_PTR IconProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_icon(0, IconProc, "CUST_ICON_CHANGE");
INT_PTR IconProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_icon.DefWndProc(h, m, unsigned(w), long(l)); }
char g_fileText[kSlotIconFileSize + 1] = "";
int g_index = 0;
C_TEXT g_file(&g_icon, 1131, g_fileText, int(kSlotIconFileSize));
C_LISTBOX g_icons(&g_icon, 1132, &g_index, 0u);
C_PUSHBUTTON g_iconOk(&g_icon, 1);
C_PUSHBUTTON g_iconCancel(&g_icon, 2);
C_PUSHBUTTON g_browse(&g_icon, 1002);
std::string g_loaded;  // the file whose icons the list shows
std::string g_folder;  // the folder browsed last
char* g_buffer = nullptr;
int g_iconAnswer = 0;
C_FILE g_chooser;

// The file part of a text "file" or "file,index".
std::string FilePart(const char* text) {
  const char* comma = std::strchr(text, ',');
  return comma ? std::string(text, size_t(comma - text)) : std::string(text);
}

int Count(const std::string& file) {
  std::string f = file;
  return f.empty() ? 0 : API_CountFileIcons(&f[0]);
}

void Refill(int count) {
  g_icons.Clear();
  for (int i = 0; i < count; ++i) g_icons.Add("");
}

// The list of the file text's icons; a text "file,index" selects that icon
// and the field keeps the file alone.
void LoadList() {
  g_index = 0;
  g_icons.Clear();
  if (g_fileText[0]) {
    if (char* comma = std::strchr(g_fileText, ',')) {
      g_index = std::atoi(comma + 1);
      *comma = '\0';
    }
    Refill(Count(g_fileText));
    g_icons.Select(g_index);
    g_icons.TopIndex(g_index);
  }
  g_loaded = g_fileText;
  g_file.Update();
}

// An icon of the file drawn on white at 32 by 32, else the file read as a
// bitmap at the button image's size; at the item's corner + (4, 4).
void DrawIconItem(HDC dc, int index, int left, int top, int, int, int) {
  std::string file = g_loaded;
  if (file.empty()) return;
  HDC mem = CreateCompatibleDC(dc);
  if (HICON icon = API_ExtractFileIcon(&file[0], index)) {
    HBITMAP face = CreateCompatibleBitmap(dc, 32, 32);
    HGDIOBJ old = SelectObject(mem, face);
    RECT all{0, 0, 32, 32};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(mem, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    BitBlt(dc, left + 4, top + 4, 32, 32, mem, 0, 0, SRCCOPY);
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
  g_icons.DrawCallBack(DrawIconItem, kItemSize);
  if (g_icons.Hwnd()) {
    SendMessageA(g_icons.Hwnd(), LB_SETITEMHEIGHT, 0, kItemSize);
    SendMessageA(g_icons.Hwnd(), LB_SETCOLUMNWIDTH, kItemSize, 0);
  }
  g_iconAnswer = 0;
  LoadList();
  return 1;
}

int IconOk(unsigned, unsigned, long) {
  g_icon.Input();
  const std::string file = FilePart(g_fileText);
  if (!file.empty() && Count(file) == 0) {
    MessageBoxA(g_icon.Hwnd(), kRefused, "ｱｲｺﾝの変更", MB_OK | MB_ICONEXCLAMATION);
    g_icons.Clear();
    g_loaded.clear();
    g_file.SetFocus();
    return 1;
  }
  if (!file.empty() && g_fileText != g_loaded) {
    LoadList();
    return 1;
  }
  g_iconAnswer = 1;
  const int index = g_icons.Index() > 0 ? g_icons.Index() : 0;
  char result[kSlotIconFileSize + 16] = "";
  if (!file.empty() && index)
    std::snprintf(result, sizeof result, "%s,%d", file.c_str(), index);
  else if (!file.empty())
    std::snprintf(result, sizeof result, "%s", file.c_str());
  // A file name that leaves no room for its index keeps the name alone.
  if (std::strlen(result) >= kSlotIconFileSize) std::snprintf(result, sizeof result, "%s", file.c_str());
  if (g_buffer) sjis::CopyBounded(g_buffer, kSlotIconFileSize, result);
  g_icon.Close();
  return 1;
}

int IconCancel(unsigned, unsigned, long) {
  g_iconAnswer = 0;
  g_icon.Close();
  return 1;
}

int IconBrowse(unsigned, unsigned, long) {
  Ime.Close();
  g_chooser.Directory(g_folder.c_str());
  g_chooser.File("");
  g_chooser.FileFilter("ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp|ｱｲｺﾝ(*.ico)|*.ico|実行可能ﾌｧｲﾙ(*.exe;*.dll)|*.exe;*.dll|", 1);
  g_chooser.OpenTitle("ｱｲｺﾝの変更");
  g_chooser.OpenFlags(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  if (!g_chooser.OpenDialog(&g_icon, 0)) return 1;
  sjis::CopyBounded(g_fileText, sizeof g_fileText, g_chooser.FileName());
  g_loaded = g_fileText;
  g_folder = g_chooser.Directory();
  const int n = Count(g_loaded);
  Refill(n);
  g_index = 0;
  if (n > 0)
    g_icons.Select(0);
  else
    MessageBoxA(g_icon.Hwnd(), kNoIcons, "ｱｲｺﾝの変更", MB_OK | MB_ICONEXCLAMATION);
  g_file.Update();
  return 1;
}

int IconClose(unsigned, unsigned, long) { return 1; }

C_EVENT g_onIconOpen(&g_icon, IconOpen, unsigned(CLIB_EV_CREATE));
C_EVENT g_onIconClose(&g_icon, IconClose, unsigned(CLIB_EV_CLOSE));
C_EVENT g_onIconOk(&g_iconOk, IconOk, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onIconCancel(&g_iconCancel, IconCancel, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onIconBrowse(&g_browse, IconBrowse, unsigned(CLIB_EV_CLICKED));

}  // namespace

int DLG_AskSlotOverwrite(C_WINDOW* owner) {
  g_answer = kSlotCancel;
  if (!g_overwrite.Create(owner)) return kSlotCancel;
  return g_answer;
}

int DLG_ChooseSlotIcon(C_WINDOW* owner, char* iconFile) {
  if (!iconFile) return 0;
  g_buffer = iconFile;
  g_iconAnswer = 0;
  const int ran = g_icon.Create(owner);
  g_buffer = nullptr;
  return ran ? g_iconAnswer : 0;
}
