// A drawing of another format placed as a part, as a person does it:
// 汎用作図 → 他CAD部品図配置, the path of a DXF drawing (written by ezdxf)
// typed into the open dialog, a click in the view; the part's lines are
// drawn there (python3-pil reading the screenshot).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/api/state.h"
#include "core/commands/drawdispatch.h"
#include "core/commands/paste.h"
#include "core/shell/frames.h"
#include "core/database/windowdata.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"

namespace {

using namespace x11app;

// A square of four lines, 3000 on a side, with its corner at the origin.
bool MakeSquare(const std::string& dxf) {
  // The shell hands the path to python as sys.argv[1]; its single quotes keep spaces in it
  // together. The modulo closes the ring: i = 3 joins (0, 3000) back to (0, 0).
  const std::string make =
      "/usr/bin/python3 -c \"import sys, ezdxf\n"
      "doc = ezdxf.new('R2000')\nmsp = doc.modelspace()\n"
      "p = [(0, 0), (3000, 0), (3000, 3000), (0, 3000)]\n"
      "for i in range(4): msp.add_line(p[i], p[(i + 1) % 4])\n"
      "doc.saveas(sys.argv[1])\" '" +
      dxf + "'";
  // Python exits non-zero when ezdxf cannot be imported, so a missing module shows up here as
  // false.
  return std::system(make.c_str()) == 0;
}

// Goes through InView like the placing click, so both are in the same coordinates.
POINT Pictured(Session& s, double x, double y) {
  int sx = 0, sy = 0;
  s.ViewWindow()->WorldToScreen(x, y, &sx, &sy, 1);
  return s.InView(sx, sy);
}

// One kind:caption:text line per history entry, for the failure message of the run.
std::string Shown() {
  std::string shown;
  for (const script::Shown& p : script::History()) shown += p.kind + ":" + p.caption + ":" + p.text + "\n";
  return shown;
}

void PlaceADxfDrawing(Session& s) {
  const std::string dxf = s.Dir() + "/square.dxf";
  // Under CI a missing module fails the test, so it cannot drop out unnoticed; elsewhere it skips.
  // Both macros return from this function.
  if (!MakeSquare(dxf)) {
    if (std::getenv("CI")) FAIL() << "python3-ezdxf is needed";
    GTEST_SKIP() << "python3-ezdxf is not installed";
  }
  script::OnMessageBox("", IDOK, false);  // a converter's warnings, if any
  const std::string clicks = MenuClicks(s, "汎用作図", "他CAD部品図配置");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  const std::string path = winpath::ToWindows(dxf);
  RECT c;
  GetClientRect(s.View()->m_hWnd, &c);
  const POINT at = s.InView(c.right / 3, c.bottom * 2 / 3);
  const size_t before = LivePrims();
  // The path step is done only once the dialog has closed and PasteCom is the current command; a
  // click sent sooner would not place the part.
  ASSERT_TRUE(s.Run({
      Step{"汎用作図, 他CAD部品図配置", [clicks] { return clicks; }, [] { return TopShows("ファイルを開く"); }},
      Step{"the drawing's path", [path] { return TypeAndReturn("ファイルを開く", path); },
           [] { return !TopShows("ファイルを開く") && CommandState.Command == &PasteCom; }},
      Step{"a click where it goes",
           [at] { return "xdotool mousemove --window $W " + N(at.x) + " " + N(at.y) + " sleep 0.3 click 1"; },
           [before] { return LivePrims() == before + 4; }},
  })) << ViewProject()
      << " entry " << (G_fnEtcCadPartsPlace != nullptr) << " " << Shown();
  const std::vector<ViewLine> lines = ViewLines();
  ASSERT_EQ(lines.size(), before + 4);
  // Inverted limits, so the first end point replaces them all. The bounds take in every line of
  // the view, so they are the square's own only if it held none before.
  double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
  for (const ViewLine& l : lines)
    for (int e = 0; e < 2; ++e) {
      x1 = std::min(x1, l[2 * e]), x2 = std::max(x2, l[2 * e]);
      y1 = std::min(y1, l[2 * e + 1]), y2 = std::max(y2, l[2 * e + 1]);
    }
  // Width is compared with height, not with 3000, so a uniform scale passes.
  EXPECT_NEAR(x2 - x1, y2 - y1, 1e-6) << "a square still";
  EscapeCommand(s);
  InvalidateRect(s.View()->m_hWnd, nullptr, TRUE);
  const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  // The middles of the four sides come first, the centre last: for corners (0, 0) and (3000,
  // 3000), (1500, 0) is ink[0] and (1500, 1500) is ink[4].
  const std::vector<int> ink = InkNear(
      s, "placed", Pictured(s, mx, my),
      {Pictured(s, mx, y1), Pictured(s, x2, my), Pictured(s, mx, y2), Pictured(s, x1, my), Pictured(s, mx, my)});
  // Must stop here on a short result, as the checks below index up to 4.
  ASSERT_EQ(ink.size(), 5u) << "python3-pil read the screenshot";
  for (int i = 0; i < 4; ++i) EXPECT_GT(ink[i], 0) << "side " << i << " of the placed square";
  EXPECT_EQ(ink[4], 0) << "nothing inside it";
}

TEST(X11Kitplace, ADxfDrawingIsChosenTypedAndPlacedByAClick) { InChild("kitplace", true, PlaceADxfDrawing); }

}  // namespace
