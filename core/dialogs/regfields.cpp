/*
 * Gives the registration dialogs their number-field checks, colour chooser, owner-drawn colour
 * items and reset of current attributes. The chooser takes its start colour from the three
 * DLG_Color globals and writes the choice back there. Item drawing goes through the shared
 * DLG_ItemGdi, which holds the caller's DC only during a call. The four resets share one template,
 * and a dialog passes one of them to DLG_AfterRegistrationChange.
 */
#include "core/dialogs/regfields.h"

#include <cstring>
#include <string>

#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/state.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/classlib/app.h"
#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/classlib/input.h"
#include "core/classlib/window.h"
#include "core/database/colortable.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/database/styletables.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/module.h"
#include "platform/kernel/resource.h"
#include "platform/user/controls.h"
#include "platform/user/window.h"

// ----- Number fields -----

int DLG_CheckDigits(char* text, int width, int decimals) {
  if (!text) return 0;
  int digits = 0, after = 0;
  bool point = false;
  for (int i = 0; i < width && text[i];) {
    const int n = int(sjis::CharLen(text + i));
    const char c = text[i];
    if (c == ' ') {
      // Blanks are neither digits nor decimals.
    } else if (!point && c == '.') {
      point = true;
    } else if (!point) {
      // A minus sign or a letter lands here too and counts as a digit.
      ++digits;
    } else if (++after > decimals) {
      // Both bytes of a double-byte character go, so no trail byte is left alone.
      for (int k = 0; k < n && text[i + k]; ++k) text[i + k] = '0';
    }
    i += n;
  }
  // The point takes one place. With width 8 and decimals 2 that leaves 5 integer digits:
  // "123456.7" gives -1, while "123.4567" gives 0 and becomes "123.4500".
  return digits > width - decimals - 1 ? -1 : 0;
}

// A surplus is judged by where the caret stands after typing. With width 8 and decimals 2, a 9
// typed into "12345" after the 2 gives "129345", caret 3: the 5 is pushed out and "12934" stays,
// the caret still after the 9. Typed at the end, the 9 itself is dropped with a beep and the caret
// steps back to 5.
void DLG_FilterNumberInput(HWND edit, int width, int decimals, char* text, uint32_t* selection) {
  if (!text) return;
  const int length = int(std::strlen(text));
  int caret = length;
  if (edit) {
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    caret = int(start);
  }
  if (caret > length) caret = length;
  const int maxInt = width - decimals - 1;  // I
  const int maxFrac = decimals + 1;         // D: the point and its decimals
  std::string kept;
  int i = 0, d = 0, points = 0;
  bool dropped = false, pushed = false;  // pushed: K, a surplus typed inside the limits
  int droppedBytes = 1;                  // of the last character dropped: what the caret steps back
  for (int at = 0; at < length; ++at) {
    const char c = text[at];
    const bool digit = c >= '0' && c <= '9';
    if (!digit && c != '.') {
      // A double-byte character goes whole: its trail byte is no character.
      droppedBytes = int(sjis::CharLen(text + at));
      if (droppedBytes == 2) ++at;
      dropped = true;
      continue;
    }
    if (c == '.') {
      if (kept.empty()) {
        dropped = true;
        droppedBytes = 1;
        continue;
      }
      if (points > 0) {
        dropped = true;
        droppedBytes = 1;
        // A caret just behind the first point means that a point was typed right before the
        // existing one: "12.5" became "12..5", caret 3. One point goes without a beep and the
        // caret ends up past the other.
        if (caret == i + 1) pushed = true;
        continue;
      }
      ++points;
    }
    if (points > 0) {
      if (++d > maxFrac) {
        dropped = true;
        droppedBytes = 1;
        if (caret <= i + maxFrac) pushed = true;
        continue;
      }
    } else if (++i > maxInt) {
      dropped = true;
      droppedBytes = 1;
      if (caret <= maxInt) pushed = true;
      continue;
    }
    kept += c;
  }
  if (dropped && !pushed) {
    MessageBeep(0);
    caret = caret > droppedBytes ? caret - droppedBytes : 0;
  }
  // Characters were only taken out, so the result and its null fit where the text was.
  std::memcpy(text, kept.c_str(), kept.size() + 1);
  const int cleaned = int(kept.size());
  // Several characters may have gone at once, as after a paste, so one step back can still leave
  // the caret past the end.
  if (caret > cleaned) caret = cleaned;
  if (selection) *selection = uint32_t(caret & 0xFFFF) | (uint32_t(caret & 0xFFFF) << 16);
}

// ----- Colours -----

int16_t DLG_ColorRed = 0, DLG_ColorGreen = 0, DLG_ColorBlue = 0;
COLORREF DLG_HighlightTextColor = 0;
C_GDI DLG_ItemGdi;
CAD_ColorChooser ColorChooser;

namespace {
constexpr UINT kTemplateString = 94;  // the name of the colour dialog's template
constexpr COLORREF kWhite = 0xFFFFFFu;
}  // namespace

CAD_ColorChooser::CAD_ColorChooser() : m_flags(kFlags), m_custom{}, m_template{}, m_request{} {
  DLG_HighlightTextColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
  m_request.lStructSize = sizeof m_request;
}

int CAD_ColorChooser::Choose(C_WINDOW* owner, long option) {
  char name[sizeof m_template] = {};
  // The string is the core's own, whichever program loaded the core.
  HMODULE core = kernel::ModuleOfAddress(reinterpret_cast<const void*>(&DLG_CheckDigits));
  // Both arrays have the same size, so the copy replaces an earlier name whole. A failed load
  // leaves m_template as it was.
  if (core && LoadStringA(core, kTemplateString, name, int(sizeof name)) > 0)
    std::memcpy(m_template, name, sizeof m_template);
  for (COLORREF& c : m_custom) c = kWhite;
  const COLORREF start = RGB(DLG_ColorRed & 0xFF, DLG_ColorGreen & 0xFF, DLG_ColorBlue & 0xFF);
  m_request = CHOOSECOLORA{};
  m_request.lStructSize = sizeof m_request;
  m_request.hwndOwner = owner ? owner->Hwnd() : nullptr;
  m_request.hInstance = reinterpret_cast<HWND>(App.Instance());
  m_request.rgbResult = start;
  m_custom[0] = start;
  m_request.lpCustColors = m_custom;
  m_request.Flags = m_flags;
  m_request.lCustData = LPARAM(option);
  m_request.lpTemplateName = m_template[0] ? m_template : nullptr;
  Ime.Close();
  const BOOL chosen = ChooseColorA(&m_request);
  if (chosen) {
    DLG_ColorRed = int16_t(GetRValue(m_request.rgbResult));
    DLG_ColorGreen = int16_t(GetGValue(m_request.rgbResult));
    DLG_ColorBlue = int16_t(GetBValue(m_request.rgbResult));
  }
  return chosen ? 1 : 0;
}

HFONT DLG_ListFont() {
  // Made once and shared, so callers may select it but must not delete it. The negative height
  // asks for 12 units of character height, without the internal leading.
  static HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, "ＭＳ ゴシック");
  return font;
}

void DLG_DrawColorItem(HDC dc, int index, int left, int top, int right, int bottom, int selected) {
  if (index < 0 || !dc) return;
  DLG_ItemGdi.DC(dc);
  const bool dropped = left == 0;
  if (index == 0) {
    // The previous font is put back below, so the caller's DC does not keep the shared one.
    HFONT old = DLG_ItemGdi.Font(DLG_ListFont());
    COLORREF oldText = 0;
    if (dropped && selected) oldText = DLG_ItemGdi.TextColor(DLG_HighlightTextColor);
    if (dropped)
      DLG_ItemGdi.TextOutA(left + 3, top + 3, "未定義", nullptr);
    else
      DLG_ItemGdi.TextOutA(left, top, "未定義", nullptr);
    if (dropped && selected) DLG_ItemGdi.TextColor(oldText);
    if (old) SelectObject(dc, old);
  } else {
    CAD_ColorStruct c{};
    // When the lookup fails, the item is left unpainted.
    if (CLI_GetColor(LONG(index - 1), &c) == 0) {
      HBRUSH old = DLG_ItemGdi.Brush(Brush.Create(RGB(c.Red & 0xFF, c.Green & 0xFF, c.Blue & 0xFF)));
      if (dropped)
        DLG_ItemGdi.RectFill(left + 3, top + 3, right - 3, bottom - 3);
      else
        DLG_ItemGdi.RectFill(left, top, right, bottom);
      if (old) SelectObject(dc, old);
    }
  }
  DLG_ItemGdi.DC(nullptr);
}

// ----- Current attributes -----

namespace {

// Table is deduced from both arguments, so a system table pairs only with a file member of the
// same type. The member pointer is applied to CurFile after its null test.
template <class Table>
void ResetCur(Table& system, Table CAD_FileData::*own, int16_t id) {
  if (FileWindowList.CountFile() == 0)
    system.SetCur(id);
  else if (CurFile)
    (CurFile->*own).SetCur(id);
}

}  // namespace

void DLG_ResetCurLStyle() {
  ResetCur(SystemLStyleTable, &CAD_FileData::m_lstyles, 1);
  // The argument picks the list to refill: 0 line styles, 1 fonts, 2 colours, 3 patterns. It
  // follows the reset so that the list can show the new current entry.
  API_RefreshStyleBox(0);
}
void DLG_ResetCurFont() {
  ResetCur(SystemFontTable, &CAD_FileData::m_fonts, 1);
  API_RefreshStyleBox(1);
}
void DLG_ResetCurColor() {
  ResetCur(SystemColorTable, &CAD_FileData::m_colors, 1);
  API_RefreshStyleBox(2);
}
void DLG_ResetCurPattern() {
  ResetCur(SystemPatternTable, &CAD_FileData::m_patterns, 0);
  API_RefreshStyleBox(3);
}

void DLG_AfterRegistrationChange(void (*reset)()) {
  reset();
  CLI_RedrawProject();
  CLI_SetCurProject(0);
  // This call names no project, so it has to follow the one that sets the current project.
  CLI_SetEditFlag(1);
}
