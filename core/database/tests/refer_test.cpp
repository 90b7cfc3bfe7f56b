// Reference drawings: the reference list and its current entry, the walk
// over it, loading a project file as a reference, and moving a project.
#include <gtest/gtest.h>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/projectfile.h"
#include "core/database/tables.h"
#include "core/database/tests/filetestutil.h"
#include "core/database/tests/fixture.h"

namespace {

// Adds reference drawings to a project, walks and deletes them, loads a saved file into one, and
// moves a project's contents. AddRefer makes the new entry current and points the global
// CurReferFile at its data, which is how the tests get hold of it. The load test first saves the
// fixture's own project to the temporary directory and then reads that file back into a reference.
// The current window also takes part: it holds the walk's mode and the background colour, and
// loading fails without it.
class ReferTest : public fixture::Project {
 protected:
  std::string id() const { return std::to_string(f->GetFileId()); }
  filetest::TempDir dir;
};

TEST_F(ReferTest, ListKeepsIndicesAndTheCurrentEntry) {
  fixture::LogCapture log;
  EXPECT_EQ(f->StartRefer(), -1);  // nothing to walk
  EXPECT_EQ(f->GetCurRefer(), -1);
  ASSERT_EQ(f->AddRefer(planId_, 1), 0);
  CAD_FileData* first = CurReferFile;
  ASSERT_EQ(f->AddRefer(planId_, 0), 1);
  CAD_FileData* second = CurReferFile;
  EXPECT_NE(first, second);
  EXPECT_EQ(f->GetCurRefer(), 1);
  EXPECT_EQ(second->GetFileId(), 1);  // a reference is numbered by its index
  EXPECT_EQ(f->GetReferHide(0), 1);
  EXPECT_EQ(f->SetReferHide(1, 7), 0);
  EXPECT_EQ(f->GetReferHide(1), 7);
  EXPECT_EQ(f->GetReferPlanId(1), planId_);

  // Deleting the current entry makes the remaining entry 0 current again; once that is deleted
  // too, the index is -1 and CurReferFile is null.
  EXPECT_EQ(f->DeleteRefer(1), 0);
  EXPECT_EQ(f->GetCurRefer(), 0);
  EXPECT_EQ(CurReferFile, first);
  EXPECT_EQ(f->DeleteRefer(1), -1);  // already gone
  EXPECT_EQ(f->SetCurRefer(1), -1);
  EXPECT_EQ(f->GetReferHide(1), -1);
  EXPECT_EQ(f->GetReferPlanId(1), -1);
  EXPECT_EQ(f->DeleteRefer(0), 0);
  EXPECT_EQ(f->GetCurRefer(), -1);
  EXPECT_EQ(CurReferFile, nullptr);
  EXPECT_EQ(f->SetCurRefer(0), -1);
  EXPECT_EQ(f->DeleteRefer(5), -1);
  EXPECT_EQ(f->DeleteRefer(-1), -1);
  EXPECT_EQ(f->RestoreCurRefer(), -1);

  ASSERT_EQ(f->AddRefer(planId_, 3), 2);  // indices never shift
  CAD_FileData* third = CurReferFile;
  CurReferFile = nullptr;  // another project was current meanwhile
  // The project remembers its own current index, so it can set the global pointer again after
  // something else has changed it.
  EXPECT_EQ(f->RestoreCurRefer(), 0);
  EXPECT_EQ(CurReferFile, third);

  // StartRefer turns the window's reference mode on and EndRefer turns it off. NextRefer returning
  // null ends the walk but does not reset the mode, so EndRefer has to be called.
  ASSERT_EQ(f->StartRefer(), 0);
  EXPECT_EQ(w->m_referMode, 1);
  EXPECT_EQ(f->NextRefer(), third);  // entries 0 and 1 are skipped
  EXPECT_EQ(f->NextRefer(), nullptr);
  f->EndRefer();
  EXPECT_EQ(w->m_referMode, 0);

  std::string p = id();
  std::vector<std::string> expected = {
      "Add Reference Data:PRJID=" + p + ", PlanId=" + std::to_string(planId_) + ", Visi=1, RefId=0",
      "Add Reference Data:PRJID=" + p + ", PlanId=" + std::to_string(planId_) + ", Visi=0, RefId=1",
      "Delete Reference Data:PRJID=" + p + ", RefId=1",
      "Delete Reference Data:PRJID=" + p + ", RefId=1",
      "Delete Reference Data:PRJID=" + p + ", RefId=0",
      "Delete Reference Data:PRJID=" + p + ", RefId=5",
      "Delete Reference Data:PRJID=" + p + ", RefId=-1",
      "Add Reference Data:PRJID=" + p + ", PlanId=" + std::to_string(planId_) + ", Visi=3, RefId=2",
  };
  EXPECT_EQ(log.Take(), expected);
}

TEST_F(ReferTest, LoadShowsTheChosenLayersInTheReferenceColour) {
  LONG o = f->InsertObject(1);
  f->SetCurObject(o);
  // Gives one prim per layer, so prim i lies on layer i and the checks after loading can use one
  // index for both.
  for (LONG layer = 0; layer < 3; ++layer) {
    f->SetCurLayerIdx(layer);
    Line(layer, 0, layer + 1, 0);
  }
  w->m_backColorId = 9;
  cad::At<CAD_PrimRec>(f->m_prims, 0)->Back = 9;  // the background colour: kept
  cad::At<CAD_PrimRec>(f->m_prims, 1)->Back = 4;  // another fill: takes the colour
  CAD_PrimExtRec grad{};
  grad.GradKind = 2;
  f->PutPrimExt(2, &grad);
  CAD_ExternalRec ext{};
  ext.Id = 1;
  ext.Layer = 2;
  ext.Year = 2026;
  ext.Hour = 11;
  cad::Append(f->m_externals, ext);
  ext.Id = 2;
  ext.Layer = 1;
  cad::Append(f->m_externals, ext);
  std::string path = dir.Win("ref.kmd");
  ASSERT_EQ(f->SaveProjectFile(path.c_str()), CAD_FILE_OK);

  fixture::LogCapture log;
  LONG ref = f->AddRefer(planId_, 1);
  ASSERT_GE(ref, 0);
  CAD_FileData* r = CurReferFile;
  const LONG layers[] = {0, 2};
  // Two layers, 0 and 2, are chosen, and 3 is the reference colour. A chosen layer gets mode 2 and
  // the other one 5, in the layer table and in the plan's entries alike.
  ASSERT_EQ(r->LoadRefer(path.c_str(), 2, layers, 3), 0);
  const uint8_t modes[] = {2, 5, 2};
  for (LONG i = 0; i < 3; ++i) {
    CAD_LayerRec l;
    ASSERT_EQ(r->GetLayerAt(&l, i), 0);
    EXPECT_EQ(l.Mode, modes[i]) << i;
    CAD_PlanLayer e;
    ASSERT_EQ(r->GetPlanLayerAt(&e, i), 0);
    EXPECT_EQ(e.Mode, modes[i]) << i;
  }
  // The prim on the layer that was not chosen is loaded and coloured too; it is the layer's mode
  // that differs.
  ASSERT_EQ(r->CountPrim(), 3);
  CAD_PrimRec p;
  for (LONG i = 0; i < 3; ++i) {
    r->GetPrim(i, &p);
    EXPECT_EQ(p.Color, 3) << i;
  }
  r->GetPrim(0, &p);
  EXPECT_EQ(p.Back, 9);
  r->GetPrim(1, &p);
  EXPECT_EQ(p.Back, 3);
  r->GetPrim(2, &p);
  EXPECT_EQ(p.Back, 3);  // a gradation becomes a plain fill
  CAD_PrimExtRec x;
  r->GetPrimExt(2, &x);
  EXPECT_EQ(x.GradKind, 0);
  // Only the external object on a chosen layer, its file date forgotten.
  ASSERT_EQ(r->m_externals.Count(), 1);
  CAD_ExternalRec got;
  cad::Get(r->m_externals, 0, got);
  EXPECT_EQ(got.Id, 1);
  // Only the year is set to 0; the hour read from the file stays.
  EXPECT_EQ(got.Year, 0);
  EXPECT_EQ(got.Hour, 11);
  std::vector<std::string> lines = log.Take();
  ASSERT_EQ(lines.size(), 2u);
  // The project number in this line is the reference's index, since a reference uses that as its
  // file id.
  EXPECT_EQ(lines[1], "Load Refer:PRJID=" + std::to_string(ref) + ", RefFile=" + path + ", Col=3");

  // A file that cannot be read leaves the reference as it was.
  EXPECT_EQ(r->LoadRefer(dir.Win("none.kmd").c_str(), 2, layers, 3), -1);
  EXPECT_EQ(r->CountPrim(), 3);
  CAD_WindowData* keep = CurWindow;
  CurWindow = nullptr;
  EXPECT_EQ(r->LoadRefer(path.c_str(), 2, layers, 3), -1);
  // The global window is put back before anything else runs. The check above is an EXPECT, which
  // does not leave the test, so this line is reached even if it fails.
  CurWindow = keep;
  f->DeleteRefer(ref);
}

TEST_F(ReferTest, MoveDataMovesPointsLinksAndExternals) {
  Line(0, 0, 10, 0);
  CAD_LinkRec link{};
  link.X = 1.0;
  link.Y = 2.0;
  cad::Append(f->m_links, link);
  CAD_ExternalRec ext{};
  ext.Id = 1;
  ext.Layer = 1;  // scale 50
  ext.X2 = ext.Y2 = 4.0;
  cad::Append(f->m_externals, ext);
  ext.Flag = 0x1;  // deleted: stays
  cad::Append(f->m_externals, ext);
  // Cleared beforehand so that finding the flag set afterwards proves that MoveData set it.
  cad::At<CAD_PrimRec>(f->m_prims, 0)->Flags &= static_cast<uint16_t>(~PRIM_SET_SIZE);
  EXPECT_EQ(f->MoveData(100, 50), 0);
  CAD_PointRec a = Point(Prim(0).PointStart), b = Point(Prim(0).PointStart + 1);
  EXPECT_DOUBLE_EQ(a.X, 100.0);
  EXPECT_DOUBLE_EQ(a.Y, 50.0);
  EXPECT_DOUBLE_EQ(b.X, 110.0);
  EXPECT_DOUBLE_EQ(b.Y, 50.0);
  EXPECT_TRUE(Prim(0).Flags & PRIM_SET_SIZE);
  cad::Get(f->m_links, 0, link);
  // A link moves by the full distance, 1 + 100 and 2 + 50.
  EXPECT_DOUBLE_EQ(link.X, 101.0);
  EXPECT_DOUBLE_EQ(link.Y, 52.0);
  cad::Get(f->m_externals, 0, ext);
  // An external object moves by the distance divided by its layer's scale: 100 / 50 = 2 in X and
  // 50 / 50 = 1 in Y, so Y2 goes from 4 to 5.
  EXPECT_DOUBLE_EQ(ext.X1, 2.0);
  EXPECT_DOUBLE_EQ(ext.Y2, 5.0);
  cad::Get(f->m_externals, 1, ext);
  EXPECT_DOUBLE_EQ(ext.X1, 0.0);
}

}  // namespace
