// A small plan drawn only by scripted commands — walls as double lines, a
// door swing as an arc, a hatched floor, a title text — saved,
// loaded again and painted; the PNG of the view, read by an outside
// checker, shows each of them.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/api/command.h"
#include "core/commands/doublelines.h"
#include "core/commands/framework.h"
#include "core/commands/tests/figurefixture.h"
#include "platform/gdi/gdifuncs.h"
#include "platform/user/script.h"

namespace {

using cmdtest::FigureTest;

class Plan : public FigureTest {};

TEST_F(Plan, ScriptedCommandsDrawAPlanThatSurvivesSaveLoadAndPaint) {
  CAD_FileData& f = Current();
  // A light colour on the view's dark ground, and a hatch pattern.
  CAD_ColorStruct c{};
  c.Id = 7;
  c.Red = c.Green = c.Blue = 255;
  f.m_colors.Set(&c, f.m_colors.Count());
  ASSERT_EQ(f.m_colors.SetCur(7), 0);
  CAD_PatternStruct pat{};
  std::strcpy(pat.Name, "床");
  pat.Id = 3;
  pat.RepeatX = pat.RepeatY = 100;
  if (f.m_patterns.Modify(&pat) < 0) f.m_patterns.Set(&pat, -1);
  CAD_PatFormStruct line{};
  line.FormatId = 3;
  line.Kind = 1;
  line.Value[2] = 100;
  f.m_patterns.SetFormat(&line, f.m_patterns.CountFormat());
  ASSERT_EQ(f.m_patterns.SetCur(3), 0);
  CAD_FontStruct font{};
  std::strcpy(font.Name, "ゴシック");
  std::strcpy(font.FaceName, "ＭＳ ゴシック");
  font.Id = 5;
  font.SizeType = 1;  // on paper
  font.Size = font.Width = 5.0;
  font.LineSpace = 6.0;
  font.WidthFactor = 1.0;
  if (f.m_fonts.Modify(&font) < 0) f.m_fonts.Set(&font, -1);
  ASSERT_EQ(f.m_fonts.SetCur(5), 0);

  WLineContCom.Width() = 200;
  Menu(322);  // walls
  for (auto p : {std::make_pair(0.0, 0.0), {4000.0, 0.0}, {4000.0, 3000.0}, {0.0, 3000.0}}) Click(p.first, p.second);
  Key(2012);
  Menu(344);                            // the door swing: a quarter arc round the hinge
  ASSERT_EQ(DRW_AngleButton(1352), 1);  // 90 degrees
  Click(1000, 3000);
  Move(1000, 2200);
  Click(1000, 2200);
  Menu(401);  // the floor
  Click(500, 500);
  Click(3500, 2000);
  script::OnDialog("TEXT_EDIT", [](HWND d) {
    SetDlgItemTextA(d, 101, "平面図");
    script::PressButton(d, 11);
  });
  Menu(381);  // the title
  Click(2000, -700);
  Key(2002);
  ASSERT_EQ(LivePrims().size(), 4u);

  std::string path = Win(dir_ + "/plan.kmd");
  ASSERT_EQ(Current().SaveProjectFile(path.c_str()), 0);
  ASSERT_EQ(Current().LoadProjectFile(path.c_str(), 0), 0);
  std::vector<LONG> prims = LivePrims();
  ASSERT_EQ(prims.size(), 4u);
  EXPECT_EQ(Count(prims[0], PRIMDATA_WLINE), 6);
  EXPECT_EQ(Count(prims[1], PRIMDATA_ARC), 1);
  EXPECT_GT(Count(prims[2], PRIMDATA_LINE), 4);
  EXPECT_EQ(Count(prims[3], PRIMDATA_TEXT), 1);

  // The whole plan in view, painted and written out.
  CurWindow->ZoomRect(-500, -1500, 4500, 3500);
  HWND h = view_->m_hWnd;
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  HDC dc = GetDC(h);
  std::string png = dir_ + "/plan.png";
  ASSERT_TRUE(TekumaSavePng(dc, png.c_str()));
  ReleaseDC(h, dc);

  // Where each figure must show: a wall, the swing's arc, a floor hatch
  // line between its outline, the title text's box; and open ground.
  struct Spot {
    const char* name;
    double x, y;
    int half;  // screen pixels around the spot
  } spots[] = {
      {"wall", 2000, -100, 2},
      {"door swing", 1000 + 800 * 0.70710678, 3000 - 800 * 0.70710678, 2},
      {"floor hatching", 2000, 1250, 40},
      {"title", 2000, -700, 12},
  };
  // The view's picture lies in its host's surface, offset by the frame.
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  RECT host{};
  GetWindowRect(host_, &host);
  const int ox = origin.x - host.left, oy = origin.y - host.top;
  std::string args;
  for (const Spot& s : spots) {
    int sx = 0, sy = 0;
    CurWindow->WorldToScreen(s.x, s.y, &sx, &sy, 1);
    sx += ox, sy += oy;
    args += " " + std::to_string(sx) + "," + std::to_string(sy) + "," + std::to_string(s.half);
  }
  int gx = 0, gy = 0;
  CurWindow->WorldToScreen(-300, 3300, &gx, &gy, 1);
  gx += ox, gy += oy;
  const std::string checker =
      "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
      "g=[int(v) for v in sys.argv[2].split(',')]\nground=im.getpixel((g[0],g[1]))\n"
      "for a in sys.argv[3:]:\n  x,y,h=[int(v) for v in a.split(',')]\n"
      "  n=sum(1 for i in range(x-h,x+h+1) for j in range(y-h,y+h+1) "
      "if 0<=i<im.width and 0<=j<im.height and im.getpixel((i,j))!=ground)\n  print(n)\" '" +
      png + "' " + std::to_string(gx) + "," + std::to_string(gy) + args;
  FILE* out = popen(checker.c_str(), "r");
  ASSERT_NE(out, nullptr);
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.name);
    int inked = -1;
    ASSERT_EQ(std::fscanf(out, "%d", &inked), 1);
    EXPECT_GT(inked, 0);
  }
  EXPECT_EQ(pclose(out), 0);
}

}  // namespace
