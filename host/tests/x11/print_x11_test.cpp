// Printing as a person does it: the File menu's print entry opens the print
// sheet, its OK prints the drawing to the PDF printer and ends the command;
// the sheet's preview shows the work project and prints from it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/io/print.h"
#include "core/api/planlayer.h"
#include "core/database/windowdata.h"
#include "core/api/styles.h"
#include "core/shell/toolbars.h"
#include "platform/user/controls.h"
#include "platform/user/propsheet.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/api/shellsvc.h"
#include "platform/kernel/paths.h"
#include <cmath>
#include "core/shell/folders.h"
#include "core/shell/statusbar.h"
#include "core/shell/globals.h"
#include "core/shell/frames.h"
#include "platform/kernel/profile.h"
#include "platform/user/script.h"
#include "core/shell/shellcontrol.h"
#include "platform/base/encoding.h"
#include "core/io/printoverrides.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "core/classlib/printer.h"
#include "platform/gdi/printer.h"
#include "platform/user/presenter.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

// The folder a test's prints go to, made and set as the print folder.
std::string PrintFolder(Session& s) {
  const std::string out = s.Dir() + "/pdf";
  EXPECT_EQ(system(("mkdir -p '" + out + "'").c_str()), 0);
  TekumaSetPrintFolder(out.c_str());
  return out;
}

// The line the prints are measured by, drawn from the menu.
bool DrawTheLine(Session& s) { return DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}); }

bool SheetShown() {
  HWND sheet = FindWindowA(nullptr, "印刷");
  return sheet && IsWindowVisible(sheet);
}

void PrintsThroughTheSheet(Session& s) {
  const std::string out = PrintFolder(s);
  EXPECT_TRUE(DrawTheLine(s));
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "印刷");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  EXPECT_TRUE(s.Run({Step{"menu 印刷", [clicks] { return clicks; }, SheetShown},
                     ButtonStep(s, "印刷", "OK", [&out] { return PdfsIn(out) == 1 && !SheetShown(); })}));
  EXPECT_EQ(PdfsIn(out), 1);
  EXPECT_EQ(ShellControl.m_lastCommand, 131);
  TekumaSetPrintFolder(nullptr);
}

TEST(X11Print, TheFileMenuPrintsThroughThePrintSheet) { InChild("print", false, PrintsThroughTheSheet); }

// The control `id` anywhere under the shown window titled `title`.
HWND ControlOf(const char* title, int id) {
  HWND top = FindWindowA(nullptr, title);
  if (!top || !IsWindowVisible(top)) return nullptr;
  std::vector<HWND> open{top};
  while (!open.empty()) {
    HWND h = open.back();
    open.pop_back();
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (GetDlgCtrlID(c) == id && IsWindowVisible(c)) return c;
      open.push_back(c);
    }
  }
  return nullptr;
}

// A click on the control `id` of the window titled `title` (on a page of a
// sheet too).
Step ControlStep(const char* title, int id, std::function<bool()> done, const std::string& then = "") {
  const std::string t = title;
  auto commands = [t, id, then]() -> std::string {
    HWND top = FindWindowA(nullptr, t.c_str());
    HWND c = ControlOf(t.c_str(), id);
    if (!c) return "";
    RECT r, wr;
    GetWindowRect(c, &r);
    GetWindowRect(top, &wr);
    RECT a = present::ShownArea(top);
    const long x = (r.left + r.right) / 2 - wr.left - a.left, y = (r.top + r.bottom) / 2 - wr.top - a.top;
    return ShownWindow(t, "B") + "xdotool mousemove --window $B " + N(x) + " " + N(y) + " sleep 0.2 click 1" +
           (then.empty() ? "" : " " + then);
  };
  return Step{"click " + std::to_string(id) + " of " + enc::Cp932ToUtf8(t), commands, std::move(done)};
}

// The whole drawing through the sheet's preview: the preview shows a work
// project of its own, its print button prints it fitted on A4 and ends the
// command; nothing of the work project stays.
void PrintsFromThePreview(Session& s) {
  const std::string out = PrintFolder(s);
  EXPECT_TRUE(DrawTheLine(s));
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "印刷");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  auto previewShown = [] {
    HWND p = FindWindowA(nullptr, "印刷プレビュー");
    return p && IsWindowVisible(p);
  };
  LONG work = -1;
  auto checked = [] {
    HWND b = ControlOf("印刷", 103);
    return b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  EXPECT_TRUE(s.Run({Step{"menu 印刷", [clicks] { return clicks; }, SheetShown}, ControlStep("印刷", 103, checked),
                     ControlStep("印刷", 109,
                                 [&] {
                                   if (!previewShown()) return false;
                                   work = PRN_GetWorkWindow();
                                   return true;
                                 }),
                     ControlStep("印刷プレビュー", IDOK, [&out, previewShown] {
                       return PdfsIn(out) == 1 && !previewShown() && !SheetShown();
                     })}));
  EXPECT_GT(work, 0);
  EXPECT_EQ(PRN_GetWorkWindow(), -1);
  EXPECT_EQ(ShellControl.m_lastCommand, 131);
  ASSERT_EQ(PdfsIn(out), 1);
  const std::string pdf = CommandOutput("ls '" + out + "'/*.pdf | head -1");
  const std::string file = pdf.substr(0, pdf.find('\n'));
  EXPECT_EQ(CommandOutput("pdfinfo '" + file + "' | awk '/^Pages:/ {print $2}'"), "1\n");
  // Fitted: the line's width is the A4 paper's over 1.05.
  const std::string seen =
      CommandOutput("pdftoppm -r 100 -png '" + file + "' '" + out +
                    "/m' && /usr/bin/python3 -c \"import glob; "
                    "from PIL import Image; im = Image.open(sorted(glob.glob('" +
                    out +
                    "/m*.png'))[0]).convert('L'); w, h = im.size; px = im.load(); xs = [x for x in range(w) "
                    "for y in range(h) if px[x, y] < 200] or [0]; print((max(xs) + 1 - min(xs)) * 25.4 / 100)\"");
  EXPECT_NEAR(std::atof(seen.c_str()), 210 / 1.05, 1.5) << seen;
  TekumaSetPrintFolder(nullptr);
}

TEST(X11Print, ThePreviewOfTheSheetPrintsTheWorkProject) { InChild("printpreview", false, PrintsFromThePreview); }

}  // namespace

namespace {

// The first PDF of the folder, "" when none.
std::string PdfIn(const std::string& dir) {
  const std::string pdf = CommandOutput("ls '" + dir + "'/*.pdf 2>/dev/null | head -1");
  return pdf.substr(0, pdf.find('\n'));
}

// The page of a PDF in millimetres and where its ink lies on it (left, top,
// right, bottom, from the page's top left corner), rendered at 100 dpi.
struct Inked {
  double w = 0, h = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
};
Inked InkOf(const std::string& pdf, const std::string& dir) {
  Inked k;
  const std::string out =
      CommandOutput("rm -f '" + dir + "'/ink*.png; pdftoppm -r 100 -f 1 -l 1 -png '" + pdf + "' '" + dir +
                    "/ink' && /usr/bin/python3 -c \"import glob; from PIL import Image; "
                    "im = Image.open(sorted(glob.glob('" +
                    dir +
                    "/ink*.png'))[0]).convert('L'); "
                    "w, h = im.size; box = im.point(lambda v: 255 if v < 200 else 0).getbbox(); "
                    "mm = 25.4 / 100; print(w * mm, h * mm, *(v * mm for v in (box or (0, 0, 0, 0))), "
                    "1 if box else 0)\"");
  int any = 0;
  if (std::sscanf(out.c_str(), "%lf %lf %lf %lf %lf %lf %d", &k.w, &k.h, &k.x0, &k.y0, &k.x1, &k.y1, &any) == 7)
    k.any = any != 0;
  return k;
}

std::string StatusError() {
  CPromptStatusBar* bar = APP_GetStatusBar();
  return bar ? bar->GetPaneText(1) : std::string();
}

HWND Top(const char* title) {
  HWND h = FindWindowA(nullptr, title);
  return h && IsWindowVisible(h) ? h : nullptr;
}

std::string TextOf(HWND dialog, int id) {
  char text[256] = "";
  if (dialog) GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

const char kSetup[] = "プリンタの設定";

// The sheet's printer set-up button opens the printer's dialog on the
// screen: cancelled, nothing changes; A3 landscape chosen there is what the
// sheet shows, what the settings file keeps and the paper the PDF has.
void ChoosesThePaperAndOrientation(Session& s) {
  const std::string out = PrintFolder(s);
  EXPECT_TRUE(DrawTheLine(s));
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "印刷");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  auto paperShown = [](const char* paper, const char* orient) {
    return [paper, orient] {
      HWND page = ControlOf("印刷", 201) ? GetParent(ControlOf("印刷", 201)) : nullptr;
      return !Top(kSetup) && TextOf(page, 201).find(paper) == 0 && TextOf(page, 202) == orient;
    };
  };
  auto landscapeChecked = [] {
    HWND b = Top(kSetup) ? GetDlgItem(Top(kSetup), 1104) : nullptr;
    return b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  auto a3Chosen = [] {
    HWND c = Top(kSetup) ? GetDlgItem(Top(kSetup), 1102) : nullptr;
    char text[64] = "";
    if (c) GetWindowTextA(c, text, sizeof text);
    return std::string(text) == "A3";
  };
  EXPECT_TRUE(s.Run(
      {Step{"menu 印刷", [clicks] { return clicks; }, SheetShown},
       ControlStep("印刷", 108, [] { return Top(kSetup) != nullptr; }),
       ClickControlStep(kSetup, 1104, landscapeChecked), ClickControlStep(kSetup, IDCANCEL, paperShown("A4", "縦")),
       ControlStep("印刷", 108, [] { return Top(kSetup) != nullptr; }),
       Step{"A3 from the paper list", [] { return ShownWindow(kSetup, "D", true) + "xdotool key Down"; }, a3Chosen},
       ClickControlStep(kSetup, 1104, landscapeChecked), ClickControlStep(kSetup, IDOK, paperShown("A3", "横")),
       ButtonStep(s, "印刷", "OK", [&out] { return PdfsIn(out) == 1 && !SheetShown(); })}));
  char orient[16] = "";
  GetPrivateProfileStringA("Printer", "Orient", "", orient, sizeof orient, APP_SettingsPath().c_str());
  EXPECT_STREQ(orient, "横");
  ASSERT_EQ(PdfsIn(out), 1);
  const Inked k = InkOf(PdfIn(out), out);
  EXPECT_NEAR(k.w, 420, 1.5);
  EXPECT_NEAR(k.h, 297, 1.5);
  EXPECT_TRUE(k.any);
  TekumaSetPrintFolder(nullptr);
}

TEST(X11Print, ThePrinterSetUpChoosesThePaperAndOrientation) {
  InChild("printsetup", false, ChoosesThePaperAndOrientation);
}

// A range picked in the drawing with the mouse: the sheet comes back, and
// the page holds the range fitted into it, centred, without what lies
// outside it.
void PrintsAPickedRange(Session& s) {
  const std::string out = PrintFolder(s);
  EXPECT_TRUE(DrawTheLine(s));
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "印刷");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  auto checked = [] {
    HWND b = ControlOf("印刷", 105);
    return b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED && IsWindowEnabled(ControlOf("印刷", 110));
  };
  EXPECT_TRUE(s.Run({Step{"menu 印刷", [clicks] { return clicks; }, SheetShown}, ControlStep("印刷", 105, checked),
                     ControlStep("印刷", 110, [] { return !SheetShown() && PrintCom.Count() == 0; }),
                     ClicksInView(s, "the first corner", {{100, 320}}, [] { return PrintCom.Count() == 1; }),
                     ClicksInView(s, "the second corner", {{440, 120}}, SheetShown),
                     ButtonStep(s, "印刷", "OK", [&out] { return PdfsIn(out) == 1 && !SheetShown(); })}));
  ASSERT_EQ(PdfsIn(out), 1);
  const Inked k = InkOf(PdfIn(out), out);
  // 340 x 200 pixels fitted into A4 with a twentieth to spare: the range's
  // width is 200 mm, the line's 300 of its 340 pixels.
  EXPECT_NEAR(k.x1 - k.x0, 200.0 * 300 / 340, 2);
  EXPECT_NEAR(k.y1 - k.y0, 200.0 * 160 / 340, 2);
  EXPECT_NEAR((k.x0 + k.x1) / 2, 105, 2);
  EXPECT_NEAR((k.y0 + k.y1) / 2, 148.5, 2);
  TekumaSetPrintFolder(nullptr);
}

TEST(X11Print, ARangePickedWithTheMouseFillsThePage) { InChild("printrange", false, PrintsAPickedRange); }

// The preview's scale field and position correction, with odd inputs: a
// scale below 1, an endless or absurd one are refused and the field shows
// the scale in force; a doubled scale halves the image and four presses of
// → move it 40 mm to the right on the printed page.
void ScalesAndMovesInThePreview(Session& s) {
  const std::string out = PrintFolder(s);
  EXPECT_TRUE(DrawTheLine(s));
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "印刷");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  const char* preview = "印刷プレビュー";
  const char* adjust = "印刷位置の補正";
  auto checked = [] {
    HWND b = ControlOf("印刷", 103);
    return b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  // The scale the preview opened with, fitted to the paper.
  std::string first;
  std::vector<Step> steps{Step{"menu 印刷", [clicks] { return clicks; }, SheetShown}, ControlStep("印刷", 103, checked),
                          ControlStep("印刷", 109, [&] {
                            if (!Top(preview)) return false;
                            first = TextOf(Top(preview), 212);
                            return std::atof(first.c_str()) > 0;
                          })};
  // Typed into the field, then the focus leaves it with Tab.
  auto typed = [&](std::function<std::string()> text, std::function<bool()> done) {
    return Step{"a scale",
                [text, preview] {
                  HWND d = Top(preview);
                  return ControlClick(
                      d, preview, 212, 6, 6,
                      "key ctrl+a BackSpace type --delay 30 '" + text() + "'; sleep 0.2; xdotool key Tab");
                },
                std::move(done)};
  };
  auto showsFirst = [&] { return Top(preview) && TextOf(Top(preview), 212) == first; };
  auto doubled = [&first] {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::atof(first.c_str()) * 2);
    return std::string(text);
  };
  for (const char* odd : {"0.5", "inf", " -3", "1e300", "abc"})
    steps.push_back(typed([odd] { return std::string(odd); }, showsFirst));
  steps.push_back(
      typed(doubled, [&] { return std::fabs(PRN_GetRun().printScale - std::atof(first.c_str()) * 2) < 0.01; }));
  steps.push_back(ClickControlStep(preview, 213, [adjust] { return Top(adjust) != nullptr; }));
  // A move beyond the paper's reach is refused and the step in force shown again.
  steps.push_back(Step{
      "step 1e300",
      [adjust] { return ControlClick(Top(adjust), adjust, 105, 6, 6, "key ctrl+a BackSpace type --delay 30 1e300"); },
      [adjust] { return TextOf(Top(adjust), 105) == "1e300"; }});
  steps.push_back(ClickControlStep(adjust, 101, [adjust] { return TextOf(Top(adjust), 105) == "10"; }));
  for (int i = 0; i < 4; ++i) steps.push_back(ClickControlStep(adjust, 101, [] { return true; }));
  steps.push_back(ClickControlStep(adjust, IDCANCEL, [adjust] { return !Top(adjust); }));
  steps.push_back(ClickControlStep(preview, IDOK, [&out, preview] { return PdfsIn(out) == 1 && !Top(preview); }));
  EXPECT_TRUE(s.Run(steps));
  ASSERT_EQ(PdfsIn(out), 1);
  const Inked k = InkOf(PdfIn(out), out);
  EXPECT_NEAR(k.x1 - k.x0, 210 / 1.05 / 2, 1.5);
  EXPECT_NEAR((k.x0 + k.x1) / 2, 105 + 40, 1.5);
  EXPECT_NEAR((k.y0 + k.y1) / 2, 148.5, 1.5);
  TekumaSetPrintFolder(nullptr);
}

TEST(X11Print, ThePreviewRefusesOddScalesAndMovesTheImage) { InChild("printscale", false, ScalesAndMovesInThePreview); }

// A print folder that cannot be written: a box and the status line say
// so, naming the folder, and no PDF is made; a print of an empty drawing's
// whole data prints its paper frame's area without failing.
void SaysWhenThePrintFails(Session& s) {
  const std::string blocked = s.Dir() + "/afile";
  ASSERT_EQ(system(("touch '" + blocked + "'").c_str()), 0);
  TekumaSetPrintFolder((blocked + "/pdf").c_str());
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "印刷");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  std::string said;
  auto box = [&said] {
    HWND b = ShownWithControl("Tekuma", 0xFFFF);
    char text[2048] = "";
    if (b) GetWindowTextA(GetDlgItem(b, 0xFFFF), text, sizeof text);
    said = text;
    return b != nullptr;
  };
  EXPECT_TRUE(
      s.Run({Step{"menu 印刷", [clicks] { return clicks; }, SheetShown}, ButtonStep(s, "印刷", "OK", box),
             ButtonStep(s, "Tekuma", "OK", [] { return !ShownWithControl("Tekuma", 0xFFFF) && !SheetShown(); })}));
  EXPECT_EQ(said.find("印刷できません"), 0u) << enc::Cp932ToUtf8(said);
  EXPECT_NE(said.find(enc::Utf8ToCp932(blocked)), std::string::npos) << enc::Cp932ToUtf8(said);
  EXPECT_EQ(StatusError(), said);
  const std::string out = PrintFolder(s);
  auto checked = [] {
    HWND b = ControlOf("印刷", 103);
    return b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  EXPECT_TRUE(s.Run({Step{"menu 印刷", [clicks] { return clicks; }, SheetShown}, ControlStep("印刷", 103, checked),
                     ButtonStep(s, "印刷", "OK", [&out] { return PdfsIn(out) == 1 && !SheetShown(); })}));
  EXPECT_EQ(StatusError(), "");
  TekumaSetPrintFolder(nullptr);
}

TEST(X11Print, AFolderThatCannotBeWrittenIsSaidInABoxAndOnTheStatusLine) {
  InChild("printfail", false, SaysWhenThePrintFails);
}

// A damaged overrides file beside the plug-ins: the sheet opens and prints
// all the same, and the file is written whole again.
void PrintsOverADamagedOverridesFile(Session& s) {
  const std::string out = PrintFolder(s);
  const std::string file = PRN_OverridesPath();
  {
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr) << file;
    std::fwrite("\x05\x07\xff\xff\x10\x00garbage", 1, 13, f);
    std::fclose(f);
  }
  EXPECT_TRUE(DrawTheLine(s));
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "印刷");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  EXPECT_TRUE(s.Run({Step{"menu 印刷", [clicks] { return clicks; }, SheetShown},
                     ButtonStep(s, "印刷", "OK", [&out] { return PdfsIn(out) == 1 && !SheetShown(); })}));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 6);
  std::remove(file.c_str());
  TekumaSetPrintFolder(nullptr);
}

TEST(X11Print, ADamagedOverridesFileIsWrittenAgain) { InChild("printbadsys", false, PrintsOverADamagedOverridesFile); }

}  // namespace

namespace {

// File → 保存図面印刷: the project file chosen in the file dialog, the plan
// and layer choice on the screen; its Cancel prints nothing, its Ok prints
// the saved drawing (not the one the view holds now) on one page.
void PrintsASavedDrawing(Session& s) {
  const std::string out = PrintFolder(s);
  EXPECT_TRUE(DrawTheLine(s));
  ASSERT_TRUE(s.Do("Escape", "xdotool key Escape", [] { return true; }));
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  const std::string saved = s.Dir() + "/saved.kmd";
  ASSERT_EQ(f->SaveProjectFile(winpath::ToWindows(saved).c_str()), 0);
  const size_t prims = LivePrims();
  const LONG files = FileWindowList.CountFile();
  const char* layers = "保存図面印刷  図面・レイヤ選択";
  const std::string typed = enc::Cp932ToUtf8(winpath::ToWindows(saved));
  for (const int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button == IDOK ? "Ok" : "Cancel");
    const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "保存図面印刷");
    ASSERT_FALSE(clicks.empty()) << BarTexts(s);
    auto ended = [&out, layers, button] { return !Top(layers) && PdfsIn(out) == (button == IDOK ? 1 : 0); };
    EXPECT_TRUE(
        s.Run({Step{"File, 保存図面印刷", [clicks] { return clicks; }, [] { return Top("保存図面印刷") != nullptr; }},
               Step{"the file's name", [typed] { return TypeAndReturn("保存図面印刷", typed); },
                    [layers] {
                      HWND d = Top(layers);
                      return d && SendDlgItemMessageA(d, 101, LB_GETCOUNT, 0, 0) > 0;
                    }},
               ClickControlStep(layers, button, ended)}));
    EXPECT_EQ(LivePrims(), prims);
    EXPECT_EQ(FileWindowList.CountFile(), files) << "the quiet project is gone";
  }
  ASSERT_EQ(PdfsIn(out), 1);
  const Inked k = InkOf(PdfIn(out), out);
  EXPECT_TRUE(k.any);
  TekumaSetPrintFolder(nullptr);
}

TEST(X11Print, ASavedDrawingPrintsThroughItsPlanAndLayerChoice) { InChild("printsaved", false, PrintsASavedDrawing); }

}  // namespace

namespace {

// A click on the tab of the sheet's page `index`.
Step TabStep(int index, std::function<bool()> done) {
  return Step{"tab " + std::to_string(index),
              [index] {
                HWND sheet = Top("印刷");
                HWND tab = sheet ? GetDlgItem(sheet, PSH_TABCONTROL_ID) : nullptr;
                RECT r{};
                if (!tab || !SendMessageA(tab, TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r)))
                  return std::string();
                POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                ClientToScreen(tab, &c);
                RECT wr;
                GetWindowRect(sheet, &wr);
                RECT a = present::ShownArea(sheet);
                return ShownWindow("印刷", "B") + "xdotool mousemove --window $B " + N(c.x - wr.left - a.left) + " " +
                       N(c.y - wr.top - a.top) + " sleep 0.2 click 1";
              },
              std::move(done)};
}

// The colours of a PDF page's ink, as "RRGGBB" texts, most used first.
std::vector<std::string> InkColours(const std::string& pdf, const std::string& dir) {
  const std::string out =
      CommandOutput("rm -f '" + dir + "'/col*.png; pdftoppm -r 100 -f 1 -l 1 -png '" + pdf + "' '" + dir +
                    "/col' && /usr/bin/python3 -c \"import glob, collections; from PIL import Image; "
                    "im = Image.open(sorted(glob.glob('" +
                    dir +
                    "/col*.png'))[0]).convert('RGB'); "
                    "c = collections.Counter(p for p in im.getdata() if min(p) < 200); "
                    "print(' '.join('%02X%02X%02X' % k for k, n in c.most_common(3)))\"");
  std::vector<std::string> colours;
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find_first_of(" \n", at);
    if (end != at) colours.push_back(out.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return colours;
}

// The sheet's second page worked with the mouse and keys: a mono colour
// chosen in its list prints the drawing in that colour; a solid-frame
// colour chosen meanwhile is refused in a box and its list keeps "なし".
void PrintsInMono(Session& s) {
  const std::string out = PrintFolder(s);
  EXPECT_TRUE(DrawTheLine(s));
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "印刷");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  HWND modePage = nullptr;
  LONG mono = 0;
  auto selOf = [&modePage](int id) {
    return modePage ? static_cast<int>(SendDlgItemMessageA(modePage, id, LB_GETCURSEL, 0, 0)) : -2;
  };
  const size_t boxes = script::History().size();
  auto boxCame = [boxes] {
    for (size_t i = boxes; i < script::History().size(); ++i)
      if (script::History()[i].kind == "messagebox") return true;
    return false;
  };
  EXPECT_TRUE(s.Run({
      Step{"menu 印刷", [clicks] { return clicks; }, SheetShown},
      TabStep(1,
              [&] {
                HWND list = ControlOf("印刷", 1008);
                modePage = list ? GetParent(list) : nullptr;
                return modePage && IsWindowVisible(modePage);
              }),
      ControlStep(
          "印刷", 1008,
          [&] {
            if (selOf(1008) != 2) return false;
            mono = static_cast<LONG>(SendDlgItemMessageA(modePage, 1008, LB_GETITEMDATA, 2, 0));
            return !IsWindowEnabled(GetDlgItem(modePage, 1025));
          },
          "key Home Down Down"),
      ControlStep("印刷", 1005, [] { return Top("Error") != nullptr; }),
      Step{"the box answered", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
           [&] { return boxCame() && SheetShown() && selOf(1005) == 0 && selOf(1008) == 2; }},
      ButtonStep(s, "印刷", "OK", [&out] { return PdfsIn(out) == 1 && !SheetShown(); }),
  }));
  ASSERT_EQ(PdfsIn(out), 1);
  CAD_ColorStruct c{};
  ASSERT_EQ(CLI_GetColor(static_cast<short>(mono), &c), 0) << mono;
  char want[8];
  std::snprintf(want, sizeof want, "%02X%02X%02X", c.Red & 0xFF, c.Green & 0xFF, c.Blue & 0xFF);
  const std::vector<std::string> inks = InkColours(PdfIn(out), out);
  ASSERT_FALSE(inks.empty());
  EXPECT_EQ(inks[0], want);
  TekumaSetPrintFolder(nullptr);
}

TEST(X11Print, TheSecondPagePrintsInTheMonoColourChosen) { InChild("printmono", false, PrintsInMono); }

// The main bar's print button, a paper frame placed with the mouse: a
// right click first gives the sheet back with nothing placed (its print is
// refused with the box that says so), then the frame placed by a click is
// printed at the drawing's scale round the click.
void PlacesThePaperFrame(Session& s) {
  const std::string out = PrintFolder(s);
  EXPECT_TRUE(DrawTheLine(s));
  ASSERT_TRUE(s.Do("Escape", "xdotool key Escape", [] { return true; }));
  CMainFrame* f = APP_GetMainFrame();
  ASSERT_NE(f, nullptr);
  auto moved = [] {
    HWND b = ControlOf("印刷", 113);
    return b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED && IsWindowEnabled(ControlOf("印刷", 114));
  };
  const size_t boxes = script::History().size();
  auto refusal = [boxes] {
    for (size_t i = boxes; i < script::History().size(); ++i)
      if (script::History()[i].kind == "messagebox" &&
          script::History()[i].text.find("印刷する用紙枠が指定されていません") != std::string::npos)
        return true;
    return false;
  };
  POINT at = s.InView(270, 220);
  EXPECT_TRUE(s.Run({
      ToolButtonStep(s, &f->m_mainBar, 131, SheetShown),
      ControlStep("印刷", 113, moved),
      ControlStep("印刷", 114, [] { return !SheetShown() && PrintCom.GetMode() == PRN_RANGE_MOVED_PAPER; }),
      Step{"a right click",
           [at] { return "xdotool mousemove --window $W " + N(at.x) + " " + N(at.y) + " sleep 0.2 click 3"; },
           [] { return SheetShown() && PrintCom.Count() == 0; }},
      ButtonStep(s, "印刷", "OK", [] { return Top("Error") != nullptr; }),
      Step{"the box answered", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
           [&out, refusal] { return refusal() && SheetShown() && PdfsIn(out) == 0; }},
      ControlStep("印刷", 114, [] { return !SheetShown(); }),
      ClicksInView(s, "the frame's centre", {{270, 220}}, SheetShown),
      ButtonStep(s, "印刷", "OK", [&out] { return PdfsIn(out) == 1 && !SheetShown(); }),
  }));
  ASSERT_EQ(PdfsIn(out), 1);
  const Inked k = InkOf(PdfIn(out), out);
  EXPECT_TRUE(k.any);
  // The frame's centre (the line's middle) is the paper's.
  EXPECT_NEAR((k.x0 + k.x1) / 2, 105, 2);
  EXPECT_NEAR((k.y0 + k.y1) / 2, 148.5, 2);
  TekumaSetPrintFolder(nullptr);
}

TEST(X11Print, APaperFramePlacedWithTheMouseIsPrintedRoundItsCentre) {
  InChild("printframe", false, PlacesThePaperFrame);
}

// File → ﾌﾟﾘﾝﾀ設定 on its own: landscape chosen there is the paper of the
// next print.
void SetsThePrinterUpFromTheFileMenu(Session& s) {
  const std::string out = PrintFolder(s);
  EXPECT_TRUE(DrawTheLine(s));
  const std::string setup = MenuClicks(s, "ﾌｧｲﾙ", "ﾌﾟﾘﾝﾀ設定");
  const std::string print = MenuClicks(s, "ﾌｧｲﾙ", "印刷");
  ASSERT_FALSE(setup.empty() || print.empty()) << BarTexts(s);
  auto landscapeChecked = [] {
    HWND b = Top(kSetup) ? GetDlgItem(Top(kSetup), 1104) : nullptr;
    return b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  EXPECT_TRUE(s.Run({Step{"menu ﾌﾟﾘﾝﾀ設定", [setup] { return setup; }, [] { return Top(kSetup) != nullptr; }},
                     ClickControlStep(kSetup, 1104, landscapeChecked),
                     ClickControlStep(kSetup, IDOK, [] { return !Top(kSetup); })}));
  EXPECT_EQ(Printer.Orientation(), DMORIENT_LANDSCAPE);
  EXPECT_TRUE(s.Run({Step{"menu 印刷", [print] { return print; }, SheetShown},
                     ButtonStep(s, "印刷", "OK", [&out] { return PdfsIn(out) == 1 && !SheetShown(); })}));
  ASSERT_EQ(PdfsIn(out), 1);
  const Inked k = InkOf(PdfIn(out), out);
  EXPECT_NEAR(k.w, 297, 1.5);
  EXPECT_NEAR(k.h, 210, 1.5);
  TekumaSetPrintFolder(nullptr);
}

TEST(X11Print, TheFileMenusPrinterSetUpGivesTheNextPrintItsPaper) {
  InChild("printsetupmenu", false, SetsThePrinterUpFromTheFileMenu);
}

}  // namespace

namespace {

// A base layer whose origin is not (0, 0): the print-origin layer that
// stands in for it while the sheet is open goes again, and the project is
// left unchanged, whether the sheet is cancelled, its range pick is ended
// with Escape (the range stays chosen, its corner is forgotten), or it
// prints.
void GivesTheOriginLayerBack(Session& s) {
  const std::string out = PrintFolder(s);
  EXPECT_TRUE(DrawTheLine(s));
  ASSERT_TRUE(s.Do("Escape", "xdotool key Escape", [] { return true; }));
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  const short plan = CLI_GetCurPlan();
  const LONG layers = CLI_CountLayer(plan);
  CLI_LayerStruct base{};
  LONG pos = -1;
  for (LONG p = 0; p < layers; ++p)
    if (CLI_GetLayerIdx(plan, p) == s.ViewWindow()->GetDrawLayerIdx()) pos = p;
  ASSERT_GE(pos, 0);
  ASSERT_EQ(CLI_GetLayer(plan, &base, pos), 0);
  base.OriginX = 50, base.OriginY = 30;
  ASSERT_EQ(CLI_SetLayer(plan, &base, pos), 0);
  f->SetEditFlag(0);
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "印刷");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  auto given = [f, plan, layers] {
    return PRN_HasOriginLayer() == 0 && CLI_CountLayer(plan) == layers && f->GetEditFlag() == 0 &&
           CommandState.Command == nullptr;
  };
  auto opened = [plan, layers] {
    return SheetShown() && PRN_HasOriginLayer() == 1 && CLI_CountLayer(plan) == layers + 1;
  };
  auto rectChecked = [] {
    HWND b = ControlOf("印刷", 105);
    return b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  EXPECT_TRUE(
      s.Run({Step{"menu 印刷", [clicks] { return clicks; }, opened},
             ButtonStep(s, "印刷", "ｷｬﾝｾﾙ", [given] { return !SheetShown() && given(); }),
             Step{"menu 印刷 again", [clicks] { return clicks; }, opened}, ControlStep("印刷", 105, rectChecked),
             ControlStep("印刷", 110, [] { return !SheetShown() && CommandState.Command == &PrintCom; }),
             ClicksInView(s, "the first corner", {{100, 320}}, [] { return PrintCom.Count() == 1; }),
             Step{"Escape", [] { return std::string("xdotool key Escape"); }, given},
             Step{"menu 印刷 once more", [clicks] { return clicks; }, opened},
             // The range stays chosen, its corner is forgotten: refused.
             ButtonStep(s, "印刷", "OK", [] { return Top("Error") != nullptr; }),
             Step{"the box answered", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
                  [] { return !Top("Error") && SheetShown(); }},
             ControlStep("印刷", 102,
                         [] {
                           HWND b = ControlOf("印刷", 102);
                           return b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED;
                         }),
             ButtonStep(s, "印刷", "OK", [&out, given] { return PdfsIn(out) == 1 && !SheetShown() && given(); })}));
  EXPECT_EQ(f->GetEditFlag(), 0);
  EXPECT_EQ(CLI_CountLayer(plan), layers);
  EXPECT_EQ(PdfsIn(out), 1) << enc::Cp932ToUtf8(StatusError()) << " | " << TekumaLastPrintedFile() << " | "
                            << enc::Cp932ToUtf8(APP_GetStatusBar()->GetPaneText(0));
  EXPECT_EQ(PRN_HasOriginLayer(), 0);
  EXPECT_EQ(CommandState.Command, nullptr);
  EXPECT_FALSE(SheetShown());
  TekumaSetPrintFolder(nullptr);
}

TEST(X11Print, TheOriginLayerGoesAgainHoweverTheSheetEnds) { InChild("printorigin", false, GivesTheOriginLayerBack); }

}  // namespace

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// 編集 → 外部画像ﾌｧｲﾙ出力: a name typed without extension under the bitmap
// type is written as that name with ".bmp", 800 x 480 as the size dialog
// offers, holding the drawing; the same name typed again asks before it
// overwrites, and No leaves the picture alone; the EPS type chosen in the
// file dialog, a custom width of 0 refused, then the smallest size writes
// the EPS file of 200 x 120 pixels, 32 samples a line, with the line's
// dark pixels among them (a name typed with the bitmap's extension takes
// the EPS type's when that type is chosen); the JPEG type writes a JPEG.
void WritesThePictures(Session& s) {
  EXPECT_TRUE(DrawTheLine(s));
  ASSERT_TRUE(s.Do("Escape", "xdotool key Escape", [] { return true; }));
  const std::string clicks = MenuClicks(s, "編集", "外部画像ﾌｧｲﾙ出力");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  const char* dialog = "外部画像ファイルの出力";
  const std::string base = s.Dir() + "/plan";
  const std::string typed = enc::Cp932ToUtf8(winpath::ToWindows(base));
  const size_t before = script::History().size();
  auto told = [before](const char* text) {
    return [before, text] {
      for (size_t i = before; i < script::History().size(); ++i)
        if (script::History()[i].kind == "messagebox" && script::History()[i].text == text) return true;
      return false;
    };
  };
  EXPECT_TRUE(s.Run({
      Step{"編集, 外部画像ﾌｧｲﾙ出力", [clicks] { return clicks; }, [dialog] { return Top(dialog) != nullptr; }},
      Step{"the name", [dialog, typed] { return TypeAndReturn(dialog, typed); },
           [] { return Top("ビットマップの指定") != nullptr; }},
      ClickControlStep("ビットマップの指定", IDOK, [] { return Top("Error") != nullptr; }),
      Step{"the box answered", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
           told("出力が終了しました。")},
  }));
  Picture bmp;
  {
    // The bitmap read as a PNG through ImageMagick, to judge it by another program.
    ASSERT_EQ(system(("convert '" + base + ".bmp' '" + base + ".png'").c_str()), 0);
    ASSERT_TRUE(ReadPng(base + ".png", &bmp));
  }
  EXPECT_EQ(bmp.w, 800);
  EXPECT_EQ(bmp.h, 480);
  int dark = 0;
  for (uint32_t px : bmp.px) dark += ((px >> 16 & 0xFF) + (px >> 8 & 0xFF) + (px & 0xFF)) < 300;
  EXPECT_GT(dark, 100);
  // The same name again: the overwrite question comes, and answered No it
  // leaves the picture as it was and asks for no size.
  struct stat was {
  }, now{};
  ASSERT_EQ(stat((base + ".bmp").c_str(), &was), 0);
  const size_t asked = script::History().size();
  auto shownSince = [asked](const char* kind, const char* text) {
    for (size_t i = asked; i < script::History().size(); ++i)
      if (script::History()[i].kind == kind &&
          (script::History()[i].text == text || script::History()[i].caption == text))
        return true;
    return false;
  };
  EXPECT_TRUE(s.Run({
      Step{"編集, 外部画像ﾌｧｲﾙ出力 to the same name", [clicks] { return clicks; },
           [dialog] { return Top(dialog) != nullptr; }},
      Step{"the same name", [dialog, typed] { return TypeAndReturn(dialog, typed); },
           [] { return Top("Error") != nullptr; }},
      Step{"No", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key n"; },
           [&] {
             return !Top("Error") && shownSince("messagebox", "ファイルがすでに存在します。上書きしてよいですか？");
           }},
  }));
  EXPECT_FALSE(shownSince("dialog", "EDT_BMPFILE_SIZE"));
  ASSERT_EQ(stat((base + ".bmp").c_str(), &now), 0);
  EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
  EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
  const std::string typed2 = enc::Cp932ToUtf8(winpath::ToWindows(s.Dir() + "/small"));
  const char* eps = "ＥＰＳファイルの指定";
  const size_t before2 = script::History().size();
  // The last box since, "" when none.
  auto toldAgain = [before2] {
    std::string last;
    for (size_t i = before2; i < script::History().size(); ++i)
      if (script::History()[i].kind == "messagebox") last = script::History()[i].text;
    return last;
  };
  EXPECT_TRUE(s.Run({
      Step{"編集, 外部画像ﾌｧｲﾙ出力 again", [clicks] { return clicks; }, [dialog] { return Top(dialog) != nullptr; }},
      // Typed with the bitmap's extension: the name follows the EPS type.
      Step{"the name and the EPS type",
           [dialog, typed2] {
             return ShownWindow(dialog, "D", true) + "xdotool type --delay 30 '" + typed2 +
                    ".bmp'; sleep 0.3; xdotool key Tab End; sleep 0.3; xdotool key Return";
           },
           [eps] { return Top(eps) != nullptr; }},
      // A custom width of 0 gives no picture: refused, the size dialog stays.
      ClickControlStep(eps, 120, [eps] { return IsWindowEnabled(GetDlgItem(Top(eps), 121)) != FALSE; }),
      Step{"width 0", [eps] { return ControlClick(Top(eps), eps, 121, 6, 6, "key ctrl+a BackSpace type 0"); },
           [eps] { return TextOf(Top(eps), 121) == "0"; }},
      ClickControlStep(eps, IDOK, [] { return Top("Error") != nullptr; }),
      Step{"the refusal answered", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
           [eps] { return !Top("Error") && Top(eps) != nullptr; }},
      ClickControlStep(eps, 111,
                       [eps] { return SendDlgItemMessageA(Top(eps), 111, BM_GETCHECK, 0, 0) == BST_CHECKED; }),
      ClickControlStep(eps, IDOK, [] { return Top("Error") != nullptr; }),
      Step{"the box answered", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
           [toldAgain] { return toldAgain() == "出力が終了しました。" && !Top("Error"); }},
  }));
  EXPECT_EQ(toldAgain(), "出力が終了しました。");
  EXPECT_NE(access((s.Dir() + "/small.bmp").c_str(), F_OK), 0);
  const std::string text = Slurp(s.Dir() + "/small.eps");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.compare(0, 25, "%!PS-Adobe-3.0 EPSF-3.0\r\n"), 0);
  EXPECT_NE(text.find("\r\n%%BoundingBox: 0 0 200 120\r\n"), std::string::npos);
  EXPECT_NE(text.find("%ImageData: 200 120 8 3 0 200 2 \"beginimage\"\r\nbeginimage\r\n"), std::string::npos);
  const size_t at = text.find("\r\nbeginimage\r\n");
  ASSERT_NE(at, std::string::npos);
  const size_t end = text.find("\r\n%%EndBinary");
  ASSERT_NE(end, std::string::npos);
  std::string hex;
  int lines = 0;
  for (size_t i = at + 14; i < end; ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') {
      ++lines;
      continue;
    }
    hex += text[i];
  }
  EXPECT_EQ(hex.size(), size_t(200 * 120 * 3 * 2));
  EXPECT_EQ(lines, 200 * 120 * 3 / 32);
  int darkSamples = 0;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    darkSamples += std::strtol(hex.substr(i, 2).c_str(), nullptr, 16) < 100;
  EXPECT_GT(darkSamples, 30);
  // The JPEG type, third in the list, at the size chosen last.
  const std::string typed3 = enc::Cp932ToUtf8(winpath::ToWindows(s.Dir() + "/photo"));
  const size_t before3 = script::History().size();
  EXPECT_TRUE(s.Run({
      Step{"編集, 外部画像ﾌｧｲﾙ出力 once more", [clicks] { return clicks; },
           [dialog] { return Top(dialog) != nullptr; }},
      Step{"the name and the JPEG type",
           [dialog, typed3] {
             return ShownWindow(dialog, "D", true) + "xdotool type --delay 30 '" + typed3 +
                    "'; sleep 0.3; xdotool key Tab Home Down Down; sleep 0.3; xdotool key Return";
           },
           [] { return Top("ＪＰＥＧファイルの指定") != nullptr; }},
      ClickControlStep("ＪＰＥＧファイルの指定", IDOK, [] { return Top("Error") != nullptr; }),
      Step{"the box answered", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
           [before3] { return script::History().size() > before3 && !Top("Error"); }},
  }));
  EXPECT_EQ(CommandOutput("identify -format '%m %w %h' '" + s.Dir() + "/photo.jpg'"), "JPEG 200 120");
}

TEST(X11Print, TheEditMenuWritesTheDrawingAsABitmapAndAnEpsFile) { InChild("imageout", false, WritesThePictures); }

}  // namespace
