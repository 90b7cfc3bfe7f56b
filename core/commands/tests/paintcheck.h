// What the plan tests share: a light colour and a gothic font current for
// the figures, and the view painted to a PNG that an outside checker
// (Python with PIL) reads, counting the pixels round each spot that differ
// from the ground.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "platform/gdi/gdifuncs.h"
#include "platform/windows.h"

namespace cmdtest {

// Colour 7 (white on the dark ground) and font 5 ("ＭＳ ゴシック", 5 on
// paper unless another size kind and size are given) made current.
inline void LightColourAndFont(CAD_FileData& f, int sizeType = 1, double size = 5.0, double lineSpace = 6.0) {
  CAD_ColorStruct c{};
  c.Id = 7;
  c.Red = c.Green = c.Blue = 255;
  f.m_colors.Set(&c, f.m_colors.Count());
  ASSERT_EQ(f.m_colors.SetCur(7), 0);
  CAD_FontStruct font{};
  std::strcpy(font.Name, "ゴシック");
  std::strcpy(font.FaceName, "ＭＳ ゴシック");
  font.Id = 5;
  font.SizeType = sizeType;  // 1 on paper, 2 print size
  font.Size = font.Width = size;
  font.LineSpace = lineSpace;
  font.WidthFactor = 1.0;
  if (f.m_fonts.Modify(&font) < 0) f.m_fonts.Set(&font, -1);
  ASSERT_EQ(f.m_fonts.SetCur(5), 0);
}

struct InkSpot {
  const char* name;
  double x, y;  // drawing coordinates
  int half;     // screen pixels around the spot
};

// The view painted (its picture lies in its host's surface, offset by the
// frame) and written to png; for each spot the number of pixels round it
// that differ from the ground at (gx, gy), as the checker counts them.
inline std::vector<int> InkAround(CTkmdView* view, HWND hostWindow, const std::string& png, double gx, double gy,
                                  const std::vector<InkSpot>& spots) {
  std::vector<int> counts;
  HWND h = view->m_hWnd;
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  // After a zoom the view first shows its picture scaled and paints itself
  // whole by a message it posts: the ink is read once the view has settled.
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message != WM_QUIT) DispatchMessageA(&m);
  UpdateWindow(h);
  HDC dc = GetDC(h);
  const bool saved = TekumaSavePng(dc, png.c_str());
  ReleaseDC(h, dc);
  EXPECT_TRUE(saved);
  if (!saved) return counts;
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  RECT host{};
  GetWindowRect(hostWindow, &host);
  const int ox = origin.x - host.left, oy = origin.y - host.top;
  auto screen = [&](double x, double y) {
    int sx = 0, sy = 0;
    CurWindow->WorldToScreen(x, y, &sx, &sy, 1);
    return std::to_string(sx + ox) + "," + std::to_string(sy + oy);
  };
  std::string args;
  for (const InkSpot& s : spots) args += " " + screen(s.x, s.y) + "," + std::to_string(s.half);
  const std::string checker =
      "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
      "g=[int(v) for v in sys.argv[2].split(',')]\nground=im.getpixel((g[0],g[1]))\n"
      "for a in sys.argv[3:]:\n  x,y,h=[int(v) for v in a.split(',')]\n"
      "  n=sum(1 for i in range(x-h,x+h+1) for j in range(y-h,y+h+1) "
      "if 0<=i<im.width and 0<=j<im.height and im.getpixel((i,j))!=ground)\n  print(n)\" '" +
      png + "' " + screen(gx, gy) + args;
  FILE* out = popen(checker.c_str(), "r");
  EXPECT_NE(out, nullptr);
  if (!out) return counts;
  for (size_t i = 0; i < spots.size(); ++i) {
    int n = -1;
    if (std::fscanf(out, "%d", &n) != 1) break;
    counts.push_back(n);
  }
  EXPECT_EQ(pclose(out), 0);
  EXPECT_EQ(counts.size(), spots.size()) << "the checker did not answer for every spot";
  return counts;
}

}  // namespace cmdtest
