// Texts of the drawing: advances, boxes of small texts, placement, rotation,
// several lines, ratio limits and Shift-JIS lines, on a memory device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tests/fixture.h"
#include "core/database/windowdata.h"
#include "platform/gdi/tests/canvas.h"

namespace {

std::vector<int> Advances(int width, const char* line) {
  int n = int(std::strlen(line));
  std::vector<int> a(n);
  CAD_TextAdvances(width, line, n, a.data());
  return a;
}

TEST(TextAdvances, LineIsExactlyAsWideAsAskedCommasHalved) {
  struct Case {
    const char* name;
    int width;
    const char* line;
    std::vector<int> want;
  } const cases[] = {
      {"comma_third", 40, "ab,c", {10, 10, 5, 10}},
      {"uneven_spread", 10, "abc", {3, 3, 4}},
      {"odd_comma_rounds_down", 21, "a,", {10, 5}},
      // A double-byte character's bytes share the spread like any two bytes.
      {"double_byte",
       40,
       "\x95\x5C"
       "ab",
       {10, 10, 10, 10}},
      {"nothing_wide", 0, "ab", {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Advances(c.width, c.line), c.want);
  }
}

TEST(TextAdvances, FittedLineKeepsItsLastCharacterWhole) {
  // Four single bytes over 100 with a last cell of 10: three bytes share 90.
  std::vector<int> a(4);
  CAD_FittedAdvances(100, 10, 12, "abcd", 4, a.data());
  EXPECT_EQ(a, (std::vector<int>{30, 30, 30, 6}));
  // A line ending with a double-byte character gives both its bytes half a cell.
  const char jp[] = "ab\x82\xA0";
  std::vector<int> b(4);
  CAD_FittedAdvances(100, 20, 12, jp, 4, b.data());
  EXPECT_EQ(b, (std::vector<int>{40, 40, 6, 6}));
  // Commas before the last character are halved.
  std::vector<int> c(3);
  CAD_FittedAdvances(50, 10, 10, ",ab", 3, c.data());
  EXPECT_EQ(c, (std::vector<int>{10, 20, 5}));
  // One byte alone: half a cell, nothing to divide by.
  int one = -1;
  CAD_FittedAdvances(100, 10, 12, "a", 1, &one);
  EXPECT_EQ(one, 6);
  // A width to fill below the last character's leaves negative steps, rounded down.
  std::vector<int> d(3);
  CAD_FittedAdvances(5, 10, 10, "abc", 3, d.data());
  EXPECT_EQ(d, (std::vector<int>{-3, -2, 5}));
}

}  // namespace

namespace {

const COLORREF kInk = RGB(200, 0, 0);
const COLORREF kPen = RGB(0, 0, 0);

// A window of 440 x 317 pixels onto an A3 sheet of scale 100 at zoom 4:
// 4 pixels per paper millimetre, world (0, 0) at the centre (220, 158),
// one world unit 0.04 pixels. Texts take the font of the project's font 2.
class TextDrawing : public fixture::Project {
 protected:
  static constexpr int kW = 440, kH = 317;
  static constexpr int kCx = 220, kCy = 158;

  void SetUp() override {
    fixture::Project::SetUp();
    canvas_ = std::make_unique<Canvas>(kW, kH);
    gdi_.DC(canvas_->dc);
    gdi_.Init();
    FileWindowList.SetCurGdi(&gdi_);
    ViewLayer([](CAD_LayerRec& l) {
      l.Width = 420.0;
      l.Length = 297.0;
    });
    int a, b, c, d;
    w->GetViewRect(&a, &b, &c, &d);
    w->SetWysiwygMode(0);
    font_ = fixture::Font("Text", 2);
    std::strcpy(font_.FaceName, "ＭＳ ゴシック");
    font_.SizeType = 2;  // print size
    font_.Size = 5.0;    // 20 pixels
    font_.Width = 5.0;
    font_.LineSpace = 10.0;
    font_.Weight = 400;
    Select();
    DisplaySwitches.m_textMaxRatioOn = DisplaySwitches.m_textMinRatioOn = 0;
    CAD_PolyBuffer.OutputFlag = 0;
  }
  void TearDown() override {
    DisplaySwitches.m_textMaxRatioOn = DisplaySwitches.m_textMinRatioOn = 0;
    w->EndRecord();
    w->EndPrint();
    FileWindowList.SetCurGdi(nullptr);
    fixture::Project::TearDown();
  }
  // The view of layer 0 as change leaves it, at zoom 4 about world (0, 0).
  template <class Change>
  void ViewLayer(Change&& change) {
    CAD_LayerRec l;
    ASSERT_EQ(w->GetLayer(&l, 0), 0);
    change(l);
    w->SetLayer(&l, 0);
    w->SetDrawLayer(0);
    w->SetWorkLayer(0);
    w->SetStatus(0.0, 0.0, 4.0);
    w->SetDrawSize(kW, kH);
  }
  // Puts the font into the project and selects it as the painters do.
  void Select() {
    if (f->m_fonts.Modify(&font_) < 0) f->m_fonts.Set(&font_, -1);
    w->ResetGdiCache();
    w->SelectTextFont(2, 1, 0, 0, 100.0);
    gdi_.TextColor(kInk);
  }
  // Draws a text of the font at world (x, y) with the extents the font gives.
  void Draw(const char* text, int alignment = 0x11, double angle = 0.0, double x = 0.0, double y = 0.0) {
    std::string t(text);
    double ex = double(t.size()) * font_.Width * 100.0, ey = font_.Size * 100.0;
    w->DrawText(x, y, angle, ex, ey, &t[0], alignment, 0, 100.0);
    w->FlushPolyBuffer();
  }
  RECT Ink() const { return canvas_->Box(kInk); }
  int InkCount() const { return canvas_->Count(kInk); }
  void Clear() { canvas_->Fill(RGB(255, 255, 255)); }

  std::unique_ptr<Canvas> canvas_;
  C_GDI gdi_;
  CAD_FontStruct font_;
};

TEST_F(TextDrawing, SmallTextsAreBoxesOnTheScreenOnly) {
  struct Case {
    const char* name;
    double size;  // millimetres: 4 pixels each
    int wysiwyg, printing;
    bool text;
  } const cases[] = {
      {"five_pixels_is_a_box", 1.25, 0, 0, false},
      {"six_pixels_is_text", 1.5, 0, 0, true},
      {"wysiwyg_always_text", 1.25, 1, 0, true},
      {"printing_always_text", 0.25, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    font_.Size = c.size;
    font_.Width = 5.0;
    Select();
    // Characters big enough to see whatever the font asks for: the choice
    // between box and text is what is tested.
    Font.Font("ＭＳ ゴシック", 20, 400, 0, 0);
    gdi_.Font(Font.Font());
    w->SetWysiwygMode(c.wysiwyg);
    if (c.printing) w->StartPrint();
    gdi_.Pen(Pen.Create(1, 1, kPen));
    gdi_.TextColor(kInk);
    // While printing, 0.1 mm device units from the sheet's centre: world
    // (1000, 1000) is device (100, 100).
    double at = c.printing ? 1000.0 : 0.0;
    Draw("HH", 0x11, 0.0, at, at);
    w->EndPrint();
    EXPECT_EQ(InkCount() > 0, c.text);
    EXPECT_EQ(canvas_->Count(kPen) > 0, !c.text);
  }
}

// A font chosen for later is made only when a text is drawn in it: the
// boxes of small texts make none, a text drawn later comes out as with the
// font made at once, and a plain selection of the same font makes it.
TEST_F(TextDrawing, AFontChosenForLaterIsMadeOnlyForATextDrawnInIt) {
  const HDC dc = canvas_->dc;
  gdi_.Pen(Pen.Create(1, 1, kPen));
  Draw("HH");
  const std::vector<uint32_t> madeAtOnce = canvas_->Snapshot();
  ASSERT_GT(InkCount(), 0);

  CAD_FontStruct small = font_;
  small.Id = 3;
  small.Size = 1.0;  // 4 pixels: drawn as its box
  if (f->m_fonts.Modify(&small) < 0) f->m_fonts.Set(&small, -1);
  const HFONT before = Font.Font();
  w->SelectTextFontLater(3, 1, 0, 0, 100.0);
  Clear();
  std::string t("HH");
  w->DrawText(0, 0, 0, 1000.0, 100.0, &t[0], 0x11, 0, 100.0);
  w->FlushPolyBuffer();
  EXPECT_GT(canvas_->Count(kPen), 0);  // the box
  EXPECT_EQ(InkCount(), 0);
  EXPECT_EQ(Font.Font(), before);  // no font made for it
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), HGDIOBJ(before));

  // The small font made, then the large one chosen for later: the text is
  // the same as with the large font made at once.
  w->SelectTextFont(3, 1, 0, 0, 100.0);
  EXPECT_NE(Font.Font(), before);
  w->SelectTextFontLater(2, 1, 0, 0, 100.0);
  gdi_.TextColor(kInk);
  Clear();
  Draw("HH");
  EXPECT_TRUE(canvas_->Snapshot() == madeAtOnce);
  const HFONT large = Font.Font();

  // The small font chosen for later, then selected as the painters select:
  // the device holds it at once.
  w->SelectTextFontLater(3, 1, 0, 0, 100.0);
  EXPECT_EQ(Font.Font(), large);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), HGDIOBJ(large));
  w->SelectTextFont(3, 1, 0, 0, 100.0);
  EXPECT_NE(Font.Font(), large);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), HGDIOBJ(Font.Font()));
}

TEST_F(TextDrawing, BoxOfASmallTextFollowsAlignmentAndAngle) {
  font_.Size = 1.0;  // 4 pixels: a box
  Select();
  gdi_.Pen(Pen.Create(1, 1, kPen));
  const double ex = 2000.0, ey = 1000.0;  // 80 x 40 pixels
  struct Case {
    int alignment;
    RECT box;  // left, top, right, bottom of the outline
  } const cases[] = {
      {0x11, {kCx, kCy, kCx + 80, kCy + 40}},
      {0x22, {kCx - 40, kCy - 20, kCx + 40, kCy + 20}},
      {0x44, {kCx - 80, kCy - 40, kCx, kCy}},
      {0x00, {kCx, kCy, kCx + 80, kCy + 40}},  // no bits: left and top
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alignment);
    Clear();
    std::string t = "HH";
    w->DrawText(0.0, 0.0, 0.0, ex, ey, &t[0], c.alignment, 0, 100.0);
    EXPECT_EQ(CAD_PolyBuffer.Count, 0);  // the box is flushed at once
    RECT r = canvas_->Box(kPen);
    EXPECT_NEAR(r.left, c.box.left, 1);
    EXPECT_NEAR(r.top, c.box.top, 1);
    EXPECT_NEAR(r.right, c.box.right, 1);
    EXPECT_NEAR(r.bottom, c.box.bottom, 1);
    // An outline, not a filled box, and no characters.
    EXPECT_EQ(canvas_->At((r.left + r.right) / 2, (r.top + r.bottom) / 2), RGB(255, 255, 255));
    EXPECT_EQ(InkCount(), 0);
  }
  // Turned by 90 degrees about the anchor: the box lies left of it, upwards.
  Clear();
  std::string t = "HH";
  w->DrawText(0.0, 0.0, 1.5707963267948966, ex, ey, &t[0], 0x11, 0, 100.0);
  RECT r = canvas_->Box(kPen);
  EXPECT_NEAR(r.left, kCx, 1);
  EXPECT_NEAR(r.right, kCx + 40, 1);
  EXPECT_NEAR(r.top, kCy - 80, 1);
  EXPECT_NEAR(r.bottom, kCy, 1);
}

// A paint (its settings held) draws an upright box of a text too small to
// draw straight to the device: the pixels of the box drawn without them
// (through the buffer's points), at every alignment, upright and turned,
// with a line in the buffer before it and without, for sizes below the
// smallest drawn height and at it (where both draw the text).
TEST_F(TextDrawing, SmallTextBoxesDrawTheSameWithThePaintsSettingsHeld) {
  // A layer of scale 1, whose points a paint maps straight: 4 pixels to a
  // world unit.
  ViewLayer([](CAD_LayerRec& l) { l.Scale = 1.0; });
  const double ex = 20.0, ey = 10.0;  // 80 x 40 pixels
  for (double size : {1.25, 1.5})
    for (int alignment : {0x11, 0x22, 0x44, 0x00, 0x14, 0x41})
      for (double angle : {0.0, 0.5})
        for (bool lineBefore : {false, true}) {
          SCOPED_TRACE(testing::Message() << "size " << size << ", alignment " << alignment << ", angle " << angle
                                          << (lineBefore ? ", a line before" : ""));
          font_.Size = size;
          Select();
          Font.Font("ＭＳ ゴシック", 20, 400, 0, 0);
          gdi_.Font(Font.Font());
          std::vector<uint32_t> drawn[2];
          for (bool held : {false, true}) {
            Clear();
            gdi_.Pen(Pen.Create(1, 1, kPen));
            gdi_.TextColor(kInk);
            std::unique_ptr<CAD_HeldPlotSettings> settings;
            if (held) settings = std::make_unique<CAD_HeldPlotSettings>(*w);
            if (lineBefore) {
              w->PolyMoveTo(-30.0, -20.0);
              w->PolyLineTo(15.0, 25.0);
            }
            std::string t = "HH";
            w->DrawText(1.3, -0.7, angle, ex, ey, &t[0], alignment, 0, 100.0);
            w->FlushPolyBuffer();
            drawn[held] = canvas_->Snapshot();
          }
          EXPECT_TRUE(drawn[0] == drawn[1]);
          EXPECT_EQ(InkCount() > 0, size >= 1.5);
          EXPECT_GT(canvas_->Count(kPen) + InkCount(), 50);
        }
}

TEST_F(TextDrawing, AlignmentPlacesTheCharactersAboutTheAnchor) {
  struct Case {
    int alignment;
    int h;  // -1 right of the anchor, 0 about it, 1 left of it
    int v;  // -1 below the anchor, 0 about it, 1 above it
  } const cases[] = {
      {0x11, -1, -1}, {0x12, 0, -1}, {0x14, 1, -1}, {0x21, -1, 0}, {0x22, 0, 0}, {0x41, -1, 1}, {0x44, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    Clear();
    Draw("HHHH", c.alignment);
    RECT r = Ink();
    ASSERT_GT(r.right, r.left);
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    // The line is 80 pixels wide, the characters about 20 high.
    const int wantX = c.h < 0 ? kCx + 40 : c.h == 0 ? kCx : kCx - 40;
    const int wantY = c.v < 0 ? kCy + 10 : c.v == 0 ? kCy : kCy - 10;
    EXPECT_NEAR(mx, wantX, 6);
    EXPECT_NEAR(my, wantY, 5);
  }
}

TEST_F(TextDrawing, CharactersStandWhereTheAdvancesPutThem) {
  // A line is exactly n x Width wide: the fourth H stands 60 pixels after
  // the first; a comma takes half a cell, pulling the rest left.
  Draw("H");
  const LONG one = Ink().right;
  struct Case {
    const char* text;
    int shift;
  } const cases[] = {
      {"HHHH", 60},
      {"H,H", 30},
      // Double-byte characters take two cells: "あ" bytes 20 + 20.
      {"\x82\xA0H", 40},
      {"\x82\xA0,H", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Clear();
    Draw(c.text);
    EXPECT_EQ(Ink().right - one, c.shift);
  }
}

TEST_F(TextDrawing, LinesBreakAtLineFeedsOnly) {
  Draw("B");
  const RECT b = Ink();
  const int count = InkCount();
  // CR LF: one line down (10 mm = 40 pixels); LF alone likewise.
  for (const char* t : {"A\r\nB", "A\nB", "\nB"}) {
    SCOPED_TRACE(t);
    Clear();
    Draw(t);
    RECT r = Ink();
    EXPECT_EQ(r.bottom, b.bottom + 40);
  }
  // The line below keeps its place whatever stands before it.
  Clear();
  Draw("\r\nB");
  EXPECT_EQ(InkCount(), count);
  // CR alone: B over A, as if drawn apart at the same point.
  Clear();
  Draw("A");
  Draw("B");
  std::vector<uint32_t> both = canvas_->Snapshot();
  Clear();
  Draw("A\rB");
  EXPECT_EQ(canvas_->Snapshot(), both);
}

TEST_F(TextDrawing, EscapementFollowsTheAngleAndFlipsInMetafiles) {
  const double a30 = 30.0 * 6.283185307179586 / 360.0;
  struct Case {
    const char* name;
    int metafile, printing, printAngle, fitted;
    int escapement;  // tenths of a degree
  } const cases[] = {
      {"screen", 0, 0, 0, 0, 300},
      {"metafile", 1, 0, 0, 0, 3300},
      {"printing_angle_kept", 0, 1, 0, 0, 300},
      {"printing_angle_flipped", 0, 1, 1, 0, 3300},
      {"fitted_metafile", 1, 0, 0, 1, 3300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.metafile) w->StartMetaFile();
    if (c.printing) w->StartPrint();
    w->SetPrintTextAngle(c.printAngle);
    std::string t = "A";
    if (c.fitted)
      w->DrawFittedText(0.0, 0.0, a30, 500.0, 500.0, &t[0], 0x11, 500.0, 1, 100.0);
    else
      w->DrawText(0.0, 0.0, a30, 500.0, 500.0, &t[0], 0x11, 1, 100.0);
    w->EndPrint();
    EXPECT_NEAR(Font.m_escapement, c.escapement, 1);
  }
  // A fitted text at 0 degrees in a metafile turns by 360 minus 0.
  w->StartMetaFile();
  std::string t = "A";
  w->DrawFittedText(0.0, 0.0, 0.0, 500.0, 500.0, &t[0], 0x11, 500.0, 1, 100.0);
  w->EndMetaFile();
  EXPECT_EQ(Font.m_escapement, 3600);
}

TEST_F(TextDrawing, TurnedTextRunsUpwards) {
  Draw("HHHH", 0x11, 1.5707963267948966);
  EXPECT_EQ(Font.m_escapement, 900);
  RECT r = Ink();
  EXPECT_GT(r.bottom - r.top, 2 * (r.right - r.left));
  EXPECT_LE(r.bottom, kCy + 1);
  EXPECT_GE(r.left, kCx - 1);
  // A view turned by 90 degrees turns an unturned text the same way, and
  // its lines with it: the second line stands right of the first.
  Clear();
  w->SetDrawAngle(1.5707963267948966);
  Draw("HHHH");
  EXPECT_EQ(Font.m_escapement, 900);
  RECT v = Ink();
  EXPECT_NEAR(v.left, r.left, 1);
  EXPECT_NEAR(v.top, r.top, 1);
  Clear();
  Draw("\nHHHH");
  EXPECT_NEAR(Ink().left, v.left + 40, 1);
  w->SetDrawAngle(0.0);
}

TEST_F(TextDrawing, RecordModeWritesOneTextRecord) {
  C_DIM& records = CAD_OutputRecords();
  records.Clear();
  w->StartRecord();
  std::string t = "AB";
  w->DrawText(10.0, 20.0, 0.5, 100.0, 50.0, &t[0], 0x22, 0, 100.0);
  w->EndRecord();
  ASSERT_EQ(records.Count(), 2);
  CAD_OutputRecord r0, r1;
  CAD_GetOutputRecord(0, &r0);
  CAD_GetOutputRecord(1, &r1);
  // The values are copied out: the packed record leaves them unaligned.
  const int k0 = r0.Kind, k1 = r1.Kind;
  const double x = r0.V[0], y = r0.V[1], angle = r1.V[0], alignment = r1.V[1];
  EXPECT_EQ(k0, 5);
  EXPECT_EQ(x, 10.0);
  EXPECT_EQ(y, 20.0);
  EXPECT_EQ(k1, 0);
  EXPECT_EQ(angle, 0.5);
  EXPECT_EQ(alignment, 34.0);
  EXPECT_EQ(InkCount(), 0);
  records.Clear();
}

TEST_F(TextDrawing, NothingOutsideTheViewOrWithoutADevice) {
  // The view reaches 55 mm = 5500 world units right of the centre.
  Draw("HH", 0x11, 0.0, 7000.0, 0.0);
  EXPECT_EQ(InkCount(), 0);
  // Half inside by its extent: drawn.
  Draw("HH", 0x11, 0.0, 5000.0, 0.0);
  EXPECT_GT(InkCount(), 0);
  Clear();
  FileWindowList.SetCurGdi(nullptr);
  Draw("HH");
  FileWindowList.SetCurGdi(&gdi_);
  EXPECT_EQ(InkCount(), 0);
  // A real-size font without a divisor has no size: nothing, no fault.
  font_.SizeType = 1;
  Select();
  std::string t = "HH";
  w->DrawText(0.0, 0.0, 0.0, 1000.0, 500.0, &t[0], 0x11, 1, 0.0);
  EXPECT_EQ(InkCount(), 0);
}

TEST_F(TextDrawing, TransparentStyleWhilePrintingSetsTheOutputFlagOnly) {
  w->m_lineStyle.LineType = 6;
  w->StartPrint();
  CAD_PolyBuffer.OutputFlag = 0;
  Draw("HH", 0x11, 0.0, 1000.0, 1000.0);
  w->EndPrint();
  EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 1);
  EXPECT_EQ(InkCount(), 0);
  // A text drawn with the font leaves the flag alone.
  w->m_lineStyle.LineType = 1;
  CAD_PolyBuffer.OutputFlag = 0;
  Draw("HH");
  EXPECT_GT(InkCount(), 0);
  EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 0);
}

TEST_F(TextDrawing, RatioLimitsClampTheDisplayRatio) {
  ASSERT_NEAR(w->GetWorkLayerRatio(), 4.0, 1e-9);
  struct Case {
    const char* name;
    int maxOn;
    double max;
    int minOn;
    double min;
    double ratio;
    LONG changed;
  } const cases[] = {
      {"no_limit", 0, 2.0, 0, 8.0, 4.0, 0},
      {"maximum_below", 1, 2.0, 0, 0.0, 2.0, 1},
      {"maximum_above", 1, 5.0, 0, 0.0, 4.0, 0},
      {"minimum_above", 0, 0.0, 1, 8.0, 8.0, 1},
      {"within_a_thousandth", 1, 3.9995, 0, 0.0, 3.9995, 0},
      {"minimum_wins_over_maximum", 1, 2.0, 1, 3.0, 3.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplaySwitches.m_textMaxRatioOn = c.maxOn;
    DisplaySwitches.m_textMaxRatio = c.max;
    DisplaySwitches.m_textMinRatioOn = c.minOn;
    DisplaySwitches.m_textMinRatio = c.min;
    double r = 0;
    EXPECT_EQ(w->GetClampedTextRatio(&r), c.changed);
    EXPECT_NEAR(r, c.ratio, 1e-9);
    EXPECT_EQ(w->IsTextRatioClamped(), c.changed);
  }
}

TEST_F(TextDrawing, ClampedTextsKeepTheirLinesAndBoxesToTheClampedSize) {
  DisplaySwitches.m_textMaxRatioOn = 1;
  DisplaySwitches.m_textMaxRatio = 2.0;
  Select();
  // A 5 mm font is 10 pixels high at the clamped ratio; the line space of
  // 10 mm is 20 pixels instead of 40.
  Draw("B");
  const RECT b = Ink();
  EXPECT_NEAR(b.bottom - b.top, 8, 3);
  Clear();
  Draw("\nB");
  EXPECT_EQ(Ink().bottom, b.bottom + 20);
  // The box of a small text shrinks with its height: 1 mm extent, 2 pixels.
  font_.Size = 0.5;
  Select();
  Clear();
  gdi_.Pen(Pen.Create(1, 1, kPen));
  std::string t = "HH";
  w->DrawText(0.0, 0.0, 0.0, 2000.0, 1000.0, &t[0], 0x11, 0, 100.0);
  RECT r = canvas_->Box(kPen);
  EXPECT_NEAR(r.bottom - r.top, 20, 1);
  EXPECT_NEAR(r.right - r.left, 80, 1);
}

TEST_F(TextDrawing, FittedLinesSpanTheWidthToFill) {
  Draw("H");
  const LONG one = Ink().right;
  // 100 mm to fill (400 pixels), the last H keeps its 20-pixel cell: it
  // stands 380 pixels after the first, on both lines.
  Clear();
  std::string t = "HHHH\nHHHH";
  w->DrawFittedText(-6000.0, 0.0, 0.0, 10000.0, 500.0, &t[0], 0x11, 10000.0, 0, 100.0);
  RECT r = Ink();
  EXPECT_EQ(r.right - (one - kCx) - (kCx - 240), 380);
  EXPECT_EQ(r.bottom - r.top > 40, true);
  // One byte alone: drawn.
  Clear();
  std::string a = "H";
  w->DrawFittedText(0.0, 0.0, 0.0, 500.0, 500.0, &a[0], 0x11, 10000.0, 0, 100.0);
  EXPECT_EQ(Ink().right, one);
}

TEST_F(TextDrawing, VeryLongLinesAreDrawnAndCut) {
  // Past the fixed advance array, and past the 32,000-byte line.
  font_.Width = 0.01;
  Select();
  for (size_t n : {size_t(1024), size_t(5000), size_t(40001)}) {
    SCOPED_TRACE(n);
    Clear();
    std::string t = "H" + std::string(n - 1, 'i');
    w->DrawText(0.0, 0.0, 0.0, 1000.0, 500.0, &t[0], 0x11, 1, 100.0);
    EXPECT_GT(InkCount(), 0);
  }
  // Double-byte characters all the way: the cut never splits one.
  Clear();
  std::string jp;
  for (int i = 0; i < 20000; i++) jp += "\x82\xA0";
  w->DrawText(0.0, 0.0, 0.0, 1000.0, 500.0, &jp[0], 0x11, 1, 100.0);
  EXPECT_GT(InkCount(), 0);
}

}  // namespace

namespace {

// Frames through the output records: every plotter call leaves its points.
class TextFrame : public TextDrawing {
 protected:
  struct Rec {
    int kind;
    double a, b;
  };
  std::vector<Rec> Frame(int kind, double frameSize, int sizeType, double x, double y, double angle, double width,
                         double height, int alignment, double A, double B) {
    CAD_FontStruct font = font_;
    font.Frame = int16_t(kind);
    font.FrameSize = frameSize;
    font.SizeType = char(sizeType);
    C_DIM& records = CAD_OutputRecords();
    records.Clear();
    w->StartRecord();
    f->DrawTextFrame(x, y, angle, width, height, alignment, &font, A, B, 0, 0);
    w->FlushPolyBuffer();
    w->EndRecord();
    std::vector<Rec> out;
    for (LONG i = 0; i < records.Count(); ++i) {
      CAD_OutputRecord r;
      CAD_GetOutputRecord(i, &r);
      const double a = r.V[0], b = r.V[1];
      out.push_back({r.Kind, a, b});
    }
    records.Clear();
    return out;
  }
  static void Expect(const std::vector<Rec>& got, const std::vector<Rec>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].kind, want[i].kind);
      EXPECT_NEAR(got[i].a, want[i].a, 1e-9);
      EXPECT_NEAR(got[i].b, want[i].b, 1e-9);
    }
  }
};

TEST_F(TextFrame, RectangleCircleAndDiameterAroundTheTextBox) {
  // A 10 x 4 text anchored at its lower left: the rectangle of m = 1 runs
  // from (-1, -1) to (11, 5).
  Expect(Frame(2, 1.0, 2, 0.0, 0.0, 0.0, 10.0, 4.0, 0x41, 1.0, 1.0),
         {{1, -1, -1}, {2, 11, -1}, {2, 11, 5}, {2, -1, 5}, {2, -1, -1}});
  // Kind 6 is the same rectangle; top right anchoring moves the centre.
  Expect(Frame(6, 1.0, 2, 0.0, 0.0, 0.0, 10.0, 4.0, 0x14, 1.0, 1.0),
         {{1, -11, -5}, {2, 1, -5}, {2, 1, 1}, {2, -11, 1}, {2, -11, -5}});
  // A circle about the centre of a centred text: print size times B.
  Expect(Frame(1, 2.0, 2, 3.0, 4.0, 0.0, 10.0, 4.0, 0x22, 50.0, 100.0), {{3, 3, 4}, {0, 200, 0}});
  // Real size: times B / A. Kind 7 adds the diameter, turned with the text.
  Expect(Frame(7, 2.0, 1, 0.0, 0.0, 1.5707963267948966, 10.0, 4.0, 0x11, 50.0, 100.0),
         {{3, 2, 5}, {0, 4, 0}, {1, 2, 1}, {2, 2, 9}});
  // Kinds 0 and 4 draw nothing.
  Expect(Frame(0, 1.0, 2, 0.0, 0.0, 0.0, 10.0, 4.0, 0x11, 1.0, 1.0), {});
  Expect(Frame(4, 1.0, 2, 0.0, 0.0, 0.0, 10.0, 4.0, 0x11, 1.0, 1.0), {});
  // No font, or a real-size font without its layer scale: nothing.
  Expect(Frame(1, 1.0, 1, 0.0, 0.0, 0.0, 10.0, 4.0, 0x11, 0.0, 1.0), {});
  CAD_OutputRecords().Clear();
  f->DrawTextFrame(0, 0, 0, 10, 4, 0x11, nullptr, 1, 1, 0, 0);
  EXPECT_EQ(CAD_OutputRecords().Count(), 0);
}

TEST_F(TextFrame, FilledFramesFillTheirShapeFirst) {
  // With a fill colour the frame's shape is filled, then outlined.
  font_.FillColor = 3;
  Expect(Frame(2, 1.0, 2, 0.0, 0.0, 0.0, 10.0, 4.0, 0x41, 1.0, 1.0), {{8, -1, -1},
                                                                      {8, 11, -1},
                                                                      {8, 11, 5},
                                                                      {8, -1, 5},
                                                                      {8, -1, -1},
                                                                      {1, -1, -1},
                                                                      {2, 11, -1},
                                                                      {2, 11, 5},
                                                                      {2, -1, 5},
                                                                      {2, -1, -1}});
  // Circles: a filled disc of the frame's radius under the circle.
  Expect(Frame(1, 2.0, 2, 3.0, 4.0, 0.0, 10.0, 4.0, 0x22, 50.0, 100.0),
         {{7, 3, 4}, {0, 200, 0}, {3, 3, 4}, {0, 200, 0}});
  Expect(Frame(3, 2.0, 2, 3.0, 4.0, 0.0, 10.0, 4.0, 0x22, 1.0, 1.0),
         {{7, 3, 4}, {0, 2, 0}, {3, 3, 4}, {0, 2, 0}, {1, 1, 4}, {2, 5, 4}});
}

TEST_F(TextDrawing, FilledFrameKeepsThePendingLineAndItsOutline) {
  const COLORREF fill = RGB(0, 200, 0);
  CAD_ColorStruct green = fixture::Color("green", 7, 0, 200, 0);
  f->m_colors.Set(&green, -1);
  gdi_.Pen(Pen.Create(1, 1, kPen));
  // A line the caller has not flushed yet, then a filled rectangle frame
  // 2,000 x 1,000 world units (80 x 40 pixels) about the origin.
  w->PolyMoveTo(-4000.0, 2000.0);
  w->PolyLineTo(4000.0, 2000.0);
  CAD_FontStruct framed = font_;
  framed.Frame = 2;
  framed.FrameSize = 0.0;
  framed.FillColor = 7;
  f->DrawTextFrame(0.0, 0.0, 0.0, 2000.0, 1000.0, 0x22, &framed, 100.0, 1.0, 0, 0);
  EXPECT_EQ(w->FlushPolyBuffer(), 1);
  EXPECT_EQ(canvas_->At(kCx - 100, kCy - 80), kPen);  // the pending line
  EXPECT_EQ(canvas_->At(kCx, kCy), fill);             // inside the frame
  EXPECT_EQ(canvas_->At(kCx - 40, kCy), kPen);        // its outline on top
  EXPECT_EQ(canvas_->At(kCx - 50, kCy), RGB(255, 255, 255));
}

TEST_F(TextFrame, ClampedTextsGetFramesOfTheirDrawnSize) {
  // Display ratio 4 held at 2: lengths are drawn at half their size.
  DisplaySwitches.m_textMaxRatioOn = 1;
  DisplaySwitches.m_textMaxRatio = 2.0;
  Expect(Frame(2, 100.0, 2, 0.0, 0.0, 0.0, 1000.0, 400.0, 0x41, 1.0, 1.0),
         {{1, -50, -50}, {2, 550, -50}, {2, 550, 250}, {2, -50, 250}, {2, -50, -50}});
}

}  // namespace

namespace {

TEST_F(TextDrawing, PrintedTextsAreNotClamped) {
  // The limits hold screen sizes; printed lengths are 0.1 mm units and a
  // printed line space stays 10 mm (100 units) under a limit.
  DisplaySwitches.m_textMaxRatioOn = 1;
  DisplaySwitches.m_textMaxRatio = 2.0;
  Select();
  Font.Font("ＭＳ ゴシック", 20, 400, 0, 0);
  gdi_.Font(Font.Font());
  w->StartPrint();
  EXPECT_EQ(w->IsTextRatioClamped(), 0);
  // World (1000, 2000) prints at device (100, 200); y grows upwards there.
  Draw("B", 0x11, 0.0, 1000.0, 2000.0);
  const RECT b = Ink();
  Clear();
  Draw("\nB", 0x11, 0.0, 1000.0, 2000.0);
  const RECT r = Ink();
  w->EndPrint();
  EXPECT_EQ(w->IsTextRatioClamped(), 1);
  ASSERT_GT(r.right, r.left);
  EXPECT_EQ(r.bottom, b.bottom - 100);
}

}  // namespace

namespace {

TEST_F(TextDrawing, ALineBeyondTheDeviceRangeEndsTheText) {
  // The first line's base lies 31,600 pixels below the window (in range),
  // the second comes back to the anchor's height in the window: drawn.
  font_.LineSpace = -7900.0;
  Select();
  std::string t = "A\nB";
  w->DrawText(0.0, -790000.0, 0.0, 1000.0, 1e6, &t[0], 0x11, 1, 100.0);
  EXPECT_GT(InkCount(), 0);
  // 32,000 pixels below: the text stops at its first line, and the second
  // is not drawn although it would be in the window.
  Clear();
  font_.LineSpace = -8000.0;
  Select();
  w->DrawText(0.0, -800000.0, 0.0, 1000.0, 1e6, &t[0], 0x11, 1, 100.0);
  EXPECT_EQ(InkCount(), 0);
}

}  // namespace
