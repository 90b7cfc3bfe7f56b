// The IFC import: files written by other systems (written here by hand)
// and by the export, read back into plans, layers and element objects.
#include <algorithm>
#include <map>

#include "core/api/frame.h"
#include "core/api/pickscan.h"
#include "plugins/elemkit/fuzz.h"
#include "plugins/elemkit/ifc/export.h"
#include "tools/fuzz/fuzz.h"
#include "plugins/elemkit/ifc/import.h"
#include "plugins/elemkit/ifc/step/step.h"
#include "plugins/elemkit/tests/elemkitfixture.h"

namespace elktest {
namespace {

// Opens the file and its DATA section, so a test's text is kHead, its own records and then kTail.
// The schema name stands here once, which lets a test swap it for another.
const char kHead[] =
    "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('other'),'2;1');\n"
    "FILE_NAME('x','2001-01-01T00:00:00',('a'),('b'),'p','s','z');\nFILE_SCHEMA(('IFC151ADDENDUM1'));\nENDSEC;\n"
    "DATA;\n";
// Closes the DATA section and the file that kHead leaves open.
const char kTail[] = "ENDSEC;\nEND-ISO-10303-21;\n";

// Two storeys of one building; in the first a rectangle-profile wall with
// an opening that the storey also holds, a window and a piece of furniture.
const char kTwoStoreys[] =
    "#1=IFCDIRECTION((0.,0.,1.));\n#2=IFCDIRECTION((1.,0.,0.));\n"
    "#3=IFCCARTESIANPOINT((0.,0.,0.));\n#4=IFCAXIS2PLACEMENT2D(#3,$);\n"
    "#10=IFCBUILDING('Bldg',$,(),(),(),#11,$,$,$,.BUILDING.,$,$,$);\n#11=IFCLOCALPLACEMENT('b',$,#4);\n"
    "#20=IFCBUILDINGSTOREY('Floor one',$,(),(),(),#21,$,$,$,.BUILDINGSTOREY.,0.,$,$,$);\n"
    "#21=IFCLOCALPLACEMENT('s',#10,#4);\n"
    "#22=IFCBUILDINGSTOREY('Floor two',$,(),(),(),#21,$,$,$,.BUILDINGSTOREY.,3000.,$,$,$);\n"
    "#30=IFCRELCONTAINS('c',$,(),.T.,.F.,#10,(#20,#22),.BUILDINGCONTAINER.,.T.);\n"
    "#31=IFCRELCONTAINS('c',$,(),.T.,.F.,#20,(#40,#60,#70,#80),.BUILDINGSTOREYCONTAINER.,.T.);\n"
    // The wall: along x from (1000, 2000), base 100; profile standing across it.
    "#40=IFCWALL('Wall-1',$,(),(),(),#41,#45,$,$,$,.SOLIDWALL.,#49,$,$);\n"
    "#41=IFCLOCALPLACEMENT('w',#20,#42);\n#42=IFCAXIS2PLACEMENT3D(#43,#1,#2);\n"
    "#43=IFCCARTESIANPOINT((1000.,2000.,100.));\n"
    "#45=IFCPRODUCTSHAPE('w',(#46),$);\n#46=IFCSHAPEREPRESENTATION((#47),$,.STANDARD.,$);\n"
    "#47=IFCATTDRIVENEXTRUDEDSOLID((#48));\n#48=IFCATTDRIVENEXTRUDEDSEGMENT(5000.,#50,#52);\n"
    "#49=IFCMATERIALLAYERSETUSAGE($,0.,.T.);\n#50=IFCAXIS2PLACEMENT3D(#51,#2,#1);\n"
    "#51=IFCCARTESIANPOINT((0.,75.,0.));\n#52=IFCRECTANGLEPROFILEDEF(#4,1,3000.,150.);\n"
    // The opening: in the storey and voiding the wall.
    "#60=IFCOPENINGELEMENT('Open-1',$,(),(),(),#61,#62,$,$,.OPENING.,$);\n#61=IFCLOCALPLACEMENT('o',#40,#42);\n"
    "#62=IFCPRODUCTSHAPE('o',(#63),$);\n#63=IFCSHAPEREPRESENTATION((#64),$,.BOUNDINGBOX.,$);\n"
    "#64=IFCBOUNDINGBOX(#3,900.,150.,2000.);\n"
    "#65=IFCRELVOIDSELEMENT('v',$,(),.T.,.T.,#40,#60);\n"
    "#70=IFCWINDOW('Win-1',$,(),(),(),#61,#62,$,$,$,.FIXEDCASEMENT.);\n"
    "#80=IFCFURNITURE('Desk',$,(),(),(),#61,#62,$,$,$);\n";

// Carries a text through a real file into the importer and hands the outcome back as plain
// strings, lists and maps, so the tests below compare values and not API structures.
class Import : public ElemkitTest {
 protected:
  // Writes the text into the test's folder and reads it through a Windows path. The path is copied
  // into a local string because the reader takes a writable char pointer. Calls that keep the
  // default name overwrite the same file.
  int Read(const std::string& text, int mode = 3, const std::string& name = "in.ifc") {
    const std::string path = dir_ + "/" + name;
    shelltest::WriteText(path, text);
    std::string win = Win(path);
    return ELK_ReadIfcFile(&win[0], CLI_GetCurFile(), CLI_GetCurWindow(), mode);
  }
  // Names come in index order, so a test finds the plans just imported at the end of the list,
  // whatever plans were there before.
  std::vector<std::string> PlanNames() {
    std::vector<std::string> out;
    for (LONG i = 0; i < CLI_CountPlan(); ++i) {
      CLI_PlanStruct p{};
      CLI_GetPlan(&p, i);
      out.push_back(p.Name);
    }
    return out;
  }
  // The scan call sets up the walk and CLI_GetObjectNext draws from it until it gives no positive
  // id. The walk's position is held by the API, so it is run to its end here before a test starts
  // another.
  std::vector<LONG> Objects(elk::TypeEntry type) {
    std::vector<LONG> out;
    if (CLI_ScanObjectType(0, const_cast<char*>(elk::TypeName(type))) <= 0) return out;
    for (LONG o = CLI_GetObjectNext(); o > 0; o = CLI_GetObjectNext()) out.push_back(o);
    return out;
  }
  // When the attributes cannot be read the map stays empty. Looking up a missing name with [] then
  // yields an empty string, so a test fails on the comparison instead of crashing.
  std::map<std::string, std::string> System(LONG o) {
    std::map<std::string, std::string> out;
    int n = 0;
    CLI_ObjectTypeAttrTag* a = nullptr;
    if (CLI_GetObjectSystemAttr(o, &n, &a) == 0)
      for (int k = 0; k < n; ++k) out[a[k].Name] = a[k].Value;
    return out;
  }
  // Gives the value of the first user attribute with the VRML name, or an empty string. The tests
  // can cut either with substr(0, n), since position 0 is valid even in an empty string.
  std::string Vrml(LONG o) {
    int n = 0;
    CLI_ObjectTypeAttrTag* a = nullptr;
    if (CLI_GetObjectUserAttr(o, &n, &a) == 0)
      for (int k = 0; k < n; ++k)
        if (std::string(a[k].Name) == elk::kVrmlAttr) return a[k].Value;
    return "";
  }
};

TEST_F(Import, TwoStoreysGivePlansWithTheirLayersAndTheElements) {
  ASSERT_EQ(Read(std::string(kHead) + kTwoStoreys + kTail), 0);
  std::vector<std::string> plans = PlanNames();
  ASSERT_GE(plans.size(), 2u);
  // A plan's name is the storey's text followed by its instance number in brackets, so #20 gives
  // "Floor one(20)". The two plans stand in the order of #30's list.
  EXPECT_EQ(plans[plans.size() - 2], "Floor one(20)");
  EXPECT_EQ(plans.back(), "Floor two(22)");
  // The first storey's plan is the current one afterwards, although the second storey's plan
  // stands last in the list.
  EXPECT_EQ(CLI_GetCurPlan(), CLI_GetPlanId(const_cast<char*>("Floor one(20)")));
  std::vector<std::string> layers;
  short plan = CLI_GetPlanId(const_cast<char*>("Floor two(22)"));
  // The second storey is the one looked at because #31 puts every element into the first: an empty
  // storey gets the full set of layers too.
  for (LONG i = 0; i < CLI_CountLayer(plan); ++i) {
    CLI_LayerStruct l{};
    CLI_GetLayer(plan, &l, i);
    layers.push_back(l.Name);
  }
  EXPECT_EQ(layers, std::vector<std::string>(
                        {"ﾃﾞﾌｫﾙﾄﾚｲﾔ", "通り芯", "柱", "壁", "梁", "床", "天井", "屋根", "開口", "仕上げ", "敷地"}));
  std::vector<LONG> walls = Objects(elk::kWall);
  ASSERT_EQ(walls.size(), 1u);
  std::map<std::string, std::string> w = System(walls[0]);
  // The thickness is the second side of profile #52 (3000 by 150), not the extrusion's depth of
  // 5000, which is the wall's length.
  EXPECT_EQ(w["壁厚"], "150");
  EXPECT_EQ(w["IFCｲﾝｽﾀﾝｽ"], "IFCWALL [#40]");
  EXPECT_EQ(w["IFCﾌﾟﾛｼﾞｪｸﾄID"], "Wall-1");
  // Height, then base. Placement #50 extrudes along x with the profile's first side pointing along
  // z, so 3000 stands upright; 100 is the z of point #43.
  EXPECT_EQ(Vrml(walls[0]).substr(0, 20), "3000.00 100.00 0.00 ");
  // Its outline: 5000 along x from the origin, 150 across it.
  elk::Quad q;
  ASSERT_TRUE(elk::ReadQuadCorners(walls[0], &q));
  double xs[] = {q.a.x, q.b.x, q.c.x, q.d.x}, ys[] = {q.a.y, q.b.y, q.c.y, q.d.y};
  // Least and greatest are compared because the order of the corners is not part of the check. The
  // wall starts at #43's x of 1000 and runs 5000, so it ends at 6000.
  EXPECT_NEAR(*std::min_element(xs, xs + 4), 1000, 1e-6);
  EXPECT_NEAR(*std::max_element(xs, xs + 4), 6000, 1e-6);
  // Only the extent across the wall is checked here, not where it lies in y.
  EXPECT_NEAR(*std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4), 150, 1e-6);
  // The opening reached twice comes once; the window makes nothing; the
  // furniture is a part.
  EXPECT_EQ(Objects(elk::kOpening).size(), 1u);
  // The desk has no shape of its own: it shares placement #61 and box #62 with the opening and the
  // window, so only its record type decides that it becomes a part.
  EXPECT_EQ(Objects(elk::kPart).size(), 1u);
  std::vector<LONG> openings = Objects(elk::kOpening);
  // The 100 is counted once, although the opening's placement and that of the wall it refers to
  // both use #42. The 2000 is the third side of box #64.
  EXPECT_EQ(Vrml(openings[0]).substr(0, 21), "5000.00 100.00 2000.0");
}

TEST_F(Import, OnlyCheckedKindsComeExceptTheFurniture) {
  // Static because a lambda without captures can name it only then. It outlives the test, so the
  // next line sets it afresh.
  static ELK_IfcReadOptions chosen;
  chosen = ELK_IfcReadOptions();
  chosen.allKinds = 0;
  // One kind is ticked that is neither the wall nor the opening, as the empty lists below show.
  // The furniture comes although it was not asked for.
  chosen.checked[0] = 1;
  ELK_AskReadOptions = [](ELK_IfcReadOptions* o) {
    *o = chosen;
    return IDOK;
  };
  EXPECT_EQ(Read(std::string(kHead) + kTwoStoreys + kTail, 0), 0);
  // A cancelled dialog makes the read return -1 and adds nothing: the single part counted at the
  // end is the desk of the first read.
  ELK_AskReadOptions = [](ELK_IfcReadOptions*) { return IDCANCEL; };
  EXPECT_EQ(Read(std::string(kHead) + kTwoStoreys + kTail, 0), -1);
  // The hook is global and would go on answering for later tests. Only EXPECT checks stand above
  // this line, so a failed one cannot skip the reset.
  ELK_AskReadOptions = nullptr;
  EXPECT_TRUE(Objects(elk::kWall).empty());
  EXPECT_TRUE(Objects(elk::kOpening).empty());
  EXPECT_EQ(Objects(elk::kPart).size(), 1u);
}

TEST_F(Import, AnotherSchemaIsRefusedWithTheMessageAndDamageIsReadSilently) {
  std::string other = std::string(kHead) + kTwoStoreys + kTail;
  // Replaces the 15 characters of the schema name and nothing else, so the refusal can come only
  // from the schema and not from the records.
  other.replace(other.find("IFC151ADDENDUM1"), 15, "IFC2X3");
  // The answer to the message box has to be in place before the read that shows it.
  script::OnMessageBox("", IDOK);
  EXPECT_EQ(Read(other), -1);
  ASSERT_FALSE(script::History().empty());
  EXPECT_EQ(script::History().back().caption, "Tkmd-IFC");
  EXPECT_EQ(script::History().back().text, "指定されたﾌｧｲﾙはIFC(R1.5.1)ﾌｧｲﾙではありません");
  // A text that is no exchange file at all ends in the same -1 as the wrong schema.
  EXPECT_EQ(Read("not a step file"), -1);
  // Mode 3: a damaged record is passed over without a word.
  const size_t shown = script::History().size();
  // #99 opens a list that it never closes. It stands behind the good records, and the wall count
  // of 1 below shows that #40 still came and #99 made no wall.
  std::string damaged = std::string(kHead) + kTwoStoreys + "#99=IFCWALL(('broken';\n" + kTail;
  EXPECT_EQ(Read(damaged), 0);
  EXPECT_EQ(script::History().size(), shown);
  EXPECT_EQ(Objects(elk::kWall).size(), 1u);
}

// The house is drawn, exported and read back into the same session, so it ends up there twice. The
// drawn objects come first in a scan and the imported ones after them, which is why index 1 and
// back() mean the imported copy.
TEST_F(Import, AnExportedHouseComesBackWithItsWallsColumnsAxesAndDoor) {
  Axis(0, -1000, 0, 6000, "X1");
  // The name mixes a double-byte character with an apostrophe, so it comes back whole only if both
  // the encoding and the quote doubling work in each direction.
  Axis(-1000, 0, 6000, 0, "通1'");
  Wall(0, -75, 5000, 75);
  Column(0, 0, 400);
  Door(elk::kSingleSwing, "PKATA:", 1000, 1900, 0, 150, true);
  const std::string path = dir_ + "/house.ifc";
  ASSERT_EQ(ELK_ExportIfc(Win(path).c_str(), ELK_IfcOptions()), 0);
  // Counted before the import, so that the checks below measure only what the import adds.
  const size_t walls = Objects(elk::kWall).size(), axes = Objects(elk::kGridAxis).size();
  std::string win = Win(path);
  ASSERT_EQ(ELK_ReadIfcFile(&win[0], CLI_GetCurFile(), CLI_GetCurWindow(), 3), 0);
  EXPECT_EQ(Objects(elk::kWall).size(), walls + 1);
  EXPECT_EQ(Objects(elk::kGridAxis).size(), axes + 2);
  std::vector<LONG> imported = Objects(elk::kGridAxis);
  // The axis drawn last is also the last to come back.
  EXPECT_EQ(System(imported.back())["通り符号"], "通1'");
  std::vector<LONG> columns = Objects(elk::kSquareColumn);
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(System(columns[1])["Ｘ方向寸法"], "400");
  EXPECT_EQ(Vrml(columns[1]).substr(0, 16), "2800.00 0.00 0.0");
  std::vector<LONG> doors = Objects(elk::kSingleSwing);
  ASSERT_EQ(doors.size(), 2u);
  // The door was drawn from 1000 to 1900, so its width must return as 900.
  EXPECT_EQ(System(doors[1])["開口巾１"], "900");
  EXPECT_EQ(Vrml(doors[1]).substr(0, 22), "5000.00 0.00 2000.00 0");
  // The imported wall lies where the exported one did.
  elk::Quad q;
  ASSERT_TRUE(elk::ReadQuadCorners(Objects(elk::kWall).back(), &q));
  double ys[] = {q.a.y, q.b.y, q.c.y, q.d.y}, xs[] = {q.a.x, q.b.x, q.c.x, q.d.x};
  // The wall was drawn from (0, -75) to (5000, 75). Its lower face and far end are enough to show
  // a shift or a turn.
  EXPECT_NEAR(*std::min_element(ys, ys + 4), -75, 1e-6);
  EXPECT_NEAR(*std::max_element(xs, xs + 4), 5000, 1e-6);
}

// The text has neither a building nor a storey, so the plan takes its name from the site record:
// 'Lot' in #4 gives "Lot(4)".
TEST_F(Import, ASiteWithoutABuildingGetsAPlanOfItsOwn) {
  const std::string site =
      "#1=IFCCARTESIANPOINT((0.,0.,0.));\n#2=IFCAXIS2PLACEMENT2D(#1,$);\n#3=IFCLOCALPLACEMENT('p',$,#2);\n"
      "#4=IFCSITE('Lot',$,(),(),(),#3,#5,$,$,.BUILDINGSITE.,(0,0,0),(0,0,0),0.,$,$);\n"
      "#5=IFCPRODUCTSHAPE('s',(#6),$);\n#6=IFCSHAPEREPRESENTATION((#7),$,$,$);\n"
      "#7=IFCBOUNDINGBOX(#1,20000.,15000.,$);\n";
  ASSERT_EQ(Read(std::string(kHead) + site + kTail), 0);
  EXPECT_EQ(PlanNames().back(), "Lot(4)");
  std::vector<LONG> sites = Objects(elk::kSite);
  ASSERT_EQ(sites.size(), 1u);
  // The unset height reads as 0.
  EXPECT_EQ(Vrml(sites[0]).substr(0, 15), "0.00 0.00 0.00 ");
  elk::Quad q;
  ASSERT_TRUE(elk::ReadQuadCorners(sites[0], &q));
  // The box starts at the origin and is 20000 long in x, so the greatest x equals its length.
  EXPECT_NEAR(std::max({q.a.x, q.b.x, q.c.x, q.d.x}), 20000, 1e-6);
}

TEST(ImportReading, AxisOrdersAndPointsReadAsTheWritersMakeThem) {
  const std::string text = std::string(kHead) +
                           "#1=IFCDIRECTION((0.,0.,1.));\n#2=IFCDIRECTION((1.,0.,0.));\n"
                           "#3=IFCDIRECTION((0.99999,0.,0.));\n#4=IFCCARTESIANPOINT((1.,2.));\n"
                           "#5=IFCCARTESIANPOINT((1.,2.,3.,4.));\n"
                           "#10=IFCAXIS2PLACEMENT3D(#4,#1,#2);\n#11=IFCAXIS2PLACEMENT3D(#4,#2,#1);\n"
                           "#12=IFCAXIS2PLACEMENT3D(#4,#3,#1);\n" +
                           kTail;
  step::Model m;
  ASSERT_TRUE(step::ReadText(m, text.data(), text.size(), false));
  // #10 has the usual axes and keeps 0, 1, 2. #11 has its axis along x and its reference along z,
  // which gives 2, 1, 0, and the swap brings that back to 0, 1, 2. In #12 the axis has 0.99999
  // where #11 has 1, and that is not taken as lying along x.
  const struct {
    uint32_t placement;
    bool swap;
    std::vector<int> order;
  } cases[] = {{10, false, {0, 1, 2}}, {11, false, {2, 1, 0}}, {11, true, {0, 1, 2}}, {12, false, {0, 1, 2}}};
  for (const auto& c : cases) {
    // Filled with 9, which is no axis index, so that a slot left unwritten shows as a mismatch.
    int o[3] = {9, 9, 9};
    ELK_GetAxisOrder(m, c.placement, c.swap, o);
    EXPECT_EQ(std::vector<int>(o, o + 3), c.order) << "#" << c.placement << (c.swap ? " swapped" : "");
  }
  double x, y, z;
  ELK_GetPointCoords(m, 4, &x, &y, &z);
  // A missing third coordinate reads as 0; in the next case a fourth one is ignored.
  EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({1, 2, 0}));
  ELK_GetPointCoords(m, 5, &x, &y, &z);
  EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({1, 2, 3}));
}

// Placements as the reader takes them: a 2-D one's third coordinate only
// when its point has three, a 3-D one's location in its axis order either
// way, texts in the shared buffer cut to it, and a pose carried through a
// storey turned a quarter about its own location.
TEST(ImportReading, PlacementsTextsAndPosesReadAsTheirParts) {
  // Longer than the text buffer, to show below where a text is cut.
  const std::string longName(300, 'n');
  const std::string text = std::string(kHead) +
                           "#1=IFCDIRECTION((0.,0.,1.));\n#2=IFCDIRECTION((1.,0.,0.));\n#3=IFCDIRECTION((0.,1.));\n"
                           "#4=IFCCARTESIANPOINT((1.,2.));\n#5=IFCCARTESIANPOINT((5.,6.,7.));\n"
                           "#10=IFCAXIS2PLACEMENT2D(#5,#3);\n#11=IFCAXIS2PLACEMENT3D(#4,#2,#1);\n"
                           "#12=IFCAXIS2PLACEMENT2D(#4,$);\n"
                           "#20=IFCCARTESIANPOINT((1000.,0.));\n#21=IFCAXIS2PLACEMENT2D(#20,#3);\n"
                           "#22=IFCLOCALPLACEMENT('s',$,#21);\n"
                           "#23=IFCBUILDINGSTOREY('" +
                           longName +
                           "',$,(),(),(),#22,$,$,$,.BUILDINGSTOREY.,0.,$,$,$);\n"
                           "#24=IFCLOCALPLACEMENT('e',#23,#12);\n" +
                           kTail;
  step::Model m;
  ASSERT_TRUE(step::ReadText(m, text.data(), text.size(), false));
  double x, y, z, ref[3], axis[3];
  // Point #5 has three coordinates, so z is 7. The two-part reference (0, 1) gets a 0 as its third
  // part, and the axis, which a 2-D placement does not have, is given as z.
  ELK_GetPlacementAxes(m, 10, &x, &y, &z, ref, axis);
  EXPECT_EQ(std::vector<double>({x, y, z, ref[0], ref[1], ref[2], axis[0], axis[1], axis[2]}),
            std::vector<double>({5, 6, 7, 0, 1, 0, 0, 0, 1}));
  // The variables still hold #10's values, so the check also shows that the defaults are written
  // and not merely left alone.
  ELK_GetPlacementAxes(m, 99, &x, &y, &z, ref, axis);  // none: the defaults
  EXPECT_EQ(std::vector<double>({x, y, z, ref[0], ref[1], ref[2], axis[0], axis[1], axis[2]}),
            std::vector<double>({0, 0, 0, 1, 0, 0, 0, 0, 1}));
  // Axis (1,0,0), reference (0,0,1): the order (2,1,0), swapped (0,1,2).
  ELK_GetPlacementLocation(m, 11, &x, &y, &z);
  // The point (1, 2) reads as (1, 2, 0). Taken in the order 2, 1, 0 it becomes (0, 2, 1); the
  // swapped call below leaves it as it is.
  EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0, 2, 1}));
  ELK_GetPlacementLocationSwapped(m, 11, &x, &y, &z);
  EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({1, 2, 0}));
  ELK_GetPlacementLocation(m, 10, &x, &y, &z);  // 2-D: no z
  EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({5, 6, 0}));
  const step::Instance* storey = m.Find(23);
  ASSERT_NE(storey, nullptr);
  // Of 300 characters 255 remain. The result is copied into a string at once, because the next
  // call uses the same buffer.
  EXPECT_EQ(std::string(ELK_GetIfcText(m.Attr(*storey, "ProjectId"))), std::string(255, 'n'));
  // An unset attribute gives an empty text and not the one left from the call before.
  EXPECT_EQ(std::string(ELK_GetIfcText(m.Attr(*storey, "OwnerHistory"))), "");
  // (100, 0) in the storey, which stands at (1000, 0) turned a quarter.
  double px = 100, py = 0, dir[2] = {1, 0};
  // The point and direction are replaced in place. The quarter turn takes (100, 0) to (0, 100),
  // and adding the storey's (1000, 0) gives (1000, 100). The element's own location (1, 2) in #12
  // is not added, since the point passed in already counts from the storey.
  EXPECT_EQ(ELK_GetElementPose(m, 24, 0, &px, &py, dir), 0);
  EXPECT_NEAR(px, 1000, 1e-9);
  EXPECT_NEAR(py, 100, 1e-9);
  EXPECT_NEAR(dir[0], 0, 1e-12);
  EXPECT_NEAR(dir[1], 1, 1e-12);
}

// ELK_MUTANTS in the environment asks for a longer run by hand.
TEST_F(Import, CorpusImportsWithoutFault) {
  // An empty result means that no fault was found; otherwise the text is shown by the failed
  // check. Without the variable the count is 120.
  EXPECT_EQ(fuzz::CheckCorpora(ELEMKIT_CORPUS,
                               {{"import", elkfuzz::FuzzImport,
                                 size_t(std::getenv("ELK_MUTANTS") ? std::atoi(std::getenv("ELK_MUTANTS")) : 120)}}),
            "");
}

}  // namespace
}  // namespace elktest
