// The about box (ﾍﾙﾌﾟ → ﾊﾞｰｼﾞｮﾝ情報) as a person sees it on a virtual X
// display: white texts on black, the product name large and pink.
#include <gtest/gtest.h>

#include <string>

#include "host/tests/x11/session.h"
#include "platform/user/presenter.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

// The caption is the only handle the test has on the box: About() looks it up to see the box open
// and close, and the picture and the OK click address the window by it too.
constexpr const char* kAbout = "Tekumaについて";

// Null both when no such window exists and when it is hidden, so the same call tells the menu step
// that the box is up and the OK step that it is gone.
HWND About() {
  HWND h = FindWindowA(nullptr, kAbout);
  return h && IsWindowVisible(h) ? h : nullptr;
}

// The rectangle is clipped to the picture and its right and bottom edges are exclusive; one wholly
// outside counts 0.
int Count(const Picture& p, RECT r, uint32_t rgb) {
  int n = 0;
  for (LONG y = std::max<LONG>(0, r.top); y < std::min<LONG>(p.h, r.bottom); ++y)
    for (LONG x = std::max<LONG>(0, r.left); x < std::min<LONG>(p.w, r.right); ++x) n += p.At(int(x), int(y)) == rgb;
  return n;
}

void BlackWithAPinkName(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "ﾍﾙﾌﾟ", {"ﾊﾞｰｼﾞｮﾝ情報"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return About() != nullptr; };
  const std::string png = s.Dir() + "/about.png";
  RECT name{}, line{};
  int nameHeight = 0;
  // Everything about the controls is measured while this step builds its command, because the OK
  // step closes the box before the picture is read.
  steps.push_back(Step{"the box's picture",
                       [&] {
                         HWND dlg = About();
                         RECT wr;
                         GetWindowRect(dlg, &wr);
                         const RECT a = present::ShownArea(dlg);
                         GetWindowRect(GetDlgItem(dlg, 1022), &name);
                         GetWindowRect(GetDlgItem(dlg, 1021), &line);
                         // From screen to picture coordinates: a control at x 140 in a window at
                         // 100 whose shown area starts at 4 lies at picture column 36.
                         OffsetRect(&name, -wr.left - a.left, -wr.top - a.top);
                         OffsetRect(&line, -wr.left - a.left, -wr.top - a.top);
                         LOGFONTA lf{};
                         GetObjectA(reinterpret_cast<HGDIOBJ>(SendDlgItemMessageA(dlg, 1022, WM_GETFONT, 0, 0)),
                                    sizeof lf, &lf);
                         // A font's height is negative when it gives the character height, so only
                         // its size is compared.
                         nameHeight = std::abs(int(lf.lfHeight));
                         return ShownWindow(kAbout, "D") + "sleep 0.4; import -window $D '" + png + "'";
                       },
                       [] { return true; }});
  steps.push_back(ButtonStep(s, kAbout, "OK", [] { return About() == nullptr; }));
  ASSERT_TRUE(s.Run(steps));

  Picture pic;
  ASSERT_TRUE(ReadPng(png, &pic));
  EXPECT_EQ(pic.At(2, pic.h / 2), 0x000000u) << "the box is black";
  EXPECT_GT(Count(pic, name, 0xFF4ABBu), 30) << "the product name is pink";
  EXPECT_EQ(Count(pic, name, 0xD4D0C8u) + Count(pic, line, 0xD4D0C8u), 0) << "no face colour behind the texts";
  EXPECT_GT(Count(pic, line, 0xFFFFFFu), 30) << "the other texts are white";
  EXPECT_EQ(nameHeight, 30);
}

TEST(X11About, BlackWithAPinkProductName) { InChild("about", false, BlackWithAPinkName); }

}  // namespace
