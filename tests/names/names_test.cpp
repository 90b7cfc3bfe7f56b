// Every name other modules call by, reached as they declare it: member
// functions through their own classes (a qualified call, so the linker
// must find the definition itself rather than a slot in a table), free
// functions by their names. The calls that need no drawing also run and
// are checked; the others are only linked (Reach below never runs them).
#include <gtest/gtest.h>

#include <vector>

#include "core/commands/externaledit.h"
#include "core/commands/extend.h"
#include "core/commands/trace.h"
#include "core/dialogs/surveydlg.h"
#include "core/dialogs/surveyinfo.h"
#include "core/elements/straight.h"
#include "core/geometry/geo_angles.h"

namespace {

volatile bool g_never = false;

// Linked, never run: each of these needs a window, a drawing or a dialog.
void Reach() {
  if (!g_never) return;
  double v[8] = {};
  char* labels[8] = {};
  CAD_ElemPresetRec preset{};
  // The idle handler, the surveys' dialogs.
  ExternalEditCom.CAD_ExtFrameComClass::Cancel();
  MSR_SurveyResultInit(0, 0, 0);
  MSR_SurveyInfoInit(0, 0, 0);
  MSR_SurveyInfoOk(0, 0, 0);
  // The straight element commands and their presets.
  WallCom.CAD_WallComClass::SetPreset(1, preset);
  WallCom.CAD_WallComClass::GetPreset(1, &preset);
  WallCom.CAD_WallComClass::ParamList(labels);
  WallCom.CAD_WallComClass::GetParam(v);
  WallCom.CAD_WallComClass::SetParam(v);
  WallCom.CAD_WallComClass::ShortCut(5001);
  WallCom.CAD_WallComClass::RButtonDown(0, 0);
  PartitionCom.CAD_PartitionComClass::ParamList(labels);
  GirderPlaneCom.CAD_GirderPlaneComClass::ParamList(labels);
  SlabSectCom.CAD_SlabSectComClass::ParamList(labels);
  // The trace's parameter block.
  char block[16];
  TraceCom.CAD_TraceComClass::SaveParams(block);
  TraceCom.CAD_TraceComClass::LoadParams(block, 0);
}

TEST(Names, TheCommandsAnswerByTheirOwnNames) {
  Reach();
  EXPECT_EQ(ExternalEditCom.CAD_ExtFrameComClass::Cancel(), 0);
  int first = 0;
  EXPECT_EQ(CAD_ExtendComClass::PairIndex(3, 4, &first), 1);
  EXPECT_EQ(first, 1);
  // The corner of (0, 0)-(10, 0) and (12, 2)-(12, 10) cut by 2: both lines
  // reach (12, 0) and are pulled back to (10, 0) and (12, 2).
  double a0[2] = {0, 0}, a1[2] = {10, 0}, b0[2] = {12, 2}, b1[2] = {12, 10}, p[2], q[2];
  ASSERT_EQ(GEO_ChamferLinLin(a0, a1, 0, b0, b1, 0, 2, p, q), 0);
  EXPECT_DOUBLE_EQ(p[0], 10);
  EXPECT_DOUBLE_EQ(q[1], 2);
  std::vector<char> block(4096);
  const int n = TraceCom.CAD_TraceComClass::SaveParams(block.data());
  ASSERT_GT(n, 0);
  EXPECT_EQ(TraceCom.CAD_TraceComClass::LoadParams(block.data(), n), n);
}

}  // namespace
