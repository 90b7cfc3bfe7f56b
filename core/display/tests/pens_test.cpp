// The window's pens, brushes, text fonts and patterns, checked on the device
// they are selected into (a memory bitmap), and the frames and handles of
// external objects checked by their pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/colortable.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/tests/fixture.h"
#include "core/database/windowdata.h"
#include "core/display/plotrun.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/tests/canvas.h"

namespace {

constexpr int kSize = 120;  // client area; with a 100 mm sheet 1 mm is 1 pixel
constexpr int16_t kBackId = 201, kKenjiId = 202;
const COLORREF kBack = RGB(255, 255, 255);
const COLORREF kKenji = RGB(255, 0, 0);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kBlue = RGB(0, 0, 200);
const COLORREF kGreen = RGB(0, 160, 0);
const COLORREF kFrame = RGB(0x80, 0x80, 0x80);

CAD_LStyleStruct Style(int16_t id, char lineType, char sizeType = 2, double thickness = 0.0, char color = 0,
                       char flags = 0) {
  CAD_LStyleStruct s = fixture::LStyle("s", id, thickness);
  s.LineType = lineType;
  s.SizeType = sizeType;
  s.Color = color;
  s.Flags = flags;
  return s;
}

CAD_FontStruct TextFont(int16_t id, char sizeType, double size, int16_t color = 0, int16_t frame = 0,
                        double widthFactor = 0.0) {
  CAD_FontStruct f = fixture::Font("f", id);
  std::strcpy(f.FaceName, "ＭＳ ゴシック");
  f.SizeType = sizeType;
  f.Size = size;
  f.Weight = 400;
  f.Color = color;
  f.Frame = frame;
  f.WidthFactor = widthFactor;
  return f;
}

CAD_PatternStruct Pattern(int16_t id, double repeat) {
  CAD_PatternStruct p;
  std::memset(&p, 0, sizeof p);
  p.Id = id;
  p.RepeatX = p.RepeatY = repeat;
  return p;
}

// A window on a 100 x 100 mm sheet of scale 1 in a 120 x 120 client area,
// drawing into a white memory bitmap, with a project holding colours 1
// black, 3 blue and 5 green, and the line styles, fonts and patterns below.
class Tools : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    Color.GetColor();
    gdi.DC(canvas.dc);
    gdi.Init();
    CurGdi = &gdi;
    SystemColorTable.Set(&(backRec = fixture::Color("back", kBackId, 255, 255, 255)), -1);
    SystemColorTable.Set(&(kenjiRec = fixture::Color("kenji", kKenjiId, 255, 0, 0)), -1);

    f->m_colors.Term();
    f->m_colors.Init();
    for (const CAD_ColorStruct& c : {fixture::Color("black", 1, 0, 0, 0), fixture::Color("blue", 3, 0, 0, 200),
                                     fixture::Color("green", 5, 0, 160, 0)})
      f->m_colors.Set(&c, -1);
    f->m_lstyles.Term();
    f->m_lstyles.Init();
    for (const CAD_LStyleStruct& s : {
             Style(1, 1, 2, 4.0),        // solid, 4 mm on paper
             Style(2, 2),                // dashed
             Style(3, 3),                // dotted
             Style(4, 1, 2, 0.0, 5),     // solid in its own colour 5
             Style(6, 1, 1, 3.0),        // solid, 3 world units thick
             Style(7, 6),                // transparent
             Style(8, 1, 2, 4.0, 0, 1),  // 4 mm, but flagged one pixel
         })
      f->m_lstyles.Set(&s, -1);
    f->m_fonts.Term();
    f->m_fonts.Init();
    for (const CAD_FontStruct& t : {TextFont(1, 2, 10.0), TextFont(2, 2, 10.0, 5), TextFont(3, 1, 0.001),
                                    TextFont(4, 2, 10.0, 0, 5, 0.5), TextFont(5, 2, 3.0)})
      f->m_fonts.Set(&t, -1);
    f->m_patterns.Term();
    f->m_patterns.Init();
    for (const CAD_PatternStruct& p : {Pattern(1, 10.0), Pattern(2, 20.0)}) f->m_patterns.Set(&p, -1);

    fixture::SheetWindow(w, 100.0, kSize);
    w->SetBackColor(kBackId);
    w->SetHighlightColor(kKenjiId);
    w->SetWysiwygMode(0);
    w->SetWysiwygLevel(1);
    w->ResetGdiCache();
    CAD_PenWidth = 1;
  }
  void TearDown() override {
    CurGdi = nullptr;
    CAD_HighlightSelect = 1;
    CAD_HighlightSolid = 1;
    DisplaySwitches.m_textMaxRatioOn = 0;
    SystemColorTable.Delete(kBackId);
    SystemColorTable.Delete(kKenjiId);
    fixture::Project::TearDown();
  }

  LOGPEN DevicePen() {
    LOGPEN lp{};
    GetObjectA(GetCurrentObject(canvas.dc, OBJ_PEN), sizeof lp, &lp);
    return lp;
  }
  LOGBRUSH DeviceBrush() {
    LOGBRUSH lb{};
    GetObjectA(GetCurrentObject(canvas.dc, OBJ_BRUSH), sizeof lb, &lb);
    return lb;
  }
  // Pixels of colour c that a line across row 60 leaves there, and the rows
  // it covers in column 60.
  int RowPixels(COLORREF c) {
    canvas.Fill(kBack);
    gdi.Move(10, 60);
    gdi.Line(110, 60);
    int n = 0;
    for (int x = 0; x < kSize; ++x) n += canvas.At(x, 60) == c;
    return n;
  }
  int Thickness(COLORREF c) {
    RowPixels(c);
    int n = 0;
    for (int y = 0; y < kSize; ++y) n += canvas.At(60, y) == c;
    return n;
  }

  Canvas canvas{kSize, kSize};
  C_GDI gdi;
  CAD_ColorStruct backRec, kenjiRec;
};

// ---------------------------------------------------------------------------
// Pens

TEST_F(Tools, EqualAttributesKeepThePenAndEachChangeMakesItAgain) {
  struct Change {
    const char* name;
    short style, colour;
    int erase, highlight, styled;
    LONG workLayer;
  };
  const Change changes[] = {
      {"same", 2, 3, 0, 0, 1, 0},       {"style", 3, 3, 0, 0, 1, 0},     {"colour", 2, 5, 0, 0, 1, 0},
      {"erase", 2, 3, 1, 0, 1, 0},      {"highlight", 2, 3, 0, 1, 1, 0}, {"plain", 2, 3, 0, 0, 0, 0},
      {"work layer", 2, 3, 0, 0, 1, 1},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    w->SetWorkLayer(0);
    w->ResetGdiCache();
    w->SelectLinePen(2, 3, 0, 0, 1);
    EXPECT_EQ(DevicePen().lopnStyle, UINT(PS_DASH));
    // Something else on the device shows whether the window selected again.
    gdi.Pen(Pen.White());
    w->SetWorkLayer(c.workLayer);
    EXPECT_EQ(w->SelectLinePen(c.style, c.colour, c.erase, c.highlight, c.styled), 0);
    bool same = std::strcmp(c.name, "same") == 0;
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN) == Pen.White(), same);
  }
}

// A paint alternating line styles selects, at every step, the pen and
// records a fresh selection of the same attributes would, also when the
// colour table changed in between or the step asks for another state.
TEST_F(Tools, AlternatingStylesSelectWhatAFreshSelectionWould) {
  struct Step {
    short style, colour;
    int erase, highlight, styled;
    bool editGreen;  // colour 5 made red before the step
  };
  const Step steps[] = {
      {2, 3, 0, 0, 1, false}, {1, 5, 0, 0, 1, false}, {2, 3, 0, 0, 1, false}, {1, 5, 0, 0, 1, false},
      {2, 3, 0, 0, 0, false}, {2, 3, 0, 0, 1, false}, {1, 5, 0, 1, 1, false}, {1, 5, 0, 0, 1, false},
      {4, 3, 0, 0, 1, false}, {2, 5, 0, 0, 1, false}, {4, 1, 0, 0, 1, false}, {2, 3, 1, 0, 1, false},
      {2, 3, 0, 0, 1, false}, {7, 3, 0, 0, 1, false}, {2, 5, 0, 0, 1, true},  {1, 5, 0, 0, 1, false},
      {7, 3, 0, 0, 1, false}, {2, 3, 0, 0, 1, false},
  };
  struct Seen {
    LOGPEN pen;
    int16_t styleId, colourId;
    char lineType;
  };
  auto seen = [&] {
    return Seen{DevicePen(), w->GetLineStyleRec()->Id, w->GetPenColorRec()->Id, w->GetLineStyleRec()->LineType};
  };
  const CAD_ColorStruct red = fixture::Color("green", 5, 255, 0, 0);
  std::vector<Seen> painted;
  for (const Step& s : steps) {
    if (s.editGreen) f->m_colors.Modify(&red);
    w->SelectLinePen(s.style, s.colour, s.erase, s.highlight, s.styled);
    painted.push_back(seen());
  }
  const CAD_ColorStruct green = fixture::Color("green", 5, 0, 160, 0);
  f->m_colors.Modify(&green);
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const Step& s = steps[i];
    if (s.editGreen) f->m_colors.Modify(&red);
    w->ResetGdiCache();
    w->SelectLinePen(s.style, s.colour, s.erase, s.highlight, s.styled);
    const Seen fresh = seen();
    EXPECT_EQ(painted[i].pen.lopnStyle, fresh.pen.lopnStyle);
    EXPECT_EQ(painted[i].pen.lopnColor, fresh.pen.lopnColor);
    EXPECT_EQ(painted[i].pen.lopnWidth.x, fresh.pen.lopnWidth.x);
    EXPECT_EQ(painted[i].styleId, fresh.styleId);
    EXPECT_EQ(painted[i].colourId, fresh.colourId);
    EXPECT_EQ(painted[i].lineType, fresh.lineType);
  }
  // The edit was seen: green before it, red after.
  EXPECT_EQ(painted[1].pen.lopnColor, kGreen);
  EXPECT_EQ(painted[15].pen.lopnColor, RGB(255, 0, 0));
}

// Paints changing colour with nearly every prim take the kept pens of the
// paint before; whatever changed between the paints (the pens let go and
// made anew, a colour edited, a line type or a width edited), the second
// paint leaves the pixels a paint making every pen afresh leaves.
TEST_F(Tools, KeptPensOfAPaintBeforeGiveWayToWhatChangedSince) {
  struct Step {
    short style, colour;
    int erase, highlight, styled;
  };
  const Step steps[] = {{1, 3, 0, 0, 1}, {1, 5, 0, 0, 1}, {1, 1, 0, 0, 1}, {1, 5, 0, 0, 1}, {2, 5, 0, 0, 1},
                        {2, 3, 0, 0, 1}, {1, 3, 0, 1, 1}, {1, 5, 0, 0, 1}, {1, 3, 1, 0, 1}, {1, 3, 0, 0, 1},
                        {2, 5, 0, 0, 0}, {2, 1, 0, 0, 0}, {1, 1, 0, 0, 1}, {1, 3, 0, 0, 1}};
  // One line a step, each on a row of its own, the paint begun as a
  // window's paint begins (its caches reset); fresh: every pen made anew.
  auto paint = [&](bool fresh) {
    canvas.Fill(kBack);
    w->ResetGdiCache();
    int y = 4;
    for (const Step& s : steps) {
      if (fresh) w->ResetGdiCache();
      w->SelectLinePen(s.style, s.colour, s.erase, s.highlight, s.styled);
      gdi.Move(4, y);
      gdi.Line(116, y);
      y += 8;
    }
    return canvas.Snapshot();
  };
  auto editStyle = [&](int16_t id, char lineType, double thickness) {
    CAD_LStyleStruct s = Style(id, lineType, 2, thickness);
    f->m_lstyles.Modify(&s);
  };
  const CAD_ColorStruct orange = fixture::Color("green", 5, 200, 100, 0);
  // Each change made after the last, a paint before and after it.
  struct Change {
    const char* name;
    std::function<void()> apply;
    std::function<void()> shows;  // that the change reached the pixels
  };
  const Change changes[] = {
      {"nothing", [] {}, [] {}},
      {"pens let go and made anew",
       [&] {
         gdi.Pen(Pen.Black());
         Pen.Delete();
       },
       [&] { EXPECT_GT(canvas.Count(kGreen), 0); }},
      {"colour edited", [&] { f->m_colors.Modify(&orange); },
       [&] {
         EXPECT_GT(canvas.Count(RGB(200, 100, 0)), 0);
         EXPECT_EQ(canvas.Count(kGreen), 0);
       }},
      {"line type edited", [&] { editStyle(1, 3, 4.0); }, [&] { EXPECT_EQ(DevicePen().lopnStyle, UINT(PS_DOT)); }},
      {"wysiwyg width edited",
       [&] {
         w->SetWysiwygMode(1);
         editStyle(1, 1, 2.0);
       },
       [&] { EXPECT_EQ(Thickness(kBlue), 2); }},
  };
  paint(false);
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    c.apply();
    const std::vector<uint32_t> kept = paint(false);
    c.shows();
    EXPECT_EQ(kept, paint(true));
  }
}

// A paint's prims with their pens held: a change of colour alone takes the
// colour's kept pen at once, and whatever comes between two prims that
// leaves another pen in the device or changes the pen held makes the next
// selection what a fresh one would be.
TEST_F(Tools, HeldPensOfAPaintGiveWayToWhatComesBetweenPrims) {
  enum Between { kNothing, kFill, kReset, kRestore };
  struct Step {
    Between between;
    short style, colour;
    int erase, highlight;
  };
  const Step steps[] = {
      {kNothing, 1, 3, 0, 0}, {kNothing, 1, 5, 0, 0}, {kNothing, 1, 3, 0, 0}, {kNothing, 1, 5, 0, 0},
      {kFill, 1, 5, 0, 0},    {kNothing, 1, 3, 0, 0}, {kNothing, 1, 5, 0, 0}, {kNothing, 1, 5, 1, 0},
      {kNothing, 1, 3, 0, 0}, {kNothing, 1, 5, 0, 0}, {kNothing, 1, 3, 0, 1}, {kNothing, 1, 3, 0, 0},
      {kNothing, 2, 5, 0, 0}, {kNothing, 2, 3, 0, 0}, {kNothing, 2, 5, 0, 0}, {kReset, 2, 5, 0, 0},
      {kNothing, 1, 3, 0, 0}, {kNothing, 1, 5, 0, 0}, {kRestore, 1, 5, 0, 0}, {kNothing, 1, 3, 0, 0},
  };
  std::vector<LOGPEN> heldPens, freshPens;
  std::vector<uint32_t> heldPixels, freshPixels;
  auto paint = [&](bool fresh) {
    canvas.Fill(kBack);
    w->ResetGdiCache();
    ASSERT_EQ(w->SaveLayerState(), 0);
    std::vector<LOGPEN> pens;
    {
      const CAD_HeldPens held(*w);
      int y = 2;
      for (const Step& s : steps) {
        if (s.between == kFill) w->BeginFill();
        if (s.between == kReset) {
          w->ResetGdiCache();
          gdi.Pen(Pen.Black());
        }
        if (s.between == kRestore) {
          ASSERT_EQ(w->RestoreLayerState(), 0);
        }
        if (fresh) w->ResetGdiCache();
        w->SelectPrimLinePen(s.style, s.colour, s.erase, s.highlight);
        pens.push_back(DevicePen());
        gdi.Move(4, y);
        gdi.Line(116, y);
        y += 5;
      }
    }
    const std::vector<uint32_t> pixels = canvas.Snapshot();
    if (fresh) {
      freshPens = pens;
      freshPixels = pixels;
    } else {
      heldPens = pens;
      heldPixels = pixels;
    }
  };
  paint(false);
  paint(true);
  ASSERT_EQ(heldPens.size(), freshPens.size());
  for (size_t i = 0; i < heldPens.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(heldPens[i].lopnColor, freshPens[i].lopnColor);
    EXPECT_EQ(heldPens[i].lopnStyle, freshPens[i].lopnStyle);
  }
  EXPECT_EQ(heldPixels, freshPixels);
  // The fill's start left no pen of its own in the lines: each colour drew.
  EXPECT_GT(canvas.Count(kGreen), 0);
  EXPECT_GT(canvas.Count(kBlue), 0);
}

TEST_F(Tools, ResetMakesTheNextPenAgain) {
  w->SelectLinePen(2, 3, 0, 0, 1);
  gdi.Pen(Pen.White());
  w->ResetGdiCache();
  EXPECT_EQ(w->GetLineStyleRec()->Id, -1);
  EXPECT_EQ(w->GetPenColorRec()->Id, -1);
  w->SelectLinePen(2, 3, 0, 0, 1);
  EXPECT_EQ(DevicePen().lopnStyle, UINT(PS_DASH));
  EXPECT_EQ(DevicePen().lopnColor, kBlue);
}

TEST_F(Tools, DevicePenOfEachLineTypeAndTheTransparentRules) {
  struct Case {
    const char* name;
    short style;
    int wysiwyg, printing, rubber, styled;
    UINT penStyle;
    COLORREF colour;
  };
  const Case cases[] = {
      {"solid", 1, 0, 0, 0, 1, PS_SOLID, kBlue},
      {"dashed", 2, 0, 0, 0, 1, PS_DASH, kBlue},
      {"dotted", 3, 0, 0, 0, 1, PS_DOT, kBlue},
      {"dashed asked plain", 2, 0, 0, 0, 0, PS_SOLID, kBlue},
      {"transparent on screen", 7, 0, 0, 0, 1, PS_DOT, kBlue},
      {"transparent printed", 7, 0, 1, 0, 1, PS_NULL, 0},
      {"transparent in wysiwyg", 7, 1, 0, 0, 1, PS_NULL, 0},
      {"transparent asked plain", 7, 1, 0, 0, 0, PS_SOLID, kBlue},
      {"rubber band: stock pen only", 2, 0, 0, 1, 1, PS_SOLID, kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->ResetGdiCache();
    w->SetWysiwygMode(c.wysiwyg);
    w->m_printing = c.printing;
    w->m_rubberMode = c.rubber;
    w->SelectLinePen(c.style, 3, 0, 0, c.styled);
    LOGPEN lp = DevicePen();
    EXPECT_EQ(lp.lopnStyle & 0xF, c.penStyle);
    if (c.penStyle != PS_NULL) {
      EXPECT_EQ(lp.lopnColor, c.colour);
    }
    EXPECT_EQ(CAD_PenWidth, c.wysiwyg && c.style == 7 && c.styled == 0 ? 0 : 1);
  }
  w->m_printing = 0;
  w->m_rubberMode = 0;
}

TEST_F(Tools, TransparentLinesAreDottedOnScreenAndInvisibleOnPaper) {
  w->SelectLinePen(7, 3, 0, 0, 1);
  int dotted = RowPixels(kBlue);
  EXPECT_GT(dotted, 10);
  EXPECT_LT(dotted, 90);
  w->ResetGdiCache();
  w->m_printing = 1;
  w->SelectLinePen(7, 3, 0, 0, 1);
  EXPECT_EQ(RowPixels(kBlue), 0);
  EXPECT_EQ(canvas.Count(kBack), kSize * kSize);
  w->m_printing = 0;
}

TEST_F(Tools, WysiwygWidths) {
  ASSERT_EQ(w->PaperLengthToDevice(4.0), 4);
  ASSERT_EQ(w->LengthToDevice(3.0), 3);
  struct Case {
    const char* name;
    short style;
    LONG level;
    int width;
  };
  const Case cases[] = {
      {"print size", 1, 1, 4},
      {"real size", 6, 1, 3},
      {"flagged one pixel", 8, 1, 0},
      {"level 0", 1, 0, 0},
      {"level 0 real size", 6, 0, 0},
      {"style id 0 takes style 1 but no width", 0, 1, 0},
      {"dashes are the plotter's: a solid pen", 2, 1, 0},
  };
  w->SetWysiwygMode(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->ResetGdiCache();
    w->SetWysiwygLevel(c.level);
    w->SelectLinePen(c.style, 3, 0, 0, 1);
    EXPECT_EQ(CAD_PenWidth, c.width);
    EXPECT_EQ(DevicePen().lopnStyle & 0xF, UINT(PS_SOLID));
    EXPECT_EQ(Thickness(kBlue), c.width < 1 ? 1 : c.width);
  }
  // The fallback for id 0 is style 1; the cache keeps the id asked for.
  w->ResetGdiCache();
  w->SelectLinePen(0, 3, 0, 0, 1);
  EXPECT_EQ(w->GetLineStyleRec()->Id, 0);
  EXPECT_DOUBLE_EQ(w->GetLineStyleRec()->Thickness, 4.0);
}

TEST_F(Tools, StyleColourOverridesThePrimColour) {
  for (short colour : {1, 3, 99}) {
    SCOPED_TRACE(colour);
    w->SelectLinePen(4, colour, 0, 0, 1);
    EXPECT_EQ(DevicePen().lopnColor, kGreen);
    EXPECT_EQ(w->GetPenColorRec()->Id, 5);
  }
  // An unknown colour without a style colour falls back to colour 1.
  w->SelectLinePen(2, 99, 0, 0, 1);
  EXPECT_EQ(DevicePen().lopnColor, kBlack);
  EXPECT_EQ(w->GetPenColorRec()->Id, 1);
}

// A drawing whose prims change colour under one line style: where the
// style carries its own colour every prim draws in it, so the pen made for
// the first prim serves them all; without one each change of colour
// selects a pen.
TEST_F(Tools, PensSelectedForADrawingOfPrimsOfChangingColour) {
  struct CountPens : gdi_impl::Recorder {
    int* pens;
    explicit CountPens(int* n) : pens(n) {}
    BOOL Record(gdi_impl::DCObj&, const gdi_impl::Call& c) override {
      if (c.op == gdi_impl::Op::SelectObject && GetObjectType(c.obj) == OBJ_PEN) ++*pens;
      return TRUE;
    }
  };
  const short colours[] = {1, 3, 5, 3, 1, 5, 1};
  struct Case {
    short style;
    int selections;
    COLORREF last;
  };
  for (const Case& c : {Case{4, 1, kGreen}, Case{2, 7, kBlack}}) {
    SCOPED_TRACE(c.style);
    w->ResetGdiCache();
    int pens = 0;
    gdi_impl::DCOf(canvas.dc)->recorder = std::make_unique<CountPens>(&pens);
    for (short colour : colours) w->SelectLinePen(c.style, colour, 0, 0, 1);
    gdi_impl::DCOf(canvas.dc)->recorder.reset();
    EXPECT_EQ(pens, c.selections);
    EXPECT_EQ(DevicePen().lopnColor, c.last);
  }
  // The style's pen still gives way to one for an erase or a highlight.
  int pens = 0;
  gdi_impl::DCOf(canvas.dc)->recorder = std::make_unique<CountPens>(&pens);
  w->SelectLinePen(4, 1, 0, 0, 1);
  w->SelectLinePen(4, 3, 1, 0, 1);
  w->SelectLinePen(4, 3, 0, 1, 1);
  gdi_impl::DCOf(canvas.dc)->recorder.reset();
  EXPECT_EQ(pens, 3);
  EXPECT_EQ(DevicePen().lopnColor, kKenji);
}

TEST_F(Tools, HighlightAndEraseColoursOfPensAndBrushes) {
  struct Case {
    const char* name;
    int select, solid, printing, erase;
    COLORREF pen, brush;
  };
  const Case cases[] = {
      {"highlighted", 1, 1, 0, 0, kKenji, kKenji},
      {"highlight-select off", 0, 1, 0, 0, kBlue, kBlue},
      {"highlight-solid off", 1, 0, 0, 0, kKenji, kBlue},
      {"printing", 1, 1, 1, 0, kBlue, kBlue},
      {"erased", 1, 1, 0, 1, kBack, kBack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->ResetGdiCache();
    CAD_HighlightSelect = c.select;
    CAD_HighlightSolid = c.solid;
    w->m_printing = c.printing;
    w->SelectLinePen(1, 3, c.erase, 1, 1);
    w->SelectBrush(3, c.erase, 1);
    EXPECT_EQ(DevicePen().lopnColor, c.pen);
    EXPECT_EQ(DeviceBrush().lbColor, c.brush);
    // The pen's colour record stays the prim's own.
    EXPECT_EQ(w->GetPenColorRec()->Id, 3);
  }
  w->m_printing = 0;
}

// ---------------------------------------------------------------------------
// Brushes

TEST_F(Tools, BrushOfTheBackgroundIsKeptForColourZero) {
  w->SelectBrush(0, 1, 0);
  EXPECT_EQ(DeviceBrush().lbColor, kBack);
  EXPECT_EQ(DeviceBrush().lbStyle, UINT(BS_SOLID));
  gdi.Brush(Brush.Black());
  w->SelectBrush(0, 0, 0);
  EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), Brush.Black());
  w->SelectBrush(3, 0, 0);
  EXPECT_EQ(DeviceBrush().lbColor, kBlue);
  gdi.Brush(Brush.Black());
  w->SelectBrush(3, 0, 0);
  EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), Brush.Black());
}

TEST_F(Tools, ErasedOrHighlightedFillAfterAPlainOneOfTheSameColourGetsItsOwnBrush) {
  // A deleted prim right after a live one of the same fill colour must be
  // erased, and a selected one highlighted, in the same batch.
  w->SelectBrush(3, 0, 0);
  w->SelectBrush(3, 1, 0);
  EXPECT_EQ(DeviceBrush().lbColor, kBack);
  w->SelectBrush(3, 0, 0);
  EXPECT_EQ(DeviceBrush().lbColor, kBlue);
  w->SelectBrush(3, 0, 1);
  EXPECT_EQ(DeviceBrush().lbColor, kKenji);
  // ...and a plain one after the highlighted one its own colour again.
  w->SelectBrush(3, 0, 0);
  EXPECT_EQ(DeviceBrush().lbColor, kBlue);
}

TEST_F(Tools, GradationIsKeptForTheNextFillOrReplacedByASolidBrush) {
  w->SelectBrush(1, 0, 0);
  w->SelectGradBrush(2, 3, 1, 3, 99, 7, 8, 0, 0);
  EXPECT_EQ(w->m_gradDirection, 2);
  EXPECT_EQ(w->m_gradKind, 3);
  EXPECT_EQ(w->m_gradColor1, kBlue);
  EXPECT_EQ(w->m_gradColor2, kBlack);        // unknown colour: colour 1
  EXPECT_EQ(DeviceBrush().lbColor, kBlack);  // the brush is not changed

  w->SelectGradBrush(1, 1, 0, 3, 5, 0, 0, 0, 1);
  EXPECT_EQ(DeviceBrush().lbColor, kKenji);
  EXPECT_EQ(w->m_gradColor2, kBlack);  // the gradation stays as it was
  w->SelectGradBrush(1, 1, 0, 3, 0, 0, 0, 0, 0);
  EXPECT_EQ(DeviceBrush().lbColor, kBack);
  w->SelectGradBrush(1, 1, 0, 3, 5, 0, 0, 1, 0);
  EXPECT_EQ(DeviceBrush().lbColor, kBack);
  // What the gradation selected is what the cache knows: a plain brush of
  // colour 3 afterwards is made, not skipped.
  w->SelectBrush(3, 0, 0);
  EXPECT_EQ(DeviceBrush().lbColor, kBlue);
}

TEST_F(Tools, WithoutADeviceOnlyTheCacheChanges) {
  CurGdi = nullptr;
  gdi.Pen(Pen.White());
  w->SelectLinePen(2, 3, 0, 0, 1);
  w->SelectBrush(3, 0, 0);
  w->SelectTextFont(1, 3, 0, 0, 1.0);
  EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), Pen.White());
  EXPECT_EQ(w->GetLineStyleRec()->Id, 2);
  EXPECT_EQ(w->GetPenColorRec()->Id, 3);
  EXPECT_EQ(w->GetFontRec()->Id, 1);
  EXPECT_EQ(w->m_brushColor.Id, 3);
}

// ---------------------------------------------------------------------------
// Text fonts and patterns

TEST_F(Tools, EqualFontKeysMakeTheFontOnce) {
  w->SelectLinePen(1, 3, 0, 0, 1);
  w->SelectTextFont(1, 3, 0, 0, 1.0);
  ASSERT_NE(Font.Font(), nullptr);
  EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_FONT), Font.Font());
  struct Case {
    const char* name;
    LONG workLayer;
    double scale;
    bool made;
  };
  const Case cases[] = {
      {"same keys", 0, 1.0, false},         {"scale within 1e-5", 0, 1.0 + 1e-6, false},
      {"another work layer", 1, 1.0, true}, {"back to the first", 0, 1.0, true},
      {"another scale", 0, 2.0, true},
  };
  // Something else on the device shows whether the window made the font.
  HGDIOBJ other = GetStockObject(SYSTEM_FONT);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gdi.Font(static_cast<HFONT>(other));
    w->SetWorkLayer(c.workLayer);
    w->SelectTextFont(1, 3, 0, 0, c.scale);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_FONT) != other, c.made);
  }
}

// Within a paint the choices made before are taken again: each step gives
// the font, height, face and text colour a fresh choice gives, whatever
// changed since the same font was last chosen (pen colour, erase,
// highlight, scale, work layer, an edit of the font's own colour).
TEST_F(Tools, AlternatingFontsInAPaintChooseWhatAFreshChoiceWould) {
  struct Step {
    short font, colour, pen;
    int erase, highlight;
    double scale;
    LONG layer;
    bool editGreen;  // colour 5 made red before the step
  };
  const Step steps[] = {
      {1, 3, 3, 0, 0, 1.0, 0, false}, {4, 3, 3, 0, 0, 1.0, 0, false}, {1, 3, 3, 0, 0, 1.0, 0, false},
      {4, 3, 3, 0, 0, 1.0, 0, false}, {1, 3, 5, 0, 0, 1.0, 0, false}, {4, 3, 3, 0, 1, 1.0, 0, false},
      {1, 3, 3, 1, 0, 1.0, 0, false}, {4, 3, 3, 0, 0, 1.0, 0, false}, {3, 3, 3, 0, 0, 1.0, 0, false},
      {1, 3, 3, 0, 0, 1.0, 0, false}, {3, 3, 3, 0, 0, 2.0, 0, false}, {1, 3, 3, 0, 0, 1.0, 1, false},
      {2, 3, 3, 0, 0, 1.0, 0, false}, {1, 3, 3, 0, 0, 1.0, 0, false}, {2, 3, 3, 0, 0, 1.0, 0, true},
      {1, 5, 3, 0, 0, 1.0, 0, false}, {2, 3, 3, 0, 0, 1.0, 0, false},
  };
  struct Seen {
    LONG height;
    std::string face;
    double widthFactor;
    COLORREF text;
    int16_t id;
  };
  auto choose = [&](const Step& s) {
    w->SetWorkLayer(s.layer);
    w->SelectLinePen(1, s.pen, s.erase, s.highlight, 1);
    w->SelectTextFont(s.font, s.colour, s.erase, s.highlight, s.scale);
    return Seen{Font.m_lf.lfHeight, Font.m_lf.lfFaceName, Font.m_widthFactor, GetTextColor(canvas.dc),
                w->GetFontRec()->Id};
  };
  const CAD_ColorStruct red = fixture::Color("green", 5, 255, 0, 0);
  std::vector<Seen> painted;
  {
    const CAD_HeldPlotSettings paint(*w);
    for (const Step& s : steps) {
      if (s.editGreen) f->m_colors.Modify(&red);
      painted.push_back(choose(s));
    }
  }
  const CAD_ColorStruct green = fixture::Color("green", 5, 0, 160, 0);
  f->m_colors.Modify(&green);
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    if (steps[i].editGreen) f->m_colors.Modify(&red);
    w->ResetGdiCache();
    const Seen fresh = choose(steps[i]);
    EXPECT_EQ(painted[i].height, fresh.height);
    EXPECT_EQ(painted[i].face, fresh.face);
    EXPECT_EQ(painted[i].widthFactor, fresh.widthFactor);
    EXPECT_EQ(painted[i].text, fresh.text);
    EXPECT_EQ(painted[i].id, fresh.id);
  }
  // The steps differ where they should: the pen's colour, the font's own
  // colour before and after its edit.
  EXPECT_EQ(painted[2].text, kBlue);
  EXPECT_EQ(painted[4].text, kGreen);
  EXPECT_EQ(painted[12].text, kGreen);
  EXPECT_EQ(painted[14].text, RGB(255, 0, 0));
}

TEST_F(Tools, TextColours) {
  struct Case {
    const char* name;
    short font;
    int erase, highlight, printing, select;
    COLORREF colour;
  };
  const Case cases[] = {
      {"own colour", 1, 0, 0, 0, 1, kBlue},
      {"selected on screen", 1, 0, 1, 0, 1, kKenji},
      {"selected when printed", 1, 0, 1, 1, 1, kBlue},
      {"highlight-select off", 1, 0, 1, 0, 0, kBlue},
      {"erased", 1, 1, 1, 0, 1, kBack},
      {"font's own colour", 2, 0, 0, 0, 1, kGreen},
      {"font's own colour, selected", 2, 0, 1, 0, 1, kKenji},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->ResetGdiCache();
    w->m_printing = c.printing;
    CAD_HighlightSelect = c.select;
    w->SelectLinePen(1, 3, c.erase, c.highlight, 1);
    w->SelectTextFont(c.font, 3, c.erase, c.highlight, 1.0);
    EXPECT_EQ(GetTextColor(canvas.dc), c.colour);
  }
  w->m_printing = 0;
}

TEST_F(Tools, FontHeightsAndWidthFactor) {
  // 10 mm of paper at 1 pixel per mm: character height 10.
  w->SelectTextFont(1, 3, 0, 0, 1.0);
  EXPECT_EQ(Font.m_lf.lfHeight, -10);
  EXPECT_EQ(Font.m_widthFactor, 0.0);
  // A real-size font far too small for the view is made one unit high.
  w->SelectTextFont(3, 3, 0, 0, 1.0);
  EXPECT_EQ(Font.m_lf.lfHeight, -1);
  // Frames 4 to 7 carry the font's width factor.
  w->SelectTextFont(4, 3, 0, 0, 1.0);
  EXPECT_EQ(Font.m_lf.lfHeight, -10);
  EXPECT_DOUBLE_EQ(Font.m_widthFactor, 0.5);
  EXPECT_STREQ(Font.m_lf.lfFaceName, "ＭＳ ゴシック");
  // A prim layer without a scale does not break the size.
  w->SelectTextFont(3, 3, 0, 0, 0.0);
  EXPECT_EQ(Font.m_lf.lfHeight, -1);
}

TEST_F(Tools, TextRatioLimitsClampTheFontHeight) {
  w->m_zoom = 4.0;
  w->SetDrawSize(kSize, kSize);
  ASSERT_DOUBLE_EQ(w->GetDisplayRatio(), 4.0);
  w->SelectTextFont(5, 3, 0, 0, 1.0);
  EXPECT_EQ(Font.m_lf.lfHeight, -12);
  DisplaySwitches.m_textMaxRatioOn = 1;
  DisplaySwitches.m_textMaxRatio = 2.0;
  w->ResetGdiCache();
  w->SelectTextFont(5, 3, 0, 0, 1.0);
  EXPECT_EQ(Font.m_lf.lfHeight, -6);
  // Paper takes the size as drawn.
  w->m_printing = 1;
  w->ResetGdiCache();
  w->SelectTextFont(5, 3, 0, 0, 1.0);
  EXPECT_EQ(Font.m_lf.lfHeight, -30);
  w->m_printing = 0;
  DisplaySwitches.m_textMaxRatioOn = 0;
  DisplaySwitches.m_textMaxRatio = 0.0;
}

TEST_F(Tools, UnknownFontAndPatternFallBackToIdOne) {
  w->SelectTextFont(99, 3, 0, 0, 1.0);
  EXPECT_EQ(w->GetFontRec()->Id, 1);
  w->SelectPattern(2);
  EXPECT_DOUBLE_EQ(w->GetPatternRec()->RepeatX, 20.0);
  w->SelectPattern(99);
  EXPECT_EQ(w->GetPatternRec()->Id, 1);
  EXPECT_DOUBLE_EQ(w->GetPatternRec()->RepeatX, 10.0);
  // The same id again reads nothing.
  w->SelectPattern(2);
  CAD_PatternStruct changed = Pattern(2, 30.0);
  f->m_patterns.Modify(&changed);
  w->SelectPattern(2);
  EXPECT_DOUBLE_EQ(w->GetPatternRec()->RepeatX, 20.0);
}

TEST_F(Tools, AProjectWithoutStylesDrawsPlainLines) {
  w->SelectLinePen(7, 3, 0, 0, 1);  // transparent, read from the tables
  f->m_lstyles.Term();
  f->m_lstyles.Init();
  w->ResetGdiCache();
  w->SelectLinePen(7, 3, 0, 0, 1);
  EXPECT_EQ(DevicePen().lopnStyle & 0xF, UINT(PS_SOLID));
  EXPECT_EQ(DevicePen().lopnColor, kBlue);
}

TEST_F(Tools, ReferenceModeReadsTheReferenceProjectsTables) {
  CAD_FileData refer;
  for (const CAD_ColorStruct& c : {fixture::Color("black", 1, 0, 0, 0), fixture::Color("r3", 3, 0, 160, 0)})
    refer.m_colors.Set(&c, -1);
  refer.m_lstyles.Init();
  CAD_LStyleStruct dotted = Style(2, 3);
  refer.m_lstyles.Set(&dotted, -1);
  refer.m_fonts.Init();
  CAD_FontStruct big = TextFont(1, 2, 20.0);
  refer.m_fonts.Set(&big, -1);
  CurReferFile = &refer;
  w->m_referMode = 1;
  w->SelectLinePen(2, 3, 0, 0, 1);
  w->SelectTextFont(1, 3, 0, 0, 1.0);
  EXPECT_EQ(DevicePen().lopnStyle & 0xF, UINT(PS_DOT));
  EXPECT_EQ(DevicePen().lopnColor, kGreen);
  EXPECT_EQ(Font.m_lf.lfHeight, -20);
  w->m_referMode = 0;
  CurReferFile = nullptr;
  w->ResetGdiCache();
  w->SelectLinePen(2, 3, 0, 0, 1);
  EXPECT_EQ(DevicePen().lopnStyle & 0xF, UINT(PS_DASH));
}

// Records kept outside any project, as the copy buffer keeps its styles.
struct FixedStyles : CAD_StyleSource {
  std::vector<CAD_LStyleStruct> lstyles;
  std::vector<CAD_ColorStruct> colors;
  std::vector<CAD_FontStruct> fonts;
  std::vector<CAD_PatternStruct> patterns;
  template <class Rec>
  static LONG Find(const std::vector<Rec>& v, int16_t id, Rec* out) {
    for (const Rec& r : v)
      if (r.Id == id) {
        *out = r;
        return 0;
      }
    return -1;
  }
  LONG GetLStyle(int16_t id, CAD_LStyleStruct* out) override { return Find(lstyles, id, out); }
  LONG GetColor(int16_t id, CAD_ColorStruct* out) override { return Find(colors, id, out); }
  LONG GetFont(int16_t id, CAD_FontStruct* out) override { return Find(fonts, id, out); }
  LONG GetPattern(int16_t id, CAD_PatternStruct* out) override { return Find(patterns, id, out); }
};

TEST_F(Tools, AStyleSourceReplacesTheProjectsRecordsUntilItIsTakenAway) {
  FixedStyles src;
  src.lstyles = {Style(2, 3)};  // dotted where the project's style 2 is dashed
  src.colors = {fixture::Color("g", 3, 0, 160, 0), fixture::Color("b", 9, 0, 0, 200)};
  src.fonts = {TextFont(1, 2, 20.0, 9)};
  src.patterns = {Pattern(7, 33.0)};
  // Cached from the project first: the source must not be answered from it.
  w->SelectLinePen(2, 3, 0, 0, 1);
  w->SelectTextFont(1, 3, 0, 0, 1.0);
  w->SetStyleSource(&src);
  w->SelectLinePen(2, 3, 0, 0, 1);
  EXPECT_EQ(DevicePen().lopnStyle & 0xF, UINT(PS_DOT));
  EXPECT_EQ(DevicePen().lopnColor, kGreen);
  w->SelectTextFont(1, 3, 0, 0, 1.0);
  EXPECT_EQ(Font.m_lf.lfHeight, -20);
  EXPECT_EQ(GetTextColor(canvas.dc), kBlue);  // the font's own colour, from the source
  w->SelectPattern(7);                        // a pattern the project does not have
  EXPECT_DOUBLE_EQ(w->GetPatternRec()->RepeatX, 33.0);
  // A style the source lacks is a plain solid line, not the project's.
  w->SelectLinePen(3, 3, 0, 0, 1);
  EXPECT_EQ(DevicePen().lopnStyle & 0xF, UINT(PS_SOLID));
  w->SetStyleSource(nullptr);
  w->SelectLinePen(2, 3, 0, 0, 1);
  EXPECT_EQ(DevicePen().lopnStyle & 0xF, UINT(PS_DASH));
  EXPECT_EQ(DevicePen().lopnColor, kBlue);
  w->SelectTextFont(1, 3, 0, 0, 1.0);
  EXPECT_EQ(Font.m_lf.lfHeight, -10);
  w->SelectPattern(7);
  EXPECT_DOUBLE_EQ(w->GetPatternRec()->RepeatX, 10.0);  // the project's pattern 1
}

// The window keeps the colour records it looked up; every change of what
// they were read from shows in the next pen without a ResetGdiCache.
TEST_F(Tools, KeptColoursFollowEveryChangeOfTheirTableOrSource) {
  CAD_FileData other;
  CAD_ColorStruct green3 = fixture::Color("g3", 3, 0, 160, 0);
  other.m_colors.Set(&green3, -1);
  FixedStyles src;
  src.colors = {fixture::Color("r3", 3, 255, 0, 0)};
  struct Case {
    const char* name;
    std::function<void()> change, undo;
    COLORREF want;
    int16_t wantId;  // the record's id: the first colour's where it stands in
  };
  CAD_ColorStruct red3 = fixture::Color("red", 3, 255, 0, 0), blue3 = fixture::Color("blue", 3, 0, 0, 200);
  CAD_FileData* project = f;
  const Case cases[] = {
      {"modified", [&] { f->m_colors.Modify(&red3); }, [&] { f->m_colors.Modify(&blue3); }, kKenji, 3},
      {"deleted (the first colour stands in)", [&] { f->m_colors.Delete(3); }, [&] { f->m_colors.Set(&blue3, -1); },
       kBlack, 1},
      {"set again in front", [&] { f->m_colors.Set(&red3, 0); }, [&] { f->m_colors.Delete(3); }, kKenji, 3},
      {"emptied",
       [&] {
         f->m_colors.Term();
         f->m_colors.Init();
       },
       [&] {
         for (const CAD_ColorStruct& c :
              {fixture::Color("black", 1, 0, 0, 0), blue3, fixture::Color("green", 5, 0, 160, 0)})
           f->m_colors.Set(&c, -1);
       },
       kBlack, 3},
      {"touched by a caller that changed the array itself",
       [&] {
         cad::Put(f->m_colors.m_dim, 1, red3);
         f->m_colors.Touch();
       },
       [&] {
         cad::Put(f->m_colors.m_dim, 1, blue3);
         f->m_colors.Touch();
       },
       kKenji, 3},
      {"another project", [&] { CurFile = &other; }, [&] { CurFile = project; }, kGreen, 3},
      {"a reference painted",
       [&] {
         CurReferFile = &other;
         w->m_referMode = 1;
       },
       [&] {
         w->m_referMode = 0;
         CurReferFile = nullptr;
       },
       kGreen, 3},
      {"a style source", [&] { w->SetStyleSource(&src); }, [&] { w->SetStyleSource(nullptr); }, kKenji, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->ResetGdiCache();
    w->SelectLinePen(1, 3, 0, 0, 1);
    ASSERT_EQ(DevicePen().lopnColor, kBlue);
    w->SelectLinePen(1, 5, 0, 0, 1);  // the pen moves on, colour 3 stays kept
    c.change();
    w->SelectLinePen(1, 3, 0, 0, 1);
    EXPECT_EQ(DevicePen().lopnColor, c.want);
    EXPECT_EQ(w->GetPenColorRec()->Id, c.wantId);
    c.undo();
    w->SelectLinePen(1, 5, 0, 0, 1);
    w->SelectLinePen(1, 3, 0, 0, 1);
    EXPECT_EQ(DevicePen().lopnColor, kBlue);
  }
}

// ---------------------------------------------------------------------------
// External objects

TEST_F(Tools, BoxCornersClockwiseFromTopLeft) {
  POINT p[4];
  w->GetBoxCorners(0, 0, 100, 60, p);
  const POINT want[4] = {{10, 30}, {110, 30}, {110, 90}, {10, 90}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p[i].x, want[i].x) << i;
    EXPECT_EQ(p[i].y, want[i].y) << i;
  }
}

TEST_F(Tools, ExternalFrameWithDiagonalsAndItsErasing) {
  w->DrawExternal(0, 0, 100, 60, 1, 0);
  // Outline and both diagonals in the frame colour, nothing filled.
  EXPECT_EQ(canvas.At(10, 30), kFrame);
  EXPECT_EQ(canvas.At(60, 30), kFrame);
  EXPECT_EQ(canvas.At(110, 90), kFrame);
  EXPECT_EQ(canvas.At(60, 60), kFrame);
  EXPECT_EQ(canvas.At(30, 40), kBack);
  RECT box = canvas.Box(kFrame);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 30);
  EXPECT_EQ(box.right, 110);
  EXPECT_EQ(box.bottom, 90);
  EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), Pen.Black());
  EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), Brush.Null());
  // Erasing fills the area with the background.
  canvas.Fill(kBlue);
  w->DrawExternal(0, 0, 100, 60, 0, 0);
  EXPECT_EQ(canvas.At(30, 40), kBack);
  EXPECT_EQ(canvas.At(10, 30), kBack);
  EXPECT_EQ(canvas.At(5, 30), kBlue);
}

TEST_F(Tools, MissingFileWritesNotFoundAboveTheCentre) {
  w->DrawExternal(0, 0, 100, 60, 1, 0);
  std::vector<uint32_t> plain = canvas.Snapshot();
  canvas.Fill(kBack);
  w->DrawExternal(0, 0, 100, 60, 1, 1);
  // The text adds frame-coloured pixels, centred on x 60 and standing on
  // the centre line y 60.
  std::vector<uint32_t> text = canvas.Snapshot();
  int added = 0, left = kSize, right = -1, bottom = -1;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (text[size_t(y * kSize + x)] == plain[size_t(y * kSize + x)]) continue;
      ++added;
      EXPECT_EQ(canvas.At(x, y), kFrame);
      left = std::min(left, x);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  EXPECT_GT(added, 20);
  EXPECT_LE(bottom, 60);
  EXPECT_LE(std::abs((left + right) / 2 - 60), 3);
  EXPECT_EQ(w->GetFontRec()->Id, 1);
}

// The font object is shared and keeps the turn of the last text drawn: the
// label of a missing file is written upright after a turned text, whether
// its font is made again or met with the same key as that text.
TEST_F(Tools, MissingFileLabelStaysUprightAfterATurnedText) {
  w->DrawExternal(0, 0, 100, 60, 1, 1);
  const std::vector<uint32_t> upright = canvas.Snapshot();
  struct Case {
    const char* name;
    short font;
    int erase, highlight;  // font 1 with these is the label's own key
  };
  for (const Case& c : {Case{"same key", 1, 1, 1}, Case{"other font", 2, 0, 0}}) {
    SCOPED_TRACE(c.name);
    char text[] = "AB";
    w->SelectTextFont(c.font, 1, c.erase, c.highlight, 1.0);
    w->DrawText(20, 20, 1.5707963267948966, 20, 10, text, 0x11, 1, 1.0);
    canvas.Fill(kBack);
    w->DrawExternal(0, 0, 100, 60, 1, 1);
    EXPECT_TRUE(canvas.Snapshot() == upright);
  }
}

TEST_F(Tools, HandlesAreFiveUnitsOrTheWholeSmallFrame) {
  // 100 x 100: eight squares of 5 x 5 units (6 x 6 pixels with the outline).
  w->DrawExternalFrame(0, 0, 100, 100, 1);
  EXPECT_EQ(canvas.Count(kFrame), 8 * 36);
  RECT box = canvas.Box(kFrame);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 10);
  EXPECT_EQ(box.right, 110);
  EXPECT_EQ(box.bottom, 110);
  for (POINT at : {POINT{10, 10}, POINT{58, 10}, POINT{105, 10}, POINT{105, 58}, POINT{105, 105}, POINT{58, 105},
                   POINT{10, 105}, POINT{10, 58}}) {
    EXPECT_EQ(canvas.At(at.x, at.y), kFrame) << at.x << "," << at.y;
    EXPECT_EQ(canvas.At(at.x + 5, at.y + 5), kFrame) << at.x << "," << at.y;
  }
  EXPECT_EQ(canvas.At(16, 16), kBack);
  // 2 x 1: the handles are the frame itself, 2 x 1 units.
  canvas.Fill(kBack);
  POINT c[4];
  w->GetBoxCorners(0, 0, 2, 1, c);
  ASSERT_EQ(c[1].x - c[0].x, 2);
  ASSERT_EQ(c[2].y - c[0].y, 1);
  w->DrawExternalFrame(0, 0, 2, 1, 1);
  box = canvas.Box(kFrame);
  EXPECT_EQ(box.left, c[0].x);
  EXPECT_EQ(box.top, c[0].y);
  EXPECT_EQ(box.right, c[0].x + 2);
  EXPECT_EQ(box.bottom, c[0].y + 1);
  // Erasing paints them in the background.
  canvas.Fill(kBlue);
  w->DrawExternalFrame(0, 0, 100, 100, 0);
  EXPECT_EQ(canvas.Count(kBack), 8 * 36);
}

TEST_F(Tools, AFrameOutAtTheEndsOfTheDeviceRangeDrawsWhatReachesTheCanvas) {
  // A damaged project's frame whose corners land at the ends of the device
  // range (INT_MIN and INT_MAX) draws no handle on the canvas, and one with
  // a far corner still puts the handles of its near corner where they belong.
  struct Case {
    const char* name;
    double cx, cy, w, h;
  } cases[] = {
      {"both corners far out", 0, 0, 1e300, 1e300},
      {"far to the upper left", -1e300, 1e300, 10, 10},
      {"far to the lower right", 1e300, -1e300, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas.Fill(kBack);
    w->DrawExternalFrame(c.cx, c.cy, c.w, c.h, 1);
    EXPECT_EQ(canvas.Count(kFrame), 0);
  }
  POINT near[4];
  w->GetBoxCorners(0, 0, 100, 100, near);
  POINT far[4];
  w->GetBoxCorners(-5e299, 0, 1e300, 100, far);
  ASSERT_EQ(far[0].x, INT32_MIN);
  canvas.Fill(kBack);
  w->DrawExternalFrame(-5e299, 0, 1e300, 100, 1);
  // The three handles of the right edge, 5 units each.
  EXPECT_EQ(canvas.At(far[1].x - 3, near[0].y + 2), kFrame);
  EXPECT_EQ(canvas.At(far[1].x - 3, near[2].y - 2), kFrame);
  EXPECT_EQ(canvas.At(far[1].x - 8, near[0].y + 2), kBack);
}

TEST_F(Tools, ExternalFramesNeedADeviceAndADrawingLayer) {
  CurGdi = nullptr;
  w->DrawExternal(0, 0, 100, 60, 1, 1);
  w->DrawExternalFrame(0, 0, 100, 60, 1);
  CurGdi = &gdi;
  w->m_drawLayerIdx = -1;
  w->DrawExternal(0, 0, 100, 60, 1, 1);
  w->DrawExternalFrame(0, 0, 100, 60, 1);
  EXPECT_EQ(canvas.Count(kBack), kSize * kSize);
}

}  // namespace
