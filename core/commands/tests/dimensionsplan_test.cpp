// A plan drawn by scripted commands — walls and a door swing — dimensioned
// along a wall, stepped up a side, at a corner's angle and with a leader;
// saved, loaded again and painted. An outside checker finds ink in every
// dimension's text box of the PNG, and sees the value drawn narrower once
// its trailing zeros are dropped.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/api/planlayer.h"
#include "core/api/shellsvc.h"
#include "core/commands/dimensions.h"
#include "core/commands/doublelines.h"
#include "core/commands/framework.h"
#include "core/commands/tests/figurefixture.h"
#include "core/commands/tests/paintcheck.h"
#include "core/database/custmdata.h"
#include "platform/gdi/gdifuncs.h"
#include "platform/user/script.h"

namespace {

using cmdtest::FigureTest;

class DimensionPlan : public FigureTest {
 protected:
  void TearDown() override {
    CustmData.SetRoundSunpo(0);
    CustmData.SetSetSunpoRound(0);
    FigureTest::TearDown();
  }
  // The view painted into a PNG; the offset of the view in the picture.
  std::string Paint(const std::string& name, int* ox, int* oy) {
    HWND h = view_->m_hWnd;
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    HDC dc = GetDC(h);
    std::string png = dir_ + "/" + name;
    EXPECT_TRUE(TekumaSavePng(dc, png.c_str()));
    ReleaseDC(h, dc);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    RECT host{};
    GetWindowRect(host_, &host);
    *ox = origin.x - host.left, *oy = origin.y - host.top;
    return png;
  }
  // For each box (x0,y0,x1,y1 in the picture): the pixels unlike the
  // ground's, and the width of their extent.
  std::vector<std::pair<int, int>> Ink(const std::string& png, POINT ground, const std::vector<RECT>& boxes) {
    std::string args = " " + std::to_string(ground.x) + "," + std::to_string(ground.y);
    for (const RECT& b : boxes)
      args += " " + std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
              std::to_string(b.bottom);
    const std::string checker =
        "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
        "g=[int(v) for v in sys.argv[2].split(',')]\nground=im.getpixel((g[0],g[1]))\n"
        "for a in sys.argv[3:]:\n  x0,y0,x1,y1=[int(v) for v in a.split(',')]\n"
        "  xs=[i for i in range(max(0,x0),min(im.width,x1+1)) for j in range(max(0,y0),min(im.height,y1+1)) "
        "if im.getpixel((i,j))!=ground]\n  print(len(xs), (max(xs)-min(xs)+1) if xs else 0)\" '" +
        png + "'" + args;
    std::vector<std::pair<int, int>> out;
    FILE* p = popen(checker.c_str(), "r");
    if (!p) return out;
    for (size_t i = 0; i < boxes.size(); ++i) {
      int n = -1, w = -1;
      if (std::fscanf(p, "%d %d", &n, &w) != 2) break;
      out.emplace_back(n, w);
    }
    EXPECT_EQ(pclose(p), 0);
    return out;
  }
  // A box of screen pixels about a drawing point, in the picture.
  RECT Around(double x, double y, int left, int up, int right, int down, int ox, int oy) {
    int sx = 0, sy = 0;
    CurWindow->WorldToScreen(x, y, &sx, &sy, 1);
    return RECT{sx + ox - left, sy + oy - up, sx + ox + right, sy + oy + down};
  }
};

TEST_F(DimensionPlan, DimensionedPlanSurvivesSaveLoadAndShowsEveryText) {
  CAD_FileData& f = Current();
  // Print size: 250 drawing units on the layer.
  const double scale = CLI_GetLayerScale(CLI_GetDrawLayer());
  ASSERT_GT(scale, 0);
  ASSERT_NO_FATAL_FAILURE(cmdtest::LightColourAndFont(f, 2, 250.0 / scale, 300.0 / scale));
  double sunpo[7] = {2.5, 10, 10, 2.5, 7.5, 10, 2.5};
  CustmData.SetSunpoParam(sunpo);
  CustmData.SetRoundSunpo(2);
  CLI_ShowDecimals(1);

  WLineContCom.Width() = 200;
  Menu(322);  // walls
  for (auto p : {std::make_pair(0.0, 0.0), {4000.0, 0.0}, {4000.0, 3000.0}, {0.0, 3000.0}}) Click(p.first, p.second);
  Key(2012);
  Menu(344);  // the door swing
  ASSERT_EQ(DRW_AngleButton(1352), 1);
  Click(1000, 3000);
  Move(1000, 2200);
  Click(1000, 2200);
  const size_t drawn = LivePrims().size();
  Menu(371);  // along the bottom wall
  for (auto p : {std::make_pair(0.0, 0.0), {4000.0, 0.0}}) Click(p.first, p.second);
  Key(2012);
  Move(2000, -1000);
  Click(2000, -1000);
  Menu(380);  // stepped up the right side, 1,000 apart
  {
    double v[10] = {};
    CommandState.Command->GetParam(v);
    v[0] = 1000;
    ViewControl.Tab(4000, 0, v);
  }
  for (auto p : {std::make_pair(4000.0, 0.0), {4000.0, 1000.0}, {4000.0, 3000.0}}) Click(p.first, p.second);
  Key(2012);
  Move(6000, 1500);
  Click(6000, 1500);
  Measure();
  Menu(376);  // the corner of the bottom and the right wall
  Click(2000, -100);
  Click(4100, 1500);
  Move(3000, 1000);
  Click(3000, 1000);
  script::OnDialog("TEXT_EDIT", [](HWND d) {
    SetDlgItemTextA(d, 101, "居間");
    script::PressButton(d, 11);
  });
  Menu(375);  // a leader into the room
  Click(2000, 1500);
  Move(2500, 2200);
  Click(2500, 2200);
  Key(2002);
  ASSERT_GT(LivePrims().size(), drawn + 8);

  std::string path = Win(dir_ + "/dims.kmd");
  ASSERT_EQ(Current().SaveProjectFile(path.c_str()), 0);
  ASSERT_EQ(Current().LoadProjectFile(path.c_str(), 0), 0);
  // What each text says after the load: the values derived again (listed
  // with their decimals; only the paint drops the zeros).
  std::vector<std::string> texts;
  double angleX = 0, angleY = 0;
  for (LONG p : LivePrims()) {
    Current().StartPrimData(p);
    double v[10];
    for (char k; (k = Current().GetPrimData(v)) != 0;)
      if (k == PRIMDATA_TEXT) {
        texts.push_back(Current().GetPrimText() ? Current().GetPrimText() : "");
        if (texts.back() == "90.00°") angleX = v[0], angleY = v[1];
      }
  }
  const std::vector<std::string> want = {"4,000.00", "3,000.00", "1,000.00", "90.00°", "居間"};
  for (const std::string& w : want) EXPECT_NE(std::find(texts.begin(), texts.end(), w), texts.end()) << w;
  ASSERT_NEAR(angleX, 3000, 1e-9);
  EXPECT_NEAR(angleY, 1000, 1e-9);

  CurWindow->ZoomRect(-1000, -2000, 7000, 4000);
  int ox = 0, oy = 0;
  const std::string png = Paint("dims.png", &ox, &oy);
  int gx = 0, gy = 0;
  CurWindow->WorldToScreen(-800, 3800, &gx, &gy, 1);
  const POINT ground{gx + ox, gy + oy};
  // Texts standing on their origins stand above them; the stepped ones
  // read upwards, left of theirs; the leader's runs rightwards.
  const std::vector<RECT> boxes = {
      Around(2000, -1000, 20, 14, 20, 1, ox, oy),   // 4,000 along the bottom
      Around(6000, 1500, 14, 20, 1, 20, ox, oy),    // 3,000 stepped
      Around(5000, 500, 14, 20, 1, 20, ox, oy),     // 1,000 stepped, one step in
      Around(3000, 1000, 16, 16, 16, 16, ox, oy),   // 90° at the arc
      Around(2500, 2200, -2, 14, 30, 1, ox, oy),    // the leader's text
  };
  const std::vector<std::pair<int, int>> ink = Ink(png, ground, boxes);
  ASSERT_EQ(ink.size(), boxes.size());
  for (size_t i = 0; i < ink.size(); ++i) {
    SCOPED_TRACE(want[i]);
    EXPECT_GT(ink[i].first, 0);
  }
  // With the trailing zeros kept the same value draws wider.
  CLI_ShowDecimals(0);
  const std::string wide = Paint("dims-decimals.png", &ox, &oy);
  const std::vector<RECT> along = {Around(2000, -1000, 60, 16, 60, -3, ox, oy)};  // above the line
  const std::vector<std::pair<int, int>> kept = Ink(wide, ground, along), dropped = Ink(png, ground, along);
  ASSERT_EQ(kept.size(), 1u);
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_GT(kept[0].second, dropped[0].second) << "\"4,000.00\" inks wider than \"4,000\"";
}

}  // namespace
