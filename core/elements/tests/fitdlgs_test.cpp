// The fitting size dialogs in plan and in section, answered by script on
// presets held by the test: the two check styles, the counts, the shutter
// and two-sided switches, the fixed window of an arc wall, the factory
// values, and the section preview painted to PNG and looked at by Pillow.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <string>

#include "core/api/drawcom.h"
#include "core/elements/arcfix.h"
#include "core/elements/fitdlgs.h"
#include "core/elements/fittings.h"
#include "core/elements/sectfit.h"
#include "core/elements/tests/elementfixture.h"
#include "core/shell/globals.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace elmtest {
namespace {


// Fixture that makes a command object of its own the running one, so that a test chooses with
// Running the id the dialogs see. On wraps a plain array as the read and write pair they take,
// which lets the checks look at the four records directly.
class FitDialogs : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    // Saved after the base set-up, so what TearDown puts back is the pointer that set-up left.
    saved_ = CommandState.Command;
    CommandState.Command = &running_;
  }
  void TearDown() override {
    // The shared pointer must stop pointing at running_ before the fixture is destroyed, since
    // running_ dies with it.
    CommandState.Command = saved_;
    ElementTest::TearDown();
  }
  void Running(int id) { running_.Id(unsigned(id)); }
  template <class Rec>
  ELM_RecordAccess<Rec> On(Rec (&store)[4]) {
    // Preset numbers start at 1, so n = 3 reaches store[2] and n must stay within 1 to 4. The
    // array is captured by reference and has to outlive the dialog call. The comma makes both
    // functions answer 1 after the copy.
    return {[&store](int n, Rec* r) { return *r = store[n - 1], 1; },
            [&store](int n, Rec r) { return store[n - 1] = r, 1; }};
  }
  CAD_DrawComClass running_;
  CAD_DrawComClass* saved_ = nullptr;
};

TEST_F(FitDialogs, HingedDoorsCheckTheWidthsFirstAndCarryTheRepeat) {
  Running(511);
  ELM_FitPlaneRec store[4];
  for (ELM_FitPlaneRec& r : store) r = {800, 0, 30, 10, 1, 0, 77};
  std::string widths, frame;
  bool focusOnWidth = false;
  // The script is registered first and runs while the dialog is open inside ELM_RunFitPlaneDialog.
  // The strings it fills are therefore only worth checking after that call.
  script::OnDialog("ATTR_FIT_KATA_PLANE", [&](HWND d) {
    SetDlgItemTextA(d, 1040, "0");   // preset 3: both widths 0
    SetDlgItemTextA(d, 1050, "-5");  // preset 1's frame: reported later
    script::PressButton(d, 1);
    // Two wrong entries stand at this moment. The widths of preset 3 are reported before the frame
    // of preset 1, so the order of the checks is by field and not by preset. The refused press
    // leaves the dialog open for the next steps.
    widths = LastBox();
    focusOnWidth = GetFocus() == GetDlgItem(d, 1040);
    // One width above 0 is enough for a hinged door: preset 3 now holds 0 and 600 and gets past
    // the width check, which brings up the frame's message.
    SetDlgItemTextA(d, 1044, "600");
    script::PressButton(d, 1);
    frame = LastBox();
    // The frame check lets a tiny negative through: -5 was refused, -0.005 is taken and stored as
    // typed, not raised to 0.
    SetDlgItemTextA(d, 1050, "-0.005");
    script::PressButton(d, 1);
  });
  ASSERT_TRUE(ELM_RunFitPlaneDialog(511, On(store)));
  EXPECT_EQ(widths, "開口幅１又は開口幅２には０以上の実数値を入力して下さい");
  EXPECT_TRUE(focusOnWidth);
  EXPECT_EQ(frame, "枠厚には０以上の実数値を入力して下さい");
  EXPECT_DOUBLE_EQ(store[0].Frame, -0.005);
  EXPECT_DOUBLE_EQ(store[2].Width, 0);
  EXPECT_DOUBLE_EQ(store[2].Width2, 600);
  EXPECT_EQ(store[3].Repeat, 77);  // not shown, passed through
  EXPECT_EQ(store[0].Kind, 1);
}

TEST_F(FitDialogs, SlidingRepeatsAreCountedAndFixedWindowsFollowTheirCommand) {
  Running(513);
  ELM_FitPlaneRec store[4];
  for (ELM_FitPlaneRec& r : store) r = {1600, 55, 30, 10, 1, 0, 1};
  std::string repeat;
  script::OnDialog("ATTR_FIT_HIKI_PLANE", [&](HWND d) {
    // 1001 is the first count above the limit and is refused; 1000, the limit itself, is then
    // accepted and lands in store[1].
    SetDlgItemTextA(d, 1063, "1001");
    script::PressButton(d, 1);
    repeat = LastBox();
    SetDlgItemTextA(d, 1063, "1000");
    // The list index is what gets stored: choosing entry 3, counted from 0, makes Kind 3 in
    // store[0].
    SendDlgItemMessageA(d, 1066, CB_SETCURSEL, 3, 0);  // ４本引き
    script::PressButton(d, 1);
  });
  ELM_RunFitPlaneDialog(513, On(store));
  EXPECT_EQ(repeat, "繰り返しには１以上1000以下の整数値を入力して下さい");
  EXPECT_EQ(store[1].Repeat, 1000);
  EXPECT_EQ(store[0].Kind, 3);
  // The script never touches the second width, so the 55 put in beforehand must come back
  // unchanged.
  EXPECT_DOUBLE_EQ(store[0].Width2, 55);

  // The fixed window: its title and presets by the running command.
  ELM_FitPlaneRec arc[4];
  for (ELM_FitPlaneRec& r : arc) r = {600, 30, 10, 0, 0, 0, 0};
  std::string title;
  script::OnDialog("ATTR_FIT_FIX_PLANE", [&](HWND d) {
    title = WindowText(d);
    SetDlgItemTextA(d, 1070, "750");
    script::PressButton(d, 1);
  });
  Running(559);
  ELM_RunFitPlaneDialog(559, On(arc));
  EXPECT_EQ(title, "建具寸法設定(円弧FIX窓)");
  EXPECT_DOUBLE_EQ(arc[0].Width, 750);
  script::OnDialog("ATTR_FIT_FIX_PLANE", [](HWND d) {
    SetDlgItemTextA(d, 1071, "900");
    script::PressButton(d, 1);
  });
  Running(505);  // neither fixed-window command: nothing read or written
  ELM_RunFitPlaneDialog(516, On(arc));
  // The dialog was asked for with 516 while 505 was running, and the running id decides. Had the
  // presets been written, the 900 typed in the script would show here.
  EXPECT_DOUBLE_EQ(arc[1].Width, 600);
}

TEST_F(FitDialogs, TheOpeningsShutterTogglesOnePresetAndTheFactoryClearsAll) {
  Running(509);
  ELM_FitPlaneRec store[4];
  for (ELM_FitPlaneRec& r : store) r = {900, 0, 30, 10, 0, 1, 1};
  std::string before, after, second, factory;
  script::OnDialog("ATTR_OPEN_PLANE", [&](HWND d) {
    before = WindowText(GetDlgItem(d, 1134));
    // Buttons 1133 to 1136 belong to presets 1 to 4 and carry their state as the label. Pressing
    // 1134 must turn preset 2 from 1 to 0 and leave its neighbour 1135 alone.
    script::PressButton(d, 1134);
    after = WindowText(GetDlgItem(d, 1134));
    second = WindowText(GetDlgItem(d, 1135));
    script::PressButton(d, 1);
  });
  ELM_RunFitPlaneDialog(509, On(store));
  EXPECT_EQ(before, "ｼｬｯﾀｰ有");
  EXPECT_EQ(after, "ｼｬｯﾀｰ無");
  EXPECT_EQ(second, "ｼｬｯﾀｰ有");
  EXPECT_EQ(store[1].Shutter, 0);
  EXPECT_EQ(store[2].Shutter, 1);
  script::OnDialog("ATTR_OPEN_PLANE", [&](HWND d) {
    // This second run starts from shutters 1, 0, 1, 1, so both labels read below have to change
    // from on to off for the check to hold.
    script::PressButton(d, 1200);
    factory = WindowText(GetDlgItem(d, 1133)) + WindowText(GetDlgItem(d, 1136));
    script::PressButton(d, 1);
  });
  ELM_RunFitPlaneDialog(509, On(store));
  EXPECT_EQ(factory, "ｼｬｯﾀｰ無ｼｬｯﾀｰ無");
  EXPECT_DOUBLE_EQ(store[3].Width, 1200);
  EXPECT_EQ(store[2].Shutter, 0);
  EXPECT_DOUBLE_EQ(store[3].Frame, 30);  // not in the opening's texts
}

TEST_F(FitDialogs, TheSectionDialogFollowsTheKind) {
  ELM_FitSectRec store[4];
  for (ELM_FitSectRec& r : store) r = {0, 1, 800, 1800, 5};
  // ELM_RunFitSectDialog is given no kind. The title, the type list and the visible fields all
  // follow the id set here, so it must be set before each call.
  Running(516);
  std::string title, row;
  int types = 0;
  bool hidden = false;
  script::OnDialog("ATTR_FIT_OPEN_SECT", [&](HWND d) {
    title = WindowText(d);
    row = WindowText(GetDlgItem(d, 1150));
    types = int(SendDlgItemMessageA(d, 1066, CB_GETCOUNT, 0, 0));
    hidden = !IsWindowVisible(GetDlgItem(d, 1152)) && !IsWindowVisible(GetDlgItem(d, 1054)) &&
             !IsWindowVisible(GetDlgItem(d, 1151));
    script::PressButton(d, 1);
  });
  ASSERT_TRUE(ELM_RunFitSectDialog(On(store)));
  EXPECT_EQ(title, "建具属性設定（ＦＩＸ窓）");
  EXPECT_EQ(row, "ＦＩＸ窓４");
  EXPECT_EQ(types, 3);
  EXPECT_TRUE(hidden);

  Running(518);
  std::string divisions;
  script::OnDialog("ATTR_FIT_OPEN_SECT", [&](HWND d) {
    SetDlgItemTextA(d, 1054, "0");
    script::PressButton(d, 1);
    divisions = LastBox();
    // The factory values also replace the refused 0, which is why the next press of 1 goes through
    // without typing a new count.
    script::PressButton(d, 1200);
    script::PressButton(d, 1);
  });
  ELM_RunFitSectDialog(On(store));
  EXPECT_EQ(divisions, "分割数には１以上1000以下の整数値を入力して下さい");
  // Expected factory presets of command 518, by position: preset 1 is type 0 with 8 divisions,
  // preset 4 is type 2 with 9.
  const int type[4] = {0, 0, 1, 2}, count[4] = {8, 14, 14, 9};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(store[p].Type, type[p]);
    EXPECT_EQ(store[p].Divisions, count[p]);
    EXPECT_EQ(store[p].TwoSided, 0);
  }

  Running(511);
  std::string third;
  script::OnDialog("ATTR_FIT_OPEN_SECT", [&](HWND d) {
    script::PressButton(d, 1200);
    // Packs three facts into one string: the label of preset 3's switch, + if it is checked, and
    // the label of preset 1's. The expected text means that preset 3 opens on both sides and
    // preset 1 on one.
    third = WindowText(GetDlgItem(d, 1154)) + (IsDlgButtonChecked(d, 1154) ? "+" : "-") + WindowText(GetDlgItem(d, 1152));
    script::PressButton(d, 1);
  });
  ELM_RunFitSectDialog(On(store));
  EXPECT_EQ(third, "両側開き+片側開き");
  EXPECT_EQ(store[2].TwoSided, 1);
  // No script is registered for this call: 512 has no section dialog, and the function answers
  // false.
  Running(512);
  EXPECT_FALSE(ELM_RunFitSectDialog(On(store)));
}

TEST_F(FitDialogs, ThePreviewSketchesAndTheirPictures) {
  // Segment counts of each sketch, by command id. The length of a list is also the number of
  // sketches: 509 has sketches 0 and 1, so asking for index 2 must give -1.
  const struct {
    int id;
    std::vector<int> segments;
  } kinds[] = {{509, {4, 3}},         {511, {7, 11, 11, 15}}, {513, {12, 19, 16, 21}},
               {516, {8, 7, 7}},      {518, {44, 44, 24}},    {519, {14, 13, 13}}};
  const std::string dir = ::testing::TempDir() + "/fitpreview";
  ::mkdir(dir.c_str(), 0700);
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.id);
    for (size_t t = 0; t < k.segments.size(); ++t) EXPECT_EQ(ELM_FitSectSketchSegments(k.id, int(t)), k.segments[t]);
    EXPECT_EQ(ELM_FitSectSketchSegments(k.id, int(k.segments.size())), -1);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and one
    // compatible with it would be monochrome too.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 420, 130);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, 420, 130};
    // A new bitmap has no defined contents; the white ground is what lets the script below count
    // dark pixels as ink.
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(ELM_PaintFitSectPreview(k.id, dc, 420, 130));
    const std::string png = dir + "/sect" + std::to_string(k.id) + ".png";
    ASSERT_TRUE(TekumaSavePng(dc, png.c_str()));
    // The bitmap has to be out of the DC before it is deleted, and the picture is saved while it
    // is still selected.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
  }
  EXPECT_FALSE(ELM_PaintFitSectPreview(512, nullptr, 10, 10));
  // Outside: every picture has ink, and the fixed window's shows three
  // sketches apart (columns of ink separated by blank columns, above the
  // labels).
  const std::string script =
      "import sys\nfrom PIL import Image\n"
      "out = []\n"
      "for k in (509, 511, 513, 516, 518, 519):\n"
      "  im = Image.open(sys.argv[1] + '/sect%d.png' % k).convert('L')\n"
      "  w, h = im.size\n"
      "  dark = [[im.getpixel((x, y)) < 128 for y in range(int(h * 0.85))] for x in range(w)]\n"
      "  cols = [any(c) for c in dark]\n"
      "  runs = sum(1 for x in range(w) if cols[x] and (x == 0 or not cols[x - 1]))\n"
      "  out.append('%d:%d:%d' % (k, sum(cols), runs))\n"
      "print(' '.join(out))\n";
  const std::string file = dir + "/check.py";
  FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(script.c_str(), f);
  // Closing flushes the text, so Python finds the whole script when it starts.
  std::fclose(f);
  // Error output is joined to the normal output, so a Python traceback ends up in the text that
  // failing checks print.
  FILE* p = popen(("/usr/bin/python3 '" + file + "' '" + dir + "' 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512] = {};
  std::string seen;
  while (std::fgets(buf, sizeof buf, p)) seen += buf;
  pclose(p);
  for (int k : {509, 511, 513, 516, 518, 519}) {
    const size_t at = seen.find(std::to_string(k) + ":");
    ASSERT_NE(at, std::string::npos) << seen;
    // Each entry reads id:columns:runs. Adding 4 skips the three digits and the colon, and atoi
    // stops at the next colon, so 516:90:3 would give 90.
    EXPECT_GT(std::atoi(seen.c_str() + at + 4), 0) << seen;  // inked columns
  }
  const size_t fix = seen.find("516:");
  ASSERT_NE(fix, std::string::npos);
  // The search starts behind the id's own colon and so finds the one before the runs; the
  // character after it is the number of separate sketches.
  EXPECT_EQ(seen.substr(seen.find(':', fix + 4) + 1, 1), "3") << seen;
}

}  // namespace

// The commands' "設定．．．" opens these dialogs on the commands' own
// presets: a hinged door, the fixed window of an arc wall (which leaves the
// straight wall's fixed windows alone) and a fitting in section.
class FitDialogsFromCommands : public ElementTest {};

TEST_F(FitDialogsFromCommands, TheShortcutItemEditsTheRunningCommandsPresets) {
  Menu(511);
  script::OnDialog("ATTR_FIT_KATA_PLANE", [](HWND d) {
    SetDlgItemTextA(d, 1038, "750");  // preset 1's 開口幅１
    script::PressButton(d, 1);
  });
  // Item 5005 opens the dialog on the presets of the command the menu started, so the Menu call
  // and the script must both come before it.
  FitPlaneCom.ShortCut(5005);
  CAD_FitPlanePresetRec p;
  ASSERT_EQ(FitPlaneCom.GetPreset(1, &p), 1);
  EXPECT_EQ(double(p.Width1), 750);

  // The straight wall's preset 1 is read before the arc wall's dialog runs, as the value to
  // compare with at the end.
  Menu(516);
  CAD_FitPlanePresetRec straight;
  ASSERT_EQ(FitPlaneCom.GetPreset(1, &straight), 1);
  Menu(559);
  std::string title;
  script::OnDialog("ATTR_FIT_FIX_PLANE", [&](HWND d) {
    title = WindowText(d);
    SetDlgItemTextA(d, 1070, "1234");
    script::PressButton(d, 1);
  });
  FitArcCom.ShortCut(5005);
  EXPECT_EQ(title, "建具寸法設定(円弧FIX窓)");
  ASSERT_EQ(FitArcCom.GetPreset(1, &p), 1);
  EXPECT_EQ(double(p.Width1), 1234);
  // FitPlaneCom serves several kinds and answers for the one started last, so 516 is started again
  // before its preset is read.
  Menu(516);
  ASSERT_EQ(FitPlaneCom.GetPreset(1, &p), 1);
  EXPECT_EQ(double(p.Width1), double(straight.Width1));

  SetMode(0);
  Menu(518);
  std::string refused;
  script::OnDialog("ATTR_FIT_OPEN_SECT", [&](HWND d) {
    SetDlgItemTextA(d, 1054, "0");  // preset 1's 分割数
    script::PressButton(d, 1);
    refused = LastBox();
    // The same open dialog takes the corrected count after the refusal. Both 12 and the width 640
    // must then be found in the command's own preset 1.
    SetDlgItemTextA(d, 1054, "12");
    SetDlgItemTextA(d, 1070, "640");
    script::PressButton(d, 1);
  });
  FitSectCom.ShortCut(5005);
  EXPECT_EQ(refused, "分割数には１以上1000以下の整数値を入力して下さい");
  CAD_FitSectPresetRec q;
  ASSERT_EQ(FitSectCom.GetPreset(1, &q), 1);
  EXPECT_EQ(int(q.Count), 12);
  EXPECT_EQ(double(q.Width), 640);
}

}  // namespace elmtest
