// The IFC export of a small plan made through the interface: the file's
// header, fixed records, spatial structure and elements as other systems
// read them, judged by the ISO 10303-21 checker of tests/data; the builders'
// options; the failures.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>

#include "plugins/elemkit/ifc/export.h"
#include "plugins/elemkit/ifc/step/step.h"
#include "plugins/elemkit/tests/elemkitfixture.h"

namespace elktest {
namespace {

// Draws small plans through the fixture, exports them to an IFC file and examines the resulting
// text. Save writes the plan and returns the path, Slurp reads it back, and Lines picks out the
// instances of one entity, so tests compare counts, attributes and the instance numbers that tie
// records together. An outside checker and the plug-in's own reader judge some files as a whole.
// Further tests cover name padding, failed writes and the sorting of instance lines on its own.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The instance lines of an entity, in file order.
std::vector<std::string> Lines(const std::string& text, const std::string& entity) {
  std::vector<std::string> out;
  // The bracket straight after the entity keeps longer names out, so IFCWALL does not match an
  // entity that merely begins that way. The dot does not cross a line end, so a match stays within
  // one line and each instance must stand on its own.
  std::regex line("#[0-9]+=" + entity + "\\(.*\\);");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
    out.push_back(it->str());
  return out;
}

// Holds a sample plan and the way to export and judge it. The object numbers kept here let a test
// look for names such as "Wall-" followed by the number of the first wall.
class Export : public ElemkitTest {
 protected:
  // Two walls meeting at the origin, a column on the crossing of a 2 x 2
  // grid there, a single-swing door in the first wall.
  void House() {
    // The order of the axes matters: the label with the quote comes fourth and is fetched by that
    // position later. The walls are 150 thick around their centre lines, hence -75 to 75, and the
    // door takes 1000 to 1900 of the first one.
    Axis(0, -1000, 0, 6000, "X1");
    Axis(5000, -1000, 5000, 6000, "X2");
    Axis(-1000, 0, 6000, 0, "Y1");
    Axis(-1000, 5000, 6000, 5000, "通1'");
    wall1_ = Wall(0, -75, 5000, 75);
    wall2_ = Wall(-75, 0, 75, 5000);
    column_ = Column(0, 0, 400);
    door_ = Door(elk::kSingleSwing, "PKATA:", 1000, 1900, 0, 150, true);
  }
  // The exporter gets the Windows form of the path, the caller the Linux form. The name is the
  // same at every call, so a second Save replaces the first result and its text must be read
  // before that.
  std::string Save(const ELK_IfcOptions& options = ELK_IfcOptions()) {
    const std::string path = dir_ + "/house.ifc";
    EXPECT_EQ(ELK_ExportIfc(Win(path).c_str(), options), 0);
    return path;
  }
  // Error output is joined to the normal output, so a crash of the checker shows up in the text
  // too. An accepted file is known by a result that begins with "ok ".
  std::string Judge(const std::string& path) {
    return Shell("python3 '" ELEMKIT_DATA "/check_step.py' '" + path + "' 2>&1");
  }
  LONG wall1_ = 0, wall2_ = 0, column_ = 0, door_ = 0;
};

TEST_F(Export, AHouseGoesOutAsOneModelThatTheCheckerAccepts) {
  House();
  const std::string path = Save();
  EXPECT_EQ(Judge(path).substr(0, 3), "ok ") << Judge(path);
  const std::string text = Slurp(path);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_NE(text.find("FILE_SCHEMA(('IFC151ADDENDUM1'));"), std::string::npos);
  EXPECT_TRUE(
      std::regex_search(text, std::regex("FILE_NAME\\('Test File','[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}',"
                                         "\\('Tekuma Rel.4.0'\\),\\('Tekuma'\\),'PreProc','Tekuma','Rel. 4.0'\\);")))
      << text.substr(0, 400);
  // These four records must come first and in this order, with the numbers 1 to 4.
  EXPECT_NE(text.find("DATA;\n#1=IFCDIRECTION((0.,0.,1.));\n#2=IFCDIRECTION((0.,-1.,0.));\n"
                      "#3=IFCDIRECTION((1.,0.,0.));\n#4=IFCNOTATIONFACET($,$);\n"),
            std::string::npos);
  EXPECT_NE(text.find("=IFCPROJECT('Project-1           ',"), std::string::npos);
  EXPECT_NE(text.find("'Oak and Gold on Bricks'"), std::string::npos);

  const std::vector<std::string> walls = Lines(text, "IFCWALL");
  ASSERT_EQ(walls.size(), 2u);
  EXPECT_NE(walls[0].find("('Wall-" + std::to_string(wall1_)), std::string::npos);
  EXPECT_NE(walls[0].find(",.SOLIDWALL.,#"), std::string::npos);
  // The second wall runs at a right angle: its reference direction.
  EXPECT_NE(text.find("IFCDIRECTION((0.,1.,0.));"), std::string::npos);

  const std::vector<std::string> columns = Lines(text, "IFCCOLUMN");
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(Lines(text, "IFCCONSTRAINEDPLACEMENT").size(), 1u);
  // Two axes in each direction, all running from -1000 to 6000, cross at 2 x 2 = 4 points. The
  // column stands on one of them, which is why there is a single constrained placement.
  EXPECT_EQ(Lines(text, "IFCGRIDAXIS").size(), 4u);
  EXPECT_EQ(Lines(text, "IFCGRIDINTERSECTION").size(), 4u);
  EXPECT_EQ(Lines(text, "IFCCONSTRAINTRELINTERSECTION").size(), 4u);
  // The constrained placement lists exactly one constraint.
  EXPECT_TRUE(std::regex_search(
      text, std::regex("IFCCONSTRAINEDPLACEMENT\\('Column-[0-9]+ *',#[0-9]+,#[0-9]+,\\(#[0-9]+\\)\\);")));
  // The label with a quote and a kanji round-trips through \X2\.
  EXPECT_NE(text.find("'Axis-"), std::string::npos);
  // A quote inside a string is doubled, so of the three at the end two stand for the one in the
  // label and the third closes the string.
  EXPECT_NE(text.find("'\\X2\\901A\\X0\\1'''"), std::string::npos);

  const std::vector<std::string> doors = Lines(text, "IFCDOOR");
  ASSERT_EQ(doors.size(), 1u);
  EXPECT_NE(doors[0].find(",.SINGLESWING.);"), std::string::npos);
  EXPECT_EQ(Lines(text, "IFCOPENINGELEMENT").size(), 1u);
  EXPECT_EQ(Lines(text, "IFCRELFILLSELEMENT").size(), 1u);
  EXPECT_EQ(Lines(text, "IFCRELVOIDSELEMENT").size(), 1u);
  EXPECT_NE(text.find("'Pset_DoorType'"), std::string::npos);
  EXPECT_NE(text.find("IFCSIMPLEPROPERTY('OpenDir',IFCPOSITIVELENGTHMEASURE("), std::string::npos);
  EXPECT_NE(text.find("IFCSIMPLEPROPERTY('HingeDir',IFCPOSITIVELENGTHMEASURE(1.))"), std::string::npos);
  // Door and opening share one placement.
  std::smatch d, o;
  // The pattern steps over the name, a reference and three lists to capture the reference that
  // follows. The opening is matched the same way below, so equal captures mean one shared
  // placement record and not two with equal values.
  ASSERT_TRUE(std::regex_search(doors[0], d,
                                std::regex("^#[0-9]+=IFCDOOR\\('[^']*',#[0-9]+,\\([^)]*\\),\\(\\),\\(\\),(#[0-9]+),")));
  const std::string opening = Lines(text, "IFCOPENINGELEMENT")[0];
  ASSERT_TRUE(std::regex_search(
      opening, o, std::regex("^#[0-9]+=IFCOPENINGELEMENT\\('[^']*',#[0-9]+,\\(\\),\\(\\),\\(\\),(#[0-9]+),")));
  EXPECT_EQ(d[1], o[1]);

  const std::vector<std::string> connections = Lines(text, "IFCRELCONNECTSELEMENTS");
  ASSERT_EQ(connections.size(), 2u);
  EXPECT_NE(connections[0].find(",.F.,.F.,#"), std::string::npos);
  EXPECT_NE(text.find("IFCRELCONTAINS('ObjectContain-"), std::string::npos);
  EXPECT_NE(text.find("IFCRELCONTAINS('KmdStoreyContain-1  '"), std::string::npos);
  // The storey's box.
  EXPECT_NE(text.find("IFCBOUNDINGBOX(#"), std::string::npos);
  EXPECT_TRUE(std::regex_search(text, std::regex("IFCBOUNDINGBOX\\(#[0-9]+,10000.,10000.,2500.\\)")));

  // The file reads back whole.
  step::Model m;
  // The first message is looked up just when reading fails, so an empty message list does no harm
  // on success.
  ASSERT_TRUE(step::ReadFile(m, path, false)) << m.messages[0];
  EXPECT_EQ(m.InstancesOf("IFCBUILDINGSTOREY").size(), 1u);
  // Index 3 is the fourth axis made by House. Its tag comes back with the plain quote and kanji,
  // so the reader undoes the escapes checked above.
  const step::Instance* axis = m.InstancesOf("IFCGRIDAXIS")[3];
  EXPECT_EQ(m.Attr(*axis, "AxisTag")->s, "通1'");
}

TEST_F(Export, NamesArePaddedToTwentyAndNeverCut) {
  // The three lengths lie around the limit: 19 gains one blank, 20 stays as it is and 25 is kept
  // whole. "Wall-12" has 7 characters and so gains 13 blanks.
  EXPECT_EQ(ELK_MakeIfcNameText(std::string(19, 'a')), std::string(19, 'a') + " ");
  EXPECT_EQ(ELK_MakeIfcNameText(std::string(20, 'a')), std::string(20, 'a'));
  EXPECT_EQ(ELK_MakeIfcNameText(std::string(25, 'a')), std::string(25, 'a'));
  EXPECT_EQ(ELK_MakeIfcName("Wall", 12), "Wall-12             ");
}

TEST_F(Export, OptionsDecideDoorPlacementAndWhatGoesOut) {
  Wall(0, -75, 5000, 75);
  Door(elk::kSingleSwing, "PKATA:", 1000, 1900, 0, 150, true);
  Door(elk::kRevolving, "PREV:", 3000, 3900, 0, 150, false);
  ELK_IfcOptions flat;
  std::string text = Slurp(Save(flat));
  // A revolving door goes out as a sliding one.
  EXPECT_NE(text.find("'Sliding-"), std::string::npos);
  EXPECT_EQ(Lines(text, "IFCDOOR").size(), 2u);
  // With the Z axis kept, the door lies at -y relative to its wall.
  EXPECT_NE(text.find("IFCCARTESIANPOINT((1000.,-75.,0.))"), std::string::npos) << text;
  ELK_IfcOptions upright;
  upright.openingZRotation = 1;
  text = Slurp(Save(upright));
  EXPECT_NE(text.find("IFCCARTESIANPOINT((1000.,75.,0.))"), std::string::npos);
  // Doors without their walls find no host and do not go out.
  ELK_IfcOptions doorsOnly;
  // The checked entries count once allKinds is 0. Entry 10 lets the swing door through but not the
  // wall, and with no wall there is nothing to hold it.
  doorsOnly.allKinds = 0;
  doorsOnly.checked[10] = 1;
  text = Slurp(Save(doorsOnly));
  EXPECT_TRUE(Lines(text, "IFCDOOR").empty());
  EXPECT_TRUE(Lines(text, "IFCWALL").empty());
  EXPECT_EQ(text.find("ObjectContain"), std::string::npos);
  // The storey's own containment record is written even when no element goes out.
  EXPECT_NE(text.find("KmdStoreyContain"), std::string::npos);
}

TEST_F(Export, ABareOpeningCutsItsWallWithNothingFillingIt) {
  const LONG wall = Wall(0, -75, 5000, 75);
  (void)wall;
  const LONG opening = Door(elk::kOpening, "PKAIKOU:", 3000, 3900, 0, 150, false);
  // The wall ends at 5000 and this opening begins at 8000, so it finds no host. The single opening
  // expected below is therefore the one at 3000, which its object number in the name confirms.
  Door(elk::kOpening, "PKAIKOU:", 8000, 8900, 0, 150, false);  // in no wall
  std::string text = Slurp(Save());
  const std::vector<std::string> openings = Lines(text, "IFCOPENINGELEMENT");
  ASSERT_EQ(openings.size(), 1u) << text;
  EXPECT_NE(openings[0].find("'" + ELK_MakeIfcName("Opening", opening) + "'"), std::string::npos) << openings[0];
  EXPECT_NE(openings[0].find(".OPENING."), std::string::npos);
  // It voids the wall, is filled by nothing and lies at -y in its wall.
  const std::vector<std::string> voids = Lines(text, "IFCRELVOIDSELEMENT");
  ASSERT_EQ(voids.size(), 1u);
  // The text before the equals sign is the instance number, "#" included, as other records refer
  // to it.
  const std::string wallNo = Lines(text, "IFCWALL")[0].substr(0, Lines(text, "IFCWALL")[0].find('='));
  const std::string openingNo = openings[0].substr(0, openings[0].find('='));
  // The relation ends with the wall followed by the opening, and the closing bracket in the search
  // text fixes both the order and the end.
  EXPECT_NE(voids[0].find(wallNo + "," + openingNo + ")"), std::string::npos) << voids[0];
  EXPECT_TRUE(Lines(text, "IFCRELFILLSELEMENT").empty());
  EXPECT_NE(text.find("IFCCARTESIANPOINT((3000.,-75.,0.))"), std::string::npos);
  EXPECT_EQ(Judge(Save()).substr(0, 3), "ok ");
  // Left out when the kind is not checked.
  ELK_IfcOptions wallsOnly;
  wallsOnly.allKinds = 0;
  wallsOnly.checked[1] = 1;
  EXPECT_TRUE(Lines(Slurp(Save(wallsOnly)), "IFCOPENINGELEMENT").empty());
}

TEST_F(Export, ThreeAxesThroughOnePointMakeOneIntersection) {
  Axis(0, -1000, 0, 1000, "A");
  Axis(-1000, 0, 1000, 0, "B");
  Axis(-1000, -1000, 1000, 1000, "C");
  // B and C both end at x = 1000, so they do not reach this axis at 2000.
  Axis(2000, -1000, 2000, 1000, "D");  // parallel to A, crossing nothing
  const std::string text = Slurp(Save());
  const std::vector<std::string> points = Lines(text, "IFCGRIDINTERSECTION");
  // A, B and C cross in three pairs, all at the origin. The pairs must be merged into one record
  // that lists the three axes, not written as three records.
  ASSERT_EQ(points.size(), 1u);
  EXPECT_TRUE(
      std::regex_search(points[0], std::regex("\\('InterSection-1 *',\\(#[0-9]+,#[0-9]+,#[0-9]+\\),#[0-9]+\\)")));
}

TEST_F(Export, AFloorOutlineOfMoreThanAThousandPointsGoesOutWhole) {
  std::vector<double> xs, ys;
  // The points lie 0.24 degrees apart on a circle of radius 10000. The last one stops short of the
  // first, so closing the outline is left to the exporter.
  for (int k = 0; k < 1500; ++k) {
    xs.push_back(10000 * std::cos(k * 2 * 3.141592653589793 / 1500));
    ys.push_back(10000 * std::sin(k * 2 * 3.141592653589793 / 1500));
  }
  CLI_ObjectTypeAttrTag sys[] = {Attr("オブジェクト名", "SLA:"), Attr("床厚", "200")};
  LONG o = CLI_CreateObjectStart(const_cast<char*>(elk::TypeName(elk::kFloor)), 2, 0, sys, nullptr);
  ASSERT_GT(o, 0);
  CLI_CreatePrimPolygon(1500, xs.data(), ys.data(), 0, 0);
  CLI_CreateObjectEnd();
  const std::string text = Slurp(Save());
  const std::vector<std::string> floors = Lines(text, "IFCFLOOR");
  ASSERT_EQ(floors.size(), 1u);
  EXPECT_NE(floors[0].find(",.SOLIDFLOOR.,#"), std::string::npos);
  // The closed outline: every point and the first again.
  bool whole = false;
  // Counting "#" counts references: 1500 points and the first again make 1501, and the line's own
  // number makes 1502. Other polylines may be in the output, so one match is enough.
  for (const std::string& l : Lines(text, "IFCPOLYLINE"))
    whole = whole || std::count(l.begin(), l.end(), '#') == 1501 + 1;
  EXPECT_TRUE(whole);
}

TEST_F(Export, AFailedWriteIsSaidAndLeavesTheOldFile) {
  House();
  // A target that is a folder cannot be replaced: it stays as it was.
  const std::string path = dir_ + "/keep.ifc";
  ::mkdir(path.c_str(), 0700);
  // A folder with something in it cannot simply be swapped for the new file, and the content shows
  // afterwards whether it was touched.
  shelltest::WriteText(path + "/inside", "old");
  script::OnMessageBox("", IDOK);
  EXPECT_EQ(ELK_ExportIfc(Win(path).c_str(), ELK_IfcOptions()), -1);
  EXPECT_EQ(Slurp(path + "/inside"), "old");
  // A second way to fail: the folder to write into does not exist.
  EXPECT_EQ(ELK_ExportIfc(Win(dir_ + "/no/such/folder.ifc").c_str(), ELK_IfcOptions()), -1);
  bool said = false;
  // The whole history is searched, since the message need not be the last thing shown. Both the
  // caption and a part of the text have to match.
  for (const script::Shown& s : script::History())
    said = said || (s.caption == "Tkmd-IFC" && s.text.find("IFCﾌｧｲﾙの出力に失敗しました") != std::string::npos);
  EXPECT_TRUE(said);
  // No temporary file stays behind.
  char folder[MAX_PATH] = {};
  GetTempPathA(sizeof folder, folder);
  // grep -c prints 0 when nothing matches but then reports failure, which "|| true" covers. The
  // comparison is with the printed count and its line end.
  EXPECT_EQ(Shell("ls '" + winpath::LinuxOf(folder) + "' | grep -c '^ifc' || true"), "0\n");
}

TEST_F(Export, InstanceLinesAreSortedAndALaterDuplicateWins) {
  const std::string src = dir_ + "/unsorted.ifc";
  // Number 3 comes twice, before and after number 1, so one input tests both the order and the
  // duplicate.
  shelltest::WriteText(src,
                       "ISO-10303-21;\r\nHEADER;\r\nENDSEC;\r\nDATA;\r\n#3=C();\r\n#1=A();\r\n#3=D();\r\n"
                       "ENDSEC;\r\nEND-ISO-10303-21;\r\n");
  const std::string out = dir_ + "/sorted.ifc";
  ASSERT_TRUE(ELK_SortStepInstances(src, Win(out)));
  // The first #3 is gone and D stands after A. The sorted lines end with a bare line feed, while
  // the lines around them keep the endings of the source.
  EXPECT_EQ(Slurp(out),
            "ISO-10303-21;\r\nHEADER;\r\nENDSEC;\r\nDATA;\r\n#1=A();\n#3=D();\nENDSEC;\r\nEND-ISO-10303-21;\r\n");
  // A source that cannot be opened gives false.
  EXPECT_FALSE(ELK_SortStepInstances(dir_ + "/none.ifc", Win(out)));
}

}  // namespace
}  // namespace elktest
