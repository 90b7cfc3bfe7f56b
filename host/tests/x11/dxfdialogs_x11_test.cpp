// The converter's DXF import and export dialogs as a person meets them:
// opened from the File menu, ended by Escape and by the close box, and
// what they show.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"

namespace {

using namespace x11app;

const char kImportTitle[] = "ＤＸＦ読み込み／編集";
const char kExportTitle[] = "ＤＸＦファイル保存";

// The dialog of that title on the screen (the progress window of the
// export's caption has no OK button).
HWND Shown(const char* title) {
  HWND h = FindWindowA(nullptr, title);
  return h && IsWindowVisible(h) && GetDlgItem(h, 11) ? h : nullptr;
}

std::string ForegroundTitle() {
  HWND h = GetForegroundWindow();
  char t[128] = {};
  if (h) GetWindowTextA(h, t, sizeof t);
  return t;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// File → Open (or Save As) with a name typed into the file dialog, until
// the converter's dialog of that title shows.
std::vector<Step> OpenConverterDialog(Session& s, const char* item, const std::string& path, const char* title,
                                      std::string* fileDialog) {
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", item);
  const std::string win = winpath::ToWindows(path);
  return {
      Step{std::string("File, ") + item, [clicks] { return clicks; },
           [fileDialog] {
             *fileDialog = ForegroundTitle();
             return GetDlgItem(GetForegroundWindow(), IDOK) && fileDialog->find("Tekuma") == std::string::npos;
           }},
      Step{"the file's name", [fileDialog, win] { return TypeAndReturn(*fileDialog, win); },
           [title] { return Shown(title) != nullptr; }},
  };
}

// A key typed into the dialog once it holds the keyboard focus: Escape, or
// Alt+F4, which the window manager turns into the close box's request.
Step KeyInto(const char* title, const char* key) {
  return Step{std::string(key) + " into the dialog",
              [title, key] { return ShownWindow(title, "D", true) + "sleep 0.3; xdotool key " + key; },
              [title] { return Shown(title) == nullptr; }};
}

std::string ShownBoxes() {
  std::string shown;
  for (const script::Shown& p : script::History()) shown += p.kind + ":" + p.caption + ":" + p.text + "\n";
  return shown;
}

// The dialog's picture as the screen shows it, and the rectangles of some
// of its controls in the picture's coordinates.
struct DialogShot {
  Picture pic;
  std::map<int, RECT> rects;
  RECT Of(int id) const { return rects.count(id) ? rects.at(id) : RECT{}; }
};
Step ShotOf(Session& s, const char* title, const std::string& name, std::vector<int> ids, DialogShot* out) {
  const std::string png = s.Dir() + "/" + name + ".png";
  return Step{"screenshot " + name,
              [title, png] { return ShownWindow(title, "D", true) + "sleep 0.5; import -window \"$D\" '" + png + "'"; },
              [title, png, ids, out] {
                HWND dlg = Shown(title);
                if (!dlg) return false;
                RECT wr{};
                GetWindowRect(dlg, &wr);
                const RECT a = present::ShownArea(dlg);
                for (int id : ids) {
                  RECT r{};
                  GetWindowRect(GetDlgItem(dlg, id), &r);
                  OffsetRect(&r, -wr.left - a.left, -wr.top - a.top);
                  out->rects[id] = r;
                }
                return ReadPng(png, &out->pic);
              }};
}

void WriteDxf(const std::string& path) {
  std::ofstream(path, std::ios::binary)
      << "0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n70\r\n1\r\n"
         "0\r\nLAYER\r\n2\r\nWALL\r\n70\r\n0\r\n62\r\n1\r\n6\r\nCONTINUOUS\r\n"
         "0\r\nENDTAB\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n"
         "0\r\nLINE\r\n8\r\nWALL\r\n10\r\n10000\r\n20\r\n10000\r\n11\r\n30000\r\n21\r\n10000\r\n"
         "0\r\nENDSEC\r\n0\r\nEOF\r\n";
}

// Escape, and then the close box, end the import dialog (its Cancel button
// is not the dialog's standard Cancel id) with nothing imported. The layer
// list shows its rows in a font of the dialog font's height.
void EndImportByKeys(Session& s) {
  script::OnMessageBox("", IDOK, false);
  const std::string dxf = s.Dir() + "/plan.dxf";
  WriteDxf(dxf);
  const std::string before = ViewProject(true);
  std::string fileDialog;
  int itemHeight = 0, fontHeight = 0;
  std::vector<Step> steps = OpenConverterDialog(s, "開く", dxf, kImportTitle, &fileDialog);
  DialogShot shot;
  steps.push_back(ShotOf(s, kImportTitle, "import", {1138}, &shot));
  steps.push_back(Step{"the list's rows", [] { return std::string("true"); },
                       [&] {
                         HWND dlg = Shown(kImportTitle);
                         itemHeight = int(SendDlgItemMessageA(dlg, 1138, LB_GETITEMHEIGHT, 0, 0));
                         HDC dc = GetDC(dlg);
                         HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dlg, WM_GETFONT, 0, 0)));
                         TEXTMETRICA tm{};
                         GetTextMetricsA(dc, &tm);
                         SelectObject(dc, old);
                         ReleaseDC(dlg, dc);
                         fontHeight = tm.tmHeight;
                         return true;
                       }});
  steps.push_back(KeyInto(kImportTitle, "Escape"));
  ASSERT_TRUE(s.Run(steps)) << ShownBoxes();
  EXPECT_EQ(ViewProject(true), before) << "Escape imported nothing";
  EXPECT_GT(fontHeight, 0);
  EXPECT_EQ(itemHeight, fontHeight);
  // The list shows its one row, in its fixed-pitch font, inside the box.
  EXPECT_GT(InkIn(shot.pic, shot.Of(1138), shot.pic.At(2, 2)), 0);

  steps = OpenConverterDialog(s, "開く", dxf, kImportTitle, &fileDialog);
  steps.push_back(KeyInto(kImportTitle, "alt+F4"));
  ASSERT_TRUE(s.Run(steps)) << ShownBoxes();
  EXPECT_EQ(ViewProject(true), before) << "the close box imported nothing";
}

TEST(X11DxfDialogs, EscapeAndTheCloseBoxEndTheImportDialogWithNothingImported) {
  InChild("dxfdlg-import", true, EndImportByKeys);
}

// The export dialog: its column heading keeps off the Cancel button and
// draws inside its own rectangle; Escape and the close box end it with
// nothing written.
void EndExportByKeys(Session& s) {
  ASSERT_GE(AddViewLayer("Wall"), 0);
  script::OnMessageBox("", IDOK, false);
  const std::string out = s.Dir() + "/out.dxf";
  std::string fileDialog;
  std::vector<Step> steps = OpenConverterDialog(s, "名前を付けて保存", out, kExportTitle, &fileDialog);
  // A heading longer than its rectangle: the static shows only what fits.
  steps.push_back(Step{"a long heading", [] { return std::string("true"); },
                       [] {
                         return SetDlgItemTextA(Shown(kExportTitle), 1004,
                                                "DXFレイヤ名DXFレイヤ名DXFレイヤ名DXFレイヤ名DXFレイヤ名") != FALSE;
                       }});
  DialogShot shot;
  steps.push_back(ShotOf(s, kExportTitle, "export", {12, 1004}, &shot));
  steps.push_back(KeyInto(kExportTitle, "Escape"));
  ASSERT_TRUE(s.Run(steps)) << ShownBoxes();
  EXPECT_FALSE(Exists(out)) << "Escape wrote nothing";

  const RECT heading = shot.Of(1004), cancel = shot.Of(12);
  RECT both;
  EXPECT_FALSE(IntersectRect(&both, &heading, &cancel)) << "the heading lies under the Cancel button";
  const uint32_t face = shot.pic.At(2, 2);
  // The button's frame is whole: its bottom edge is drawn across.
  const RECT bottomEdge{cancel.left + 2, cancel.bottom - 1, cancel.right - 2, cancel.bottom};
  EXPECT_EQ(InkIn(shot.pic, bottomEdge, face), bottomEdge.right - bottomEdge.left);
  // The text shows in the rectangle and not beside it.
  EXPECT_GT(InkIn(shot.pic, heading, face), 0);
  const RECT beside{heading.right, heading.top, heading.right + 12, heading.bottom};
  EXPECT_EQ(InkIn(shot.pic, beside, face), 0);

  steps = OpenConverterDialog(s, "名前を付けて保存", out, kExportTitle, &fileDialog);
  steps.push_back(KeyInto(kExportTitle, "alt+F4"));
  ASSERT_TRUE(s.Run(steps)) << ShownBoxes();
  EXPECT_FALSE(Exists(out)) << "the close box wrote nothing";
}

TEST(X11DxfDialogs, EscapeAndTheCloseBoxEndTheExportDialogWithNothingWritten) {
  InChild("dxfdlg-export", true, EndExportByKeys);
}

}  // namespace
