// The ZEPLO head's numbers, the import with and without its dialog, and the
// drawings it refuses.
#include <cmath>
#include <cstring>
#include <map>

#include "core/api/objects.h"
#include "plugins/zeplo/tests/zeplofixture.h"

namespace zeplotest {
namespace {

// The round trip must be exact: both formats hold 24 significant bits.
TEST(Mbf, ConvertsBothWaysAndReadsZeroAndSmallExponentsAsZero) {
  for (float v : {1.0f, 5.0f, 2.0f, 1.61051f, -3.25f, 0.001f, 12345.5f}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(ZPL_MbfToIeee(ZPL_IeeeToMbf(v)), v);
  }
  // 5 is 1.25 × 2²; the fraction 0.25 fills the low 23 bits as 0x200000, and the sign bit above
  // them stays clear.
  EXPECT_EQ(ZPL_IeeeToMbf(5.0f), 0x83200000u);  // exponent byte 0x81 + 2
  EXPECT_EQ(ZPL_IeeeToMbf(0.0f) >> 24, 2u);
  EXPECT_EQ(ZPL_MbfToIeee(ZPL_IeeeToMbf(0.0f)), 0.0f);
  // Exponent byte 1 with the fraction 0.5 stands for 1.5 × 2^-128, below the normal range of an
  // IEEE single, and reads as zero.
  EXPECT_EQ(ZPL_MbfToIeee(0x01400000u), 0.0f);
}

// Open calls the plug-in's entry point, and Made turns the prims that appeared during such a call
// into text lines that a test can compare.
class Import : public ZeploTest {
 protected:
  // The prims a call made, described one a line.
  std::vector<std::string> Made(const std::function<void()>& run) {
    // New prims are those whose number is not in this snapshot, so what an earlier call in the
    // same test drew is left out.
    const std::vector<LONG> before = LivePrims();
    run();
    std::vector<std::string> out;
    for (LONG p : LivePrims()) {
      if (std::find(before.begin(), before.end(), p) != before.end()) continue;
      CLI_PrimAttrInfoTag a{};
      CLI_GetPrimAttr(p, &a);
      CAD_LayerRec layer{};
      Current().GetLayerAt(&layer, a.Layer);
      char line[512];
      for (const Element& e : Elements(p, true)) {
        // Angles are held in radians and printed in whole degrees. For an arc v[3] is the start
        // and v[5] the sweep, so 350 to 10 degrees prints as "350 20".
        if (e.kind == PRIMDATA_LINE)
          std::snprintf(line, sizeof line, "line %s %g %g %g %g", layer.Name, e.v[0], e.v[1], e.v[2], e.v[3]);
        else if (e.kind == PRIMDATA_CIRCLE)
          std::snprintf(line, sizeof line, "circle %s %g %g %g", layer.Name, e.v[0], e.v[1], e.v[2]);
        else if (e.kind == PRIMDATA_ARC)
          std::snprintf(line, sizeof line, "arc %s %g %g %g %.0f %.0f", layer.Name, e.v[0], e.v[1], e.v[2],
                        e.v[3] * 180 / M_PI, e.v[5] * 180 / M_PI);
        else if (e.kind == PRIMDATA_TEXT) {
          // The text is joined as a string outside the 512-byte buffer, so its length is not cut.
          // The font follows as name, size and width.
          CAD_FontStruct f{};
          CLI_GetFont(short(a.Font), &f);
          std::snprintf(line, sizeof line, "text %s %g %g %.0f ", layer.Name, e.v[0], e.v[1], e.v[2] * 180 / M_PI);
          char form[100];
          std::snprintf(form, sizeof form, " %s %g %g", f.Name, f.Size, f.Width);
          out.push_back(line + std::string(Current().GetPrimText()) + form);
          owners_.push_back(LONG(a.Owner));
          continue;
        } else {
          // Other kinds add neither a line nor an owner, which keeps the two lists in step.
          continue;
        }
        out.push_back(line);
        owners_.push_back(LONG(a.Owner));
      }
    }
    return out;
  }
  int Open(const std::string& path, int mode) {
    std::string p = path;
    return ZEPLO_main(&p[0], CLI_GetCurFile(), CLI_GetCurWindow(), mode);
  }
  // One entry for each line Made returns, in the same order. It is not cleared, so a second Made
  // in a test appends.
  std::vector<LONG> owners_;
};

TEST_F(Import, RefusesFilesWithoutRecordsOrLayersNamingTheFile) {
  for (const char* name : {"head_only.zeplo", "end_first.zeplo", "missing.zeplo"}) {
    SCOPED_TRACE(name);
    const LONG plans = CLI_CountPlan();
    EXPECT_EQ(Open(Data(name), 0), -1);
    const std::string box = LastBox();
    EXPECT_EQ(box.rfind("ＺＥＰＬＯファイルのフォーマットが正しくありません\n", 0), 0u) << box;
    EXPECT_NE(box.find(name), std::string::npos) << box;
    // A refused file must leave no plan behind.
    EXPECT_EQ(CLI_CountPlan(), plans);
  }
  EXPECT_EQ(Open("", 0), -1);
  EXPECT_EQ(LastBox(), "ＺＥＰＬＯファイルが選択されていません");
}

TEST_F(Import, PlacementReadsEveryRecordIntoOnePartOnTheNamedLayers) {
  // Starts at 1 so that only a returned 0 passes.
  int result = 1;
  const std::vector<std::string> got = Made([&] { result = Open(Data("plan.zeplo"), 3); });
  EXPECT_EQ(result, 0);
  // Scale 2; layers 3 and 4 share "通り"; layer 2 has no entry and keeps its
  // number; the arc across 0 runs 350 to 10 degrees; 4550 and 4599 are 45.
  const std::vector<std::string> want = {
      "line 壁 0 0 200 100",
      "line 2 -20 -40 60 80",
      "circle 壁 100 100 20",
      "arc 壁 0 0 40 45 45",
      "arc 2 20 20 10 350 20",
      "text 通り 10 10 45 AB font1 6 4",
      "text 通り 12 12 0 漢字 font2 8 6",
      "text 通り 14 14 0 HELLOWORLD font3 10 8",
      "text 通り 16 16 0 CD font1 6 4",
  };
  // "AB" and "CD" both expect "font1 6 4": texts of the same size and width share a font, while
  // each new size here brings a new one.
  EXPECT_EQ(got, want);
  ASSERT_FALSE(owners_.empty());
  const LONG part = owners_[0];
  EXPECT_GT(part, 0);
  // The same owner for all prims shows that the import put them into a single part.
  for (LONG o : owners_) EXPECT_EQ(o, part);
  EXPECT_EQ(CLI_GetObjectTypeCount(CLI_GetObjectTypeId(const_cast<char*>("TKMD:部品"))), 1);
  EXPECT_TRUE(script::History().empty() || script::History().back().kind != "messagebox");
}

// A head scale of 0 must leave the coordinates 1 2 3 4 unscaled.
TEST_F(Import, ZeroScaleIsOneAndATextNeverReadsPastTheFile) {
  EXPECT_EQ(Made([&] { Open(Data("zero_scale.zeplo"), 3); }), (std::vector<std::string>{"line 1 1 2 3 4"}));
  const std::vector<std::string> got = Made([&] { Open(Data("short_text.zeplo"), 3); });
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].rfind("text 1 0 0 0 XY ", 0), 0u) << got[2];
}

// Through the dialog: a layer renamed (a name with a blank refused), the
// names kept beside the drawing for the next import.
TEST_F(Import, TheDialogRenamesALayerAndKeepsTheNamesBesideTheDrawing) {
  std::vector<std::string> rows, boxes;
  std::string title, heading;
  // The handler runs while Open is inside the dialog; what it collects is checked after Open has
  // returned.
  script::OnDialog("DXFEXISTPROJ", [&](HWND d) {
    char text[300] = {};
    GetWindowTextA(d, text, sizeof text);
    title = text;
    GetDlgItemTextA(d, 1007, text, sizeof text);
    heading = text;
    rows = cmdtest::ListBoxLines(d, 1138);
    SendDlgItemMessageA(d, 1138, LB_SETCURSEL, 1, 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE to the parent, so the test sends it as a click would.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(1138, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1138)));
    // The layer table splits its fields at white space, so a name with a blank would not read back
    // whole.
    SetDlgItemTextA(d, 1046, "柱 2");
    script::PressButton(d, 1000);
    boxes.push_back(LastBox());
    SendDlgItemMessageA(d, 1138, LB_SETCURSEL, 1, 0);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(1138, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1138)));
    SetDlgItemTextA(d, 1046, "柱");
    script::PressButton(d, 1000);
    SetDlgItemTextA(d, 1044, "House");
    SetDlgItemTextA(d, 1045, "1F");
    SetDlgItemTextA(d, 1043, "50");
    script::PressButton(d, 11);
  });
  int result = 1;
  const std::vector<std::string> got = Made([&] { result = Open(Data("plan.zeplo"), 0); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(title, "ＺＥＰＬＯ入力");
  EXPECT_EQ(heading, "ＺＥＰＬＯﾚｲﾔ");
  const std::string pad(29, ' ');
  // A row pads the number to 30 columns before the name: one digit and 29 blanks.
  EXPECT_EQ(rows,
            (std::vector<std::string>{"1" + pad + "壁", "2" + pad + "2", "3" + pad + "通り", "4" + pad + "通り"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "レイヤ名に空白は使えません");
  ASSERT_EQ(got.size(), 9u);
  // This record lies on layer 2, which had no name and was listed by its number; the new name must
  // reach the drawn line.
  EXPECT_EQ(got[1], "line 柱 -20 -40 60 80");
  char name[300] = {};
  CLI_GetProjectName(name);
  EXPECT_STREQ(name, "House");
  CLI_PlanStruct plan{};
  ASSERT_EQ(CLI_GetPlan(&plan, CLI_CountPlan() - 1), 0);
  EXPECT_STREQ(plan.Name, "1F");
  // Layers 3 and 4 share a name but keep an entry each, so no number is lost.
  const std::vector<ZPL_NamePair> kept = ZPL_ReadLayerTable(Data("plan.zeplo"));
  std::vector<std::string> pairs;
  for (const ZPL_NamePair& p : kept) pairs.push_back(p.name + "=" + std::to_string(p.number));
  EXPECT_EQ(pairs, (std::vector<std::string>{"壁=1", "柱=2", "通り=3", "通り=4"}));
}

TEST_F(Import, CancelAndTheCloseBoxImportNothing) {
  const LONG plans = CLI_CountPlan();
  script::OnDialog("DXFEXISTPROJ", 12);
  // Button 12 and IDCANCEL, which a close box sends, must both give -1.
  EXPECT_EQ(Open(Data("plan.zeplo"), 0), -1);
  script::OnDialog("DXFEXISTPROJ", IDCANCEL);
  EXPECT_EQ(Open(Data("plan.zeplo"), 0), -1);
  EXPECT_EQ(CLI_CountPlan(), plans);
}

}  // namespace
}  // namespace zeplotest
