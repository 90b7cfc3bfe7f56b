// What the registration dialogs share: the digit check and the
// typing filter of their number fields, the colour chooser and the items of
// the colour lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/database/colortable.h"
#include "core/database/filelist.h"
#include "core/database/styletables.h"
#include "core/database/records.h"
#include "core/dialogs/regfields.h"
#include "platform/gdi/gdi.h"
#include "platform/user/beeps.h"
#include "platform/user/commdlg.h"
#include "platform/user/controls.h"
#include "platform/user/script.h"
#include "platform/user/window.h"

namespace {

TEST(RegistrationDigits, IntegerPartAndDecimalsByWidth) {
  struct Case {
    const char* text;
    int width;
    int result;
    const char* after;
  } const cases[] = {
      {"3.25", 9, 0, "3.20"},            // the second decimal is cut to 0
      {"1234567", 9, 0, "1234567"},      // 7 integer digits pass at width 9
      {"12345678", 9, -1, "12345678"},   // 8 do not
      {"12345", 7, 0, "12345"},          // print size: 5 pass
      {"123456", 7, -1, "123456"},       // 6 do not
      {" 12.5", 5, 0, " 12.5"},          // blanks count for nothing
      {"1234", 5, -1, "1234"},           // option size: 3 integer digits at most
      {"12345.6789", 7, 0, "12345.6789"},  // past the width nothing is judged or changed
      {"1.2345", 9, 0, "1.2000"},        // decimals beyond the first become 0
      {"", 9, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char buf[32];
    std::strcpy(buf, c.text);
    EXPECT_EQ(DLG_CheckDigits(buf, c.width, 1), c.result);
    EXPECT_STREQ(buf, c.after);
  }
}

TEST(RegistrationDigits, ADoubleByteDecimalIsOverwrittenWhole) {
  // "１" is 82 50: both bytes become '0', no lone trail byte is left.
  char buf[16] = "1.5１";
  EXPECT_EQ(DLG_CheckDigits(buf, 9, 1), 0);
  EXPECT_STREQ(buf, "1.500");
}

class NumberFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    edit_ = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 80, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit_, nullptr);
  }
  void TearDown() override { DestroyWindow(edit_); }
  HWND edit_ = nullptr;
};

// What the field holds after a keystroke and where the caret stood after it.
TEST_F(NumberFilter, KeystrokesOfTheIntervalFields) {
  struct Case {
    const char* typed;  // the field's text after the keystroke
    int caret;          // the caret after the keystroke
    const char* kept;
    int newCaret;
    bool beep;
  } const cases[] = {
      {"a", 1, "", 0, true},           // a letter into an empty field
      {"1.5.", 4, "1.5", 3, true},     // a second point
      {"1234", 4, "123", 3, true},     // a fourth integer digit at the end
      {"4123", 1, "412", 1, false},    // in front: the last digit is pushed out
      {".", 1, "", 0, true},           // a leading point
      {"5", 1, "5", 1, false},
      {"1.55", 4, "1.5", 3, true},     // a second decimal at the end
      {"1.55", 3, "1.5", 3, false},    // typed after the point: pushes the old one out
      {"12.3", 4, "12.3", 4, false},   // nothing to clean
      {"1x.5", 2, "1.5", 1, true},     // a letter in the middle keeps the caret there
      {"1１2", 3, "12", 1, true},      // a double-byte character goes whole, the caret before it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SetWindowTextA(edit_, c.typed);
    SendMessageA(edit_, EM_SETSEL, WPARAM(c.caret), LPARAM(c.caret));
    char buf[32];
    std::strcpy(buf, c.typed);
    uint32_t sel = 0xFFFFFFFFu;
    const int beeps = script::Beeps();
    DLG_FilterNumberInput(edit_, 5, 1, buf, &sel);
    EXPECT_STREQ(buf, c.kept);
    EXPECT_EQ(sel & 0xFFFF, uint32_t(c.newCaret));
    EXPECT_EQ(sel >> 16, uint32_t(c.newCaret));
    EXPECT_EQ(script::Beeps() - beeps, c.beep ? 1 : 0);
  }
}

class ColourPieces : public ::testing::Test {
 protected:
  void SetUp() override {
    script::Reset();
    DLG_ColorRed = 10, DLG_ColorGreen = 20, DLG_ColorBlue = 30;
  }
  void TearDown() override { script::Reset(); }
};

TEST_F(ColourPieces, CancelKeepsTheColourAndOkTakesTheChosenOne) {
  script::OnChooseColor([](COLORREF&) { return false; });
  EXPECT_EQ(ColorChooser.Choose(nullptr, 0), 0);
  EXPECT_EQ(DLG_ColorRed, 10);
  EXPECT_EQ(DLG_ColorGreen, 20);
  EXPECT_EQ(DLG_ColorBlue, 30);

  COLORREF offered = 0;
  script::OnChooseColor([&](COLORREF& c) {
    offered = c;
    c = RGB(200, 100, 50);
    return true;
  });
  EXPECT_NE(ColorChooser.Choose(nullptr, 0), 0);
  EXPECT_EQ(offered, RGB(10, 20, 30));
  EXPECT_EQ(DLG_ColorRed, 200);
  EXPECT_EQ(DLG_ColorGreen, 100);
  EXPECT_EQ(DLG_ColorBlue, 50);
  EXPECT_EQ(ColorChooser.m_request.Flags, 0x23u);
  EXPECT_STREQ(ColorChooser.m_request.lpTemplateName, "REGISTER_COLOR");
}

TEST_F(ColourPieces, EveryCallStartsWithWhiteCustomColours) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    COLORREF custom[16] = {};
    script::OnChooseColor([&](COLORREF& c) {
      std::memcpy(custom, ColorChooser.m_request.lpCustColors, sizeof custom);
      // A dialog that changes its custom colours: the next call must not see them.
      for (int i = 0; i < 16; ++i) ColorChooser.m_request.lpCustColors[i] = RGB(1, 2, 3);
      c = RGB(9, 8, 7);
      return true;
    });
    ColorChooser.Choose(nullptr, 0);
    EXPECT_EQ(custom[0], round == 0 ? RGB(10, 20, 30) : RGB(9, 8, 7));
    for (int i = 1; i < 16; ++i) EXPECT_EQ(custom[i], 0xFFFFFFu) << i;
  }
}

// An item drawn into a memory picture.
struct Picture {
  Picture() {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, 60, 20);  // a memory context's own would be monochrome
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
    RECT r{0, 0, 60, 20};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Picture() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  int Count(COLORREF c, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += (GetPixel(dc, x, y) & 0xFFFFFF) == c;
    return n;
  }
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
};

TEST_F(ColourPieces, ColourItemsShowUndefinedAndTheTablesSwatches) {
  // Three colours of their own at the table's front (no project is open).
  const short first = short(SystemColorTable.GetMaxId() + 1);
  const COLORREF rgb[3] = {RGB(255, 0, 0), RGB(0, 128, 0), RGB(0, 0, 255)};
  for (int i = 2; i >= 0; --i) {
    CAD_ColorStruct c{};
    std::strcpy(c.Name, "t");
    c.Id = short(first + i);
    c.Red = GetRValue(rgb[i]), c.Green = GetGValue(rgb[i]), c.Blue = GetBValue(rgb[i]);
    ASSERT_GE(SystemColorTable.Set(&c, 0), 0);
  }
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    Picture list, field;
    DLG_DrawColorItem(list.dc, k, 0, 0, 60, 20, 0);
    // Inset by three pixels in the drop-down list, the whole rectangle in the field.
    EXPECT_EQ(list.Count(rgb[k - 1], 0, 0, 60, 20), 54 * 14);
    DLG_DrawColorItem(field.dc, k, 1, 0, 60, 20, 0);
    EXPECT_EQ(field.Count(rgb[k - 1], 0, 0, 60, 20), 59 * 20);
  }
  for (int i = 0; i < 3; ++i) SystemColorTable.Delete(short(first + i));

  // "未定義": text in the highlight-text colour when selected in the list.
  Picture plain, chosen, nothing;
  RECT r{0, 0, 60, 20};
  FillRect(chosen.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DLG_DrawColorItem(plain.dc, 0, 0, 0, 60, 20, 0);
  DLG_DrawColorItem(chosen.dc, 0, 0, 0, 60, 20, 1);
  DLG_DrawColorItem(nothing.dc, -1, 0, 0, 60, 20, 0);
  EXPECT_GT(plain.Count(0, 0, 0, 60, 20), 10);
  EXPECT_GT(chosen.Count(DLG_HighlightTextColor & 0xFFFFFF, 0, 0, 60, 20), 10);
  EXPECT_EQ(nothing.Count(0xFFFFFF, 0, 0, 60, 20), 60 * 20);
}

}  // namespace

namespace {

// With no project open, each reset makes its fixed entry of the system
// table current again.
template <class Table, class Rec>
int16_t ResetOf(Table& table, int16_t fixed, void (*reset)()) {
  for (int16_t id : {fixed, int16_t(fixed + 7)}) {
    Rec r{};
    if (table.Get(&r, id) == 0) continue;
    r.Id = id;
    std::strcpy(r.Name, "t");
    table.Set(&r, -1);
  }
  table.SetCur(int16_t(fixed + 7));
  reset();
  return table.GetCur();
}

TEST(CurrentAttributeReset, TheSystemTablesGetTheirFixedEntryWithNoProjectOpen) {
  ASSERT_EQ(FileWindowList.CountFile(), 0);
  EXPECT_EQ((ResetOf<CAD_LStyleTable, CAD_LStyleStruct>(SystemLStyleTable, 1, DLG_ResetCurLStyle)), 1);
  EXPECT_EQ((ResetOf<CAD_FontTable, CAD_FontStruct>(SystemFontTable, 1, DLG_ResetCurFont)), 1);
  EXPECT_EQ((ResetOf<CAD_ColorTable, CAD_ColorStruct>(SystemColorTable, 1, DLG_ResetCurColor)), 1);
  EXPECT_EQ((ResetOf<CAD_PatternTable, CAD_PatternStruct>(SystemPatternTable, 0, DLG_ResetCurPattern)), 0);
}

}  // namespace
