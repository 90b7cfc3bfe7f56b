/*
 * Shows a modal dialog through one DialogForm object and leaves its result in globals that the
 * calling command reads afterwards. EDT_TextEditInit fills g_text and the two alignment values
 * from the selection or from the last input, and Update shows them. EDT_TextEditOk reads them back
 * with Input, publishes the text through EDT_TextPointer and, if a prim's text was loaded, has
 * RewriteEditedPrim replace that prim. EDT_TextEditDialog resets the outcome flags before the
 * dialog runs and reads them once it is gone. The string bank is a separate process that is
 * started, or found already running, and then positioned.
 */
#include "core/dialogs/textedit.h"

#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/folders.h"
#include "core/api/frame.h"
#include "core/api/primdata.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/text.h"
#include "core/commands/pointtext.h"
#include "core/geometry/sge_base.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/user/msgbox.h"
#include "platform/user/remote.h"
#include "platform/user/user.h"

extern char** environ;

// Centred both ways until a choice is made: 2 and 32 are the values of centreH and centreV in
// DialogForm.
int32_t EDT_TextHorizontal = 2;
int32_t EDT_TextVertical = 32;
char* EDT_TextPointer = nullptr;
int EDT_StringBankWaitMs = 10000;

namespace {

constexpr int kLeaderCommand = 375;
constexpr int kTextCommand = 381;
// The alignment word holds one bit from each group: 7 covers 1, 2 and 4, and 112 covers 16, 32 and
// 64. A word of 20 splits into 4 (right) and 16 (top).
constexpr unsigned kHorizontalMask = 7, kVerticalMask = 112;
const int kAlignControls[] = {301, 302, 201, 202, 203, 204, 205, 206};

// Declared ahead because DialogForm needs its address, while its body needs DialogBox, which is
// built from DialogForm.
INT_PTR TextEditProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The edit control's backing store: code that changes it must call Update to show it, and must
// call Input before reading what was typed.
char g_text[CAD_TextComClass::kBufferSize] = {};
int g_editing = 0;
LONG g_editedPrim = -1;
int g_hasDimension = 0;
bool g_accepted = false;  // OK ended the dialog
bool g_rewritten = false;
// The dialog's controls, made at its first use.
struct DialogForm {
  // Members are constructed in declaration order, so the dialog must stay first and each group
  // must precede its radio buttons, which take its address.
  C_DIALOGBOX dialog{115, TextEditProc, "TEXT_EDIT"};
  C_EDIT edit{&dialog, 101, g_text, CAD_TextComClass::kTextLength};
  C_GROUP horizontalGroup{&dialog, 301, &EDT_TextHorizontal, nullptr};
  C_RADIOBUTTON left{&dialog, &horizontalGroup, 201, 1};
  C_RADIOBUTTON centreH{&dialog, &horizontalGroup, 202, 2};
  C_RADIOBUTTON right{&dialog, &horizontalGroup, 203, 4};
  C_GROUP verticalGroup{&dialog, 302, &EDT_TextVertical, nullptr};
  C_RADIOBUTTON top{&dialog, &verticalGroup, 204, 16};
  C_RADIOBUTTON centreV{&dialog, &verticalGroup, 205, 32};
  C_RADIOBUTTON bottom{&dialog, &verticalGroup, 206, 64};
  C_PUSHBUTTON ok{&dialog, 11};
  C_PUSHBUTTON cancel{&dialog, 12};
  C_PUSHBUTTON bank{&dialog, 13};
};
void BindDialogForm(DialogForm& c);
CLIB_FirstUse<DialogForm, BindDialogForm> DialogBox;
INT_PTR TextEditProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DialogBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

}  // namespace

// Picks the starting text by priority: a selected prim's text, then the text of the last OK, then
// empty. A selected text's alignment also overrides the one taken from TextCom for the text
// command.
int EDT_TextEditInit(unsigned int, unsigned int, long) {
  HWND h = DialogBox().dialog.Hwnd();
  EDT_PlaceFlag = 1;
  g_hasDimension = 0;
  g_accepted = false;
  g_rewritten = false;
  const int command = CLI_GetCurCommandId();
  if (command == kLeaderCommand) {
    SetWindowTextA(h, "引き出し線");
    for (int id : kAlignControls) ShowWindow(GetDlgItem(h, id), SW_HIDE);
  } else if (command == kTextCommand) {
    SetWindowTextA(h, "テキスト");
    EDT_TextHorizontal = int32_t(TextCom.Align() & kHorizontalMask);
    EDT_TextVertical = int32_t(TextCom.Align() & kVerticalMask);
  }
  // The text of a selected prim (the last one carrying a text).
  bool found = false;
  std::string text;
  CLI_StartSelectPrim();
  for (LONG p; (p = CLI_GetSelectPrim()) >= 0;) {
    // A prim whose data cannot be opened is skipped, and the search goes on with the next selected
    // one.
    if (CLI_StartPrimData(p) != 0) continue;
    double v[10];
    for (char kind; (kind = CLI_GetPrimData(v)) != 0;) {
      if (kind == PRIMDATA_TEXT) {
        const unsigned align = unsigned(int(v[5]));
        EDT_TextHorizontal = int32_t(align & kHorizontalMask);
        EDT_TextVertical = int32_t(align & kVerticalMask);
        const char* t = CLI_GetPrimText();
        text = t ? t : "";
        g_editedPrim = p;
        found = true;
      } else if (kind == PRIMDATA_SUNPO) {
        // Set by a dimension in any selected prim; EDT_TextEditOk then accepts an empty text.
        g_hasDimension = 1;
      }
    }
  }
  g_editing = 0;
  if (found) {
    sjis::CopyBounded(g_text, sizeof g_text, text.c_str());
    g_editing = 1;
  } else if (EDT_TextPointer) {
    sjis::CopyBounded(g_text, sizeof g_text, EDT_TextPointer);
  } else {
    g_text[0] = '\0';
  }
  DialogBox().dialog.Update();
  return 1;
}

namespace {

struct Element {
  char kind;
  double v[10];
};

// The edited prim replaced by a copy holding every element it had, its
// texts with the new text and format word.
void RewriteEditedPrim(unsigned short align) {
  // All elements are collected before the prim is moved, so the drawing loop works from this list
  // and not from the prim it replaces.
  std::vector<Element> elements;
  if (CLI_StartPrimData(g_editedPrim) == 0) {
    Element e{};
    while ((e.kind = CLI_GetPrimData(e.v)) != 0) elements.push_back(e);
  }
  const LONG copy = CLI_MovePrim(g_editedPrim);
  if (copy < 0) return;
  for (size_t i = 0; i < elements.size(); ++i) {
    Element& e = elements[i];
    double* v = e.v;
    CLI_SetCurPrim(copy);
    switch (e.kind) {
      case PRIMDATA_LINE: CLI_DrawLine(v[0], v[1], v[2], v[3]); break;
      case PRIMDATA_WLINE: CLI_DrawWLine(v[0], v[1], v[2], v[3]); break;
      case PRIMDATA_CIRCLE: CLI_DrawCircle(v[0], v[1], v[2]); break;
      case PRIMDATA_ARC: CLI_DrawArc(v[0], v[1], v[2], v[3], v[4], v[5]); break;
      case 6: CLI_DrawFan(v[0], v[1], v[2], v[3], v[4], v[5]); break;
      case PRIMDATA_RAY: CLI_DrawRay(v[0], v[1], v[2], v[3]); break;
      case PRIMDATA_TEXT:
        if (EDT_TextPointer) CLI_DrawText(v[0], v[1], v[2], EDT_TextPointer, align);
        break;
      case PRIMDATA_SUNPO: {
        // A text directly after a dimension belongs to it and supplies its position and angle. For
        // a dimension at index 0 and its text at 1, both are written in one call and index 1 is
        // skipped; otherwise the text would be drawn a second time.
        const bool withText = i + 1 < elements.size() && elements[i + 1].kind == PRIMDATA_TEXT;
        const double* t = withText ? elements[i + 1].v : nullptr;
        if (EDT_TextPointer && t) {
          CLI_DrawSunpo(v[0], v[1], v[2], v[3], t[0], t[1], t[2], EDT_TextPointer, align);
        } else {
          // Without a text the dimension shows its measured value, upright,
          // at the middle of its line.
          double angle = 0;
          SGE_Angle2Pnt_02(v[0], v[1], v[2], v[3], &angle);
          // Turns directions that would read upside down by half a turn: 3.1416 becomes about 0,
          // and 4.7124 becomes about 1.5708. The small tolerance leaves a line at exactly a
          // quarter turn as it is.
          if (angle > 1.57079632675 + 0.00001 && angle <= 4.71238898025 + 0.00001) angle -= 3.141592654;
          CLI_DrawSunpo(v[0], v[1], v[2], v[3], (v[0] + v[2]) / 2, (v[1] + v[3]) / 2, angle, nullptr, align);
        }
        if (withText) ++i;  // its text element is written with it
        break;
      }
      default: CLI_DrawPrim(e.kind, v, nullptr); break;  // points, ellipses, elliptic arcs, splines
    }
  }
  CLI_SetUndo();
  g_rewritten = true;
  EDT_PlaceFlag = 0;
}

}  // namespace

// Returning before Close keeps the dialog open, which is how an empty text without a dimension is
// turned down.
int EDT_TextEditOk(unsigned int, unsigned int, long) {
  DialogBox().dialog.Input();
  EDT_TextPointer = TextCom.Text();
  // The text goes into TextCom's own buffer, so EDT_TextPointer does not depend on g_text, which
  // the next opening overwrites.
  sjis::CopyBounded(EDT_TextPointer, CAD_TextComClass::kBufferSize, g_text);
  if (EDT_TextPointer[0] == '\0') {
    if (!g_hasDimension) {
      MessageBoxA(DialogBox().dialog.Hwnd(), "テキストが入力されていません", "テキスト", MB_OK | MB_ICONEXCLAMATION);
      SetFocus(GetDlgItem(DialogBox().dialog.Hwnd(), 101));
      return 1;
    }
    EDT_TextPointer = nullptr;  // the dimension shows its measured value again
  }
  const auto align = static_cast<unsigned short>(EDT_TextHorizontal | EDT_TextVertical);
  // A leader's alignment is not stored in TextCom, so the text command keeps its own setting.
  if (CLI_GetCurCommandId() != kLeaderCommand) TextCom.SetAlign(align);
  if (g_editing) RewriteEditedPrim(align);
  CLI_ResetSelectPrim();
  g_accepted = true;
  DialogBox().dialog.Close();
  return 1;
}

int EDT_TextEditCancel(unsigned int, unsigned int, long) {
  EDT_PlaceFlag = 0;
  DialogBox().dialog.Close();
  return 1;
}

namespace {

int OnBank(unsigned int, unsigned int, long) {
  EDT_StartStringBank();
  return 1;
}

// Constructing the C_EVENT objects ties the handlers to their controls; the array is not used
// afterwards.
void BindDialogForm(DialogForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, EDT_TextEditInit, unsigned(CLIB_EV_CREATE)},
      {&c.ok, EDT_TextEditOk, unsigned(CLIB_EV_CLICKED)},
      {&c.cancel, EDT_TextEditCancel, unsigned(CLIB_EV_CLICKED)},
      {&c.bank, OnBank, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

void Exclaim(const std::string& text) {
  MessageBoxA(DialogBox().dialog.Hwnd(), text.c_str(), kStringBankTitle, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

int EDT_TextEditDialog() {
  // Reset here as well as in EDT_TextEditInit, because that handler does not run if the dialog
  // cannot be created, and old results would then be returned.
  g_rewritten = false;
  g_accepted = false;
  EDT_PlaceFlag = 1;
  DialogBox().dialog.Create();
  // Whatever ended the dialog but OK (Cancel, the title bar's close, a
  // dialog that could not be shown) places nothing.
  if (!g_accepted) EDT_PlaceFlag = 0;
  return g_rewritten ? 1 : 0;
}

int EDT_StartStringBank() { return EDT_StartStringBankAt((APP_PluginFolder() + "\\tkmdstrg.exe").c_str()); }

int EDT_StartStringBankAt(const char* program) {
  const std::string linux = program ? winpath::LinuxOf(program) : std::string();
  // The program is started from its resolved absolute path, never through
  // a shell.
  char resolved[PATH_MAX];
  struct stat st;
  // A path that does not resolve, or that names a directory, is reported here. The check comes
  // before the window search, so it applies even when the bank is already open.
  if (linux.empty() || !realpath(linux.c_str(), resolved) || stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) {
    Exclaim("文字列バンクが見つかりません");
    return 0;
  }
  HWND bank = FindWindowA(kStringBankClass, kStringBankTitle);
  if (!bank) {
    pid_t pid = 0;
    char* argv[] = {resolved, nullptr};
    // posix_spawn returns the error number itself, so rc goes into the message instead of errno.
    const int rc = posix_spawn(&pid, resolved, nullptr, nullptr, argv, environ);
    if (rc != 0) {
      Exclaim(crt_format("文字列バンクの起動に失敗しました(%d)", rc));
      return 0;
    }
    // The bank is another program: its window is published when it shows.
    const remote::Awaited shown = remote::WaitForWindow(kStringBankClass, kStringBankTitle, pid, EDT_StringBankWaitMs);
    if (shown.outcome == remote::Awaited::kExited) {
      const int status = shown.status;
      // A wait status of 768 is shown as exit code 3; a program ended by a signal has no exit code
      // and is shown as -1.
      Exclaim(crt_format("文字列バンクの起動に失敗しました(%d)",
                         status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1));
      return 0;
    }
    if (shown.outcome == remote::Awaited::kTimedOut) {
      // A program that shows no window is not left running unseen.
      int status = 0;
      kill(pid, SIGTERM);
      // Collects the ended child so that it does not remain as a zombie process.
      waitpid(pid, &status, 0);
      Exclaim("文字列バンクのウィンドウが表示されません");
      return 0;
    }
    bank = shown.window;
  }
  RECT desk{};
  GetWindowRect(GetDesktopWindow(), &desk);
  // On a 1920 by 1080 desktop the window's corner lands at 1646, 845, leaving 4 pixels free on the
  // right and 20 at the bottom.
  SetWindowPos(bank, HWND_TOPMOST, desk.right - 274, desk.bottom - 235, 270, 215, SWP_NOACTIVATE);
  SetWindowPos(bank, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(bank, SW_SHOWNORMAL);
  return 1;
}
