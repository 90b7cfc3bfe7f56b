// The simple-DTP insertions as a person uses them on a virtual X display:
// from the edit menu a text file read in the text dialog (its read button,
// the file dialog's name typed, OK) and placed by a click in the view, then
// a picture chosen in the picture dialog and placed the same way.
// Its name sorts before the menu walk's: the walk runs in this process and a
// session forked after it would share its display connection.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/api/extobj.h"
#include "core/commands/dtp.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/database/tables.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"
#include "platform/user/presenter.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

const char kEditTitle[] = "ＤＴＰ簡易機能－文字列編集";
const char kTextFileTitle[] = "取り込むﾃｷｽﾄﾌｧｲﾙの指定";
const char kPictureTitle[] = "取り込む外部画像ﾌｧｲﾙの指定";

CAD_FileData* Drawing() {
  CTkmdDoc* doc = APP_GetViewDocument();
  return doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
}

// The kinds of the drawing's live external objects.
std::vector<int16_t> ExternalKinds() {
  std::vector<int16_t> out;
  CAD_FileData* f = Drawing();
  for (LONG i = 0; f && i < f->CountExternal(); ++i) {
    const CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(f->m_externals, i);
    if (r && r->Id != 0 && !(r->Flag & EXTERNAL_DELETE)) out.push_back(r->Kind);
  }
  return out;
}

bool Shows(const char* title) {
  HWND w = FindWindowA(nullptr, title);
  return w && IsWindowVisible(w);
}

// The clicks into a control of a shown dialog, then the text typed there.
std::string TypeInto(const char* title, int id, const std::string& text) {
  HWND dlg = FindWindowA(nullptr, title);
  HWND c = dlg ? GetDlgItem(dlg, id) : nullptr;
  if (!c || !IsWindowVisible(dlg)) return "";
  RECT r, wr;
  GetWindowRect(c, &r);
  GetWindowRect(dlg, &wr);
  RECT a = present::ShownArea(dlg);
  return x11test::KeysFor(enc::Cp932ToUtf8(text)) + ShownWindow(title) + "xdotool mousemove --window $D " +
         N(r.left + 10 - wr.left - a.left) + " " + N((r.top + r.bottom) / 2 - wr.top - a.top) +
         " sleep 0.2 click 1 sleep 0.2 type --delay 30 '" +
         enc::Cp932ToUtf8(text) + "'";
}
std::string NameBoxText(const char* title) {
  HWND dlg = FindWindowA(nullptr, title);
  char t[512] = "";
  if (dlg) GetDlgItemTextA(dlg, 1003, t, sizeof t);
  return t;
}

// A 24-bit bitmap of 64 x 32 pixels, written byte by byte.
void WriteBitmap(const std::string& path) {
  const int w = 64, h = 32, row = w * 3;
  const uint32_t pixels = uint32_t(row * h), size = 54 + pixels;
  std::string b;
  auto u16 = [&](uint32_t v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  b += "BM";
  u32(size), u32(0), u32(54), u32(40), u32(w), u32(h), u16(1), u16(24), u32(0), u32(pixels), u32(2835), u32(2835);
  u32(0), u32(0);
  for (uint32_t i = 0; i < pixels; ++i) b += char(i % 3 == 2 ? 0xC0 : 0x20);
  std::ofstream(path, std::ios::binary) << b;
}

void TextAndPictureByTheMenu(Session& s) {
  const std::string textFile = s.Dir() + "/note.txt", picture = s.Dir() + "/picture.bmp";
  std::ofstream(textFile, std::ios::binary) << "DTP TEXT\r\nsecond line";
  WriteBitmap(picture);
  const std::string textPath = winpath::ToWindows(textFile), picturePath = winpath::ToWindows(picture);

  // The text: the dialog, its read button, the file named in the file
  // dialog, OK; the frame placed by a click.
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"文字列編集"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return Shows(kEditTitle); };
  steps.push_back(ButtonStep(s, kEditTitle, "読み込み(\x1ER\x1Fﾖ)", [] { return Shows(kTextFileTitle); }));
  steps.push_back(Step{"type the text file's name", [textPath] { return TypeInto(kTextFileTitle, 1003, textPath); },
                       [textPath] { return NameBoxText(kTextFileTitle) == textPath; }});
  steps.push_back(ButtonStep(s, kTextFileTitle, "開く(&O)", [] {
    HWND dlg = FindWindowA(nullptr, kEditTitle);
    char t[128] = "";
    if (dlg) GetDlgItemTextA(dlg, 101, t, sizeof t);
    return !Shows(kTextFileTitle) && std::string(t) == "DTP TEXT\r\nsecond line";
  }));
  steps.push_back(ButtonStep(s, kEditTitle, "OK(\x1EY\x1Fﾊ)",
                             [] { return !Shows(kEditTitle) && CommandState.Command == &DtpTextCom; }));
  steps.push_back(ClicksInView(s, "place the text", {{300, 250}},
                               [] { return ExternalKinds() == std::vector<int16_t>{EXTERNAL_TEXT}; }));
  EXPECT_TRUE(s.Run(steps)) << "the text read from its file is placed in a frame";

  // The picture: its file named in the picture dialog, placed by a click.
  steps = MenuPathSteps(s, "編集", {"外部画像ﾌｧｲﾙ取り込み"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return Shows(kPictureTitle); };
  steps.push_back(Step{"type the picture's name", [picturePath] { return TypeInto(kPictureTitle, 1003, picturePath); },
                       [picturePath] { return NameBoxText(kPictureTitle) == picturePath; }});
  steps.push_back(ButtonStep(s, kPictureTitle, "開く(&O)",
                             [] { return !Shows(kPictureTitle) && CommandState.Command == &DtpImageCom; }));
  steps.push_back(ClicksInView(s, "place the picture", {{500, 350}}, [] {
    return ExternalKinds() == std::vector<int16_t>{EXTERNAL_TEXT, EXTERNAL_BITMAP};
  }));
  EXPECT_TRUE(s.Run(steps)) << "the picture is placed at its size";
  Picture shot;
  EXPECT_TRUE(s.Screenshot("dtp", &shot));
}

TEST(X11Dtp, ATextFileAndAPictureArePlacedFromTheEditMenu) { InChild("dtp", false, TextAndPictureByTheMenu); }

}  // namespace
