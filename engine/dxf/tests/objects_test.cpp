// Groups read beside a record's or object's plain ones: the groups every
// object of the OBJECTS section begins with (the handle, the brackets (102)
// with the reactor in the {ACAD_REACTORS one, and the owner after them), in
// each form, also where an object ends inside its bracket; and a linetype
// dash's shape style, kept beside the dashes.
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/api/kadrix40.h"
#include "engine/dxf/dxf_load.h"
#include "engine/dxf/tests/groups.h"
#include "engine/tests/fixture.h"

namespace {

using dxf_test::Encode;
using dxf_test::Form;
using dxf_test::Groups;

class DxfObjects : public EngineTest {};

// An R2000 file's header and an ENTITIES section of one line.
const Groups kHeader = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}};
// The line carries a layer and no coordinates, since neither test looks at it. There is no EOF
// group here, so a caller can add further sections after this one and must end the file itself.
const Groups kEntities = {{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "0"}, {0, "ENDSEC"}};

// Concatenates copies of the parts in argument order and puts nothing between them. A part must
// therefore bring its own section start and end, or leave a section open on purpose for the next
// part, as the head of the first test does with OBJECTS.
Groups Join(std::initializer_list<Groups> parts) {
  Groups all;
  for (const Groups& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_F(DxfObjects, BracketsGiveTheReactorAndTheOwnerAfterThem) {
  // Handles are hexadecimal text: dictionary C names D as its group dictionary and 1A as its
  // layout dictionary, and the objects below carry those handles in group 5. The head stops inside
  // the OBJECTS section, which the layout's groups close.
  const Groups head = Join({kHeader,
                            kEntities,
                            {{0, "SECTION"},
                             {2, "OBJECTS"},
                             {0, "DICTIONARY"},
                             {5, "C"},
                             {330, "0"},
                             {100, "AcDbDictionary"},
                             {281, "1"},
                             {3, "ACAD_GROUP"},
                             {350, "D"},
                             {3, "ACAD_LAYOUT"},
                             {350, "1A"},
                             // The group dictionary: its reactor and owner apart.
                             {0, "DICTIONARY"},
                             {5, "D"},
                             {102, "{ACAD_REACTORS"},
                             {330, "17"},
                             {102, "}"},
                             {330, "C"},
                             {100, "AcDbDictionary"},
                             {281, "1"}}});
  // Split in two so that a run can leave out the second half. The object then ends right after the
  // 330 inside the open bracket, and the next group is the 0 that starts LAYOUT. A bracket state
  // carried over into that object would upset how its own 330 groups are told apart.
  const Groups layoutDictionary = {{0, "DICTIONARY"}, {5, "1A"}, {102, "{ACAD_REACTORS"}, {330, "C"}};
  const Groups layoutDictionaryEnd = {{102, "}"}, {330, "C"},     {100, "AcDbDictionary"},
                                      {281, "1"}, {3, "Layout1"}, {350, "1E"}};
  // A layout: an extension-dictionary bracket before the reactors, the owner
  // after them, and the block record (330 again) in its own part.
  const Groups layout = {{0, "LAYOUT"},
                         {5, "1E"},
                         {102, "{ACAD_XDICTIONARY"},
                         {360, "2F"},
                         {102, "}"},
                         {102, "{ACAD_REACTORS"},
                         {330, "19"},
                         {330, "18"},
                         {102, "}"},
                         {330, "1A"},
                         {100, "AcDbPlotSettings"},
                         {1, "Setup"},
                         {70, "688"},
                         {100, "AcDbLayout"},
                         {1, "Layout1"},
                         {70, "1"},
                         {71, "1"},
                         {330, "1B"},
                         {0, "ENDSEC"},
                         {0, "EOF"}};
  // Six runs, each of the three forms whole and cut, and all are held to the same expectations:
  // losing the end of the layout dictionary, with its Layout1 entry, must not change what is read
  // of the layout itself.
  for (Form form : {dxf_test::kLf, dxf_test::kCrLf, dxf_test::kBinary})
    for (bool cut : {false, true}) {
      SCOPED_TRACE(std::to_string(form) + (cut ? " layout dictionary cut inside its bracket" : ""));
      // The binary form opens with a 22-byte signature: 21 characters taken by explicit length,
      // then a NUL added as a single char, because a NUL within a plain C string would end it.
      std::string file = form == dxf_test::kBinary ? std::string("AutoCAD Binary DXF\r\n\x1a", 21) + '\0' : "";
      file += Encode(head, form) + Encode(layoutDictionary, form) + (cut ? "" : Encode(layoutDictionaryEnd, form)) +
              Encode(layout, form);
      // A new drawing for each run, so no value left by an earlier form can satisfy a check. It is
      // owned here and not opened through a number, so there is no CDBEndOperation.
      std::unique_ptr<CRweDrawing> drawing(new CRweDrawing("objects.dxf"));
      CRweDrawing* d = drawing.get();
      ASSERT_EQ(RWE_DxfLoadMemory(d, reinterpret_cast<const uint8_t*>(file.data()), file.size()), 0)
          << RWE_Registry().Message();
      EXPECT_EQ(d->namedObjects.handle, 0xCu);
      EXPECT_EQ(d->header.DICTNAMEDOBJECTS, 0xCu);
      EXPECT_EQ(d->namedObjects.cloning, 1);
      // Both values come from group 330 and only their place differs: 17 stands inside the
      // brackets, C after the closing one.
      EXPECT_EQ(d->groups.reactor, 0x17u);
      EXPECT_EQ(d->groups.owner, 0xCu);
      EXPECT_EQ(d->groups.cloning, 1);
      ASSERT_EQ(d->layouts.count, 1);
      const auto* l = static_cast<const CRweLayout*>(d->layouts.GetRecord(0));
      ASSERT_NE(l, nullptr);
      EXPECT_STREQ(l->name, "Layout1");
      EXPECT_EQ(l->handle, 0x1Eu);
      // Kept as the layout keeps them: the reactor as its owner, the owner
      // as the further reactor.
      EXPECT_EQ(l->owner, 0x19u);
      // Of the two reactors, 19 and 18, the first is the one expected as owner above. 1A is the
      // 330 that follows the closing bracket.
      EXPECT_EQ(l->further, 0x1Au);
      // The layout's fourth 330, told from the others by coming after the AcDbLayout marker.
      EXPECT_EQ(l->blockRecord, 0x1Bu);
      // Groups 1 and 70 also occur twice in the layout. "Setup" and 688 are those under
      // AcDbPlotSettings, while the name checked above is the group 1 under AcDbLayout.
      EXPECT_STREQ(l->pageSetup, "Setup");
      EXPECT_EQ(l->plotFlags, 688);
      EXPECT_EQ(l->tabOrder, 1);
    }
}

TEST_F(DxfObjects, DashesKeepTheirShapeStylesThroughASave) {
  // Three 49 groups give the three dashes announced by 73, and their lengths add up to the 1.1 of
  // group 40. The groups after a 49 belong to that dash, so style 11 goes with the second one,
  // -0.2.
  const Groups file = Join({kHeader,
                            {{0, "SECTION"},
                             {2, "TABLES"},
                             {0, "TABLE"},
                             {2, "LTYPE"},
                             {5, "5"},
                             {70, "1"},
                             {0, "LTYPE"},
                             {5, "14"},
                             {100, "AcDbSymbolTableRecord"},
                             {100, "AcDbLinetypeTableRecord"},
                             {2, "GAS"},
                             {70, "0"},
                             {3, "Gas ---- GAS ----"},
                             {72, "65"},
                             {73, "3"},
                             {40, "1.1"},
                             // A style before the first dash belongs to none.
                             {340, "2A"},
                             {49, "0.5"},
                             {74, "0"},
                             {49, "-0.2"},
                             {74, "2"},
                             {75, "0"},
                             {340, "11"},
                             {46, "0.1"},
                             {50, "0"},
                             {44, "-0.1"},
                             {45, "-0.05"},
                             {9, "GAS"},
                             {49, "-0.4"},
                             {74, "0"},
                             {0, "ENDTAB"},
                             {0, "ENDSEC"}},
                            kEntities,
                            {{0, "EOF"}}});
  const std::string in = Path("gas.dxf");
  { std::ofstream(in, std::ios::binary) << Encode(file, dxf_test::kLf); }
  std::string path = in;
  // Each pass reads what the one before wrote: gas.dxf, then ascii.dxf, then binary.dxf. The same
  // checks on all three show that the styles survive both kinds of save.
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(path);
    const int32_t n = CDBStartFileReading(path.c_str());
    ASSERT_GE(n, 0) << CDBGetLastError();
    const CRweDrawing* d = Drawing(n);
    const auto* r = static_cast<const CRweLtypeRecord*>(d->ltypes.FindByName("GAS"));
    ASSERT_NE(r, nullptr);
    // These two checks stop the test on failure, because the lines below index up to the third
    // dash and its style.
    ASSERT_EQ(r->dashCount, 3);
    ASSERT_NE(r->dashStyles, nullptr);
    // Zero stands for a dash without a style. Here it also shows that the early 2A was not given
    // to the first dash.
    EXPECT_EQ(r->dashStyles[0], 0u);
    EXPECT_EQ(r->dashStyles[1], 0x11u);
    EXPECT_EQ(r->dashStyles[2], 0u);
    EXPECT_EQ(r->dashes[1].complexType, 2);
    EXPECT_DOUBLE_EQ(r->dashes[1].yOffset, -0.05);
    // Then as written, in ASCII and in binary.
    path = Path(pass == 0 ? "ascii.dxf" : "binary.dxf");
    // The pass number doubles as the save's format argument, 0 for ASCII and 1 for binary. The
    // last pass only reads; saving there would write to binary.dxf, the very file it has just
    // read.
    if (pass < 2) {
      EXPECT_EQ(CDBSaveAsDxf15(n, path.c_str(), pass), 0);
    }
    // Comes last in the pass, since the save and the pointers d and r all depend on the open
    // drawing n.
    CDBEndOperation(n);
  }
}

}  // namespace
