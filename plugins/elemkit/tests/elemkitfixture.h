// The plug-in's tests: the application started headless with its drawing
// view, a plan to draw in, the plug-in's settings folder of the test's own,
// and building elements made through the interface as the element commands
// make them (system attributes, a closed outline, the VRML attribute).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primcreate.h"
#include "core/commands/tests/viewfixture.h"
#include "platform/user/script.h"
#include "plugins/elemkit/elemkit.h"
#include "plugins/elemkit/ifc/geometry.h"
#include "plugins/elemkit/vrml.h"

namespace elktest {

inline CLI_ObjectTypeAttrTag Attr(const char* name, const std::string& value) {
  CLI_ObjectTypeAttrTag a{};
  std::snprintf(a.Name, sizeof a.Name, "%s", name);
  std::snprintf(a.Value, sizeof a.Value, "%s", value.c_str());
  a.CopyFlag = 1;
  return a;
}

// The output of a command line.
inline std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

class ElemkitTest : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    if (HasFatalFailure()) return;
    folder_ = dir_ + "/elemkit";
    std::system(("mkdir -p '" + folder_ + "'").c_str());
    ELK_SetSettingsFolder(Win(folder_).c_str());
    ELK_LoadVrmlDefaults();
    CLI_PlanStruct plan{};
    std::strcpy(plan.Name, "1F");
    plan_ = CLI_InsertPlan(&plan, -1);
    ASSERT_GT(plan_, 0);
    ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
  }
  void TearDown() override {
    ELK_SetSettingsFolder(nullptr);
    ViewTest::TearDown();
  }

  // An element object: its type, prefix and size attributes, a rectangle
  // from (x1, y1) to (x2, y2) and the VRML heights.
  LONG Element(elk::TypeEntry type, const char* prefix, std::vector<CLI_ObjectTypeAttrTag> sys, double x1, double y1,
               double x2, double y2, double a, double b, double c, int kind) {
    sys.insert(sys.begin(), Attr("オブジェクト名", prefix));
    LONG o = CLI_CreateObjectStart(const_cast<char*>(elk::TypeName(type)), static_cast<int>(sys.size()), 0, sys.data(),
                                   nullptr);
    EXPECT_GT(o, 0);
    CLI_CreatePrimRect(x1, y1, x2, y2, 0.0, 0, 0);
    CLI_CreateObjectEnd();
    if (kind >= 0) ELK_WriteVrmlAttr(o, a, b, c, 0, 0, kind);
    return o;
  }
  LONG Wall(double x1, double y1, double x2, double y2, double t = 150) {
    return Element(elk::kWall, "WAL:", {Attr("壁厚", std::to_string(int(t))), Attr("寄寸", "0")}, x1, y1, x2, y2, 3000,
                   0, 0, 1);
  }
  LONG Column(double cx, double cy, double w) {
    return Element(elk::kSquareColumn,
                   "SCOL:", {Attr("Ｘ方向寸法", std::to_string(int(w))), Attr("Ｙ方向寸法", std::to_string(int(w)))},
                   cx - w / 2, cy - w / 2, cx + w / 2, cy + w / 2, 2800, 0, 0, 0);
  }
  LONG Axis(double x1, double y1, double x2, double y2, const char* label) {
    CLI_ObjectTypeAttrTag sys[] = {Attr("オブジェクト名", "AXIS:"), Attr("通り符号", label)};
    LONG o = CLI_CreateObjectStart(const_cast<char*>(elk::TypeName(elk::kGridAxis)), 2, 0, sys, nullptr);
    EXPECT_GT(o, 0);
    CLI_CreatePrimLine(x1, y1, x2, y2, 0, 0);
    CLI_CreatePrimText(x1, y1, 0, const_cast<char*>(label), 0, 0, 0, 0);
    CLI_CreateObjectEnd();
    return o;
  }
  // A fitting whose opening outline (line style 14) spans x1..x2 across a
  // wall of thickness t on y = wallY, with a swing arc when asked.
  LONG Door(elk::TypeEntry type, const char* prefix, double x1, double x2, double wallY, double t, bool arc,
            double second = 0) {
    std::vector<CLI_ObjectTypeAttrTag> sys = {
        Attr("オブジェクト名", prefix), Attr("開口巾１", std::to_string(int(x2 - x1 - second))),
        Attr("開口巾２", std::to_string(int(second))), Attr("枠厚", "30"), Attr("枠出", "10")};
    LONG o = CLI_CreateObjectStart(const_cast<char*>(elk::TypeName(type)), static_cast<int>(sys.size()), 0, sys.data(),
                                   nullptr);
    EXPECT_GT(o, 0);
    LONG rect = CLI_CreatePrimRect(x1, wallY - t / 2, x2, wallY + t / 2, 0.0, 0, 0);
    CLI_SetCurPrim(rect);
    CLI_SetLStyle(14);
    if (arc) CLI_CreatePrimArc(x1, wallY + t / 2, x2 - x1, 0.0, 90.0, 0, 0);
    CLI_CreateObjectEnd();
    ELK_WriteVrmlAttr(o, 5000, 0, 2000, 0, 0, 14);
    return o;
  }

  std::string folder_;
  short plan_ = 0;
};

}  // namespace elktest
