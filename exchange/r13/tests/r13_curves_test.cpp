// SOLID, TRACE, SPLINE, XLINE, TOLERANCE and VIEWPORT of R13 drawings: their
// DWG bodies as make_dwg13.py writes them from the format, their DXF groups,
// the view a viewport's extended data carries and the viewport chain.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/interface/tests/fixture.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/r13curves.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/tests/r13fixture.h"

namespace {

using kadwix_test::TempFolder;

using Record = r13test::ObjectRecord;

// A JSON text becomes an object record, and Read() runs the given entity over it, with 1 for a
// body taken and 0 for one refused. One drawing serves the whole test, so state it keeps, such as
// the viewport numbering, carries on from block to block.
TEST(R13Curves, DwgBodiesOfSolidsSplinesXlinesTolerancesAndViewports) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  CR13Drawing d(nullptr, 0);
  {
    Record r(R"({"type": 31, "elevation": 5, "thickness": 2, "corners": [[0, 0], [4, 0], [0, 3], [4, 3]],
                 "extrusion": [0, 0, -1]})");
    CR13EntSolid s(&d);
    ASSERT_EQ(r.Read(d, s), 1);
    const CDB_SOLID_ENTITY_type& x = s.Record().solid;
    EXPECT_EQ(x.type, CDB_SOLID);
    EXPECT_EQ(x.elevation, 5);
    EXPECT_EQ(x.thickness, 2);
    EXPECT_EQ(x.corner4[0], 4);
    EXPECT_EQ(x.corner4[1], 3);
    // The corners are given as x and y only; the elevation of 5 becomes the z of all four.
    for (const double* c : {x.corner1, x.corner2, x.corner3, x.corner4}) EXPECT_EQ(c[2], 5);
    EXPECT_EQ(x.extrusion[2], -1);
    // The same bytes, still marked type 31, go through a trace. The entity's class decides the
    // record type that comes out, not the number in the data.
    CR13EntTrace t(&d);
    ASSERT_EQ(r.Read(d, t), 1);
    EXPECT_EQ(t.Record().common.type, CDB_TRACE);
    EXPECT_EQ(t.Record().trace.corner3[1], 3);
  }
  {
    // By fit points: no knots or control points, flags 0.
    Record r(R"({"type": 36, "scenario": 2, "degree": 3, "fittol": 0.25, "start_tangent": [1, 0, 0],
                 "end_tangent": [0, 1, 0], "fit": [[0, 0, 0], [5, 5, 0], [10, 0, 0]]})");
    CR13EntSpline s(&d);
    ASSERT_EQ(r.Read(d, s), 1);
    const CDB_SPLINE_ENTITY_type& x = s.Record().spline;
    EXPECT_EQ(x.type, CDB_SPLINE);
    EXPECT_EQ(x.scenario, 2);
    EXPECT_EQ(x.degree, 3);
    EXPECT_EQ(x.flags, 0);
    EXPECT_EQ(x.fit_tolerance, 0.25);
    EXPECT_EQ(x.start_tangent[0], 1);
    EXPECT_EQ(x.end_tangent[1], 1);
    EXPECT_EQ(x.knot_count, 0);
    EXPECT_EQ(x.control_count, 0);
    // A count of 0 goes with a null array, so users of the record must look at the count before
    // the pointer.
    EXPECT_EQ(x.knots, nullptr);
    EXPECT_EQ(x.control_points, nullptr);
    ASSERT_EQ(x.fit_count, 3);
    // Fit points lie flat, three doubles each: index 3 is the x of the second point and 6 the x of
    // the third.
    EXPECT_EQ(x.fit_points[3], 5);
    EXPECT_EQ(x.fit_points[6], 10);
  }
  // By control points, weighted or not; the closed, periodic and rational
  // bits kept in the flags.
  struct Case {
    // Closed is bit 1, while periodic and rational together make 2 + 4 = 6. Whether weights were
    // stored is kept apart in weights_present.
    const char* json;
    short flags, weightsPresent;
    double secondWeight;
  } cases[] = {
      {R"({"type": 36, "scenario": 1, "closed": 1, "knots": [0, 0, 1, 1], "controls": [[0, 0, 0], [3, 4, 0]]})", 1, 0,
       1.0},
      {R"({"type": 36, "scenario": 1, "rational": 1, "periodic": 1, "weighted": 1, "knots": [0, 0, 1, 1],
           "controls": [[0, 0, 0, 0.5], [3, 4, 0, 2.5]]})",
       6, 1, 2.5},
  };
  for (const Case& c : cases) {
    Record r(c.json);
    CR13EntSpline s(&d);
    ASSERT_EQ(r.Read(d, s), 1) << c.json;
    const CDB_SPLINE_ENTITY_type& x = s.Record().spline;
    EXPECT_EQ(x.scenario, 1);
    EXPECT_EQ(x.flags, c.flags) << c.json;
    EXPECT_EQ(x.weights_present, c.weightsPresent) << c.json;
    ASSERT_EQ(x.knot_count, 4);
    EXPECT_EQ(x.knots[3], 1);
    ASSERT_EQ(x.control_count, 2);
    EXPECT_EQ(x.control_points[4], 3);
    EXPECT_EQ(x.control_points[5], 4);
    // Control points take four doubles each, x, y, z and weight, so index 7 is the second weight.
    // Without weights in the data it is filled with 1.0, and the layout stays the same.
    EXPECT_EQ(x.control_points[7], c.secondWeight) << c.json;
  }
  // Refused: a scenario neither 1 nor 2, counts more than the bits left.
  for (const char* json : {R"({"type": 36, "scenario": 3})", R"({"type": 36, "scenario": 2, "fitcount": 20000})",
                           R"({"type": 36, "scenario": 1, "knotcount": 30000, "controlcount": 2})"}) {
    // A refused body has to end in 0. The counts here are announced without the points to go with
    // them, so they must be checked before anything is allocated or read by them.
    Record r(json);
    CR13EntSpline s(&d);
    EXPECT_EQ(r.Read(d, s), 0) << json;
  }
  {
    Record r(R"({"type": 41, "point": [1, 2, 3], "direction": [0, 1, 0]})");
    CR13EntXline x(&d);
    ASSERT_EQ(r.Read(d, x), 1);
    const CDB_XLINE_ENTITY_type& l = x.Record().xline;
    EXPECT_EQ(l.type, CDB_XLINE);
    EXPECT_EQ(l.point[2], 3);
    EXPECT_EQ(l.direction[1], 1);
    // The record describes only a point and a direction. The thickness of 0, the upright extrusion
    // and the cleared reserved bytes are filled in beside them.
    EXPECT_EQ(l.thickness, 0);
    EXPECT_EQ(l.extrusion[2], 1);
    EXPECT_EQ(std::memcmp(l.reserved, "\0\0\0\0", 4), 0);
  }
  {
    // In the raw literal the doubled backslash is a JSON escape for one backslash, and the
    // ordinary literal compared below also stands for one.
    Record r(R"({"type": 46, "height": 2.5, "gap": 0.5, "insert": [1, 1, 0], "xdir": [0, 1, 0],
                 "normal": [0, 0, -1], "text": "{\\Fgdt;j}%%v0.1", "dimstyle": "1D"})");
    CR13EntTolerance t(&d);
    ASSERT_EQ(r.Read(d, t), 1);
    const CDB_TOLERANCE_ENTITY_type& x = t.Record().tolerance;
    EXPECT_EQ(x.type, CDB_TOLERANCE);
    EXPECT_EQ(x.height, 2.5);
    EXPECT_EQ(x.gap, 0.5);
    EXPECT_EQ(x.direction[1], 1);
    // The normal goes into point3, while the extrusion stays (0, 0, 1) whatever the normal is.
    EXPECT_EQ(x.point3[2], -1);
    EXPECT_EQ(x.extrusion[2], 1);
    EXPECT_STREQ(x.text, "{\\Fgdt;j}%%v0.1");
    // The entity keeps its style as handle text, as it stands in the DWG data; the record's
    // dimstyle field is an index into the style table.
    EXPECT_EQ(t.GetStyleHandle(), "1D");
  }
  {
    // Numbered as made; a DWG one keeps the numbers, its status and id 0.
    Record r(R"({"type": 34, "mode": 1, "center": [5, 4, 0], "width": 10, "height": 8, "vpheader": "4A"})");
    // Made only to take number 1. Numbers are handed out on construction, so the order of these
    // two declarations decides that the one read below gets 2.
    CR13EntViewport first(&d);
    CR13EntViewport second(&d);
    ASSERT_EQ(r.Read(d, second), 1);
    EXPECT_EQ(first.Record().viewport.viewport_status, 1);
    EXPECT_EQ(first.Record().viewport.viewport_id, 1);
    const CDB_VIEWPORT_ENTITY_type& v = second.Record().viewport;
    EXPECT_EQ(v.type, CDB_VIEWPORT);
    EXPECT_EQ(v.viewport_status, 2);
    EXPECT_EQ(v.viewport_id, 2);
    EXPECT_EQ(v.vport.status, 0);
    EXPECT_EQ(v.vport.id, 0);
    EXPECT_EQ(v.center[0], 5);
    EXPECT_EQ(v.width, 10);
    EXPECT_EQ(v.height, 8);
    EXPECT_EQ(v.paperspace, 1);
    // The header reference is text in the JSON and a number in the record: "4A" is 0x4A.
    EXPECT_EQ(v.entity_header, 0x4Au);
  }
}

// A DWG viewport's "MVIEW" data names its frozen layers by handle; one cut
// after the view height keeps target to height and nothing after.
TEST(R13Curves, DwgViewportDataWithLayersByHandle) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  r13test::TableDrawing d;
  {
    // Three handles in an order that differs from the layer table, so the list shows that the
    // order of the data is kept.
    Record r(R"({"type": 34, "mode": 1, "mview": {"frozen": ["2A", "F", "77"]}})");
    CR13EntViewport v(&d);
    ASSERT_EQ(r.Read(d, v), 1);
    const CDB_VIEWPORT_ENTITY_type& p = v.GetRecord()->viewport;
    EXPECT_STREQ(p.app_text, "MVIEW");
    EXPECT_EQ(p.vport.snap_spacing[1], 10);
    EXPECT_EQ(p.hidden_plot, 1);
    // A handle no layer has stays in the list as -1.
    ASSERT_EQ(p.frozen_count, 3);
    // Handle 2A is the layer at index 1 and F the one at index 0. Since 77 still counts, code that
    // uses the list must allow for an index of -1.
    EXPECT_EQ(p.frozen_layers[0], 1);
    EXPECT_EQ(p.frozen_layers[1], 0);
    EXPECT_EQ(p.frozen_layers[2], -1);
  }
  {
    Record r(R"({"type": 34, "mode": 1, "mview": {"frozen": ["2A"], "cut": 7}})");
    CR13EntViewport v(&d);
    ASSERT_EQ(r.Read(d, v), 1);
    const CDB_VIEWPORT_ENTITY_type& p = v.GetRecord()->viewport;
    EXPECT_EQ(p.vport.target[2], 3);
    EXPECT_EQ(p.vport.view_dir[2], 1);
    EXPECT_EQ(p.vport.twist, 0.5);
    EXPECT_EQ(p.vport.view_height, 9);
    // Fields behind the cut are zero, and the frozen layer is not reached, so its count is 0
    // although the JSON names one.
    EXPECT_EQ(p.vport.view_center[0], 0);
    EXPECT_EQ(p.vport.lens_length, 0);
    EXPECT_EQ(p.frozen_count, 0);
  }
}

// An ASCII DXF text from its groups.
using r13test::Dxf;

// A small R13 drawing: layers 0 and WALL, the applications ACAD and MVIEW's
// own, two DIMSTYLEs, and the given entities.
std::string Drawing(const std::string& entities) {
  // The order of the table entries matters to the tests, as records refer to them by index: layers
  // 0, WALL and DOOR are 0, 1 and 2; the styles OTHER and STANDARD are 0 and 1. An entry put in
  // between shifts the expected numbers.
  Dxf d;
  d.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, "AC1012").G(0, "ENDSEC");
  d.G(0, "SECTION").G(2, "TABLES");
  d.G(0, "TABLE").G(2, "LTYPE").G(5, "5").G(70, "1");
  d.G(0, "LTYPE").G(5, "16").G(2, "CONTINUOUS").G(70, "0").G(3, "Solid line");
  d.G(0, "ENDTAB");
  d.G(0, "TABLE").G(2, "LAYER").G(5, "2").G(70, "3");
  d.G(0, "LAYER").G(5, "10").G(2, "0").G(70, "0").G(62, "7").G(6, "CONTINUOUS");
  d.G(0, "LAYER").G(5, "20").G(2, "WALL").G(70, "0").G(62, "3").G(6, "CONTINUOUS");
  d.G(0, "LAYER").G(5, "21").G(2, "DOOR").G(70, "0").G(62, "3").G(6, "CONTINUOUS");
  d.G(0, "ENDTAB");
  // Extended data stands under the name of an application, which DXF wants registered in this
  // table; the viewports below use ACAD.
  d.G(0, "TABLE").G(2, "APPID").G(5, "9").G(70, "1");
  d.G(0, "APPID").G(5, "12").G(2, "ACAD").G(70, "0");
  d.G(0, "ENDTAB");
  d.G(0, "TABLE").G(2, "DIMSTYLE").G(5, "A").G(70, "2");
  // A DIMSTYLE carries its handle in group 105, where other table entries use 5. STANDARD comes
  // second, so falling back to it gives 1 and cannot be mistaken for an index left at 0.
  d.G(0, "DIMSTYLE").G(105, "1D").G(2, "OTHER").G(70, "0");
  d.G(0, "DIMSTYLE").G(105, "1E").G(2, "STANDARD").G(70, "0");
  d.G(0, "ENDTAB");
  d.G(0, "ENDSEC");
  d.G(0, "SECTION").G(2, "ENTITIES");
  // The text goes in as it is, so it must consist of whole code and value pairs.
  d.text += entities;
  d.G(0, "ENDSEC").G(0, "EOF");
  return d.text;
}

// Keeps the folder, the drawing and the load result together. Members are destroyed in reverse
// order, so the drawing goes before the folder that holds its file.
struct Opened {
  TempFolder t;
  CR13Drawing d{nullptr, 0};
  int load = 0;
  explicit Opened(const std::string& bytes) {
    // load stays 0 when the file cannot be opened, so one check of it covers both opening and
    // loading.
    if (d.OpenDXF(t.Put("a.dxf", bytes).c_str(), CDB_OPEN_READ)) load = d.LoadDXF();
  }
  // Every record of the entities section (the caller frees them).
  std::vector<CDB_ENTITY> Records() {
    std::vector<CDB_ENTITY> r;
    CDB_ENTITY x;
    // The walk ends at the first negative id. ENDBLK records are left out, so the indices in the
    // result follow the entities the test wrote.
    for (int32_t id = d.FirstEntity(-1); id >= 0; id = d.NextEntity()) {
      d.GetCurrentEntity(&x);
      if (x.common.type != CDB_ENDBLK) r.push_back(x);
    }
    return r;
  }
};

// The "MVIEW" value sequence of a viewport's extended data up to the view
// height, then (whole) the rest with the frozen layers.
void ViewStart(Dxf& e) {
  // The value after the brace, 16, is the version that ends up in eed_version. The brace stays
  // open: ViewRest() closes it, or a test breaks the sequence on purpose.
  e.G(1001, "ACAD").G(1000, "MVIEW").G(1002, "{").G(1070, "16");
  e.G(1010, "1").G(1020, "2").G(1030, "3").G(1010, "0").G(1020, "0").G(1030, "1");
  // The twist and then the view height, the last value that a broken sequence still keeps.
  e.G(1040, "0.5").G(1040, "9");
}
// Meaning comes from position alone, since many values share the codes 1040 and 1070. A value
// added or dropped here moves the ones after it into other fields.
void ViewRest(Dxf& e, const std::vector<std::string>& frozen) {
  for (const char* real : {"7.5", "4.5", "50", "0", "0"}) e.G(1040, real);
  // The second value is the circle zoom, 100, and the fourth the UCS icon setting, 3.
  for (const char* flag : {"0", "100", "1", "3", "0", "1", "0", "0"}) e.G(1070, flag);
  // The fourth and fifth are the snap spacing, 10, and the last two the grid spacing, 5.
  for (const char* real : {"0", "0", "0", "10", "10", "5", "5"}) e.G(1040, real);
  // The hidden plot flag, then the brace that opens the layer list. Layers are given by name in
  // DXF, not by handle as in DWG.
  e.G(1070, "1").G(1002, "{");
  for (const std::string& l : frozen) e.G(1003, l);
  // One brace for the layer list and one for the whole sequence.
  e.G(1002, "}").G(1002, "}");
}

TEST(R13Curves, DxfGroupsOfSolidsSplinesXlinesAndTolerances) {
  Dxf e;
  // Elevation from a corner's z whatever group 38 says; three corners.
  e.G(0, "SOLID").G(5, "40").G(8, "0").G(10, "0").G(20, "0").G(30, "1").G(13, "4").G(23, "4").G(33, "4").G(38, "9");
  // The same groups as the SOLID before it give another elevation: the solid takes 1 from the
  // first corner's group 30, the trace 4 from group 33.
  e.G(0, "TRACE").G(5, "41").G(8, "0").G(10, "0").G(20, "0").G(30, "1").G(13, "4").G(23, "4").G(33, "4").G(38, "9");
  // An entity name in small letters is accepted. Only x values of three corners are given, so the
  // fourth corner must come out as zeros.
  e.G(0, "solid").G(5, "42").G(8, "WALL").G(10, "1").G(11, "2").G(12, "3");
  // Three knots of five; two control points of three; rational weights;
  // points before their count; fit points.
  e.G(0, "SPLINE").G(5, "43").G(8, "0").G(70, "8").G(71, "3").G(72, "3");
  // Group 72 announced three knots, so 7 and 8 have no place and are dropped.
  for (const char* k : {"0", "0.5", "1", "7", "8"}) e.G(40, k);
  e.G(73, "2");
  for (const char* x : {"1", "2", "3"}) e.G(10, x).G(20, x).G(30, "0");
  e.G(0, "SPLINE").G(5, "44").G(8, "0").G(70, "12").G(73, "2");
  // A weight follows its point as group 41 and belongs to the point just read: 0.5 to the first
  // and 3 to the second.
  e.G(10, "1").G(20, "1").G(30, "0").G(41, "0.5").G(10, "2").G(20, "2").G(30, "0").G(41, "3");
  // The array is made when its count arrives in group 73. This point comes earlier and finds no
  // room, so it is lost.
  e.G(0, "SPLINE").G(5, "45").G(8, "0").G(10, "1").G(20, "1").G(30, "0").G(73, "1");
  e.G(0, "SPLINE").G(5, "46").G(8, "0").G(74, "2").G(11, "1").G(21, "2").G(31, "3").G(11, "4").G(21, "5");
  // Completes the second fit point, then gives the start tangent in 12, 22 and 32 and the fit
  // tolerance in 44.
  e.G(31, "6").G(12, "1").G(22, "0").G(32, "0").G(44, "0.01");
  e.G(0, "XLINE").G(5, "47").G(8, "0").G(10, "1").G(20, "2").G(30, "4").G(11, "1").G(21, "0").G(31, "0");
  // This direction is not taken over: the record's extrusion stays (0, 0, 1).
  e.G(210, "0").G(220, "0").G(230, "-1");
  // Without 3 and 11: STANDARD and (1, 0, 0); 210-230 the normal.
  e.G(0, "TOLERANCE").G(5, "48").G(8, "0").G(1, "%%v").G(10, "1").G(20, "2").G(30, "0");
  e.G(210, "0").G(220, "0").G(230, "-1");
  // With a style and a direction but no normal, point3 has to fall back to (0, 0, 1).
  e.G(0, "TOLERANCE").G(5, "49").G(8, "0").G(3, "OTHER").G(11, "0").G(21, "1").G(31, "0");
  Opened o(Drawing(e.text));
  ASSERT_EQ(o.load, 1);
  std::vector<CDB_ENTITY> r = o.Records();
  // Ten entities were written, and the checks below index them in file order. A missing one must
  // stop the test here.
  ASSERT_EQ(r.size(), 10u);
  EXPECT_EQ(r[0].solid.elevation, 1);
  EXPECT_EQ(r[1].common.type, CDB_TRACE);
  EXPECT_EQ(r[1].trace.elevation, 4);
  EXPECT_EQ(r[2].common.type, CDB_SOLID);
  EXPECT_EQ(r[2].solid.layer, 1);
  for (double c : r[2].solid.corner4) EXPECT_EQ(c, 0);

  const CDB_SPLINE_ENTITY_type& a = r[3].spline;
  EXPECT_EQ(a.flags, 8);
  // The DXF text has no group for the scenario, so it stays 0, unlike the 1 or 2 read from a DWG
  // body.
  EXPECT_EQ(a.scenario, 0);
  ASSERT_EQ(a.knot_count, 3);
  EXPECT_EQ(a.knots[2], 1);
  ASSERT_EQ(a.control_count, 2);
  EXPECT_EQ(a.control_points[4], 2);  // the third triple is dropped
  // The weights of both points were never given and come out as 1.0, with weights_present still 0.
  EXPECT_EQ(a.control_points[3], 1.0);
  EXPECT_EQ(a.control_points[7], 1.0);
  EXPECT_EQ(a.weights_present, 0);
  const CDB_SPLINE_ENTITY_type& b = r[4].spline;
  ASSERT_EQ(b.control_count, 2);
  EXPECT_EQ(b.control_points[3], 0.5);
  EXPECT_EQ(b.control_points[7], 3);
  EXPECT_EQ(b.weights_present, 1);
  const CDB_SPLINE_ENTITY_type& c = r[5].spline;
  ASSERT_EQ(c.control_count, 1);
  // The weight is 0 here too. A point that was never stored does not get the 1.0 that a point
  // without a weight gets.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.control_points[i], 0) << i;
  const CDB_SPLINE_ENTITY_type& f = r[6].spline;
  ASSERT_EQ(f.fit_count, 2);
  EXPECT_EQ(f.fit_points[5], 6);
  EXPECT_EQ(f.start_tangent[0], 1);
  EXPECT_EQ(f.fit_tolerance, 0.01);

  const CDB_XLINE_ENTITY_type& x = r[7].xline;
  EXPECT_EQ(x.extrusion[2], 1);
  // The point's z of 4 stays in the point and does not become an elevation.
  EXPECT_EQ(x.elevation, 0);
  EXPECT_EQ(x.point[2], 4);

  const CDB_TOLERANCE_ENTITY_type& t = r[8].tolerance;
  EXPECT_EQ(t.dimstyle, 1);  // STANDARD
  EXPECT_EQ(t.direction[0], 1);
  EXPECT_EQ(t.point3[2], -1);
  EXPECT_EQ(t.extrusion[2], 1);
  EXPECT_EQ(t.height, 0);
  EXPECT_STREQ(t.text, "%%v");
  EXPECT_EQ(r[9].tolerance.dimstyle, 0);
  EXPECT_EQ(r[9].tolerance.direction[1], 1);
  EXPECT_EQ(r[9].tolerance.point3[2], 1);
  // The references above point into these records, so the copies are freed only after the last
  // check.
  for (CDB_ENTITY& y : r) KDW_FreeEntityCopy(&y);
}

TEST(R13Curves, RecordsTakenInKeepTheirOwnArraysAndRefuseAnUnknownStyle) {
  Opened o(Drawing(""));
  ASSERT_EQ(o.load, 1);
  CR13Drawing& d = o.d;
  CDB_ENTITY in;
  d.EntityDefault(&in, CDB_TOLERANCE);
  // The drawing has two dimension styles, so 2 is the first index past the end and -1 the last one
  // before the start.
  for (short index : {short(2), short(-1)}) {
    in.tolerance.dimstyle = index;
    CR13EntTolerance t(&d);
    // Cleared each time, or the error left by the first index would let the second pass without
    // setting its own.
    d.SetError(0);
    EXPECT_EQ(t.SetRecord(&in, nullptr, nullptr), 0) << index;
    EXPECT_EQ(d.GetError(), -431) << index;
  }
  std::string text = "%%v0.2";
  in.tolerance.text = &text[0];
  in.tolerance.dimstyle = 0;
  CR13EntTolerance t(&d);
  EXPECT_EQ(t.SetRecord(&in, d.GetSpaceRecord(0), nullptr), 1);
  // Changes the caller's buffer after SetRecord(): the entity must hold a copy of the text, not
  // the pointer.
  text[0] = 'X';
  EXPECT_STREQ(t.Record().tolerance.text, "%%v0.2");
  // Index 0 has been turned into the handle of the first style, OTHER.
  EXPECT_EQ(t.GetStyleHandle(), "1D");

  // Counts and pointers that are not set below must be zero, since the entity copies arrays by
  // them. The type is set through common, which shares its storage with the spline.
  std::memset(static_cast<void*>(&in), 0, sizeof in);
  in.common.type = CDB_SPLINE;
  std::vector<double> knots{0, 0, 1, 1}, controls{0, 0, 0, 1, 5, 5, 0, 2}, fits{1, 2, 3};
  in.spline.knot_count = 4;
  in.spline.knots = knots.data();
  in.spline.control_count = 2;
  in.spline.control_points = controls.data();
  in.spline.fit_count = 1;
  in.spline.fit_points = fits.data();
  CR13EntSpline s(&d);
  EXPECT_EQ(s.SetRecord(&in, d.GetSpaceRecord(0), nullptr), 1);
  const CDB_SPLINE_ENTITY_type& own = s.Record().spline;
  EXPECT_NE(own.knots, knots.data());
  EXPECT_NE(own.control_points, controls.data());
  EXPECT_NE(own.fit_points, fits.data());
  // Index 7 is the second point's weight. The caller's 2 becomes 9, while the entity's own copy
  // must keep 2.
  controls[7] = 9;
  EXPECT_EQ(own.control_points[7], 2);
  EXPECT_EQ(own.fit_points[2], 3);
}

// Three viewports show full data, data broken off and no data at all. The chain is then walked
// through the drawing, before and after a viewport is deleted.
TEST(R13Curves, ViewportsTakeTheirViewFromTheirDataAndWalkAsAChain) {
  Dxf e;
  // Numbers from 68 and 69; 48 is not the viewport's.
  e.G(0, "VIEWPORT").G(5, "50").G(8, "0").G(67, "1").G(10, "5").G(20, "4").G(30, "0").G(40, "10").G(41, "8");
  e.G(48, "2").G(68, "2").G(69, "5");
  ViewStart(e);
  ViewRest(e, {"WALL", "0", "DOOR"});
  // The sequence broken after the view height.
  e.G(0, "VIEWPORT").G(5, "51").G(8, "0").G(67, "1").G(68, "1").G(69, "6");
  ViewStart(e);
  // A real value is due after the view height, and an integer comes instead. Reading stops there,
  // with the target, direction, twist and height kept.
  e.G(1070, "3");
  e.G(0, "VIEWPORT").G(5, "52").G(8, "0").G(67, "1");
  Opened o(Drawing(e.text));
  ASSERT_EQ(o.load, 1);
  std::vector<CDB_ENTITY> r = o.Records();
  ASSERT_EQ(r.size(), 3u);
  const CDB_VIEWPORT_ENTITY_type& a = r[0].viewport;
  // Group 68 sets both status fields and 69 both id fields, where a DWG viewport leaves the pair
  // in vport at 0.
  EXPECT_EQ(a.vport.status, 2);
  EXPECT_EQ(a.viewport_status, 2);
  EXPECT_EQ(a.vport.id, 5);
  EXPECT_EQ(a.viewport_id, 5);
  // Group 48 held 2, but the scale remains 1.0.
  EXPECT_EQ(a.ltscale, 1.0);
  EXPECT_EQ(a.width, 10);
  EXPECT_STREQ(a.app_text, "MVIEW");
  EXPECT_EQ(a.eed_version, 16);
  EXPECT_EQ(a.vport.target[2], 3);
  EXPECT_EQ(a.vport.view_dir[2], 1);
  EXPECT_EQ(a.vport.view_height, 9);
  EXPECT_EQ(a.vport.view_center[0], 7.5);
  EXPECT_EQ(a.vport.circle_zoom, 100);
  EXPECT_EQ(a.vport.ucs_icon, 3);
  EXPECT_EQ(a.vport.snap_spacing[0], 10);
  EXPECT_EQ(a.vport.grid_spacing[1], 5);
  EXPECT_EQ(a.hidden_plot, 1);
  ASSERT_EQ(a.frozen_count, 3);
  ASSERT_NE(a.frozen_layers, nullptr);
  EXPECT_EQ(a.frozen_layers[0], 1);
  EXPECT_EQ(a.frozen_layers[1], 0);
  // DOOR is layer 2. The list follows the names in the data: WALL, 0, DOOR gives 1, 0, 2.
  EXPECT_EQ(a.frozen_layers[2], 2);
  const CDB_VIEWPORT_ENTITY_type& b = r[1].viewport;
  EXPECT_EQ(b.vport.target[0], 1);
  EXPECT_EQ(b.vport.twist, 0.5);
  EXPECT_EQ(b.vport.view_height, 9);
  EXPECT_EQ(b.vport.view_center[0], 0);
  EXPECT_EQ(b.vport.circle_zoom, 0);
  EXPECT_EQ(b.frozen_count, 0);
  EXPECT_EQ(b.frozen_layers, nullptr);
  const CDB_VIEWPORT_ENTITY_type& c = r[2].viewport;
  EXPECT_STREQ(c.app_text, "");
  EXPECT_EQ(c.vport.view_height, 0);
  EXPECT_EQ(c.viewport_status, 3);  // the third made
  for (CDB_ENTITY& y : r) KDW_FreeEntityCopy(&y);

  // The chain in the order they were made; two copies of one are alike.
  CDB_ENTITY v;
  std::vector<short> ids;
  // The calls return 0 once the chain is at its end. A copy holds its own layer list, so it is
  // freed on every pass before v is filled again.
  for (int got = o.d.GetFirstViewport(&v); got; got = o.d.GetNextViewport(&v)) {
    ids.push_back(v.viewport.viewport_id);
    if (v.viewport.viewport_id == 5) {
      CDB_ENTITY again;
      // Id 5 belongs to the first viewport of the chain, so First() gives the one that v was
      // copied from.
      o.d.GetViewports().First()->CopyRecord(&again);
      ASSERT_EQ(again.viewport.frozen_count, 3);
      EXPECT_EQ(std::memcmp(again.viewport.frozen_layers, v.viewport.frozen_layers, 3 * sizeof(int16_t)), 0);
      KDW_FreeEntityCopy(&again);
    }
    KDW_FreeEntityCopy(&v);
  }
  // Neither sorted nor renumbered: 5 and 6 come from group 69, and 3 is the number the last one
  // got when it was made.
  EXPECT_EQ(ids, (std::vector<short>{5, 6, 3}));

  // One that goes (a read that failed) leaves the chain; the numbers go on.
  auto* gone = new CR13EntViewport(&o.d);
  // Declared after o and so destroyed before it, while the drawing and its chain still exist.
  CR13EntViewport kept(&o.d);
  // The next number counts viewports made, not the highest id in use: three exist, so this one
  // gets 4 although 6 is taken.
  EXPECT_EQ(gone->Record().viewport.viewport_id, 4);
  EXPECT_EQ(kept.Record().viewport.viewport_id, 5);
  delete gone;
  ids.clear();
  for (int got = o.d.GetFirstViewport(&v); got; got = o.d.GetNextViewport(&v)) {
    ids.push_back(v.viewport.viewport_id);
    KDW_FreeEntityCopy(&v);
  }
  // Id 5 now appears twice, once from the file and once from the numbering, so an id alone does
  // not identify a viewport.
  EXPECT_EQ(ids, (std::vector<short>{5, 6, 3, 5}));
}

// A marker longer than its field is cut to five characters; any number of
// frozen layers come through.
TEST(R13Curves, AViewportsMarkerIsCutAndItsFrozenLayersAreNotBounded) {
  Dxf e;
  e.G(0, "VIEWPORT").G(5, "50").G(8, "0").G(67, "1");
  // Fifteen characters, of which the first five are kept. The data behind the marker is still read
  // as a view.
  e.G(1001, "ACAD").G(1000, "MVIEWMVIEWMVIEW").G(1002, "{").G(1070, "16");
  e.G(1010, "1").G(1020, "2").G(1030, "3").G(1010, "0").G(1020, "0").G(1030, "1").G(1040, "0.5").G(1040, "9");
  // The same layer 300 times: repeated names are neither merged nor limited, so the last index,
  // 299, must hold WALL's 1.
  ViewRest(e, std::vector<std::string>(300, "WALL"));
  Opened o(Drawing(e.text));
  ASSERT_EQ(o.load, 1);
  std::vector<CDB_ENTITY> r = o.Records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_STREQ(r[0].viewport.app_text, "MVIEW");
  ASSERT_EQ(r[0].viewport.frozen_count, 300);
  EXPECT_EQ(r[0].viewport.frozen_layers[299], 1);
  KDW_FreeEntityCopy(&r[0]);
}

}  // namespace
