// The clipboard shared with other programs, as a person meets it in the
// text dialog: what xclip put on the clipboard pastes with Ctrl+V and
// Shift+Insert and is drawn; what is selected in the dialog's field is
// read back by xclip as PRIMARY, what Ctrl+C copied as CLIPBOARD; the
// middle button pastes another program's PRIMARY; a copied drawing is
// offered as an image/png picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/commands/transform.h"
#include "core/shell/frames.h"
#include "host/tests/x11/session.h"
#include "platform/base/encoding.h"
#include "platform/user/presenter.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

const char* const kDialog = "テキスト";

// The field of the text dialog, in UTF-8 ("" while it is not shown).
std::string Field() {
  HWND dlg = FindWindowA(nullptr, kDialog);
  char text[256] = "";
  if (dlg) GetDlgItemTextA(dlg, 101, text, sizeof text);
  return enc::Cp932ToUtf8(text);
}

// The driver's words that point at the dialog's field (dx inside its left
// edge), as xdotool arguments after `mousemove --window $D`.
std::string AtField(int dx) {
  HWND dlg = FindWindowA(nullptr, kDialog);
  HWND edit = dlg ? GetDlgItem(dlg, 101) : nullptr;
  if (!edit) return "";
  RECT r, wr;
  GetWindowRect(edit, &r);
  GetWindowRect(dlg, &wr);
  RECT a = present::ShownArea(dlg);
  return N(r.left + dx - wr.left - a.left) + " " + N((r.top + r.bottom) / 2 - wr.top - a.top);
}

// The driver's words that run `before` (shell commands), click the
// field dx inside its left edge with `button` and then do `after` (xdotool
// words); "" while the field is not there.
std::string AtTheField(const std::string& before, int dx, int button, const std::string& after) {
  const std::string at = AtField(dx);
  if (at.empty()) return "";
  return before + "xdotool mousemove --window $D " + at + " sleep 0.2 click " + N(button) + " sleep 0.2 " + after;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Steps that open the text dialog from the menu.
std::vector<Step> OpenTextDialog(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "汎用作図", {"ﾃｷｽﾄ"});
  if (!steps.empty()) steps.back().done = [] { return TopShows(kDialog); };
  return steps;
}

// A step of driver commands run once the dialog shows ($D its X window).
Step InDialog(const std::string& what, std::function<std::string()> commands, std::function<bool()> done) {
  return Step{what,
              [commands] {
                const std::string c = commands();
                return c.empty() ? c : ShownWindow(kDialog, "D", true) + c;
              },
              std::move(done), 20};
}

void PastedFromAnotherProgram(Session& s) {
  ASSERT_EQ(std::system("command -v xclip >/dev/null"), 0) << "xclip is missing (scripts/setup.sh installs it)";
  ASSERT_TRUE(s.Do("release keys and buttons", "xdotool keyup ctrl shift alt mouseup 1 mouseup 2 mouseup 3",
                   [] { return true; }));
  // The literal is Shift-JIS, as every text of the program; the driver and
  // the field's reading speak UTF-8.
  const std::string words = enc::Cp932ToUtf8("平面図テスト");
  const size_t before = LivePrims();
  std::string seen;
  std::vector<Step> steps = OpenTextDialog(s);
  ASSERT_FALSE(steps.empty());
  steps.push_back(InDialog(
      "xclip holds the words, Ctrl+V in the field",
      [words] {
        return AtTheField("printf '%s' '" + words + "' | xclip -selection clipboard -i; ", 20, 1,
                          "key ctrl+a BackSpace ctrl+v");
      },
      [words, &seen] { return (seen = Field()) == words; }));
  steps.push_back(ButtonStep(s, kDialog, "OK", [] { return !TopShows(kDialog); }));
  steps.push_back(ClicksInView(s, "place the text", {{150, 400}}, [before] { return LivePrims() == before + 1; }));
  ASSERT_TRUE(s.Run(steps)) << "the field held \"" << seen << "\"";
  const std::vector<std::string> texts = PrimTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "平面図テスト"), texts.end()) << "the pasted words drawn";
  EscapeCommand(s);

  // Out of the dialog's field to other programs, and in again.
  const std::string primary = s.Dir() + "/primary.txt", clipboard = s.Dir() + "/clipboard.txt";
  std::string shown;
  steps = OpenTextDialog(s);
  ASSERT_FALSE(steps.empty());
  steps.push_back(InDialog(
      "the words pasted again and selected, read back by xclip -o",
      [primary] {
        const std::string c = AtTheField("", 20, 1, "key ctrl+v sleep 0.2 key ctrl+a sleep 0.3");
        return c.empty() ? c : c + "; xclip -o > '" + primary + "'";
      },
      [&] {
        shown = Field();
        return shown == words && FileText(primary) == shown;
      }));
  steps.push_back(InDialog(
      "Ctrl+C, read back by xclip -selection clipboard -o",
      [clipboard] { return "xdotool key ctrl+c sleep 0.3; xclip -selection clipboard -o > '" + clipboard + "'"; },
      [&] { return FileText(clipboard) == shown; }));
  steps.push_back(InDialog(
      "another program's copy, Shift+Insert at the end",
      [] { return std::string("printf 'ABC' | xclip -selection clipboard -i; xdotool key End shift+Insert"); },
      [&] { return Field() == shown + "ABC"; }));
  steps.push_back(InDialog(
      "another program's selection, the middle button at the field's start",
      [] { return AtTheField("printf 'XYZ' | xclip -selection primary -i; ", 1, 2, ""); },
      [&] { return Field() == "XYZ" + shown + "ABC"; }));
  steps.push_back(InDialog(
      "Escape closes the dialog", [] { return std::string("xdotool key Escape"); }, [] { return !TopShows(kDialog); }));
  EXPECT_TRUE(s.Run(steps)) << "the field holds \"" << Field() << "\"";
}

// A line picked and copied: other programs are offered its picture as PNG.
void PictureOfACopiedDrawing(Session& s) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{100, 200}, {400, 200}}));
  EscapeCommand(s);
  const POINT at = s.InView(250, 200);
  const std::string targets = s.Dir() + "/targets.txt", png = s.Dir() + "/copied.png";
  ASSERT_TRUE(s.Run({
      {"pick the line",
       [at] {
         return "xdotool key ctrl+F6 sleep 0.3 mousemove --window $W " + N(at.x) + " " + N(at.y) + " sleep 0.2 click 1";
       },
       [] { return EDT_CountSelection() == 1; }},
      {"Ctrl+C, the clipboard's kinds and its picture read by xclip",
       [targets, png] {
         return "xdotool key ctrl+c sleep 0.5; xclip -selection clipboard -t TARGETS -o > '" + targets +
                "'; xclip -selection clipboard -t image/png -o > '" + png + "'";
       },
       [targets] { return FileText(targets).find("image/png") != std::string::npos; }},
  }));
  Picture p;
  ASSERT_TRUE(ReadPng(png, &p)) << "the clipboard's image/png is a PNG picture";
  EXPECT_GT(InkIn(p, RECT{0, 0, p.w, p.h}, 0xFFFFFF), 20) << "the line shows in the picture";
}

TEST(X11Clipboard, TextsAndPicturesGoBetweenTheProgramAndOthers) {
  InChild("clipboard", false, [](Session& s) {
    PastedFromAnotherProgram(s);
    PictureOfACopiedDrawing(s);
  });
}

}  // namespace
