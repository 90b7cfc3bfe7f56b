// What the registration dialogs of fonts, line styles and hatch patterns
// share: the checks and the live filter of their number fields, the colour
// chooser, and the drawing of the colour lists' items.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"
#include "platform/user/commdlg.h"

class C_GDI;
class C_WINDOW;

// ----- Number fields -----

// Judges the first `width` bytes of a number field's text: 0 when its
// integer part has at most width - decimals - 1 digits, -1 when more. The
// decimals beyond `decimals` become '0' in the text itself. Blanks are
// skipped; a double-byte character counts as one character.
int DLG_CheckDigits(char* text, int width, int decimals);

// Cleans a number field's text as the user types: only digits and one
// point, at most width - decimals - 1 integer digits and `decimals`
// decimals; no leading point. A surplus typed inside the field pushes the
// last character out; one typed past the limit is dropped with a beep. The
// caret for the control comes back in *selection (start in the low 16 bits,
// end in the high 16 bits, both equal); the caret is the control's selection
// start (the text's end when edit is null). The caller writes the text back
// and ignores the change notification that write causes.
void DLG_FilterNumberInput(HWND edit, int width, int decimals, char* text, uint32_t* selection);

// ----- Colours -----

// The colour a caller hands to the chooser and takes back from it (0-255).
extern int16_t DLG_ColorRed, DLG_ColorGreen, DLG_ColorBlue;
// The highlight-text colour, read when the chooser is built.
extern COLORREF DLG_HighlightTextColor;
// The drawing object of the owner-drawn items and samples of these dialogs.
extern C_GDI DLG_ItemGdi;

// The system's colour dialog over DLG_ColorRed/Green/Blue.
class CAD_ColorChooser {
 public:
  CAD_ColorChooser();
  // Shows the colour dialog for owner: non-zero when a colour was chosen
  // with OK (it is then in DLG_ColorRed/Green/Blue), 0 on cancel (they keep
  // their values). The custom colours start white on every call, with the
  // initial colour in the first. option goes to the request's custom data.
  int Choose(C_WINDOW* owner, long option);

  // Initial colour given, custom-colour part opened, own template.
  static constexpr uint32_t kFlags = 0x23;

  uint32_t m_flags;
  COLORREF m_custom[16];
  char m_template[16];
  CHOOSECOLORA m_request;
};
extern CAD_ColorChooser ColorChooser;

// The list font of these dialogs' owner-drawn items.
HFONT DLG_ListFont();

// The owner-draw callback of the colour lists (C_COMBO::DrawCallBack): item
// 0 is "未定義", item k the swatch of position k - 1 of the colour table in
// use. In the drop-down list (left 0) the swatch is inset by 3 pixels and
// the text sits at (3, top + 3); in the closed field the item's rectangle
// is used as it is.
void DLG_DrawColorItem(HDC dc, int index, int left, int top, int right, int bottom, int selected);

// ----- Current attributes -----

// Make a fixed entry of one attribute table current again (line style 1,
// font 1, colour 1, pattern 0) and refill the system menu bar's list of that
// table: the system table while no project is open, else the current
// project's (no table is touched when projects are open but none is
// current). A registration dialog calls its own when it closes after a
// change, since the entry that was current may have gone.
void DLG_ResetCurLStyle();
void DLG_ResetCurFont();
void DLG_ResetCurColor();
void DLG_ResetCurPattern();
// What a registration dialog does as it closes after a change: `reset`
// makes its table's fixed entry current again, the drawing is painted in
// the changed styles and the project counts as edited.
void DLG_AfterRegistrationChange(void (*reset)());
