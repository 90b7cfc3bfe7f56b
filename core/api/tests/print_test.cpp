// Printing through the virtual printer, read back by poppler and Pillow; the
// print sheet and the direct print over the print command's settings; the
// calls that need a window, without one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/api/grid.h"
#include "core/api/print.h"
#include "core/api/windows.h"
#include "core/classlib/dialog.h"
#include "core/classlib/printer.h"
#include "core/commands/tests/viewfixture.h"
#include "core/io/print.h"
#include "platform/gdi/printer.h"
#include "platform/gdi/tests/shell.h"
#include "platform/kernel/paths.h"
#include "platform/user/propsheet.h"
#include "platform/user/script.h"

namespace {

class Printing : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    cmdtest::ViewTest::SetUp();
    char tmpl[] = "/tmp/tekuma-print-XXXXXX";
    out_ = mkdtemp(tmpl);
    TekumaSetPrintFolder(out_.c_str());
    PRN_ResetSettings();
    script::Reset();
  }
  void TearDown() override {
    TekumaSetPrintFolder(nullptr);
    CLI_SetPrintInfo(nullptr, nullptr, nullptr, nullptr);
    std::system(("rm -rf '" + out_ + "'").c_str());
    cmdtest::ViewTest::TearDown();
  }
  // How many PDF documents the printer wrote.
  int Documents() { return std::atoi(Shell("ls '" + out_ + "' | grep -c '\\.pdf$'").c_str()); }
  // Whether a document was printed since the last look (the folder is emptied).
  bool Printed() {
    const bool one = Documents() == 1;
    std::system(("rm -f '" + out_ + "'/*").c_str());
    return one;
  }
  // The dark pixels of the printed page at 30 dpi, left half and right half.
  std::pair<int, int> Dark(const std::string& pdf) {
    std::system(("pdftoppm -r 30 -png '" + pdf + "' '" + out_ + "/page'").c_str());
    const std::string seen =
        Shell("/usr/bin/python3 -c \"import glob; from PIL import Image; im = Image.open(sorted(glob.glob('" + out_ +
               "/page*.png'))[0]).convert('L'); w, h = im.size; px = im.load(); "
               "print(sum(1 for x in range(w // 2) for y in range(h) if px[x, y] < 128), "
               "sum(1 for x in range(w // 2, w) for y in range(h) if px[x, y] < 128))\"");
    int left = -1, right = -1;
    std::sscanf(seen.c_str(), "%d %d", &left, &right);
    return {left, right};
  }
  // The box of the dark pixels of the printed page and the page's size, in
  // millimetres: x0, y0, x1, y1 (y down from the top), width, length.
  std::vector<double> DarkBox(const std::string& pdf) {
    std::system(("rm -f '" + out_ + "'/box*.png; pdftoppm -r 100 -png '" + pdf + "' '" + out_ + "/box'").c_str());
    const std::string seen =
        Shell("/usr/bin/python3 -c \"import glob; from PIL import Image; im = Image.open(sorted(glob.glob('" + out_ +
               "/box*.png'))[0]).convert('L'); w, h = im.size; b = im.point(lambda v: 255 if v < 128 else 0).getbbox() "
               "or (0, 0, 0, 0); print(*[v * 25.4 / 100 for v in (*b, w, h)])\"");
    std::vector<double> v(6, -1);
    std::sscanf(seen.c_str(), "%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    return v;
  }
  std::string out_;
};

TEST_F(Printing, TheCurrentWindowPrintsAPageThatShowsTheDrawing) {
  // An empty sheet first: the page has nothing dark on it.
  const LONG id = view_->m_windowId;
  ASSERT_EQ(PRN_PrintCurrentWindow(id, id), 0);
  const std::string blank = TekumaLastPrintedFile();
  ASSERT_FALSE(blank.empty());
  EXPECT_EQ(Dark(blank).first + Dark(blank).second, 0);
  std::system(("rm -f '" + out_ + "'/*").c_str());
  // A line across the sheet and a print-information text in the top-left corner.
  CAD_LayerRec layer{};
  CurWindow->GetLayer(&layer, CurWindow->GetDrawLayerIdx());
  const double sx = layer.Scale, w = layer.Width / 2, l = layer.Length / 2;
  AddLine(-w * 0.8 * sx, -l * 0.8 * sx, w * 0.8 * sx, l * 0.8 * sx);
  char face[] = "ＭＳ ゴシック", info[] = "TOPLEFT";
  CLI_SetPrintInfoFont(face, 5, 0);
  CLI_SetPrintInfo(info, nullptr, nullptr, nullptr);
  ASSERT_EQ(PRN_PrintCurrentWindow(id, id), 0);
  EXPECT_EQ(PRN_GetWorkWindow(), -1);
  const std::string pdf = TekumaLastPrintedFile();
  const std::pair<int, int> dark = Dark(pdf);
  EXPECT_GT(dark.first, 10) << pdf;
  EXPECT_GT(dark.second, 10) << pdf;
  EXPECT_EQ(PRN_PrintCurrentWindow(999999, 999999), -1);
}

// A window that presses the stop dialog's button when its message comes.
LRESULT CALLBACK Stopper(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 7) {
    HWND stop = PRN_StopDialog().Hwnd();
    if (stop)
      SendMessageA(stop, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(stop, IDCANCEL)));
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

TEST_F(Printing, TheStopDialogIsOpenWhileAPagePrintsAndItsButtonStopsTheJob) {
  const LONG id = view_->m_windowId;
  AddLine(0, 0, 5000, 5000);
  WNDCLASSA wc{};
  wc.lpfnWndProc = Stopper;
  wc.lpszClassName = "PrintStopper";
  RegisterClassA(&wc);
  HWND stopper = CreateWindowExA(0, "PrintStopper", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(stopper, nullptr);
  PostMessageA(stopper, WM_USER + 7, 0, 0);
  EXPECT_EQ(PRN_PrintCurrentWindow(id, id), -1);
  EXPECT_EQ(Documents(), 0);
  EXPECT_EQ(PRN_StopDialog().Hwnd(), nullptr);  // closed again
  // Without the printing message there is no dialog to stop the job.
  CLI_SetPrintingMessage(0);
  PostMessageA(stopper, WM_USER + 7, 0, 0);
  EXPECT_EQ(PRN_PrintCurrentWindow(id, id), 0);
  EXPECT_EQ(Documents(), 1);
  CLI_SetPrintingMessage(1);
  DestroyWindow(stopper);
}

TEST_F(Printing, ThePrintInformationSitsInItsCorner) {
  const LONG id = view_->m_windowId;
  char face[] = "ＭＳ ゴシック", info[] = "WWWWWWWWWW";
  CLI_SetPrintInfoFont(face, 4, 0);
  struct Case {
    int corner;
    bool left;
  } const cases[] = {{0, true}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.corner);
    char* t[4] = {nullptr, nullptr, nullptr, nullptr};
    t[c.corner] = info;
    CLI_SetPrintInfo(t[0], t[1], t[2], t[3]);
    ASSERT_EQ(PRN_PrintCurrentWindow(id, id), 0);
    const std::pair<int, int> dark = Dark(TekumaLastPrintedFile());
    EXPECT_GT(c.left ? dark.first : dark.second, 5);
    EXPECT_EQ(c.left ? dark.second : dark.first, 0);
    std::system(("rm -f '" + out_ + "'/*").c_str());
  }
}

TEST_F(Printing, TheSheetAndTheDirectPrintFollowTheSettings) {
  // Both pages for mode 1; no reference project, so no reference printing.
  bool twoPages = false;
  script::OnDialog("印刷", [&](HWND sheet) {
    twoPages = PropSheet_IndexToHwnd(sheet, 1) != nullptr;
    script::PressButton(sheet, IDOK);
  });
  CLI_PrintExec(1, 4, 1, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(PRN_GetSettings().Range, 4);
  EXPECT_EQ(PRN_GetSettings().KeepScale, 1);
  EXPECT_EQ(PRN_GetSettings().PrintRefer, 0);
  EXPECT_TRUE(twoPages);
  EXPECT_TRUE(Printed());
  // Mode 2: the range page only; a cancelled sheet prints nothing.
  script::Reset();
  bool onePage = false;
  script::OnDialog("印刷", [&](HWND sheet) {
    onePage = PropSheet_IndexToHwnd(sheet, 1) == nullptr;
    script::PressButton(sheet, IDCANCEL);
  });
  CLI_PrintDialog(2);
  EXPECT_TRUE(onePage);
  EXPECT_FALSE(Printed());
  // Ranges 1 and 2 leave the keep-scale flag; range 2 keeps its position.
  CLI_PrintExec(2, 2, 0, 0, 5.0, 6.0, 0, 0, 1);
  EXPECT_EQ(PRN_GetSettings().KeepScale, 1);
  double x = 0, y = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(PrintCom.GetFrameCentre(&x, &y), 1);
  EXPECT_EQ(x, 5.0);
  EXPECT_EQ(PRN_GetSettings().Mode, 1);  // back to both pages after a print
  EXPECT_TRUE(Printed());
  CLI_PrintExec(1, 5, 0, 0, -100, -100, 100, 100, 1);
  EXPECT_EQ(PRN_GetSettings().KeepScale, 0);
  ASSERT_EQ(PrintCom.GetRange(&x, &y, &x2, &y2), 1);
  EXPECT_EQ(x2, 100);
  EXPECT_TRUE(Printed());
  // Refused: modes other than 1 and 2, ranges other than 1 to 5.
  script::Reset();
  for (int bad : {0, 3}) {
    CLI_PrintDialog(bad);
    CLI_PrintExec(bad, 1, 0, 0, 0, 0, 0, 0, 0);
    CLI_PrintExec(1, bad == 0 ? 0 : 6, 0, 0, 0, 0, 0, 0, 1);
  }
  EXPECT_TRUE(script::History().empty());
  EXPECT_FALSE(Printed());
  // A direct print of a moved frame that was never placed says so.
  PRN_ResetSettings();
  PRN_SetSheetMode(0);
  PRN_SetRangeOptions(2, 0, 0);
  EXPECT_EQ(PRN_PrintNow(), 0);
  ASSERT_FALSE(script::History().empty());
  EXPECT_EQ(script::History().back().text, "印刷する用紙枠が指定されていません");
  PRN_SetRangeOptions(5, 0, 0);
  EXPECT_EQ(PRN_PrintNow(), 0);
  EXPECT_EQ(script::History().back().text, "印刷する範囲が指定されていません");
  EXPECT_EQ(PRN_GetSettings().Mode, 0);  // a refused direct print leaves the mode
  EXPECT_FALSE(Printed());
}

TEST_F(Printing, AFittedRangeFillsThePageAndAKeptScaleDoesNot) {
  AddLine(0, 0, 1000, 1000);  // a short line
  PRN_SetRangeOptions(PRN_RANGE_ALL, 0, 0);
  ASSERT_EQ(PRN_PrintNow(), 1);
  const std::pair<int, int> fitted = Dark(TekumaLastPrintedFile());
  std::system(("rm -f '" + out_ + "'/*").c_str());
  PRN_SetRangeOptions(PRN_RANGE_ALL, 1, 0);
  ASSERT_EQ(PRN_PrintNow(), 1);
  const std::pair<int, int> kept = Dark(TekumaLastPrintedFile());
  // Fitted, the line crosses the page; at scale it is a small mark.
  EXPECT_GT(fitted.first, 0);
  EXPECT_GT(fitted.second, 0);
  EXPECT_GT(fitted.first + fitted.second, 3 * (kept.first + kept.second));
}

// The print information's size is a print size: millimetres on the paper.
TEST_F(Printing, ThePrintInformationSizeIsMillimetresOnThePaper) {
  const LONG id = view_->m_windowId;
  char face[] = "ＭＳ ゴシック", info[] = "HH";
  for (int size : {4, 12}) {
    SCOPED_TRACE(size);
    CLI_SetPrintInfoFont(face, size, 0);
    CLI_SetPrintInfo(info, nullptr, nullptr, nullptr);
    ASSERT_EQ(PRN_PrintCurrentWindow(id, id), 0);
    const std::vector<double> b = DarkBox(TekumaLastPrintedFile());
    // A capital stands between half and the whole of the font's height.
    const double tall = b[3] - b[1];
    EXPECT_GT(tall, size * 0.5);
    EXPECT_LT(tall, size * 1.02);
    // In the top-left corner of the printable area, 1/6 inch in from the edges.
    EXPECT_NEAR(b[0], 25.4 / 6, 1.5);
    EXPECT_NEAR(b[1], 25.4 / 6, size * 0.4);
    std::system(("rm -f '" + out_ + "'/*").c_str());
  }
}

// A fitted range fills the paper less a twentieth, by the side that needs
// the most shrinking, centred; kept at scale it prints at the sheet's size.
TEST_F(Printing, AFittedRangeTakesThePaperLessAMarginAndIsCentred) {
  CAD_LayerRec layer{};
  CurWindow->GetLayer(&layer, CurWindow->GetDrawLayerIdx());
  const double s = layer.Scale;
  auto ClearPrims = [this] {
    for (LONG p : LivePrims()) Current().DeletePrim(p);
  };
  struct Case {
    const char* name;
    double halfW, halfL;  // the range, millimetres on the sheet
    bool alongLength;     // the line runs along the paper's length
  } const cases[] = {{"tall", 10, 100, true}, {"wide", 100, 10, false}, {"small and tall", 1, 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPrims();
    if (c.alongLength)
      AddLine(0, -c.halfL * s, 0, c.halfL * s);
    else
      AddLine(-c.halfW * s, 0, c.halfW * s, 0);
    PRN_SetRange(-c.halfW * s, -c.halfL * s, c.halfW * s, c.halfL * s);
    PRN_SetRangeOptions(PRN_RANGE_RECT, 0, 0);
    ASSERT_EQ(PRN_PrintNow(), 1);
    const std::vector<double> b = DarkBox(TekumaLastPrintedFile());
    const double paper = c.alongLength ? b[5] : b[4];
    const double printed = c.alongLength ? b[3] - b[1] : b[2] - b[0];
    EXPECT_NEAR(printed, paper / 1.05, 0.8);
    EXPECT_NEAR((b[0] + b[2]) / 2, b[4] / 2, 0.8);
    EXPECT_NEAR((b[1] + b[3]) / 2, b[5] / 2, 0.8);
    std::system(("rm -f '" + out_ + "'/*").c_str());
  }
  // Kept at scale: the tall line is its 200 mm on the sheet.
  ClearPrims();
  AddLine(0, -100 * s, 0, 100 * s);
  PRN_SetRangeOptions(PRN_RANGE_RECT, 1, 0);
  ASSERT_EQ(PRN_PrintNow(), 1);
  const std::vector<double> b = DarkBox(TekumaLastPrintedFile());
  EXPECT_NEAR(b[3] - b[1], 200, 0.8);
}

// All data of an empty drawing: the paper frame is printed, with its
// print information.
TEST_F(Printing, AllDataOfAnEmptyDrawingPrintsThePaperFrame) {
  char face[] = "ＭＳ ゴシック", info[] = "EMPTY";
  CLI_SetPrintInfoFont(face, 5, 0);
  CLI_SetPrintInfo(nullptr, nullptr, nullptr, info);
  PRN_SetRangeOptions(PRN_RANGE_ALL, 0, 0);
  ASSERT_EQ(PRN_PrintNow(), 1);
  const std::pair<int, int> dark = Dark(TekumaLastPrintedFile());
  EXPECT_EQ(dark.first, 0);
  EXPECT_GT(dark.second, 0);
}

TEST_F(Printing, ThePrinterSetUpDialogAnswersAsItsScriptDoes) {
  for (bool ok : {true, false}) {
    script::OnPrintDialog([ok](DEVMODEA&, PRINTDLGA&) { return ok; });
    EXPECT_EQ(CLI_PrinterSelectDialog(nullptr) != 0, ok);
  }
}

TEST_F(Printing, ThePrinterTakesOrientationAndADeviceSetUp) {
  EXPECT_EQ(CLI_SetPrinterOrientation(2), 1);
  EXPECT_EQ(Printer.Query(DM_ORIENTATION), 2);
  EXPECT_EQ(CLI_SetPrinterOrientation(1), 1);
  EXPECT_EQ(CLI_SetPrinterOrientation(3), 0);
  EXPECT_EQ(Printer.Query(DM_ORIENTATION), 1);
  // Device names whose texts lie apart from their header, and a device mode
  // that claims driver bytes it does not hand over.
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmDriverExtra = 40;
  mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
  mode.dmOrientation = DMORIENT_LANDSCAPE;
  mode.dmPaperSize = DMPAPER_A3;
  std::strcpy(reinterpret_cast<char*>(mode.dmDeviceName), Printer.DeviceName());
  std::vector<char> names(200, 0);
  DEVNAMES* dn = reinterpret_cast<DEVNAMES*>(names.data());
  dn->wDriverOffset = 40;
  dn->wDeviceOffset = 80;
  dn->wOutputOffset = 150;
  std::strcpy(names.data() + 40, "winspool");
  std::strcpy(names.data() + 80, Printer.DeviceName());
  std::strcpy(names.data() + 150, "FILE:");
  const std::string device = Printer.DeviceName();
  EXPECT_EQ(CLI_SettingPrinterMode(&mode, dn), 1);
  EXPECT_EQ(std::string(Printer.DeviceName()), device);
  EXPECT_EQ(Printer.Query(DM_ORIENTATION), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Printer.Query(DM_PAPERSIZE), DMPAPER_A3);
  CLI_SetPrinterOrientation(1);
}

TEST_F(Printing, PictureOutputGivesTheWindowItsSizeBackAndRefusesAnOversizedMetafile) {
  AddLine(0, 0, 2000, 1000);
  const LONG width = CurWindow->m_clientWidth, height = CurWindow->m_clientHeight;
  std::string bmp = winpath::ToWindows(out_ + "/a.bmp");
  ASSERT_EQ(CLI_SaveBitmap(&bmp[0], 64, 48, 24), 0);
  EXPECT_EQ(CurWindow->m_clientWidth, width);
  EXPECT_EQ(CurWindow->m_clientHeight, height);
  // 16-bit coordinates cannot frame a drawing this far apart: no file.
  AddLine(0, 0, 1e9, 1e9);
  std::string wmf = winpath::ToWindows(out_ + "/big.wmf");
  EXPECT_EQ(CLI_SaveMetaFile(&wmf[0]), -1);
  EXPECT_FALSE(std::ifstream(out_ + "/big.wmf").good());
}

TEST_F(Printing, ClearingMarkersAtAPointTakesOnlyLiveOnes) {
  ASSERT_EQ(CLI_SetGridMarker(3, 10, 10, 1, 0), 0);
  ASSERT_EQ(CLI_SetGridMarker(4, 10, 10, 1, 0), 1);
  ASSERT_EQ(CLI_SetGridMarker(5, 30, 30, 1, 0), 2);
  EXPECT_EQ(CLI_ClearGridMarker(10.0, 10.0), 0);  // the first
  EXPECT_EQ(CLI_ClearGridMarker(10.0, 10.0), 0);  // then the second
  char kind = 9;
  double x, y, size;
  char text[49];
  int pick;
  ASSERT_EQ(CLI_GetGridMarker(1, &kind, &x, &y, &size, text, &pick), 0);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(CLI_ClearGridMarker(10.0, 10.0), -1);  // nothing live is left there
  // A query still finds the cleared entry and reports it.
  EXPECT_EQ(CLI_GetGridMarker(10.0, 10.0, &kind, &x, &y, &size, text, &pick), 0);
  CLI_ClearGridMarker();
}

// The calls that need a current window, called without one.
TEST_F(Printing, CallsThatNeedAWindowDoNothingWithoutOne) {
  FileWindowList.SetCurWindow(999999);
  ASSERT_EQ(CurWindow, nullptr);
  CLI_StartPrint();
  CLI_EndPrint();
  CLI_PaintAll();
  CLI_SetWysiwygMode(1);
  CLI_SetHiddenMode(1);
  CLI_SetPrintTextAngle(1);
  CLI_SetPrintCircleMode(1);
  EXPECT_EQ(CLI_GetWysiwygMode(), 0);
  EXPECT_EQ(CLI_GetHiddenMode(), 0);
  EXPECT_EQ(PRN_PrintNow(), 0);
  Current();
  EXPECT_EQ(CurWindow->IsPrinting(), 0);
  CLI_StartPrint();
  EXPECT_EQ(CurWindow->IsPrinting(), 1);
  CLI_EndPrint();
  EXPECT_EQ(CurWindow->IsPrinting(), 0);
}

}  // namespace
