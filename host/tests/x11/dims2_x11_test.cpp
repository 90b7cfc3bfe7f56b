// Dimensions placed from the menu as a person places them on a virtual X
// display: a dimension between two points, the angle between two lines
// drawn before, and a leader whose text is typed into the text dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/primdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "host/tests/x11/session.h"
#include "platform/base/encoding.h"
#include "platform/user/presenter.h"

namespace {

using namespace x11app;

bool Shows(const char* title) {
  HWND w = FindWindowA(nullptr, title);
  return w && IsWindowVisible(w);
}

// How many live prims hold an element of the kind.
size_t PrimsWith(char kind) {
  CAD_FileData* f = CurFile;
  if (!f) return 0;
  size_t n = 0;
  for (LONG i = 0; i < f->CountPrim(); ++i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    f->StartPrimData(i);
    double v[10];
    for (char k; (k = f->GetPrimData(v)) != 0;)
      if (k == kind) {
        ++n;
        break;
      }
  }
  return n;
}

void PointToPointAndAngle(Session& s) {
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"寸法線", "点間"}, {{120, 420}, {420, 420}},
                         [] { return PrimsWith(8) == 1; }));
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{100, 300}, {500, 300}}));
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{300, 100}, {300, 380}}));
  const size_t arcs = PrimsWith(5);
  // The two lines picked, then the arc's place inside the upper right angle.
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"寸法線", "角度"}, {{420, 300}, {300, 160}, {380, 220}},
                         [arcs] { return PrimsWith(5) == arcs + 1; }));
  CAD_FileData* f = CurFile;
  ASSERT_NE(f, nullptr);
  bool ninety = false;
  for (LONG i = 0; i < f->CountPrim(); ++i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    f->StartPrimData(i);
    double v[10];
    for (char k; (k = f->GetPrimData(v)) != 0;)
      if (k == 7 && f->GetPrimText() && std::string(f->GetPrimText()) == "90°") ninety = true;
  }
  EXPECT_TRUE(ninety) << "the angle of the two lines is written at the arc";
}

void Leader(Session& s) {
  const size_t before = LivePrims();
  std::vector<Step> steps = MenuPathSteps(s, "汎用作図", {"寸法線", "引き出し線"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return Shows("引き出し線"); };
  const std::string typed = "壁";
  steps.push_back(Step{"type into the text dialog",
                       [] {
                         HWND dlg = FindWindowA(nullptr, "引き出し線");
                         HWND edit = dlg ? GetDlgItem(dlg, 101) : nullptr;
                         if (!edit) return std::string();
                         RECT r, wr;
                         GetWindowRect(edit, &r);
                         GetWindowRect(dlg, &wr);
                         RECT a = present::ShownArea(dlg);
                         return "D=$(xdotool search --onlyvisible --name '^" + enc::Cp932ToUtf8("引き出し線") +
                                "$' | head -1); xdotool mousemove --window $D " + N(r.left + 20 - wr.left - a.left) +
                                " " + N(r.top + 10 - wr.top - a.top) + " sleep 0.2 click 1 sleep 0.2 type --delay 80 '" +
                                enc::Cp932ToUtf8("壁") + "'";
                       },
                       [typed] {
                         HWND dlg = FindWindowA(nullptr, "引き出し線");
                         char text[64] = "";
                         if (dlg) GetDlgItemTextA(dlg, 101, text, sizeof text);
                         return typed == text;
                       }});
  steps.push_back(ButtonStep(s, "引き出し線", "OK", [] { return !Shows("引き出し線"); }));
  steps.push_back(ClicksInView(s, "the tip and the text's place", {{200, 350}, {260, 250}},
                               [before] { return LivePrims() == before + 2; }));
  EXPECT_TRUE(s.Run(steps));
  CAD_FileData* f = CurFile;
  ASSERT_NE(f, nullptr);
  bool found = false;
  for (LONG i = 0; i < f->CountPrim(); ++i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    f->StartPrimData(i);
    double v[10];
    for (char k; (k = f->GetPrimData(v)) != 0;)
      if (k == 7 && f->GetPrimText() && std::string(f->GetPrimText()) == typed) found = int(v[5]) == 0x41;
  }
  EXPECT_TRUE(found) << "the typed text stands on its underline, running rightwards";
}

void DimensionsByMenu(Session& s) {
  PointToPointAndAngle(s);
  Leader(s);
}

TEST(X11Dimensions, APersonPlacesDimensionsFromTheMenu) { InChild("dims", false, DimensionsByMenu); }

}  // namespace
