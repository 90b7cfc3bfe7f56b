// The print command as a person drives it: the print sheet through its
// script, the picks in the drawing view, the printed PDF measured by poppler
// and Pillow; the paper matches, the print-origin layer and the overrides'
// file, read back with Python's struct.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/api/extobj.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/print.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/classlib/printer.h"
#include "core/commands/tests/viewfixture.h"
#include "core/database/windowdata.h"
#include "core/io/print.h"
#include "core/io/printoverrides.h"
#include "core/shell/autosave.h"
#include "core/shell/globals.h"
#include "core/shell/statusbar.h"
#include "platform/kernel/memory.h"
#include "platform/gdi/printer.h"
#include "platform/gdi/tests/canvas.h"
#include "platform/gdi/tests/shell.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/user/propsheet.h"
#include "platform/user/script.h"
#include "tools/fuzz/fuzz.h"

namespace {

const int kRangeIds[5] = {102, 113, 103, 104, 105};

class PrintSheet : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    cmdtest::ViewTest::SetUp();
    char tmpl[] = "/tmp/tekuma-printsheet-XXXXXX";
    out_ = mkdtemp(tmpl);
    TekumaSetPrintFolder(out_.c_str());
    PRN_ResetSettings();
    std::remove(PRN_OverridesPath().c_str());
    script::Reset();
  }
  void TearDown() override {
    TekumaSetPrintFolder(nullptr);
    CLI_ResetPrintPaperSize();
    CLI_ResetPrintScale();
    Printer.Modify(DM_PAPERSIZE, DMPAPER_A4);
    CLI_SetPrinterOrientation(1);
    PRN_ResetSettings();
    std::remove(PRN_OverridesPath().c_str());
    std::system(("rm -rf '" + out_ + "'").c_str());
    cmdtest::ViewTest::TearDown();
  }
  // The next print sheet runs the script with its window and its first page.
  void OnSheet(std::function<void(HWND sheet, HWND setPage)> f) {
    script::OnDialog("印刷", [f](HWND sheet) { f(sheet, PropSheet_IndexToHwnd(sheet, 0)); });
  }
  std::vector<std::string> Pdfs() {
    std::vector<std::string> out;
    const std::string list = Shell("ls '" + out_ + "' | grep '\\.pdf$'");
    size_t at = 0;
    while (at < list.size()) {
      const size_t nl = list.find('\n', at);
      out.push_back(out_ + "/" + list.substr(at, nl - at));
      at = nl == std::string::npos ? list.size() : nl + 1;
    }
    return out;
  }
  // The dark box of the page (mm: x0, y0, x1, y1 from the top left), the
  // page in mm, and the count of inked pixels that are not near the colour
  // (r, g, b) (white blends towards it allowed).
  std::vector<double> Measure(const std::string& pdf, int r = 0, int g = 0, int b = 0) {
    std::system(("rm -f '" + out_ + "'/m*.png; pdftoppm -r 100 -png '" + pdf + "' '" + out_ + "/m'").c_str());
    const std::string py =
        "import glob; from PIL import Image; im = Image.open(sorted(glob.glob('" + out_ +
        "/m*.png'))[0]).convert('RGB'); w, h = im.size; px = im.load(); c = (" + std::to_string(r) + "," +
        std::to_string(g) + "," + std::to_string(b) +
        "); ink = [(x, y) for x in range(w) for y in range(h) if min(px[x, y]) < 200]; "
        "off = sum(1 for (x, y) in ink if any(abs((255 - px[x, y][i]) * (255 - c[j]) - (255 - px[x, y][j]) * (255 - "
        "c[i])) > 255 * 60 for i in range(3) for j in range(3))); "
        "xs = [p[0] for p in ink] or [0]; ys = [p[1] for p in ink] or [0]; "
        "print(*[v * 25.4 / 100 for v in (min(xs), min(ys), max(xs) + 1, max(ys) + 1, w, h)], off, len(ink))";
    const std::string seen = Shell("/usr/bin/python3 -c \"" + py + "\"");
    std::vector<double> v(8, -1);
    std::sscanf(seen.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                &v[7]);
    return v;
  }
  std::string PageSize(const std::string& pdf) {
    const std::string info = Shell("pdfinfo '" + pdf + "' | grep 'Page size'");
    const size_t at = info.find(':');
    std::string s = at == std::string::npos ? info : info.substr(at + 1);
    s.erase(0, s.find_first_not_of(' '));
    return s.substr(0, s.find(" pts") + 4);
  }
  CLI_LayerStruct BaseLayerOf(short plan) {
    CLI_LayerStruct l{};
    CLI_GetLayer(plan, &l, 0);
    return l;
  }
  static std::vector<uint8_t> Colours() {
    std::vector<uint8_t> all;
    for (int i = 0, n = CLI_CountColor(); i < n; ++i) {
      CAD_ColorStruct c{};
      CLI_GetColor(static_cast<LONG>(i), &c);
      const std::vector<uint8_t> one = CAD_Encode(c);
      all.insert(all.end(), one.begin(), one.end());
    }
    return all;
  }
  std::string out_;
};

TEST_F(PrintSheet, TheRangeGroupEnablesItsButtonsAndAPluginPaperIsNamed) {
  CLI_SetPrintPaperSize(500, 300);
  struct Seen {
    BOOL frame, range, keep;
  } seen[5] = {};
  char paper[64] = "", orient[64] = "";
  BOOL refer = TRUE;
  OnSheet([&](HWND sheet, HWND page) {
    for (int i = 0; i < 5; ++i) {
      script::PressButton(page, kRangeIds[i]);
      seen[i] = {IsWindowEnabled(GetDlgItem(page, 114)), IsWindowEnabled(GetDlgItem(page, 110)),
                 IsWindowEnabled(GetDlgItem(page, 111))};
    }
    refer = IsWindowEnabled(GetDlgItem(page, 112));
    GetDlgItemTextA(page, 201, paper, sizeof paper);
    GetDlgItemTextA(page, 202, orient, sizeof orient);
    script::PressButton(sheet, IDCANCEL);
  });
  Menu(131);
  const Seen want[5] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1, 1}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(!!seen[i].frame, !!want[i].frame);
    EXPECT_EQ(!!seen[i].range, !!want[i].range);
    EXPECT_EQ(!!seen[i].keep, !!want[i].keep);
  }
  EXPECT_FALSE(refer);  // no reference project
  EXPECT_STREQ(paper, "ﾕｰｻﾞ指定 (500×300)");
  EXPECT_STREQ(orient, "ﾕｰｻﾞ指定");
  EXPECT_TRUE(Pdfs().empty());
  EXPECT_EQ(CommandState.Command, nullptr);  // cancelled: the command ended
}

// Sheet mode 0 presses OK by itself; afterwards the sheet shows both pages again.
TEST_F(PrintSheet, DirectSheetModePrintsWithoutTheUser) {
  AddLine(-1000, 0, 1000, 0);
  PRN_SetSheetMode(0);
  bool scripted = false;
  OnSheet([&](HWND, HWND) { scripted = true; });
  Menu(131);
  EXPECT_FALSE(scripted);  // ended before any script could answer
  ASSERT_EQ(Pdfs().size(), 1u);
  ASSERT_FALSE(script::History().empty());
  EXPECT_EQ(script::History().back().answer, 1);
  EXPECT_EQ(PRN_GetSettings().Mode, 1);
}

// Range picking in the drawing: Backspace forgets the first corner; a
// second click on the first corner stays in picking; a completed pick
// reopens the sheet, whose OK prints the range.
TEST_F(PrintSheet, ARangeIsPickedInTheDrawingAndReopensTheSheet) {
  AddLine(-500, -500, 500, 500);
  OnSheet([](HWND, HWND page) {
    script::PressButton(page, 105);
    script::PressButton(page, 110);
  });
  Menu(131);
  ASSERT_EQ(CommandState.Command, &PrintCom);
  EXPECT_TRUE(Shown(1910));
  Click(-500, -500);
  EXPECT_EQ(PrintCom.Count(), 1);
  EXPECT_TRUE(Shown(1911));
  Key(2003);  // Backspace
  EXPECT_EQ(PrintCom.Count(), 0);
  Click(-600, -600);
  Click(-600, -600);  // the same corner again
  EXPECT_TRUE(Shown(1913));
  EXPECT_EQ(PrintCom.Count(), 1);
  EXPECT_EQ(CommandState.Command, &PrintCom);
  bool reopened = false;
  OnSheet([&](HWND sheet, HWND page) {
    reopened = IsDlgButtonChecked(page, 105) == BST_CHECKED;
    script::PressButton(sheet, IDOK);
  });
  Click(600, 600);
  EXPECT_TRUE(reopened);
  EXPECT_EQ(Pdfs().size(), 1u);
  EXPECT_EQ(CommandState.Command, nullptr);  // the print ended the command
}

// Printing the picked range before any pick is refused with the sheet open.
TEST_F(PrintSheet, AnUnpickedRangeIsRefusedAndTheSheetStays) {
  int oks = 0;
  OnSheet([&](HWND sheet, HWND page) {
    script::PressButton(page, 105);
    script::PressButton(sheet, IDOK);
    oks += IsWindowVisible(sheet) ? 1 : 0;  // still open
    script::PressButton(sheet, IDCANCEL);
  });
  Menu(131);
  EXPECT_EQ(oks, 1);
  bool said = false;
  for (const script::Shown& s : script::History()) said |= s.text == "印刷する範囲が指定されていません";
  EXPECT_TRUE(said);
  EXPECT_TRUE(Pdfs().empty());
}

TEST(PrintPaper, APrinterPaperFindsItsEntryOfThePaperTable) {
  struct Case {
    const char* name;
    double a, b;
    int index, exact;
  } const cases[] = {{"letter in Ｂ４", 216, 279, 9, 0},
                     {"near Ａ４", 211, 298, 8, 1},
                     {"turned Ａ３", 420, 297, 6, 1},
                     {"beyond Ａ０", 1200, 1600, 8, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int exact = -1;
    EXPECT_EQ(PRN_MatchPaper(c.a, c.b, &exact), c.index);
    EXPECT_EQ(exact, c.exact);
  }
  double w = 0, l = 0;
  EXPECT_EQ(DLG_GetPaperSize(9, 2, &w, &l), 1);  // Ａ４ landscape
  EXPECT_EQ(w, 297);
  EXPECT_EQ(l, 210);
  EXPECT_EQ(DLG_GetPaperSize(13, 1, &w, &l), 0);
}

// A base layer with an origin gets the print-origin layer while the sheet
// is open; it goes afterwards and the project is as unedited as before.
TEST_F(PrintSheet, ThePrintOriginLayerStandsInForAnOriginWhileTheSheetIsOpen) {
  const short plan = CLI_GetCurPlan();
  struct Case {
    double ox, oy;
    bool made;
  } const cases[] = {{0, 0.005, false}, {500, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ox);
    CLI_LayerStruct base = BaseLayerOf(plan);
    base.OriginX = c.ox, base.OriginY = c.oy;
    ASSERT_EQ(CLI_SetLayer(plan, &base, 0), 0);
    CLI_SetEditFlag(0);
    const LONG layers = CLI_CountLayer(plan);
    std::string last;
    OnSheet([&](HWND sheet, HWND) {
      CLI_LayerStruct l{};
      CLI_GetLayer(plan, &l, CLI_CountLayer(plan) - 1);
      last = l.Name;
      script::PressButton(sheet, IDCANCEL);
    });
    Menu(131);
    EXPECT_EQ(last == "****印刷用原点0,0ﾚｲﾔ****", c.made);
    EXPECT_EQ(CLI_CountLayer(plan), layers);
    EXPECT_EQ(PRN_HasOriginLayer(), 0);
    EXPECT_EQ(CurWindow->GetDrawLayerIdx(), CLI_GetLayerIdx(plan, 0));
    int edit = -1;
    CLI_GetEditFlag(&edit);
    EXPECT_EQ(edit, 0);
  }
}

// Two plans printed by 131 one after the other: the first at its scale on
// A3 landscape, the second fitted on A4 portrait in mono.
TEST_F(PrintSheet, TwoPlansPrintAtTheirScaleAndFittedInMono) {
  const short plan1 = CLI_GetCurPlan();
  CLI_LayerStruct base = BaseLayerOf(plan1);
  base.Scale = 100;
  ASSERT_EQ(CLI_SetLayer(plan1, &base, 0), 0);
  AddLine(-5000, 0, 5000, 0);  // 100 mm at 1:100
  CLI_PlanStruct p2{};
  std::strcpy(p2.Name, "平面2");
  const short plan2 = CLI_InsertPlan(&p2, CLI_CountPlan());
  ASSERT_GT(plan2, 0);
  CLI_LayerStruct l2 = base;
  std::strcpy(l2.Name, "詳細");
  l2.Scale = 0.25;  // 4:1
  ASSERT_GE(CLI_InsertLayer(plan2, &l2), 0);
  ASSERT_EQ(CLI_SetCurPlan(plan2), 0);
  Current();
  CLI_SetDrawLayer(plan2, 0);
  AddLine(-10, 5, 30, -5);  // wider than tall
  // The mono colour: the project's first pure red.
  short red = 0;
  for (int i = 0, n = CLI_CountColor(); i < n && !red; ++i) {
    CAD_ColorStruct c{};
    if (CLI_GetColor(static_cast<LONG>(i), &c) == 0 && c.Red == 255 && c.Green == 0 && c.Blue == 0) red = c.Id;
  }
  ASSERT_GT(red, 0);
  int edit = -1;
  CLI_GetEditFlag(&edit);
  const LONG files = FileWindowList.CountFile();
  const std::vector<uint8_t> colours = Colours();

  ASSERT_EQ(CLI_SetCurPlan(plan1), 0);
  Current();
  Printer.Modify(DM_PAPERSIZE, DMPAPER_A3);
  CLI_SetPrinterOrientation(2);
  OnSheet([](HWND sheet, HWND page) {
    script::PressButton(page, 102);
    script::PressButton(sheet, IDOK);
  });
  Menu(131);
  ASSERT_EQ(Pdfs().size(), 1u);
  const std::string first = Pdfs()[0];
  EXPECT_EQ(PageSize(first), "1190.55 x 841.89 pts");
  const std::vector<double> m1 = Measure(first);
  EXPECT_NEAR(m1[2] - m1[0], 100, 0.5);
  EXPECT_NEAR((m1[0] + m1[2]) / 2, m1[4] / 2, 0.5);
  EXPECT_NEAR((m1[1] + m1[3]) / 2, m1[5] / 2, 0.5);
  std::system(("rm -f '" + out_ + "'/*").c_str());

  ASSERT_EQ(CLI_SetCurPlan(plan2), 0);
  Current();
  Printer.Modify(DM_PAPERSIZE, DMPAPER_A4);
  CLI_SetPrinterOrientation(1);
  OnSheet([red](HWND sheet, HWND page) {
    script::PressButton(page, 103);
    PropSheet_SetCurSel(sheet, nullptr, 1);
    HWND mode = PropSheet_GetCurrentPageHwnd(sheet);
    const int n = static_cast<int>(SendDlgItemMessageA(mode, 1008, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if (SendDlgItemMessageA(mode, 1008, LB_GETITEMDATA, i, 0) == red) SendDlgItemMessageA(mode, 1008, LB_SETCURSEL, i, 0);
    script::PressButton(sheet, IDOK);
  });
  Menu(131);
  ASSERT_EQ(Pdfs().size(), 1u);
  const std::vector<double> m2 = Measure(Pdfs()[0], 255, 0, 0);
  EXPECT_NEAR(m2[2] - m2[0], 210 / 1.05, 0.5);
  EXPECT_GT(m2[7], 0);
  EXPECT_EQ(m2[6], 0);  // every inked pixel in the mono colour
  EXPECT_EQ(FileWindowList.CountFile(), files);
  int after = -1;
  CLI_GetEditFlag(&after);
  EXPECT_EQ(after, edit);
  // The project's colours are its own again.
  EXPECT_EQ(Colours(), colours);
}

// The preview: a scale whose whole part is 0 is refused; a new scale and a
// correction of the image's place hold for the print made from it.
TEST_F(PrintSheet, ThePreviewChangesTheScaleAndMovesTheImageForItsPrint) {
  const short plan = CLI_GetCurPlan();
  CLI_LayerStruct base = BaseLayerOf(plan);
  base.Scale = 100;
  ASSERT_EQ(CLI_SetLayer(plan, &base, 0), 0);
  AddLine(-5000, 0, 5000, 0);
  std::string refused, kept;
  OnSheet([](HWND, HWND page) {
    script::PressButton(page, 102);
    script::PressButton(page, 109);
  });
  script::OnDialog("PRINT_PREVIEW", [&](HWND preview) {
    char text[64] = "";
    SetDlgItemTextA(preview, 212, "0.5");
    SendMessageA(preview, WM_COMMAND, MAKEWPARAM(212, EN_KILLFOCUS), 0);
    GetDlgItemTextA(preview, 212, text, sizeof text);
    refused = text;
    SetDlgItemTextA(preview, 212, "200");
    SendMessageA(preview, WM_COMMAND, MAKEWPARAM(212, EN_KILLFOCUS), 0);
    GetDlgItemTextA(preview, 212, text, sizeof text);
    kept = text;
    script::PressButton(preview, 213);
    script::PressButton(preview, IDOK);
  });
  script::OnDialog("PRINT_ADUST", [](HWND adjust) {
    SetDlgItemTextA(adjust, 105, "10");
    for (int i = 0; i < 4; ++i) script::PressButton(adjust, 101);
    script::PressButton(adjust, IDCANCEL);
  });
  Menu(131);
  EXPECT_EQ(refused, "100.000");
  EXPECT_EQ(kept, "200");
  ASSERT_EQ(Pdfs().size(), 1u);
  const std::vector<double> m = Measure(Pdfs()[0]);
  EXPECT_NEAR(m[2] - m[0], 50, 0.5);
  EXPECT_NEAR((m[0] + m[2]) / 2 - m[4] / 2, 40, 0.5);  // 40 mm to the right
  EXPECT_EQ(CommandState.Command, nullptr);
  EXPECT_EQ(PRN_HasOriginLayer(), 0);
}

// A print whose work drawing cannot be had (no memory for its project)
// says so on the status line, sends no page and keeps the sheet open for
// another try; the user's project and windows are as they were.
TEST_F(PrintSheet, APrintWhoseWorkDrawingCannotBeMadeSaysSoAndKeepsTheSheet) {
  AddLine(-1000, 0, 1000, 0);
  const LONG windows = CLI_CountWindow(), prims = Current().CountPrim();
  const int edit = Current().GetEditFlag();
  bool open = false, failed = false;
  std::string said;
  OnSheet([&](HWND sheet, HWND page) {
    script::PressButton(page, 103);
    memfault::FailNext(1 << 30);
    script::PressButton(sheet, IDOK);
    failed = memfault::FailedCount() > 0;
    memfault::Reset();
    open = IsWindow(sheet) && IsWindowVisible(sheet);
    said = APP_GetStatusBar() ? APP_GetStatusBar()->GetPaneText(1) : "";
    script::PressButton(sheet, IDCANCEL);
  });
  Menu(131);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(open);
  EXPECT_EQ(said, "印刷できません: 印刷する図面を用意できません");
  EXPECT_TRUE(Pdfs().empty());
  EXPECT_EQ(PRN_GetWorkWindow(), -1);
  EXPECT_EQ(CLI_CountWindow(), windows);
  EXPECT_EQ(Current().CountPrim(), prims);
  EXPECT_EQ(Current().GetEditFlag(), edit);
}

// The preview's picture of the page: white paper with the drawing on a
// grey ground; a page or picture without size paints nothing on the ground
// (and divides by nothing).
TEST_F(PrintSheet, APreviewOfAPageWithoutSizePaintsNothing) {
  AddLine(-50, 0, 50, 0);
  struct Case {
    const char* what;
    bool noWidth, noLength;  // of the work project's page
    int w, h;
    bool white;
  } cases[] = {
      {"the page", false, false, 200, 150, true},
      {"a picture of 8 x 8 pixels", false, false, 8, 8, false},
      {"a page of 0 x 0", true, true, 200, 150, false},
      {"a page without width", true, false, 200, 150, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OnSheet([](HWND sheet, HWND page) {
      script::PressButton(page, 103);
      script::PressButton(page, 109);
      script::PressButton(sheet, IDCANCEL);
    });
    int white = -1, grey = -1;
    script::OnDialog("PRINT_PREVIEW", [&](HWND preview) {
      // The work window's drawing layer without the page's size.
      CAD_WindowData* w = FileWindowList.FindWindow(PRN_GetWorkWindow());
      ASSERT_NE(w, nullptr);
      CAD_LayerRec l = w->DrawLayer();
      if (c.noWidth) l.Width = 0;
      if (c.noLength) l.Length = 0;
      ASSERT_EQ(w->SetLayer(&l, w->GetDrawLayerIdx()), 0);
      Canvas pic(c.w, c.h, RGB(1, 2, 3));
      DRAWITEMSTRUCT d{};
      d.CtlType = ODT_STATIC;
      d.CtlID = 1146;
      d.hwndItem = GetDlgItem(preview, 1146);
      d.hDC = pic.dc;
      d.rcItem = RECT{0, 0, c.w, c.h};
      SendMessageA(preview, WM_DRAWITEM, 1146, LPARAM(&d));
      white = grey = 0;
      for (int i = 0; i < c.w * c.h; ++i) {
        const uint32_t px = pic.px[i] & 0xFFFFFF;
        white += px == 0xFFFFFF;
        grey += px == 0xC0C0C0;
      }
      script::PressButton(preview, IDCANCEL);
    });
    Menu(131);
    ASSERT_GE(white, 0) << "the preview did not open";
    if (c.white) {
      EXPECT_GT(white, c.w * c.h / 4);
    } else {
      EXPECT_EQ(white, 0);
      EXPECT_EQ(grey, c.w * c.h);
    }
  }
}

// The preview crosses out every external object with a box of its own; a
// print from the preview leaves the boxes out. The object is a white
// picture, so the page carries no ink unless a box reached it.
TEST_F(PrintSheet, ThePreviewsCrossedBoxesNeverReachThePage) {
  const std::string bmp = out_ + "/white.bmp";
  {
    const int w = 8, h = 8, row = w * 3, size = 54 + row * h;
    std::vector<uint8_t> b(size_t(size), 0xFF);
    const uint8_t head[54] = {'B', 'M', uint8_t(size), uint8_t(size >> 8), 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,
                              0, w, 0, 0, 0, h, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, uint8_t(row * h), 0, 0, 0, 0x13, 0x0B,
                              0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(head, head + 54, b.begin());
    std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  std::string win = winpath::ToWindows(bmp);
  ASSERT_GT(CLI_InsertExternalBitmap(0, 0, 40, 30, &win[0]), 0);
  LONG boxes = -1;
  OnSheet([](HWND, HWND page) {
    script::PressButton(page, 103);  // the whole drawing: the picture alone
    script::PressButton(page, 109);
  });
  script::OnDialog("PRINT_PREVIEW", [&](HWND preview) {
    boxes = 0;
    CAD_WindowData* w = FileWindowList.FindWindow(PRN_GetWorkWindow());
    char name[] = "TKMD:印刷";
    if (w && FileWindowList.SetCurWindow(w->GetWindowId()) == 0 && FileWindowList.SetCurFile(w->GetFileId()) == 0)
      if (const short type = CLI_GetObjectTypeId(name); type > 0)
        for (LONG i = 1; i < CLI_CountObject(); ++i)
          boxes += CLI_IsValidObject(i) > 0 && CLI_SetCurObject(i) == 0 && CLI_GetCurObjectType() == type;
    script::PressButton(preview, IDOK);
  });
  Menu(131);
  EXPECT_EQ(boxes, 1);
  ASSERT_EQ(Pdfs().size(), 1u);
  EXPECT_EQ(Measure(Pdfs()[0])[7], 0);  // no inked pixel
}

// The preview shows a work project of its own, beside the user's; after the
// print it is gone and the user's drawing layer and colour are as they were.
TEST_F(PrintSheet, TheWorkProjectLivesOnlyWhileThePrintIsMade) {
  const short plan = CLI_GetCurPlan();
  CLI_LayerStruct base = BaseLayerOf(plan);
  base.Scale = 100;
  ASSERT_EQ(CLI_SetLayer(plan, &base, 0), 0);
  CLI_LayerStruct upper = base;
  std::strcpy(upper.Name, "上");
  ASSERT_GE(CLI_InsertLayer(plan, &upper), 0);
  ASSERT_EQ(CLI_SetDrawLayer(plan, 1), 0);
  AddLine(-5000, 0, 5000, 0);
  CLI_SetCurColor(3);
  const short drawLayer = CLI_GetDrawLayer(), colour = CLI_GetCurColor();
  const LONG files = FileWindowList.CountFile(), own = CurWindow->GetWindowId();
  LONG during = -1, filesDuring = -1, workLayers = -1;
  const LONG ownFile = CurFile->GetFileId();
  bool workEdited = false, workSaved = true, ownSaved = false;
  OnSheet([](HWND, HWND page) {
    script::PressButton(page, 102);
    script::PressButton(page, 109);
  });
  script::OnDialog("PRINT_PREVIEW", [&](HWND preview) {
    during = PRN_GetWorkWindow();
    filesDuring = FileWindowList.CountFile();
    if (CAD_WindowData* w = FileWindowList.FindWindow(during)) workLayers = w->CountLayer();
    // An emergency save now saves the user's changed project, never the
    // work project, which is changed too.
    const LONG work = FileWindowList.FindWindow(during) ? FileWindowList.FindWindow(during)->GetFileId() : -1;
    // (A work project changed as a user's would be.)
    workEdited = FileWindowList.SetCurFile(work) == 0;
    if (workEdited) CurFile->SetEditFlag(1);
    FileWindowList.SetCurWindow(during);
    FileWindowList.SetCurFile(work);
    APP_SaveAll(2);
    workSaved = APP_FindRecoveryEntry(work) >= 0;
    ownSaved = APP_FindRecoveryEntry(ownFile) >= 0;
    script::PressButton(preview, IDOK);
  });
  EXPECT_EQ(PRN_GetWorkWindow(), -1);
  Menu(131);
  EXPECT_GT(during, 0);
  EXPECT_NE(during, own);
  EXPECT_EQ(filesDuring, files + 1);
  EXPECT_GE(workLayers, 2);
  EXPECT_TRUE(workEdited);
  EXPECT_FALSE(workSaved);
  EXPECT_TRUE(ownSaved);
  EXPECT_EQ(PRN_GetWorkWindow(), -1);
  EXPECT_EQ(FileWindowList.CountFile(), files);
  EXPECT_EQ(CurWindow->GetWindowId(), own);
  EXPECT_EQ(CLI_GetDrawLayer(), drawLayer);
  EXPECT_EQ(CLI_GetCurColor(), colour);
  ASSERT_EQ(Pdfs().size(), 1u);
  const std::vector<double> m = Measure(Pdfs()[0]);
  EXPECT_NEAR(m[2] - m[0], 100, 0.5);
  // Without a scale in the layer or the drawing the print is at 1:1.
  std::system(("rm -f '" + out_ + "'/*").c_str());
  CLI_GetLayer(plan, &upper, 1);
  upper.Scale = 0;
  ASSERT_EQ(CLI_SetLayer(plan, &upper, 1), 0);
  short paper = 0, orient = 0;
  double width = 0, length = 0, scale = 0;
  CLI_GetDrawing(&paper, &width, &length, &orient, &scale);
  CLI_SetDrawing(paper, width, length, orient, 0);
  double r[4] = {};
  ASSERT_TRUE(PRN_WorkOutRange(r, nullptr));
  EXPECT_EQ(PRN_GetRun().s, 1.0);
  PRN_SetSheetMode(0);
  EXPECT_EQ(PRN_PrintNow(), 1);
  EXPECT_EQ(Pdfs().size(), 1u);
  EXPECT_EQ(FileWindowList.CountFile(), files);
  CLI_SetDrawing(paper, width, length, orient, scale);
}

// Prims of straight lines go into the work project from their stored
// points, the others element by element: both land where the same mapping
// puts them, with their attributes, measured.
TEST_F(PrintSheet, TheWorkProjectCopiesLinesAsTheirElementsWouldDrawThem) {
  const short plan = CLI_GetCurPlan();
  CLI_LayerStruct base = BaseLayerOf(plan);
  base.Scale = 100;
  ASSERT_EQ(CLI_SetLayer(plan, &base, 0), 0);
  const LONG apart = AddPrim([](CAD_FileData& f) {
    f.DrawLine(-4000, -1000, 2000, 3000);
    f.DrawLine(1000, -2000, 3000, -2500);  // not where the first ended: a move of its own
  });
  const LONG chain = AddPrim([](CAD_FileData& f) {
    f.DrawLine(-3000, 500, -1000, 500);
    f.DrawLine(-1000, 500, -1000, 2500);  // where the first ended: one polyline
  });
  const LONG mixed = AddPrim([](CAD_FileData& f) {
    f.DrawLine(0, 0, 500, 0);
    f.DrawCircle(1500, 1500, 700);
  });
  // Stored as a move onto the end of the line before it: drawn again line by
  // line, it goes on from there.
  const LONG rejoined = AddPrim([](CAD_FileData& f) {
    f.AppendPoint(POINT_DATA | POINT_MOVE, -500, -500);
    f.AppendPoint(POINT_DATA | POINT_LINE, 0, -500);
    f.AppendPoint(POINT_DATA | POINT_MOVE, 0, -500);
    f.AppendPoint(POINT_DATA | POINT_LINE, 0, 0);
  });
  const LONG other = AddPrim([](CAD_FileData& f) { f.DrawLine(100, 100, 200, 300); });
  for (LONG p : {apart, chain, mixed, rejoined, other}) {
    CAD_PrimRec* r = CurFile->PrimAt(p);
    r->Color = p == other ? 6 : 5, r->LStyle = 2, r->Flags |= PRIM_HIDE_PARTNER | PRIM_HIDE_LOW2 | PRIM_DOT_HIDE;
  }
  CAD_FileData* own = CurFile;
  auto points = [](CAD_FileData* f, LONG prim) {
    std::vector<CAD_PointRec> out;
    const CAD_PrimRec* r = f->PrimAt(prim);
    for (LONG i = 0; r && i < r->PointCount; ++i) {
      CAD_PointRec pt{};
      f->GetPointAt(0, r->PointStart + i, &pt);
      out.push_back(pt);
    }
    return out;
  };
  std::vector<std::vector<CAD_PointRec>> before, after;
  for (LONG p : {apart, chain, mixed}) before.push_back(points(own, p));
  std::vector<CAD_PrimRec> copies;
  std::vector<CAD_PrimExtRec> copyExts;
  OnSheet([](HWND, HWND page) {
    script::PressButton(page, 103);
    script::PressButton(page, 109);
  });
  script::OnDialog("PRINT_PREVIEW", [&](HWND preview) {
    CAD_WindowData* w = FileWindowList.FindWindow(PRN_GetWorkWindow());
    CAD_FileData* work = w ? FileWindowList.FindFile(w->GetFileId()) : nullptr;
    for (LONG i = 0; work && i < work->CountPrim(); ++i)
      if (const CAD_PrimRec* r = work->PrimAt(i); r && !(r->Flags & PRIM_DELETE) && r->PointCount > 0) {
        copies.push_back(*r);
        copyExts.emplace_back();
        work->GetPrimExt(i, &copyExts.back());
        after.push_back(points(work, i));
      }
    script::PressButton(preview, IDOK);
  });
  Menu(131);
  ASSERT_EQ(after.size(), 5u);
  // One mapping x' = a x + b for every point, from the two points of the
  // first line (both coordinates change alike).
  const double a = (after[0][1].X - after[0][0].X) / (before[0][1].X - before[0][0].X);
  const double bx = after[0][0].X - a * before[0][0].X, by = after[0][0].Y - a * before[0][0].Y;
  EXPECT_GT(a, 0);
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(after[k].size(), before[k].size());
    for (size_t i = 0; i < before[k].size(); ++i) {
      EXPECT_EQ(after[k][i].Code, before[k][i].Code) << i;
      if (!(before[k][i].Code & POINT_DATA)) continue;
      EXPECT_NEAR(after[k][i].X, a * before[k][i].X + bx, 1e-6) << i;
      EXPECT_NEAR(after[k][i].Y, a * before[k][i].Y + by, 1e-6) << i;
    }
    EXPECT_EQ(copies[k].Color, 5);
    EXPECT_EQ(copies[k].LStyle, 2);
    const uint16_t kept = PRIM_HIDE_PARTNER | PRIM_HIDE_LOW2 | PRIM_DOT_HIDE;
    EXPECT_EQ(copies[k].Flags & (kept | PRIM_HIDE_MYSELF | PRIM_HIDE_LOW | PRIM_HIDE_LOW3), kept);
    EXPECT_FALSE(copies[k].Flags & PRIM_SET_SIZE);
    EXPECT_LE(copies[k].MinX, copies[k].MaxX);
  }
  // The circle's radius scales with its centre.
  EXPECT_NEAR(after[2].back().X, a * before[2].back().X, 1e-6);
  // The rejoined lines: one polyline of three points.
  ASSERT_EQ(after[3].size(), 3u);
  const uint32_t move = POINT_DATA | POINT_MOVE, lineTo = POINT_DATA | POINT_LINE;
  EXPECT_EQ(after[3][0].Code, move);
  EXPECT_EQ(after[3][1].Code, lineTo);
  EXPECT_EQ(after[3][2].Code, lineTo);
  EXPECT_NEAR(after[3][2].Y, by, 1e-6);
  // Copies of lines alike are alike but for their id, points and box; a
  // line of another colour keeps its own.
  for (size_t k : {size_t(1), size_t(3)}) {
    SCOPED_TRACE(k);
    CAD_PrimRec x = copies[k], y = copies[0];
    EXPECT_NE(x.Id, y.Id);
    for (CAD_PrimRec* r : {&x, &y}) r->Id = 0, r->PointStart = r->PointCount = 0, r->MinX = r->MinY = r->MaxX = r->MaxY = 0;
    EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0);
    EXPECT_EQ(std::memcmp(&copyExts[k], &copyExts[0], sizeof copyExts[0]), 0);
  }
  EXPECT_EQ(copies[4].Color, 6);
  // Each box holds its own points.
  for (size_t k = 0; k < copies.size(); ++k)
    for (const CAD_PointRec& p : after[k])
      if (k != 2) {
        EXPECT_LE(copies[k].MinX, p.X) << k;
        EXPECT_GE(copies[k].MaxX + 1, p.X) << k;
        EXPECT_LE(copies[k].MinY, p.Y) << k;
        EXPECT_GE(copies[k].MaxY + 1, p.Y) << k;
      }
}

// Solid-frame printing outlines every prim with a back colour in the frame
// colour for the page; the prims keep their own colour.
TEST_F(PrintSheet, SolidFramesAreOutlinedInTheFrameColourForThePageOnly) {
  const LONG circle = AddCircle(0, 0, 3000);
  const LONG line = AddLine(-9000, -9000, -8000, -9000);
  CAD_PrimRec* c = Current().PrimAt(circle);
  ASSERT_NE(c, nullptr);
  c->Back = 1;
  const uint8_t own = c->Color;
  short red = 0;
  for (int i = 0, n = CLI_CountColor(); i < n && !red; ++i) {
    CAD_ColorStruct k{};
    if (CLI_GetColor(static_cast<LONG>(i), &k) == 0 && k.Red == 255 && k.Green == 0 && k.Blue == 0) red = k.Id;
  }
  ASSERT_GT(red, 0);
  ASSERT_NE(own, red);
  auto redPixels = [this](const std::string& pdf) {
    std::system(("rm -f '" + out_ + "'/r*.png; pdftoppm -r 50 -png '" + pdf + "' '" + out_ + "/r'").c_str());
    return std::atoi(Shell("/usr/bin/python3 -c \"import glob; from PIL import Image; im = Image.open(sorted(glob.glob('" +
                           out_ + "/r*.png'))[0]).convert('RGB'); print(sum(1 for p in im.getdata() if p[0] > 180 and "
                                  "p[1] < 90 and p[2] < 90))\"")
                         .c_str());
  };
  PRN_SetSheetMode(0);
  ASSERT_EQ(PRN_PrintNow(), 1);
  const int plain = redPixels(Pdfs()[0]);
  std::system(("rm -f '" + out_ + "'/*").c_str());
  CLI_SetPrintSolidFrameColor(red);
  PRN_SetSheetMode(0);
  ASSERT_EQ(PRN_PrintNow(), 1);
  const int framed = redPixels(Pdfs()[0]);
  EXPECT_EQ(plain, 0);
  EXPECT_GT(framed, 20);
  EXPECT_EQ(Current().PrimAt(circle)->Color, own);
  EXPECT_NE(Current().PrimAt(line)->Color, red);
}

std::vector<uint8_t> FileBytes() {
  std::ifstream in(PRN_OverridesPath(), std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(PrintSheet, TheOverridesFileKeepsWhatChangedAndFindsItAgain) {
  PRN_RebuildOverrides();
  ASSERT_TRUE(PRN_SaveOverrides());
  EXPECT_EQ(FileBytes(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0}));
  // In the person's own folder (this test's), not the program's that every
  // user and run shares.
  EXPECT_EQ(PRN_OverridesPath(), kernel::ConfigFolder() + "/qzPlugins/tkmdprnt.sys");
  // Mono colour 3: its low byte and its record.
  CLI_SetPrintMonoColor(3);
  ASSERT_TRUE(PRN_SaveOverrides());
  const std::string header =
      Shell("/usr/bin/python3 -c \"import struct; d = open('" + PRN_OverridesPath() +
            "', 'rb').read(); print(len(d), *struct.unpack('<BBHH', d[:6]), struct.unpack('<h', d[16:18])[0])\"");
  EXPECT_EQ(header, "24 3 0 0 0 3\n");
  // A line type's change comes back by its name, with its colour.
  PRN_ClearPluginFlag();
  CLI_SetPrintMonoColor(0);
  const int kind4 = [] {
    for (size_t i = 0; i < PRN_Overrides().lines.size(); ++i)
      if (PRN_Overrides().lines[i].LineType == 4) return static_cast<int>(i);
    return -1;
  }();
  ASSERT_GE(kind4, 0);
  double dashes[4] = {7, 1, 2, 1};
  EXPECT_EQ(CLI_SetPaintLineType(kind4, dashes, 0.7, 3), 1);
  EXPECT_EQ(CLI_SetPaintLineType(99999, dashes, 0.7, 3), 0);
  EXPECT_EQ(CLI_SetPaintLineType(kind4, nullptr, 0.7, 3), 0);
  ASSERT_TRUE(PRN_SaveOverrides());
  EXPECT_EQ(FileBytes().size(), 6u + 124 + 18);
  PRN_ClearPluginFlag();
  PRN_RebuildOverrides();
  const CAD_LStyleStruct l = PRN_Overrides().lines[size_t(kind4)];
  const double pitch = l.Pitch[0], width = l.Thickness, basePitch = PRN_Overrides().baseLines[size_t(kind4)].Pitch[0];
  EXPECT_EQ(pitch, 7);
  EXPECT_EQ(width, 0.7);
  EXPECT_EQ(l.Color, 3);
  // The base record is the project's: the print shows the change as a change.
  EXPECT_NE(basePitch, 7);
}

// A mono colour whose low 8 bits are 0 is written with its record and found again.
TEST_F(PrintSheet, AMonoColourOfId256IsFoundAgainThroughItsRecord) {
  CAD_ColorStruct c{};
  std::strcpy(c.Name, "紫256");
  c.Id = 256, c.Red = 128, c.Green = 0, c.Blue = 128;
  ASSERT_EQ(CLI_SetColor(&c, -1), 0);
  PRN_RebuildOverrides();
  CLI_SetPrintMonoColor(256);
  ASSERT_TRUE(PRN_SaveOverrides());
  const std::vector<uint8_t> bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_NE(bytes[0], 0);
  PRN_ClearPluginFlag();
  CLI_SetPrintMonoColor(0);
  PRN_ClearPluginFlag();
  PRN_RebuildOverrides();
  EXPECT_EQ(PRN_Overrides().mono, 256);
}

// With mono printing chosen on the page, a solid-frame colour is refused.
TEST_F(PrintSheet, MonoPrintingRefusesASolidFrameColour) {
  std::string said;
  int solid = -2;
  OnSheet([&](HWND sheet, HWND) {
    PropSheet_SetCurSel(sheet, nullptr, 1);
    HWND mode = PropSheet_GetCurrentPageHwnd(sheet);
    SendDlgItemMessageA(mode, 1008, LB_SETCURSEL, 1, 0);
    SendMessageA(mode, WM_COMMAND, MAKEWPARAM(1008, LBN_SELCHANGE), 0);
    SendDlgItemMessageA(mode, 1005, LB_SETCURSEL, 2, 0);
    SendMessageA(mode, WM_COMMAND, MAKEWPARAM(1005, LBN_SELCHANGE), 0);
    solid = static_cast<int>(SendDlgItemMessageA(mode, 1005, LB_GETCURSEL, 0, 0));
    script::PressButton(sheet, IDCANCEL);
  });
  Menu(131);
  for (const script::Shown& s : script::History())
    if (s.kind == "messagebox") said = s.text;
  EXPECT_EQ(said, "ﾓﾉｸﾛ印刷が指定されている為、塗潰し枠印刷の色を設定できません");
  EXPECT_EQ(solid, 0);  // back to the remembered "なし"
}

TEST(PrintOverridesFile, CountsPastTheEndAreNoFileAndTheCorpusReplays) {
  const uint8_t past[6] = {0, 0, 5, 0, 0, 0};
  PRN_SavedOverrides saved;
  EXPECT_FALSE(PRN_ParseOverrides(past, sizeof past, &saved));
  const uint8_t empty[6] = {0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(PRN_ParseOverrides(empty, sizeof empty, &saved));
  std::string dir = std::string(TEKUMA_SOURCE_DIR) + "/core/io/tests/corpus/tkmdprnt";
  EXPECT_EQ(fuzz::CheckCorpus(dir, prnfile_fuzz::FuzzOne, 3000), "");
}

}  // namespace

namespace {

TEST(PrintSample, TheLineTypeSampleDrawsWholePatternsAndCutsAtTheEnd) {
  CAD_LStyleStruct l{};
  l.LineType = 1;
  EXPECT_EQ(PRN_SampleDashes(l, 300), (std::vector<std::pair<int, int>>{{0, 300}}));
  // Two values 2 and 1: 120 / 3 = 40 patterns, at most 15, 20 pixels each.
  l.LineType = 2;
  l.Pitch[0] = 2, l.Pitch[1] = 1;
  const auto d = PRN_SampleDashes(l, 300);
  ASSERT_GE(d.size(), 15u);
  EXPECT_EQ(d[0], (std::pair<int, int>{0, 13}));
  EXPECT_EQ(d[1], (std::pair<int, int>{19, 32}));
  for (const auto& r : d) EXPECT_LE(r.second, 300);
  // Over 290 pixels a pattern is 18: the dash from 288 is cut at the end.
  EXPECT_EQ(PRN_SampleDashes(l, 290).back(), (std::pair<int, int>{288, 290}));
  // Four values summing to 60: two patterns of 150 pixels.
  l.LineType = 4;
  l.Pitch[0] = 30, l.Pitch[1] = 10, l.Pitch[2] = 10, l.Pitch[3] = 10;
  EXPECT_EQ(PRN_SampleDashes(l, 300),
            (std::vector<std::pair<int, int>>{{0, 75}, {100, 125}, {150, 225}, {250, 275}}));
  // A sum of 0 or less draws nothing.
  l.Pitch[0] = l.Pitch[1] = l.Pitch[2] = l.Pitch[3] = 0;
  EXPECT_TRUE(PRN_SampleDashes(l, 300).empty());
  l.LineType = 6;
  EXPECT_TRUE(PRN_SampleDashes(l, 300).empty());
}

}  // namespace
