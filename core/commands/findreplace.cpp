#include "core/commands/findreplace.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/state.h"
#include "core/api/windows.h"
#include "core/classlib/button.h"
#include "core/classlib/combo.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "platform/base/sjis.h"
#include "platform/user/msgbox.h"
#include "platform/windows.h"

namespace {

constexpr int kFindBox = 102, kReplaceBox = 103, kFindNext = 104, kReplace = 105, kReplaceAll = 106, kClose = 2;
constexpr int kRoom = 254;
const char kNotFound[] = "指定された文字列は見つかりませんでした";

struct Hit {
  LONG Prim;
  std::string Text;
  double X, Y, Angle;
  unsigned short Flags;
  short Font;
};

char g_find[kRoom], g_replace[kRoom];
std::vector<std::string> g_findHistory, g_replaceHistory;
std::vector<Hit> g_hits;
size_t g_shown = 0;  // hits shown so far
bool g_rebuild = true;

INT_PTR ReplaceProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct DialogForm {
  C_DIALOGBOX dialog{200, ReplaceProc, "EDIT_REPLACE"};
  C_COMBOEDIT findBox{&dialog, kFindBox, g_find, kRoom - 1, 0x4000, nullptr, nullptr};
  C_COMBOEDIT replaceBox{&dialog, kReplaceBox, g_replace, kRoom - 1, 0x4000, nullptr, nullptr};
  C_PUSHBUTTON findNext{&dialog, kFindNext};
  C_PUSHBUTTON replaceOne{&dialog, kReplace};
  C_PUSHBUTTON replaceAll{&dialog, kReplaceAll};
  C_PUSHBUTTON close{&dialog, kClose};
};
void BindDialogForm(DialogForm& c);
CLIB_FirstUse<DialogForm, BindDialogForm> DialogBox;

INT_PTR ReplaceProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DialogBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

HWND Dialog() { return DialogBox().dialog.Hwnd(); }
void Enable(int id, bool on) { EnableWindow(GetDlgItem(Dialog(), id), on ? TRUE : FALSE); }
void CloseCaption(const char* caption) { SetDlgItemTextA(Dialog(), kClose, caption); }

// A text worth keeping: something besides single-byte and full-width spaces.
bool Meaningful(const char* s) {
  for (const char* p = s; *p; p = sjis::Next(p)) {
    if (*p == ' ') continue;
    if (static_cast<unsigned char>(p[0]) == 0x81 && static_cast<unsigned char>(p[1]) == 0x40) continue;
    return true;
  }
  return false;
}

void Remember(std::vector<std::string>& history, const char* text) {
  if (!Meaningful(text)) return;
  for (const std::string& h : history)
    if (h == text) return;
  history.push_back(text);
}

void TakeTexts() {
  DialogBox().findBox.Input();
  DialogBox().replaceBox.Input();
  Remember(g_findHistory, g_find);
  Remember(g_replaceHistory, g_replace);
}

// The hits, built anew when the find text changed or a replace made the
// list old. A text on a layer shown in mode 5 is not searched.
void BuildHits() {
  if (!g_rebuild) return;
  g_hits.clear();
  g_shown = 0;
  g_rebuild = false;
  if (!*g_find) return;
  const LONG n = CLI_CountPrim();
  for (LONG p = 0; p < n; ++p) {
    if (CLI_SetCurPrim(p) != 0) continue;
    if (CLI_GetLayerMode(LONG(CLI_GetPrimLayer())) == 5) continue;
    // The prim's elements are read in place: most prims hold no text, and
    // copying every element of 200,000 prims would cost more than the search.
    if (!CurFile || CurFile->StartPrimData(p) < 0) continue;
    const size_t first = g_hits.size();
    double v[7];
    for (char kind; (kind = CurFile->GetPrimData(v)) != 0;) {
      if (kind != 7) continue;
      const char* text = CurFile->GetPrimText();
      if (!text || !*text) continue;
      const std::string found(text);
      if (EDT_FindOnBoundary(found, g_find) == std::string::npos) continue;
      const unsigned bits = unsigned(int(v[5] + 0.01));
      g_hits.push_back({p, found, v[0], v[1], v[2], static_cast<unsigned short>(bits & 0x77), 0});
    }
    if (g_hits.size() == first) continue;
    // The font, read once the prim's walk is over.
    CLI_PrimAttrInfoTag attr{};
    CLI_GetPrimAttr(p, &attr);
    for (size_t i = first; i < g_hits.size(); ++i) g_hits[i].Font = attr.Font;
  }
}

void NotFound() {
  MessageBoxA(Dialog(), kNotFound, "", MB_OK);
  SetFocus(GetDlgItem(Dialog(), kClose));
  Enable(kFindNext, false);
  Enable(kReplaceAll, false);
}

void ShowHit(const Hit& h) {
  CLI_InitMarker();
  CLI_TextMarker(h.X, h.Y, h.Angle, const_cast<char*>(h.Text.c_str()), h.Flags, h.Font, 1.0);
  ++g_shown;
  if (APP_GetView())
    if (CLI_SetCurWindow(API_ViewWindowId()) == 0) {
      CLI_CenterWindow(h.X, h.Y);
      CLI_RedrawWindow();
    }
  Enable(kReplace, true);
}

int FindNext(unsigned, unsigned, long) {
  TakeTexts();
  for (;;) {
    BuildHits();
    if (g_hits.empty()) {
      NotFound();
      return 1;
    }
    if (g_shown >= g_hits.size()) {
      if (MessageBoxA(Dialog(), "検索が終了しました。もう一度最初から検索しますか？", "", MB_YESNO) != IDYES) {
        Enable(kReplace, false);
        return 1;
      }
      g_rebuild = true;
      continue;
    }
    const Hit& h = g_hits[g_shown];
    if (CLI_SetCurPrim(h.Prim) != 0) {
      if (MessageBoxA(Dialog(), "検索が終了しました。もういちど最初から検索しますか？", "", MB_YESNO) != IDYES) {
        MessageBoxA(Dialog(), "検索終了", "", MB_OK);
        Enable(kReplace, false);
        return 1;
      }
      g_rebuild = true;
      continue;
    }
    ShowHit(h);
    return 1;
  }
}

// The prim written anew with the first occurrence of the find text in each
// of its texts replaced, as one undo step of its own.
void ReplaceInPrim(LONG prim) {
  const std::vector<EDT_Element> elements = EDT_ReadPrimElements(prim);
  CLI_SetUndo();
  const LONG copy = CLI_MovePrim(prim);
  if (copy < 0) return;
  for (const EDT_Element& el : elements) {
    if (CLI_SetCurPrim(copy) != 0) break;
    double v[7];
    std::memcpy(v, el.V, sizeof v);
    if (el.Kind == 7) {
      std::string text(el.Text.empty() ? "" : el.Text.data());
      const size_t at = EDT_FindOnBoundary(text, g_find);
      if (at != std::string::npos) text.replace(at, std::strlen(g_find), g_replace);
      CLI_DrawPrim(el.Kind, v, const_cast<char*>(text.c_str()));
    } else {
      CLI_DrawPrim(el.Kind, v, nullptr);
    }
    CLI_RedrawWindow();
  }
  CLI_SetUndo();
}

int ReplaceOne(unsigned, unsigned, long) {
  TakeTexts();
  CloseCaption("閉じる(&C)");
  SetFocus(GetDlgItem(Dialog(), kFindNext));
  Enable(kReplace, false);
  if (g_shown == 0 || g_shown > g_hits.size()) return 1;
  const LONG prim = g_hits[g_shown - 1].Prim;
  ReplaceInPrim(prim);
  // Every hit of that prim was replaced with it: they leave the list, and
  // the count shown drops by those already passed.
  std::vector<Hit> kept;
  size_t shown = g_shown;
  for (size_t i = 0; i < g_hits.size(); ++i) {
    if (g_hits[i].Prim == prim) {
      if (i < g_shown) --shown;
      continue;
    }
    kept.push_back(std::move(g_hits[i]));
  }
  g_hits.swap(kept);
  g_shown = shown;
  CLI_InitMarker();
  return 1;
}

int ReplaceAll(unsigned, unsigned, long) {
  TakeTexts();
  CloseCaption("閉じる(&C)");
  BuildHits();
  if (g_hits.empty()) {
    NotFound();
    return 1;
  }
  // Each prim once, however many of its texts matched.
  std::set<LONG> done;
  for (const Hit& h : g_hits)
    if (done.insert(h.Prim).second) ReplaceInPrim(h.Prim);
  g_rebuild = true;
  CLI_InitMarker();
  return 1;
}

int Close(unsigned, unsigned, long) {
  DialogBox().dialog.Close();
  CLI_InitMarker();
  CLI_RedrawProject();
  return 1;
}

// Both texts read; the buttons follow them. A new find text makes the hit
// list old.
void CheckTexts(bool findChanged) {
  DialogBox().findBox.Input();
  DialogBox().replaceBox.Input();
  Enable(kFindNext, *g_find != 0);
  Enable(kReplaceAll, *g_find != 0 && *g_replace != 0);
  Enable(kReplace, false);
  if (findChanged) g_rebuild = true;
}
int FindChanged(unsigned, unsigned, long) {
  CheckTexts(true);
  return 1;
}
int ReplaceChanged(unsigned, unsigned, long) {
  CheckTexts(false);
  return 1;
}

void AddToList(C_COMBOEDIT& box) {
  char text[kRoom] = {};
  GetDlgItemTextA(Dialog(), box.Id(), text, sizeof text);
  if (!*text) return;
  for (int i = 0, n = box.Count(); i < n; ++i) {
    char entry[kRoom] = {};
    if (box.TextLen(i) < kRoom) box.Text(static_cast<unsigned short>(i), entry);
    if (std::strcmp(entry, text) == 0) return;
  }
  box.Add(text);
}
int FindLeft(unsigned, unsigned, long) {
  AddToList(DialogBox().findBox);
  return 1;
}
int ReplaceLeft(unsigned, unsigned, long) {
  AddToList(DialogBox().replaceBox);
  return 1;
}

// The text of the last selected prim that holds one becomes the find text.
void SelectedText() {
  g_find[0] = '\0';
  std::vector<LONG> selected;
  CLI_StartSelectPrim();
  for (LONG p; (p = CLI_GetSelectPrim()) >= 0;) selected.push_back(p);
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    std::string last;
    for (const EDT_Element& el : EDT_ReadPrimElements(*it))
      if (el.Kind == 7 && !el.Text.empty()) last = el.Text.data();
    if (!last.empty()) {
      sjis::CopyBounded(g_find, sizeof g_find, last.c_str());
      return;
    }
  }
}

int Opening(unsigned, unsigned, long) {
  SelectedText();
  g_replace[0] = '\0';
  DialogBox().findBox.Clear();
  for (const std::string& h : g_findHistory) DialogBox().findBox.Add(h.c_str());
  DialogBox().replaceBox.Clear();
  for (const std::string& h : g_replaceHistory) DialogBox().replaceBox.Add(h.c_str());
  g_hits.clear();
  g_shown = 0;
  g_rebuild = true;
  CloseCaption("ｷｬﾝｾﾙ(&C)");
  Enable(kFindNext, *g_find != 0);
  Enable(kReplace, false);
  Enable(kReplaceAll, false);
  DialogBox().findBox.Update();
  DialogBox().replaceBox.Update();
  return 1;
}

int Closing(unsigned, unsigned, long) {
  g_hits.clear();
  g_hits.shrink_to_fit();
  return 1;
}

void BindDialogForm(DialogForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, Opening, unsigned(CLIB_EV_CREATE)},
      {&c.dialog, Closing, unsigned(CLIB_EV_CLOSE)},
      {&c.findBox, FindChanged, unsigned(CLIB_EV_EDITED)},
      {&c.findBox, FindChanged, unsigned(CLIB_EV_CHANGED)},
      {&c.findBox, FindLeft, unsigned(CLIB_EV_KILLFOCUS)},
      {&c.replaceBox, ReplaceChanged, unsigned(CLIB_EV_EDITED)},
      {&c.replaceBox, ReplaceChanged, unsigned(CLIB_EV_CHANGED)},
      {&c.replaceBox, ReplaceLeft, unsigned(CLIB_EV_KILLFOCUS)},
      {&c.findNext, FindNext, unsigned(CLIB_EV_CLICKED)},
      {&c.replaceOne, ReplaceOne, unsigned(CLIB_EV_CLICKED)},
      {&c.replaceAll, ReplaceAll, unsigned(CLIB_EV_CLICKED)},
      {&c.close, Close, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

size_t EDT_FindOnBoundary(const std::string& text, const char* what) {
  const size_t n = std::strlen(what);
  if (n == 0 || n > text.size()) return std::string::npos;
  const char* s = text.c_str();
  for (const char* p = s; *p; p = sjis::Next(p))
    if (size_t(p - s) + n <= text.size() && std::memcmp(p, what, n) == 0) return size_t(p - s);
  return std::string::npos;
}

const std::vector<std::string>& EDT_FindHistory() { return g_findHistory; }

int EDT_FindReplace(int) {
  DialogBox().dialog.Create();
  return 1;
}
