// The R12 entity readers: DXF drawings that ezdxf wrote (ASCII and binary)
// read entity by entity as ezdxf reads them; the group rules of single
// entities; extended data coded and walked back; the walk's ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/interface/cdb.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12eed.h"
#include "exchange/r12/r12entityfields.h"
#include "exchange/r12/r12entitylist.h"
#include "exchange/r12/r12blocks.h"
#include "exchange/r12/tests/r12fixture.h"

namespace {

using r12test::NoControlFile;
using r12test::TempFolder;

// Seventeen significant digits bring a double back exactly, so two equal texts mean equal values.
// A difference in the last bit, or a zero that has turned negative, shows in the comparison.
std::string F(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}
// Angles pass through radians in DWG files: 12 digits compare them.
std::string A(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.12g", v);
  return b;
}
std::string P2(const double* p) { return F(p[0]) + "," + F(p[1]); }
std::string P3(const double* p) { return F(p[0]) + "," + F(p[1]) + "," + F(p[2]); }
// Takes x and y from the point and z from the entity's elevation. A CIRCLE read from DXF keeps 0
// as its centre's z while one read from DWG holds the elevation there, so printing the stored z
// would make the two forms differ: centre 1,2,0 with elevation 3 prints as 1,2,3.
std::string P3z(const double* p, double z) { return F(p[0]) + "," + F(p[1]) + "," + F(z); }
// A null text and an empty one both print as "-", so a walk cannot tell them apart. Tests that
// care which of the two was stored compare the pointer with nullptr themselves.
std::string Text(const char* t) { return t && *t ? t : "-"; }

// Table names of a drawing, by index: through the drawing or a C handle.
struct Names {
  // Describe and Eed reach a drawing through these calls and nothing else, so the same printing
  // serves the class and the C functions. A name call answers null for an index without a record.
  // getEed answers 0 on success, and the value calls answer an item's code or a negative number at
  // the end.
  std::function<const char*(int)> layer, ltype, style, appid;
  std::function<short(CDB_ENTITY*, CDB_EED_type*)> getEed;
  std::function<short(CDB_EED_type*, CDB_EED_VALUES*)> firstValue, nextValue;
};
// The lambdas hold the drawing by reference, so the Names must not outlive it. The names they
// return are the drawing's own storage and are not to be freed.
Names Of(CR12Drawing& d) {
  Names n;
  n.layer = [&d](int i) { return d.GetLayerTable(i) ? d.GetLayerTable(i)->name : nullptr; };
  n.ltype = [&d](int i) { return d.GetLtypeTable(i) ? d.GetLtypeTable(i)->name : nullptr; };
  n.style = [&d](int i) { return d.GetStyleTable(i) ? d.GetStyleTable(i)->name : nullptr; };
  n.appid = [&d](int i) { return d.GetAppidTable(i) ? d.GetAppidTable(i)->name : nullptr; };
  n.getEed = [&d](CDB_ENTITY* e, CDB_EED_type* c) { return d.GetEED(e, c); };
  n.firstValue = [&d](CDB_EED_type* c, CDB_EED_VALUES* v) { return d.GetFirstValue(c, v); };
  n.nextValue = [&d](CDB_EED_type* c, CDB_EED_VALUES* v) { return d.GetNextValue(c, v); };
  return n;
}
// An index without a record prints as a question mark and the number, such as "?7", so a wrong
// index shows up as a readable difference instead of a null pointer put into a string.
std::string Named(const std::function<const char*(int)>& f, int i) {
  const char* n = f(i);
  return n ? n : "?" + std::to_string(i);
}

// Prints extended data as code:value items joined by bars, for example "1:ACAD|0:abc|70:5". An
// entity without such data gives an empty text, and so does a failed GetEED, so the caller can
// leave the whole eed part out.
std::string Eed(const Names& d, CDB_ENTITY& e) {
  CDB_EED_type cur;
  CDB_EED_VALUES v;
  if (d.getEed(&e, &cur) != 0 || !cur.data) return "";
  std::string out;
  for (short k = d.firstValue(&cur, &v); k >= 0; k = d.nextValue(&cur, &v)) {
    std::string s;
    // The codes are the DXF group numbers less 1000, so group 1070 arrives as 70. A code not
    // listed here leaves the value empty but still prints its number, which makes it visible in a
    // comparison.
    switch (k) {
      case 0:
      case 5: s = v.text; break;
      case 1: s = Named(d.appid, v.shortval); break;
      case 3: s = Named(d.layer, v.shortval); break;
      case 2: s = std::to_string(v.control); break;
      case 4:
        // The first byte is the length and the data begin at the second. The buffer h takes two
        // hex digits and the closing zero for each byte.
        for (int i = 0; i < v.bytes[0]; ++i) {
          char h[3];
          std::snprintf(h, sizeof h, "%02X", v.bytes[1 + i]);
          s += h;
        }
        break;
      case 10:
      case 11:
      case 12:
      case 13: s = P3(v.point); break;
      case 40:
      case 41:
      case 42: s = F(v.realval); break;
      case 70: s = std::to_string(v.shortval); break;
      case 71: s = std::to_string(v.longval); break;
    }
    out += (out.empty() ? "" : "|") + std::to_string(k) + ":" + s;
  }
  return out;
}

// One copied-out entity in the form make_entities.py prints ezdxf's reading.
std::string Describe(const Names& d, CDB_ENTITY& e) {
  // Type numbers and names must match what make_entities.py prints, since the walks are compared
  // with its output as text. A type missing here prints as "?" and its number, so an entity of a
  // new type fails the comparison until it has a row.
  static const std::pair<int, const char*> kNames[] = {
      {1, "LINE"},      {2, "POINT"},   {3, "CIRCLE"},  {4, "SHAPE"},      {7, "TEXT"},     {8, "ARC"},
      {9, "TRACE"},     {11, "SOLID"},  {14, "INSERT"}, {15, "ATTDEF"},    {16, "ATTRIB"},  {17, "SEQEND"},
      {19, "POLYLINE"}, {20, "VERTEX"}, {22, "3DFACE"}, {23, "DIMENSION"}, {24, "VIEWPORT"}};
  const CDB_COMMON_ENTITY_type& c = e.common;
  // An ENDBLK prints as the bare word without layer or colour. The test that counts the section's
  // entities looks for exactly this line.
  if (c.type == CDB_ENDBLK) return "ENDBLK";
  std::string name = "?" + std::to_string(c.type);
  for (auto& n : kNames)
    if (n.first == c.type) name = n.second;
  std::ostringstream o;
  o << name << " layer=" << Named(d.layer, c.layer) << " color=" << c.color << " ltype=";
  // Negative line types are not table indexes: -2 is by-block, and -1 is what an entity has when
  // it names no line type or one without a record. Both must be caught before Named, which would
  // print them as missing records.
  if (c.ltype == -1)
    o << "-";
  else if (c.ltype == -2)
    o << "BYBLOCK";
  else
    o << Named(d.ltype, c.ltype);
  o << " thick=" << F(c.thickness) << " ps=" << c.paperspace;
  switch (c.type) {
    case CDB_LINE: o << " start=" << P3(e.line.start) << " end=" << P3(e.line.end); break;
    case CDB_POINT: o << " at=" << P3(e.point.point) << " angle=" << A(e.point.xaxis_angle); break;
    case CDB_CIRCLE:
      o << " center=" << P3z(e.circle.center, c.elevation) << " r=" << F(e.circle.radius) << " ext=" << P3(c.extrusion);
      break;
    case CDB_ARC:
      // An ARC keeps z in its centre in both forms, so P3 prints the point as it stands, where the
      // CIRCLE above needs the elevation put in.
      o << " center=" << P3(e.arc.center) << " r=" << F(e.arc.radius) << " a=" << A(e.arc.start_angle) << ","
        << A(e.arc.end_angle);
      break;
    case CDB_TRACE:
    case CDB_SOLID:
      // A SOLID is read through e.trace as well, which relies on both records having their corners
      // in the same places. The corners print as x and y, with their common z once at the end from
      // the elevation.
      o << " c=" << P2(e.trace.corner1) << ";" << P2(e.trace.corner2) << ";" << P2(e.trace.corner3) << ";"
        << P2(e.trace.corner4) << " z=" << F(c.elevation);
      break;
    case CDB_3DFACE:
      o << " c=" << P3(e.face3d.corner1) << ";" << P3(e.face3d.corner2) << ";" << P3(e.face3d.corner3) << ";"
        << P3(e.face3d.corner4) << " inv=" << e.face3d.invisible_edges;
      break;
    case CDB_TEXT: {
      auto& t = e.text;
      // The alignments are cast to int because a TEXT keeps them in a byte, and a stream would
      // write a byte as a character. An ATTRIB keeps 16 bits, so the case below prints them
      // without a cast.
      o << " text=" << Text(t.value) << " at=" << P3z(t.point, c.elevation) << " h=" << F(t.height)
        << " rot=" << A(t.rotation) << " w=" << F(t.width_factor) << " obl=" << A(t.oblique)
        << " style=" << Named(d.style, t.style) << " ha=" << int(t.halign) << " va=" << int(t.valign);
      break;
    }
    case CDB_ATTRIB:
    case CDB_ATTDEF: {
      bool def = c.type == CDB_ATTDEF;
      auto& a = e.attrib;
      auto& b = e.attdef;
      // ATTRIB and ATTDEF are separate members with their own layouts, so each field is picked by
      // type. Reading an ATTDEF through e.attrib could print a different field's bytes. The prompt
      // exists for the ATTDEF alone.
      o << " text=" << Text(def ? b.value : a.value) << " at=" << P3z(def ? b.point : a.point, c.elevation)
        << " h=" << F(def ? b.height : a.height) << " rot=" << A(def ? b.rotation : a.rotation)
        << " w=" << F(def ? b.width_factor : a.width_factor) << " obl=" << A(def ? b.oblique : a.oblique)
        << " style=" << Named(d.style, def ? b.style : a.style) << " ha=" << (def ? b.halign : a.halign)
        << " va=" << (def ? b.valign : a.valign) << " tag=" << Text(def ? b.tag : a.tag)
        << " flags=" << (def ? b.flags : a.flags);
      if (def) o << " prompt=" << Text(b.prompt);
      break;
    }
    case CDB_SHAPE:
      o << " at=" << P2(e.shape.point) << " size=" << F(e.shape.size) << " style=" << e.shape.style << ","
        << e.shape.shape_number;
      break;
    case CDB_INSERT: {
      auto& i = e.insert;
      o << " block=" << i.block << " at=" << P3z(i.point, c.elevation) << " scale=" << F(i.xscale) << "," << F(i.yscale)
        << "," << F(i.zscale) << " rot=" << A(i.rotation) << " grid=" << i.columns << "," << i.rows
        << " space=" << F(i.column_spacing) << "," << F(i.row_spacing) << " attribs=" << i.attribs_follow;
      break;
    }
    case CDB_POLYLINE:
      o << " flags=" << e.polyline.flags << " mn=" << e.polyline.mcount << "," << e.polyline.ncount
        << " z=" << F(e.polyline.point[2]);
      break;
    case CDB_VERTEX: {
      auto& v = e.vertex;
      o << " at=" << P3(v.point) << " w=" << F(v.start_width) << "," << F(v.end_width) << " bulge=" << F(v.bulge)
        << " flags=" << v.flags << " faces=" << v.face1 << "," << v.face2 << "," << v.face3 << "," << v.face4;
      break;
    }
    case CDB_DIMENSION:
      o << " block=" << e.dimension.block << " def=" << P3(e.dimension.def_point)
        << " mid=" << P3(e.dimension.text_point) << " type=" << e.dimension.dimtype
        << " text=" << Text(e.dimension.text);
      break;
    case CDB_VIEWPORT:
      o << " center=" << P3(e.viewport.center) << " size=" << F(e.viewport.width) << "," << F(e.viewport.height)
        << " status=" << e.viewport.vport.status << " id=" << e.viewport.vport.id;
      break;
  }
  // A VIEWPORT's data are its settings, checked on their own.
  std::string x = c.type == CDB_VIEWPORT ? "" : Eed(d, e);
  if (!x.empty()) o << " eed=" << x;
  return o.str();
}

// The section's entities, then every block with its entities, as text.
std::string Walk(CR12Drawing& d) {
  // Names and layers are looked up while each copy is printed, so the calls made here run in the
  // middle of the entity walk and must not move the drawing's current entity.
  Names names = Of(d);
  std::string out;
  CDB_ENTITY e;
  // Block -1 stands for the entities section. An id of 0 or more goes on and a negative answer
  // ends the walk. GetCurrentEntity must answer the id the step gave, and the copy it fills has
  // texts of its own that are freed after printing.
  for (int32_t id = d.FirstEntity(-1); id >= 0; id = d.NextEntity()) {
    EXPECT_EQ(d.GetCurrentEntity(&e), id);
    out += Describe(names, e) + "\n";
    KDW_FreeEntityCopy(&e);
  }
  CDB_STARTBLOCK_ENTITY_type b;
  short n = 0;
  // The counter n, not the answer r, is the block's number: r is 0 for an ordinary block and 2 for
  // a deleted one. Because n grows with each block handed out, deleted ones too, FirstEntity(n)
  // opens the block just printed. Walking its entities must leave the block walk where it was.
  for (short r = d.GetFirstBlock(&b); r >= 0; r = d.GetNextBlock(&b), ++n) {
    out += std::string("BLOCK name=") + Text(b.name) + " flags=" + std::to_string(b.flags) +
           " base=" + P3(b.base_point) + "\n";
    // GetFirstBlock and GetNextBlock hand out these three texts as arrays of the caller's, so they
    // are freed once per block, before the next step fills the record again.
    delete[] b.name;
    delete[] b.name2;
    delete[] b.xref_path;
    for (int32_t id = d.FirstEntity(n); id >= 0; id = d.NextEntity()) {
      EXPECT_EQ(d.GetCurrentEntity(&e), id);
      out += Describe(names, e) + "\n";
      KDW_FreeEntityCopy(&e);
    }
  }
  return out;
}

TEST(R12Entities, EveryTypeAsEzdxfReadsItInBothForms) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  NoControlFile nc;
  TempFolder t;
  for (const char* form : {"ascii", "bin"}) {
    SCOPED_TRACE(form);
    std::string name = std::string("ent_") + form + ".dxf";
    int rc = -1;
    std::string want =
        r12test::RunScript("exchange/r12/tests/make_entities.py", t.Linux(name) + " " + form + " 1000", &rc);
    // This check stands before the one on the exit code, because a missing module also makes the
    // script fail. In the other order a machine without ezdxf would report a failure instead of
    // skipping.
    if (want.find("No module named") != std::string::npos) GTEST_SKIP() << "ezdxf is not installed";
    ASSERT_EQ(rc, 0) << want;
    CR12Drawing d(nullptr, 0);
    ASSERT_EQ(d.OpenDXF(t.Windows(name).c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(d.LoadDXF(), 1) << d.GetError();
    std::string got = Walk(d);
    // Line by line, so a difference names its entity.
    std::istringstream a(got), b(want);
    std::string la, lb;
    int line = 0, entities = 0;
    // The script's lines lead and the drawing's are taken in step. ASSERT stops at the first
    // difference, since after a missing or extra line the rest would no longer match up. Lines
    // left over on the drawing's side are caught after the loop.
    while (std::getline(b, lb)) {
      ++line;
      ASSERT_TRUE(std::getline(a, la)) << "missing from line " << line << ": " << lb;
      ASSERT_EQ(la, lb) << "line " << line;
      // Each entity prints one line, so the line number of the first ENDBLK is the number of
      // entities in the section, with the ENDBLK counted. Later ENDBLK lines belong to blocks and
      // are passed over because entities is already set.
      if (lb == "ENDBLK" && !entities) entities = line;
    }
    EXPECT_FALSE(std::getline(a, la)) << "more than ezdxf reads: " << la;
    // The section's count includes the appended ENDBLK; past the end every
    // step answers the end, and the block walk ends with its own answer.
    EXPECT_GT(entities, 1000);
    EXPECT_EQ(d.EntityCount(-1), entities);
    ASSERT_EQ(d.FirstEntity(-1), 0x40000000);
    // An id in the section is 0x40000000 plus the index, so the fourth entity is 0x40000003.
    // FirstEntity has answered index 0, so the loop begins at 1 and ends on the ENDBLK at entities
    // - 1.
    for (int i = 1; i < entities; ++i) ASSERT_EQ(d.NextEntity(), 0x40000000 + i);
    CDB_ENTITY e;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.NextEntity(), KDW_NO_ENTITY);
    EXPECT_EQ(d.GetCurrentEntity(&e), KDW_NO_ENTITY);
    CDB_STARTBLOCK_ENTITY_type blk;
    EXPECT_EQ(d.GetNextBlock(&blk), KDW_NO_BLOCK);
    EXPECT_EQ(d.GetNextBlock(&blk), KDW_NO_BLOCK);
    // The viewport chain holds the paper-space VIEWPORT with its settings
    // unpacked from its extended data.
    ASSERT_EQ(d.GetFirstViewport(&e), 1);
    EXPECT_STREQ(e.viewport.app_text, "MVIEW");
    EXPECT_EQ(e.viewport.eed_version, 16);
    EXPECT_DOUBLE_EQ(e.viewport.vport.view_height, 7.0);
    EXPECT_DOUBLE_EQ(e.viewport.vport.view_center[0], 1.0);
    EXPECT_DOUBLE_EQ(e.viewport.vport.view_center[1], 2.0);
    EXPECT_DOUBLE_EQ(e.viewport.vport.view_dir[2], 1.0);
    EXPECT_DOUBLE_EQ(e.viewport.vport.grid_spacing[1], 10.0);
    EXPECT_EQ(e.viewport.frozen_count, 0);
    KDW_FreeEntityCopy(&e);
    EXPECT_EQ(d.GetNextViewport(&e), 0);
    d.CloseDWGFile();
  }
}

// A DXF drawing of the given ENTITIES section (and BLOCKS, when given),
// with layers 0 and WALL, line type CONT, applications ACAD, X and APP,
// styles STANDARD and NOTE.
std::string Dxf(const std::string& entities, const std::string& blocks = "") {
  // The order of the records gives the indexes the tests expect: WALL is layer 1, NOTE style 1,
  // and ACAD, X and APP are applications 0, 1 and 2. OtherWritersFrames also searches this text
  // for the places where it inserts tables, so a change of wording here can break that test.
  std::string s =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n"
      "0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nCONT\n70\n0\n3\n\n72\n65\n73\n0\n40\n0.0\n0\nENDTAB\n"
      "0\nTABLE\n2\nLAYER\n70\n2\n0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONT\n0\nLAYER\n2\nWALL\n70\n0\n62\n3\n6\nCONT\n"
      "0\nENDTAB\n"
      "0\nTABLE\n2\nSTYLE\n70\n2\n0\nSTYLE\n2\nSTANDARD\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\ntxt\n4\n\n"
      "0\nSTYLE\n2\nNOTE\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\ntxt\n4\n\n0\nENDTAB\n"
      "0\nTABLE\n2\nAPPID\n70\n3\n0\nAPPID\n2\nACAD\n70\n0\n0\nAPPID\n2\nX\n70\n0\n0\nAPPID\n2\nAPP\n70\n0\n"
      "0\nENDTAB\n0\nENDSEC\n";
  // Without block text the BLOCKS section is left out altogether, not written empty. Block text
  // must end with its ENDBLK and a line end, or the closing group joins its last line.
  if (!blocks.empty()) s += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
  return s + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// A drawing a test opened; the entity copies it handed out are freed with
// it.
struct OpenedDrawing {
  OpenedDrawing(CLibDrawing* owner, int view) : d(owner, view) {}
  // The copies are freed before the drawing is closed. A test therefore must not free what Get
  // returned, or the same texts would be freed twice.
  ~OpenedDrawing() {
    for (auto& e : copies) KDW_FreeEntityCopy(&e);
    d.CloseDWGFile();
  }
  // The section's entity i, copied out (its texts are the test's).
  CDB_ENTITY Get(int i) {
    // Clearing the record first means that a failed GetEntity still leaves null pointers for the
    // destructor to free. The returned record shares its texts with the one kept in copies. The id
    // asked for carries the section's bit while the answer is the plain index: Get(4) asks for
    // 0x40000004 and expects 4.
    CDB_ENTITY e;
    std::memset(&e, 0, sizeof e);
    EXPECT_EQ(d.GetEntity(0x40000000 + i, &e), i);
    copies.push_back(e);
    return e;
  }
  // The order of these members matters. The drawing is made after nc and the temporary folder and
  // destroyed before them, and d must exist when a derived constructor opens the file.
  NoControlFile nc;
  TempFolder t;
  std::string path;
  CR12Drawing d;
  int ok = 0;
  std::vector<CDB_ENTITY> copies;
};

struct Loaded : OpenedDrawing {
  explicit Loaded(const std::string& text) : OpenedDrawing(nullptr, 0) {
    path = t.Put("g.dxf", text);
    EXPECT_EQ(d.OpenDXF(path.c_str(), CDB_OPEN_READ), 1);
    // The load's answer is kept instead of checked, because some tests feed drawings that must
    // fail to load. Opening must succeed even for those, which is why that answer is checked
    // above.
    ok = d.LoadDXF();
  }
};

}  // namespace

// A handle read from DXF stands in the object when it is short and in a
// text of its own when not; a second handle group replaces the first, and
// the drawing's end frees either (the sanitizers' build sees a leak or a
// stale text).
TEST(R12Entities, DxfHandlesShortAndLong) {
  // 23 and 24 characters are neighbouring lengths, 24 and 25 bytes with the closing zero, and 300
  // lies far beyond. The fourth LINE replaces a long handle by a short one and the fifth a short
  // one by a long one, so storage is exchanged in both directions.
  const std::string edge(23, 'B'), longer(24, 'C'), longest(300, 'D');
  Loaded l(
      Dxf("0\nLINE\n5\n2F\n"
          "0\nLINE\n5\n" +
          edge +
          "\n"
          "0\nLINE\n5\n" +
          longer +
          "\n"
          "0\nLINE\n5\n" +
          longest +
          "\n5\n3A\n"
          "0\nLINE\n5\n1\n5\n" +
          longer + "\n"));
  ASSERT_EQ(l.ok, 1) << l.d.GetError();
  ASSERT_GE(l.d.EntityCount(-1), 5);
  const std::string want[] = {"2F", edge, longer, "3A", longer};
  for (int i = 0; i < 5; ++i) {
    const CDB_ENTITY e = l.Get(i);
    ASSERT_NE(e.common.handle, nullptr) << i;
    EXPECT_EQ(std::string(e.common.handle), want[i]) << i;
  }
}

TEST(R12Entities, DxfGroupRules) {
  Loaded l(Dxf(
      // 0 CIRCLE: 30 is the elevation, the centre's z stays 0.
      "0\nCIRCLE\n8\nWALL\n10\n1\n20\n2\n30\n3\n40\n4\n"
      // 1 ARC: 30 in both.
      "0\nARC\n10\n1\n20\n2\n30\n3\n40\n1\n"
      // 2 LINE: by-block line type in mixed case, colour 256, a dropped
      // group 40 and a comment.
      "0\nline\n6\nByBlock\n62\n256\n40\n9\n999\nnote\n5\n2F\n10\n1\n11\n2\n"
      // 3 LINE: BYLAYER is a name like any other (none here); no 62; a
      // layer without its record is added.
      "0\nLINE\n6\nBYLAYER\n8\nNOSUCH\n"
      // 4 TEXT: one byte of 72; 30 then 31; an empty 1 stores nothing.
      "0\nTEXT\n1\n\n72\n258\n30\n5\n31\n7\n7\nNOTE\n"
      // 5 ATTRIB: 16 bits of 72; tag after flags.
      "0\nATTRIB\n70\n3\n72\n258\n2\nT1\n1\nv\n"
      // 6 VERTEX without widths; 30 in both.
      "0\nVERTEX\n10\n1\n30\n4\n"
      // 7 SOLID: the last z group is the elevation.
      "0\nSOLID\n30\n1\n31\n2\n"
      // 8 POLYLINE: 30 is its own.
      "0\nPOLYLINE\n30\n4\n66\n1\n"
      // a type of a later release is passed over
      "0\nELLIPSE\n10\n1\n20\n1\n"
      // 9 LINE: extended data, then ordinary groups again.
      "0\nLINE\n1001\nAPP\n1000\nabc\n1070\n5\n62\n3\n"
      // 10 INSERT without scales or grid, naming no block.
      "0\nINSERT\n2\nNONE\n"
      // 11 DIMENSION without a style.
      "0\nDIMENSION\n1\n<>\n"));
  ASSERT_EQ(l.ok, 1) << l.d.GetError();
  // The twelve numbered entities and the ENDBLK make 13. The ELLIPSE is not counted and takes no
  // index, so the LINE written after it is entity 9.
  ASSERT_EQ(l.d.EntityCount(-1), 13);
  CDB_ENTITY e = l.Get(0);
  EXPECT_EQ(e.common.type, CDB_CIRCLE);
  EXPECT_EQ(e.common.layer, 1);
  EXPECT_EQ(P3(e.circle.center), "1,2,0");
  EXPECT_EQ(e.common.elevation, 3);
  e = l.Get(1);
  EXPECT_EQ(P3(e.arc.center), "1,2,3");
  EXPECT_EQ(e.common.elevation, 3);
  e = l.Get(2);
  EXPECT_EQ(e.common.type, CDB_LINE);
  EXPECT_EQ(e.common.ltype, -2);
  EXPECT_EQ(e.common.color, 256);
  EXPECT_STREQ(e.common.handle, "2F");
  // Groups 10 and 11 give the two x values, and coordinates that were not written stay 0. The
  // group 40 between them has no place in a LINE and must not disturb the groups after it.
  EXPECT_EQ(P3(e.line.start), "1,0,0");
  EXPECT_EQ(P3(e.line.end), "2,0,0");
  e = l.Get(3);
  // The two missing names are treated differently. A line type without a record gives -1, but a
  // layer without one is added to the table, so the index is valid and leads back to the name.
  EXPECT_EQ(e.common.ltype, -1);
  ASSERT_GE(e.common.layer, 0);
  EXPECT_STREQ(l.d.GetLayerTable(e.common.layer)->name, "NOSUCH");
  EXPECT_EQ(e.common.color, -1);
  EXPECT_EQ(e.common.extrusion[2], 1.0);
  e = l.Get(4);
  // 258 is 0x0102. A TEXT keeps the low byte, which is 2, while the ATTRIB below keeps all 16 bits
  // and answers 258.
  EXPECT_EQ(e.text.halign, 2);
  EXPECT_EQ(e.text.value, nullptr);
  // Groups 30 and 31 both write the elevation, so the later one wins: 5 is replaced by 7. The
  // point's own z is left at 0.
  EXPECT_EQ(e.common.elevation, 7);
  EXPECT_EQ(e.text.point[2], 0);
  EXPECT_EQ(e.text.style, 1);
  EXPECT_EQ(e.text.width_factor, 1.0);
  e = l.Get(5);
  EXPECT_EQ(e.attrib.halign, 258);
  EXPECT_EQ(e.attrib.flags, 3);
  EXPECT_STREQ(e.attrib.tag, "T1");
  EXPECT_STREQ(e.attrib.value, "v");
  e = l.Get(6);
  // -1 marks a width the file did not give. It keeps such a vertex apart from one whose width was
  // written as 0.
  EXPECT_EQ(e.vertex.start_width, -1.0);
  EXPECT_EQ(e.vertex.end_width, -1.0);
  EXPECT_EQ(e.vertex.point[2], 4);
  EXPECT_EQ(e.common.elevation, 4);
  e = l.Get(7);
  EXPECT_EQ(e.common.elevation, 2);
  EXPECT_EQ(e.solid.corner1[2], 0);
  e = l.Get(8);
  EXPECT_EQ(e.polyline.point[2], 4);
  EXPECT_EQ(e.common.elevation, 0);
  EXPECT_EQ(e.polyline.vertices_follow, 1);
  e = l.Get(9);
  EXPECT_EQ(e.common.type, CDB_LINE);
  EXPECT_EQ(e.common.color, 3);
  // The bytes are three items: code 1 with the 16-bit index 2 of APP, code 0 with length 3 and
  // abc, and code 70 (0x46) with the value 5. Numbers stand low byte first, and 3 + 5 + 3 bytes
  // make the 11 checked below. The 62 after them is an ordinary group and sets the colour again.
  const unsigned char want[] = {0x01, 0x02, 0x00, 0x00, 0x03, 'a', 'b', 'c', 0x46, 0x05, 0x00};
  ASSERT_EQ(e.common.eed_size, 11);
  EXPECT_EQ(std::memcmp(e.common.eed, want, sizeof want), 0);
  // The walk gives the codes 1, 0, 70, then the end.
  CDB_EED_type cur;
  CDB_EED_VALUES v;
  ASSERT_EQ(l.d.GetEED(&e, &cur), 0);
  EXPECT_EQ(l.d.GetFirstAppid(&cur), 2);
  EXPECT_EQ(l.d.GetNextAppid(&cur), -6);
  EXPECT_EQ(l.d.GetFirstValue(&cur, &v), 1);
  EXPECT_EQ(v.shortval, 2);
  EXPECT_EQ(l.d.GetNextValue(&cur, &v), 0);
  EXPECT_STREQ(v.text, "abc");
  EXPECT_EQ(l.d.GetNextValue(&cur, &v), 70);
  EXPECT_EQ(v.shortval, 5);
  // The end answers -6 however often it is asked, and the cursor stays usable: GetFirstValue goes
  // back to the first item, so one cursor can be walked again.
  EXPECT_EQ(l.d.GetNextValue(&cur, &v), -6);
  EXPECT_EQ(l.d.GetNextValue(&cur, &v), -6);
  EXPECT_EQ(l.d.GetFirstValue(&cur, &v), 1);
  EXPECT_EQ(l.d.GetEED(nullptr, &cur), KDW_FAIL);
  EXPECT_EQ(l.d.GetError(), KDW_ERR_BAD_ARGUMENT);
  e = l.Get(10);
  // An INSERT whose block has no record keeps -1. Scales and grid counts that were not written are
  // 1 and not 0, so such an insert still stands for one copy at full size.
  EXPECT_EQ(e.insert.block, -1);
  EXPECT_EQ(e.insert.xscale, 1.0);
  EXPECT_EQ(e.insert.zscale, 1.0);
  EXPECT_EQ(e.insert.columns, 1);
  EXPECT_EQ(e.insert.rows, 1);
  e = l.Get(11);
  EXPECT_EQ(e.dimension.dimstyle, 0);
  EXPECT_STREQ(e.dimension.text, "<>");
  EXPECT_EQ(l.Get(12).common.type, CDB_ENDBLK);
  // Indexes past the list.
  EXPECT_EQ(l.d.GetEntity(0x40000000 + 13, &e), KDW_FAIL);
  EXPECT_EQ(l.d.GetError(), KDW_ERR_NO_ENTITY);
  // GetEntity has just set an error. It is cleared here so that the check after GotoEntity shows
  // that this call fails without setting one of its own.
  l.d.SetError(0);
  EXPECT_EQ(l.d.GotoEntity(0x40000000 + 13), KDW_FAIL);
  EXPECT_EQ(l.d.GetError(), 0);
  // GotoEntity answers the plain index while GetCurrentEntity answers the whole id, section bit
  // included. This copy does not come from Get, so the test frees it itself.
  EXPECT_EQ(l.d.GotoEntity(0x40000000 + 4), 4);
  EXPECT_EQ(l.d.GetCurrentEntity(&e), 0x40000004);
  KDW_FreeEntityCopy(&e);
}

// What other writers do: comments before the first section, a table
// without its count, layer names longer than a table keeps.
TEST(R12Entities, OtherWritersFrames) {
  const std::string longName = "A_LAYER_NAME_OF_FORTY_CHARACTERS_1234567";
  std::string text =
      "999\nmade elsewhere\n999\nsecond comment\n" + Dxf("0\nLINE\n8\n" + longName + "\n0\nLINE\n8\nWALL\n");
  // Inserts the text in front of the first place where the given words stand. ASSERT_NE leaves the
  // lambda alone, not the test, but the failure is still recorded.
  auto put = [&](const std::string& before, const std::string& what) {
    size_t at = text.find(before);
    ASSERT_NE(at, std::string::npos) << before;
    text.insert(at, what);
  };
  put("0\nTABLE\n2\nAPPID", "0\nTABLE\n2\nUCS\n0\nENDTAB\n");
  // Adds a third layer in front of the LAYER table's end while the table's own count still says 2,
  // so the reader must go on to ENDTAB. The 40-character name is kept as its first 31, and the
  // first LINE's layer must be cut the same way to find index 2.
  put("0\nENDTAB\n0\nTABLE\n2\nSTYLE", "0\nLAYER\n2\n" + longName + "\n70\n0\n62\n1\n6\nCONT\n");
  Loaded l(text);
  ASSERT_EQ(l.ok, 1) << l.d.GetError();
  ASSERT_EQ(l.d.GetLayerTableCount(), 3);
  EXPECT_EQ(std::string(l.d.GetLayerTable(2)->name), longName.substr(0, 31));
  EXPECT_EQ(l.d.GetUcsTableCount(), 0);
  EXPECT_EQ(l.d.GetAppidTableCount(), 3);
  EXPECT_EQ(l.Get(0).common.layer, 2);
  EXPECT_EQ(l.Get(1).common.layer, 1);
}

// A zero byte inside a line ends that value's text, and the line is taken
// to its end: the entity's later groups and the entities behind it read as
// written (the reader once took the next line as the rest of this one).
// The layer line's CR sends it through the line reader.
TEST(R12Entities, ZeroByteInsideALineKeepsTheGroupsInStep) {
  using namespace std::string_literals;
  Loaded l(Dxf("0\nTEXT\n8\nWALL\n1\nab\0cd\n40\n2.5\n0\nLINE\n8\nWALL\0x\ry\n10\n1\n0\nLINE\n8\nWALL\n10\n3\n"s));
  ASSERT_EQ(l.ok, 1) << l.d.GetError();
  // TEXT, two LINEs and the appended ENDBLK. The s suffix on the literal gives the string its full
  // length, where a plain literal would end at its first zero byte and leave nothing to test.
  ASSERT_EQ(l.d.EntityCount(-1), 4);
  CDB_ENTITY e = l.Get(0);
  ASSERT_EQ(e.common.type, CDB_TEXT);
  EXPECT_STREQ(e.text.value, "ab");
  EXPECT_EQ(e.text.height, 2.5);
  e = l.Get(1);
  EXPECT_EQ(e.common.type, CDB_LINE);
  EXPECT_EQ(e.common.layer, 1);  // "WALL", the text before the zero byte
  EXPECT_EQ(e.line.start[0], 1);
  e = l.Get(2);
  EXPECT_EQ(e.common.type, CDB_LINE);
  EXPECT_EQ(e.line.start[0], 3);
}

// Past 32,767 entities the walk goes on to the end; ids carry the index
// whole beside the section's bit, and 16-bit answers stop at 32,767
// instead of wrapping into failures.
TEST(R12Entities, LongSectionsWalkToTheirEnd) {
  // 70000 passes both the signed and the unsigned 16-bit limit. Each POINT's x is its own index,
  // so the record read back tells which entity was really reached.
  const int n = 70000;
  std::string points;
  for (int i = 0; i < n; ++i) points += "0\nPOINT\n10\n" + std::to_string(i) + "\n";
  NoControlFile nc;
  TempFolder t;
  short h = CDBStartFileReading(t.Put("long.dxf", Dxf(points)).c_str(), nullptr);
  ASSERT_GE(h, 0);
  EXPECT_EQ(CDBEntityCount(h, -1), 32767);
  int32_t want = 0x40000000, last = 0;
  CDB_ENTITY e;
  // The id and want go up together, so a repeated, skipped or wrapped index fails at once. The
  // last id has index n, since n points stand at 0 to n - 1 and the ENDBLK follows them.
  for (int32_t id = CDBFirstEntity(h, -1); id >= 0; id = CDBNextEntity(h), ++want) {
    ASSERT_EQ(id, want);
    last = id;
  }
  EXPECT_EQ(last, 0x40000000 + n);  // the appended ENDBLK
  EXPECT_EQ(CDBNextEntity(h), -133);
  // 65537 cut to 16 bits would be 1, so a shortened index would bring back the point with x = 1.
  // The short answer is held at 32767, but the current id and the step after it keep the whole
  // index.
  const int32_t far = 0x40000000 + 65537;
  ASSERT_EQ(CDBGetEntity(h, far, &e), 32767);
  EXPECT_EQ(e.point.point[0], 65537.0);
  ASSERT_EQ(CDBGotoEntity(h, far), 32767);
  ASSERT_EQ(CDBGetCurrentEntity(h, &e), far);
  EXPECT_EQ(e.point.point[0], 65537.0);
  EXPECT_EQ(CDBNextEntity(h), far + 1);
  EXPECT_EQ(CDBEndOperation(h), 0);
}

TEST(R12Entities, SectionAndBlockFrames) {
  struct Case {
    const char* name;
    std::string text;
    int ok;
    int count;  // the section's entities with the ENDBLK
    int blocks;
  };
  // The counts include the ENDBLK. In the lower-case case the LINE stands after the section's end,
  // so POINT and ENDBLK make 2. "LINE " with its blank is an unknown type and is passed over with
  // its groups, which leaves one LINE and the ENDBLK.
  const Case cases[] = {
      {"empty section", Dxf(""), 1, 1, 0},
      {"lower-case end", Dxf("0\nPOINT\n0\nendsec\n0\nLINE\n"), 1, 2, 0},
      {"trailing blank is no name", Dxf("0\nLINE \n10\n1\n0\nLINE\n"), 1, 2, 0},
      {"blocks",
       Dxf("0\nINSERT\n2\nB2\n",
           "0\nBLOCK\n2\nB1\n70\n0\n10\n1\n20\n2\n0\nENDBLK\n"
           "0\nBLOCK\n2\nB2\n70\n64\n0\n3DLINE\n0\nXLINE\n10\n0\n"
           "0\nPOINT\n0\nENDBLK\n"),
       1, 2, 2},
      {"block without its end", Dxf("", "0\nBLOCK\n2\nB1\n0\nLINE\n"), 0, 0, 0},
      {"stray word in the blocks", Dxf("", "0\nLINE\n"), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l(c.text);
    ASSERT_EQ(l.ok, c.ok) << l.d.GetError();
    // A drawing that fails to load must leave an error number. Its counts mean nothing, so the
    // zeros in those rows are not compared.
    if (!c.ok) {
      EXPECT_NE(l.d.GetError(), 0);
      continue;
    }
    EXPECT_EQ(l.d.EntityCount(-1), c.count);
    EXPECT_EQ(l.d.GetBlockTableCount(), c.blocks);
  }
  // This takes the "blocks" row by its position in the table, so a row put in before it would
  // change the drawing the rest of the test expects.
  Loaded l(cases[3].text);
  CDB_STARTBLOCK_ENTITY_type b;
  ASSERT_EQ(l.d.GetFirstBlock(&b), 0);
  EXPECT_STREQ(b.name, "B1");
  EXPECT_EQ(b.type, 0);  // the common part stays cleared
  EXPECT_EQ(P3(b.base_point), "1,2,0");
  delete[] b.name;
  ASSERT_EQ(l.d.GetNextBlock(&b), 0);
  EXPECT_EQ(b.flags, 64);
  delete[] b.name;
  EXPECT_EQ(l.d.GetNextBlock(&b), KDW_NO_BLOCK);
  // After the walk has ended the last block remains the current one, so GetCurrentBlock still
  // answers B2.
  ASSERT_EQ(l.d.GetCurrentBlock(&b), 0);
  EXPECT_STREQ(b.name, "B2");
  delete[] b.name;
  EXPECT_EQ(l.d.GetBlockTable(1)->flags, 64);
  // Block 0 holds its ENDBLK only; block 1 a LINE from 3DLINE, the POINT
  // (the unknown type passed over) and the ENDBLK.
  EXPECT_EQ(l.d.EntityCount(0), 1);
  ASSERT_EQ(l.d.EntityCount(1), 3);
  CDB_ENTITY e;
  // An entity inside a block has the block's number in the upper 16 bits and its index in the
  // lower: block 1 begins at 0x00010000 and its third entity is 0x00010002. The section's ids have
  // the bit 0x40000000 instead.
  EXPECT_EQ(l.d.FirstEntity(1), 0x00010000);
  ASSERT_EQ(l.d.GetCurrentEntity(&e), 0x00010000);
  EXPECT_EQ(e.common.type, CDB_LINE);
  EXPECT_EQ(l.d.NextEntity(), 0x00010001);
  l.d.GetCurrentEntity(&e);
  EXPECT_EQ(e.common.type, CDB_POINT);
  EXPECT_EQ(l.d.NextEntity(), 0x00010002);
  l.d.GetCurrentEntity(&e);
  EXPECT_EQ(e.common.type, CDB_ENDBLK);
  EXPECT_EQ(l.d.NextEntity(), KDW_NO_ENTITY);
  // The INSERT finds its block when its record is asked for.
  EXPECT_EQ(l.Get(0).insert.block, 1);
  // A block number without a block answers KDW_FAIL and sets an error, which a walk must be able
  // to tell from the ordinary end, KDW_NO_ENTITY.
  EXPECT_EQ(l.d.FirstEntity(7), KDW_FAIL);
  EXPECT_EQ(l.d.GetError(), KDW_ERR_NO_BLOCK);
}

// The owner of a viewed drawing: every record once, freed by the owner.
class Viewer : public CLibDrawing {
 public:
  Viewer() : CLibDrawing(1) {}
  void EntityCall(void* r) override { Take(static_cast<CDB_ENTITY*>(r), &entities); }
  void BlockCall(void* r) override { Take(static_cast<CDB_ENTITY*>(r), &blocks); }
  std::vector<int> entities, blocks;

 private:
  // In view mode the record belongs to the owner, with its handle and extended data, so these are
  // deleted here besides the call that frees the copy's texts. The type is noted first, because
  // the record is gone at the end.
  static void Take(CDB_ENTITY* e, std::vector<int>* into) {
    into->push_back(e->common.type);
    KDW_FreeEntityCopy(e);
    delete[] e->common.handle;
    delete[] e->common.eed;
    delete e;
  }
};

TEST(R12Entities, ViewModeHandsEachEntityOnceAndKeepsNoViewport) {
  NoControlFile nc;
  TempFolder t;
  std::string path = t.Put(
      "v.dxf", Dxf("0\nLINE\n5\n1A\n0\nVIEWPORT\n69\n2\n0\nTEXT\n1\nhi\n", "0\nBLOCK\n2\nB\n0\nCIRCLE\n0\nENDBLK\n"));
  Viewer owner;
  CR12Drawing d(&owner, 1);
  ASSERT_EQ(d.OpenDXF(path.c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDXF(), 1);
  // Loading alone hands nothing to the owner; LoadEntities does. The section's closing ENDBLK does
  // not reach the owner, while LoadBlock hands over a block's ENDBLK with its entities. The
  // VIEWPORT went to the owner too, so the viewport chain must be empty.
  EXPECT_TRUE(owner.entities.empty());
  d.LoadEntities();
  EXPECT_EQ(owner.entities, (std::vector<int>{CDB_LINE, CDB_VIEWPORT, CDB_TEXT}));
  CDB_ENTITY e;
  EXPECT_EQ(d.GetFirstViewport(&e), 0);
  ASSERT_NE(d.LoadBlock(0), nullptr);
  EXPECT_EQ(owner.blocks, (std::vector<int>{CDB_CIRCLE, CDB_ENDBLK}));
  d.CloseDWGFile();
}

TEST(R12Entities, ExtendedDataCodingAndHandles) {
  struct Case {
    std::vector<std::pair<int16_t, std::string>> groups;
    std::vector<unsigned char> bytes;
  };
  // The expected item is the code 10 and three doubles, 25 bytes in all. Groups 1010, 1020 and
  // 1030 must come together in this one item and not make three.
  std::vector<unsigned char> point = {10};
  for (double v : {1.0, 2.0, 3.0}) {
    unsigned char b[8];
    std::memcpy(b, &v, 8);
    point.insert(point.end(), b, b + 8);
  }
  // A closing brace is coded 1 and an opening one 0. The handle 12A fills eight bytes from the
  // right, the binary data carry their length 2 first, and -2 stands as four bytes, low byte
  // first. With no drawing to look in, the application name gives the index -1, which is FF FF.
  const Case cases[] = {
      {{{1010, "1"}, {1020, "2"}, {1030, "3"}}, point},
      {{{1002, "}"}, {1002, "{"}}, {2, 1, 2, 0}},
      {{{1005, "12A"}}, {5, 0, 0, 0, 0, 0, 0, 1, 0x2A}},
      {{{1004, "01FF"}}, {4, 2, 1, 0xFF}},
      {{{1071, "-2"}}, {71, 0xFE, 0xFF, 0xFF, 0xFF}},
      {{{1001, "NOSUCH"}}, {1, 0xFF, 0xFF}},
      {{{1000, std::string(300, 'x')}}, {}},  // cut to the length byte: checked below
  };
  for (const Case& c : cases) {
    CR12Eed eed(int16_t(0), "", nullptr);
    for (const auto& g : c.groups) eed.Code(g.first, g.second.c_str());
    // No expected bytes marks the long text. One byte for the code, one for the length and 255
    // characters make 257, so 45 of the 300 characters are dropped.
    if (c.bytes.empty()) {
      ASSERT_EQ(eed.Items().size(), 257u);
      EXPECT_EQ(eed.Items()[1], 255);
      continue;
    }
    EXPECT_EQ(eed.Items(), c.bytes) << c.groups[0].first;
  }
  // A walk stops at an unknown code byte and at an item cut by the block's end.
  const unsigned char unknown[] = {99, 0, 0};
  const unsigned char cut[] = {0, 5, 'a', 'b'};
  // Both blocks are given as 3 bytes. The first begins with a code that has no meaning here, and
  // the second promises 5 characters but holds one. NextItem must answer 0 and leave the cursor at
  // 0, with no half of an item consumed.
  for (auto* b : {unknown, cut}) {
    CR12Eed w(b, 3, nullptr);
    int16_t k;
    CDB_EED_VALUES v;
    EXPECT_EQ(w.NextItem(&k, &v), 0);
    EXPECT_EQ(w.Cursor(), 0);
  }
  const unsigned char h[] = {0, 0, 0, 0, 0, 0, 1, 0x2A};
  // Leading zero digits are dropped, the one inside the byte 01 too, which gives 12A and not 012A.
  // When nothing but zeros is there one digit remains, so the text is never empty. The returned
  // array is the caller's.
  char* t = CR12HandleText::BytesToTextTrimmed(h, 8);
  EXPECT_STREQ(t, "12A");
  delete[] t;
  const unsigned char zero[] = {0, 0, 0};
  t = CR12HandleText::BytesToTextTrimmed(zero, 3);
  EXPECT_STREQ(t, "0");
  delete[] t;
  int16_t n = 0;
  // An odd number of digits is filled up at the front, so 12A becomes 01 2A. Filling at the end
  // would give another handle and break the way back through BytesToTextTrimmed.
  unsigned char* b = CR12HandleText::TextToBytes("12A", &n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(b[0], 0x01);
  EXPECT_EQ(b[1], 0x2A);
  delete[] b;
}

// ---------------------------------------------------------------- DWG records

namespace {
struct DwgLoaded : OpenedDrawing {
  // The parameters put view before owner, since most callers give neither, while the base takes
  // the owner first. An owner passed here must outlive this object, as the drawing is closed in
  // the base's destructor.
  explicit DwgLoaded(const std::string& json, int view = 0, CLibDrawing* owner = nullptr) : OpenedDrawing(owner, view) {
    path = r12test::MakeDwg(t, "e.dwg", json);
    EXPECT_EQ(d.OpenDWG(path.c_str(), CDB_OPEN_READ), 1);
    ok = d.LoadDWG();
  }
};
}  // namespace

TEST(R12DwgEntities, SameRecordsAsTheDxfDrawingOfTheSameContent) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  NoControlFile nc;
  TempFolder t;
  int rc = -1;
  std::string want =
      r12test::RunScript("exchange/r12/tests/make_entities.py", t.Linux("p.dxf") + " ascii 1000 plain", &rc);
  if (want.find("No module named") != std::string::npos) GTEST_SKIP() << "ezdxf is not installed";
  ASSERT_EQ(rc, 0) << want;
  std::string dwg = r12test::MakeDwg(t, "p.dwg", "{\"from_dxf\": \"" + t.Linux("p.dxf") + "\"}");
  CR12Drawing dxf(nullptr, 0), d(nullptr, 0);
  ASSERT_EQ(dxf.OpenDXF(t.Windows("p.dxf").c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(dxf.LoadDXF(), 1);
  ASSERT_EQ(d.OpenDWG(dwg.c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDWG(), 1) << d.GetError();
  std::string got = Walk(d);
  // The DWG file is made from the same DXF file that the script described, so its walk is held
  // against two readings: the script's own and the one of this program's DXF reader. An error
  // shared by both readers here would still differ from the script's text.
  EXPECT_EQ(got, want);
  EXPECT_EQ(got, Walk(dxf));
  EXPECT_EQ(d.EntityCount(-1), 1000 + 20 + 1);
  CDB_STARTBLOCK_ENTITY_type b;
  EXPECT_EQ(d.GetNextBlock(&b), KDW_NO_BLOCK);
  dxf.CloseDWGFile();
  d.CloseDWGFile();
}

TEST(R12DwgEntities, RecordRules) {
  // A VIEWPORT's settings in the extended-data coding, three frozen layers.
  std::string vp = "0100000005" + std::string("4D56494557") + "0200" + "461000";
  // Gives a double's eight bytes in memory order as 16 hex digits. Each snprintf writes two digits
  // and a zero that the next one overwrites, so the 17 characters of h hold the last zero as well.
  auto dbl = [](double v) {
    unsigned char b[8];
    std::memcpy(b, &v, 8);
    char h[17];
    for (int i = 0; i < 8; ++i) std::snprintf(h + 2 * i, 3, "%02X", b[i]);
    return std::string(h);
  };
  // Items follow in the coding of extended data: 0A is code 10 with three doubles, 28 is code 40
  // with one, 46 is code 70 with 16 bits. The reader takes settings by position, so the order
  // counts; the 7.0 in the first row of reals comes back as view_height.
  vp += "0A" + dbl(0) + dbl(0) + dbl(0) + "0A" + dbl(0) + dbl(0) + dbl(1);
  for (double v : {0.0, 7.0, 1.0, 2.0, 50.0, 0.0, 0.0}) vp += "28" + dbl(v);
  for (int i = 0; i < 8; ++i) vp += "460000";
  for (double v : {0.0, 0.0, 0.0, 10.0, 10.0, 10.0, 10.0}) vp += "28" + dbl(v);
  // The layers stand between an opening 0200 and a closing 0201. Each is code 3 with a 16-bit
  // index, low byte first, so 030100, 030200 and 030300 give layers 1, 2 and 3.
  vp += "460000" + std::string("0200") + "030100" + "030200" + "030300" + "0201" + "0201";
  // The numbers in the comments are indexes in the loaded list, so the deleted LINE has none. The
  // jump sends the reader from the entities into the extras area, where entity 9 lies. Ten
  // entities and the ENDBLK make the 11 checked below.
  DwgLoaded l(
      "{\"tables\": {\"LAYER\": [{\"name\": \"0\"}, {\"name\": \"A\"}, {\"name\": \"B\"}, {\"name\": \"C\"}],"
      " \"APPID\": [{\"name\": \"ACAD\"}]},"
      " \"entities\": ["
      // 0: no z values
      "{\"type\": 1, \"flat\": 1, \"start\": [1, 2], \"end\": [3, 4], \"handle\": \"00002A\"},"
      // a deleted record is passed over
      "{\"type\": 1, \"deleted\": 1},"
      // 1: the elevation is the centre's z
      "{\"type\": 3, \"elevation\": 5, \"center\": [1, 2], \"radius\": 3, \"handle\": \"0000\"},"
      // 2: no option bits
      "{\"type\": 7, \"point\": [1, 1], \"height\": 2, \"value\": \"\"},"
      // 3, 4, 5: attributes follow
      "{\"type\": 14, \"flag128\": 1, \"block\": 0, \"point\": [0, 0]},"
      "{\"type\": 16, \"point\": [0, 0], \"height\": 1, \"value\": \"v\", \"tag\": \"T\", \"flags\": 2,"
      " \"eed\": \"010000000361626346050000\"},"
      "{\"type\": 17},"
      // 6: no location
      "{\"type\": 20, \"face4\": 3},"
      // 7: the horizontal direction in degrees
      "{\"type\": 23, \"raw\": \"0000" +
      dbl(1) + dbl(2) + dbl(3) + dbl(4) + dbl(5) + dbl(M_PI / 2) +
      "\","
      " \"opts\": 8192},"
      // 8: the viewport
      "{\"type\": 24, \"raw\": \"" +
      dbl(1) + dbl(2) + dbl(0) + dbl(8) + dbl(6) + "0200\", \"eed\": \"" + vp +
      "\"},"
      // the rest lies in the extras area
      "{\"jump\": {\"extras\": 0}}],"
      // 9
      " \"extras\": [{\"type\": 2, \"point\": [7, 8, 9]}],"
      " \"blocks\": [{\"name\": \"*U\", \"entities\": [{\"type\": 1}]}, {\"name\": \"GONE\", \"flags\": 128},"
      "  {\"name\": \"*D\"}, {\"name\": \"REF\", \"flags\": 4, \"entities\": [{\"type\": 2}]}]}");
  ASSERT_EQ(l.ok, 1) << l.d.GetError();
  ASSERT_EQ(l.d.EntityCount(-1), 11) << l.d.GetError();
  CDB_ENTITY e = l.Get(0);
  EXPECT_EQ(P3(e.line.start), "1,2,0");
  EXPECT_EQ(P3(e.line.end), "3,4,0");
  // The handle's bytes come back without their leading zeros, 00002A as 2A, while one made of
  // zeros alone still gives the single digit 0.
  EXPECT_STREQ(e.common.handle, "2A");
  e = l.Get(1);
  // Here the centre's z is filled from the elevation. The same circle read from DXF keeps 0 there,
  // which is why Describe prints the elevation.
  EXPECT_EQ(P3(e.circle.center), "1,2,5");
  EXPECT_EQ(e.common.elevation, 5);
  EXPECT_STREQ(e.common.handle, "0");
  e = l.Get(2);
  EXPECT_EQ(e.text.rotation, 0);
  EXPECT_EQ(e.text.width_factor, 1.0);
  EXPECT_EQ(e.text.value, nullptr);
  e = l.Get(3);
  EXPECT_EQ(e.insert.attribs_follow, 1);
  EXPECT_EQ(e.insert.xscale, 1.0);
  EXPECT_EQ(e.insert.rows, 1);
  e = l.Get(4);
  EXPECT_STREQ(e.attrib.tag, "T");
  EXPECT_EQ(e.attrib.flags, 2);
  EXPECT_EQ(Eed(Of(l.d), e), "1:ACAD|0:abc|70:5");
  e = l.Get(6);
  EXPECT_EQ(P3(e.vertex.point), "0,0,0");
  EXPECT_EQ(e.vertex.face4, 3);
  e = l.Get(7);
  EXPECT_EQ(P3(e.dimension.def_point), "1,2,3");
  // The record stores the direction in radians, pi / 2 here, and the entity answers degrees. The
  // other values in the raw bytes are read in order, and the first three are the definition point.
  EXPECT_DOUBLE_EQ(e.dimension.horizontal_dir, 90.0);
  e = l.Get(8);
  EXPECT_EQ(e.common.type, CDB_VIEWPORT);
  EXPECT_EQ(e.viewport.vport.id, 2);
  EXPECT_STREQ(e.viewport.app_text, "MVIEW");
  EXPECT_DOUBLE_EQ(e.viewport.vport.view_height, 7.0);
  ASSERT_EQ(e.viewport.frozen_count, 3);
  ASSERT_NE(e.viewport.frozen_layers, nullptr);
  EXPECT_EQ(e.viewport.frozen_layers[2], 3);
  e = l.Get(9);
  EXPECT_EQ(P3(e.point.point), "7,8,9");
  EXPECT_EQ(l.Get(10).common.type, CDB_ENDBLK);
  // Blocks: anonymous ones numbered in order; a deleted record keeps its number.
  CDB_STARTBLOCK_ENTITY_type b;
  std::vector<std::string> names;
  std::vector<int> answers;
  // The loop goes on for any answer that is not negative. The deleted block answers 2 and has no
  // name, so it prints as "-". The numbers given to anonymous blocks run on across the letters, so
  // *D gets 1 though it is the first of its kind.
  for (short r = l.d.GetFirstBlock(&b); r >= 0; r = l.d.GetNextBlock(&b)) {
    names.push_back(Text(b.name));
    answers.push_back(r);
    delete[] b.name;
    delete[] b.name2;
    delete[] b.xref_path;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"*U0", "-", "*D1", "REF"}));
  EXPECT_EQ(answers, (std::vector<int>{0, 2, 0, 0}));
  EXPECT_EQ(l.d.EntityCount(0), 2);
  EXPECT_EQ(l.d.EntityCount(1), 0);
  // A deleted block exists but holds nothing, not even an ENDBLK. Its walk therefore ends at once
  // with KDW_NO_ENTITY, where a block number that does not exist answers KDW_FAIL.
  EXPECT_EQ(l.d.FirstEntity(1), KDW_NO_ENTITY);
  EXPECT_EQ(l.d.GetError(), KDW_ERR_NO_ENTITY);
  EXPECT_EQ(l.d.GetBlockTableCount(), 4);
  EXPECT_EQ(l.d.LoadBlock(4), nullptr);
  ASSERT_NE(l.d.LoadBlock(0), nullptr);
  EXPECT_STREQ(l.d.LoadBlock(0)->name, "*U0");  // numbered once
}

// A record read the usual way goes straight into the compact record; read
// into a whole record and compacted after, as it was, it must come out
// the same, byte for byte, texts, handle and extended data too, and be
// kept compact exactly when that one is.
TEST(R12DwgEntities, CompactFromTheStartAsWholeThenCompacted) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  const std::string longText(300, 'w');
  // The flag says whether the entity must be kept compact. The rows with false have a thickness
  // that is not plain zero, extended data, paper space, an extrusion other than 0,0,1, or type 21.
  // A thickness of -0.0 counts as well, because its bytes would be lost if it were taken for the
  // default 0.0.
  const struct {
    const char* json;
    bool compact;
  } cases[] = {
      {R"({"type": 1, "start": [1, 2, 3], "end": [4, 5, 6]})", true},
      {R"({"type": 1, "flat": 1, "start": [1, 2], "end": [3, 4], "color": 3, "ltype": 1, "handle": "00002A"})", true},
      {R"({"type": 1, "ltype": 32766, "handle": "0123456789ABCDEF"})", true},  // 15 characters
      {R"({"type": 1, "handle": "1123456789ABCDEF"})", true},                  // 16
      {R"({"type": 1, "handle": "11223344556677889900"})", true},              // 20
      {R"({"type": 1, "handle": "112233445566778899AABBCC"})", true},          // 24
      {R"({"type": 1, "handle": "00"})", true},
      {R"({"type": 1, "thickness": 0.0})", true},
      {R"({"type": 1, "thickness": -0.0})", false},
      {R"({"type": 1, "thickness": 2.5, "handle": "2B"})", false},
      {R"({"type": 1, "eed": "010000000361626346050000"})", false},
      {R"({"type": 1, "paperspace": 0})", true},
      {R"({"type": 1, "paperspace": 1})", false},
      {R"({"type": 21, "start": [1, 2, 3], "end": [4, 5, 6]})", false},
      {R"({"type": 1, "extrusion": [0, 0, 1]})", true},
      {R"({"type": 2, "point": [7, 8, 9], "xaxis_angle": 30, "color": 5})", true},
      {R"({"type": 2, "flat": 1, "point": [7, 8]})", true},
      {R"({"type": 3, "elevation": 5, "center": [1, 2], "radius": 3})", true},
      {R"({"type": 3, "center": [1, 2], "radius": 3, "extrusion": [0, 0, 1]})", true},
      {R"({"type": 3, "elevation": -0.0, "center": [1, 2], "radius": 3, "extrusion": [0, 0, -1]})", false},
      {R"({"type": 8, "elevation": 2, "center": [1, 2], "radius": 3, "start_angle": 10, "end_angle": 80})", true},
      {R"({"type": 9, "corner1": [0, 0], "corner2": [1, 0], "corner3": [0, 1], "corner4": [1, 1]})", true},
      {R"({"type": 11, "elevation": 1, "corner1": [0, 0], "corner2": [2, 0], "corner3": [0, 2], "corner4": [2, 2]})",
       true},
      {R"({"type": 22, "corner1": [0, 0, 1], "corner2": [1, 0, 1], "corner3": [0, 1, 1], "corner4": [1, 1, 1]})", true},
      {R"({"type": 22, "flat": 1, "color": 2, "corner1": [0, 0], "corner2": [1, 0], "corner3": [0, 1]})", true},
      {R"({"type": 7, "point": [1, 1], "height": 2, "value": ""})", true},
      {R"({"type": 7, "elevation": 3, "point": [1, 1], "height": 2, "value": "LONG", "rotation": 45,)"
       R"( "width_factor": 0.8, "oblique": 15, "style": 0, "generation": 2, "halign": 1, "align_point": [5, 1],)"
       R"( "valign": 2, "handle": "7F"})",
       true},
      {R"({"type": 7, "point": [1, 1], "height": 2, "value": "t", "extrusion": [0, 1, 0]})", false},
      {R"({"type": 15, "point": [0, 0], "height": 1, "value": "d", "prompt": "p", "tag": "T", "flags": 1,)"
       R"( "field_length": 4, "rotation": 90})",
       true},
      {R"({"type": 14, "flag128": 1, "block": 0, "point": [3, 4], "xscale": 2, "yscale": -0.0, "rotation": 30,)"
       R"( "zscale": 3, "columns": 2, "rows": 3, "column_spacing": 1.5, "row_spacing": 2.5})",
       true},
      {R"({"type": 16, "point": [0, 0], "height": 1, "value": "v", "tag": "T", "flags": 2,)"
       R"( "eed": "010000000361626346050000"})",
       false},
      {R"({"type": 16, "point": [0, 0], "height": 1, "value": "w", "tag": "U", "flags": 0, "halign": 4,)"
       R"( "align_point": [2, 2]})",
       true},
      {R"({"type": 17, "handle": "AB"})", true},
      {R"({"type": 19, "flag128": 1, "elevation": 4, "flags": 1, "start_width": 0.5, "end_width": 0.25})", true},
      {R"({"type": 20, "point": [1, 2], "bulge": 0.5, "flags": 2, "tangent": 45, "start_width": -0.0})", true},
      {R"({"type": 20, "face1": 1, "face2": 2, "face3": 3, "face4": -4})", true},
      {R"({"type": 17})", true},
      {R"({"type": 19, "flag128": 1, "flags": 16, "mcount": 2, "ncount": 2, "extrusion": [1, 0, 0]})", false},
      {R"({"type": 17})", true},
  };
  std::string json =
      R"({"tables": {"LAYER": [{"name": "0"}, {"name": "A"}], "LTYPE": [{"name": "CONTINUOUS"}, {"name": "D"}],)"
      R"( "STYLE": [{"name": "STANDARD", "font": "txt"}], "APPID": [{"name": "ACAD"}]}, "entities": [)";
  // Entity i of the file is row i of the table, which compare relies on when it looks up the
  // expected flag. The long text goes in after the rows, so it has no row and is checked on its
  // own further down.
  for (const auto& c : cases) json += std::string(c.json) + ",";
  json += R"({"type": 7, "point": [0, 0], "height": 1, "value": ")" + longText + R"("}],)";
  json += R"( "blocks": [{"name": "B", "entities": [{"type": 1, "handle": "1F", "start": [1, 1, 0]},)"
          R"( {"type": 3, "thickness": -0.0, "center": [0, 0], "radius": 1}]}]})";
  DwgLoaded l(json);
  ASSERT_EQ(l.ok, 1) << l.d.GetError();
  // The old way: a whole object of the type reads the same record.
  CR12Drawing old(nullptr, 0);
  // This drawing is opened but not loaded. It serves as a second reader over the same file, set to
  // each record's position by hand.
  ASSERT_EQ(old.OpenDWG(l.path.c_str(), CDB_OPEN_READ), 1);
  // Turns an entity into text that can be compared. Handle, extended data and texts are printed by
  // content, and then their pointers are cleared in a second copy before its bytes are printed,
  // because equal entities keep their texts at different addresses.
  auto rendered = [](CR12Entity* e) {
    CDB_ENTITY r;
    // CopyOut need not write the bytes of other entity types or the gaps between fields. Without
    // the clearing they would hold leftovers, and the byte comparison would fail at random.
    std::memset(&r, 0, sizeof r);
    e->CopyOut(&r);
    CDB_ENTITY bare = r;
    std::string out = std::to_string(r.common.type) + " handle " + (r.common.handle ? r.common.handle : "(none)");
    out += " eed";
    for (int i = 0; i < r.common.eed_size; ++i) out += " " + std::to_string(r.common.eed[i]);
    bare.common.handle = nullptr;
    bare.common.eed = nullptr;
    if (const KDW_R12EntityKind* kind = KDW_R12EntityFields(e->ClassType()))
      for (int i = 0; i < kind->textCount; ++i) {
        // The kind's field table gives the offset of each text pointer within the record, so one
        // loop serves the types without naming their members. The pointer is copied out with
        // memcpy and its bytes are then set to zero in the bare copy.
        const size_t at = kind->fields[kind->textFields[i]].member;
        char* t;
        std::memcpy(&t, reinterpret_cast<char*>(&r) + at, sizeof t);
        out += std::string(" text ") + (t ? t : "(none)");
        std::fill_n(reinterpret_cast<char*>(&bare) + at, sizeof t, char(0));
      }
    out += " bytes";
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&bare);
    for (size_t i = 0; i < sizeof bare; ++i) out += " " + std::to_string(b[i]);
    KDW_FreeEntityTexts(&r, e->ClassType());
    return out;
  };
  auto compare = [&](CR12EntityList* list, size_t casesToCheck) {
    ASSERT_NE(list, nullptr);
    for (int32_t i = 0; i < list->Count(); ++i) {
      SCOPED_TRACE("entity " + std::to_string(i));
      CR12Entity* e = list->GetAt(i);
      if (!e->Decoded()) continue;  // the section's closing ENDBLK is made, not read
      // Goes back to where the compact entity's record began, so that the whole object reads the
      // very same bytes. The position has to be set anew for each entity, since ReadDwg moves it.
      old.GetInputFile()->SetPos(e->m_dwgPosition, 0);
      CR12Entity* whole = KDW_NewR12EntityByType(&old, e->TypeCode());
      ASSERT_NE(whole, nullptr);
      char next = ' ';
      whole->ReadDwg(&next);
      EXPECT_TRUE(whole->Decoded());
      whole->SetTypeCode(e->TypeCode());
      EXPECT_EQ(e->IsCompact(), whole->IsCompact());
      // Beyond casesToCheck there is no row to look up. The block's list is passed with 0, so its
      // entities are compared between the two ways of reading but not with the table.
      if (size_t(i) < casesToCheck) {
        EXPECT_EQ(e->IsCompact(), cases[i].compact) << cases[i].json;
      }
      EXPECT_EQ(rendered(e), rendered(whole));
      delete whole;
    }
  };
  ASSERT_EQ(l.d.EntityCount(-1), int32_t(std::size(cases)) + 2) << l.d.GetError();  // the long text, ENDBLK
  ASSERT_EQ(l.d.EntityCount(0), 3) << l.d.GetError();                               // with its ENDBLK
  // -1 makes the entities section current, and GetCurrentEntityList then answers its list. The
  // list stays the drawing's, so compare deletes just the objects it made itself.
  l.d.SetCurrentBlock(-1);
  CR12EntityList* entities = l.d.GetCurrentEntityList();
  ASSERT_NE(entities, nullptr);
  compare(entities, std::size(cases));
  EXPECT_TRUE(entities->GetAt(int32_t(std::size(cases)))->IsCompact());  // the long text
  ASSERT_EQ(l.d.GetBlockList()->GetCount(), 1);
  compare(l.d.GetBlockList()->GetAt(0)->Entities(), 0);
  old.CloseDWGFile();
}

// After loading, the VIEWPORT entities take their numbers from the VX
// records in order: records without flags or marked deleted are passed
// over, a number of 0 stands for the record count, and the walk ends with
// the records.
TEST(R12DwgEntities, ViewportsNumberedFromTheVxTable) {
  std::string vp;
  for (double v : {1.0, 2.0, 0.0, 8.0, 6.0}) {
    unsigned char b[8];
    std::memcpy(b, &v, 8);
    char h[3];
    // The comma joins the two steps into the loop's one statement, so each byte is printed and
    // then appended. Five doubles give the 80 digits that open each VIEWPORT's raw record.
    for (unsigned char c : b) std::snprintf(h, sizeof h, "%02X", c), vp += h;
  }
  const std::string one = "{\"type\": 24, \"raw\": \"" + vp + "0200\"}";
  // The first VIEWPORT takes 3 from the first record. The flags 129 contain the deleted bit 128
  // and the third record has no flags, so both are passed over. The fourth has number 0 and gives
  // the record count, 4, to the second VIEWPORT; none is left for the third, which keeps 0.
  DwgLoaded l(
      "{\"tables\": {\"VX\": [{\"flags\": 1, \"number\": 3}, {\"flags\": 129, \"number\": 9},"
      " {\"flags\": 0, \"number\": 7}, {\"flags\": 1, \"number\": 0}]},"
      " \"entities\": [" +
      one + ", " + one + ", " + one + "]}");
  ASSERT_EQ(l.ok, 1);
  ASSERT_EQ(l.d.EntityCount(-1), 4);
  EXPECT_EQ(l.Get(0).viewport.vport.status, 3);
  EXPECT_EQ(l.Get(1).viewport.vport.status, 4);
  EXPECT_EQ(l.Get(2).viewport.vport.status, 0);
  // The chain hands out the same numbers.
  CDB_ENTITY e;
  ASSERT_EQ(l.d.GetFirstViewport(&e), 1);
  EXPECT_EQ(e.viewport.vport.status, 3);
  KDW_FreeEntityCopy(&e);
}

TEST(R12DwgEntities, DamagedSectionsEnd) {
  struct Case {
    const char* name;
    std::string entities;
    int count;  // with the ENDBLK
  };
  // Each count has the ENDBLK in it. An unknown type is stepped over, so the POINT behind it is
  // still read and the count is 3. A record whose fields do not fit ends the section, so the POINT
  // after it is not read and the ENDBLK stands alone. The jump's 1799 depends on where MakeDwg
  // puts the first record.
  const Case cases[] = {
      // The first LINE is 56 bytes long from 1743: the jump at 1799 to itself.
      {"a jump to itself", "{\"type\": 1}, {\"jump\": 1799}, {\"type\": 1}", 2},
      {"a record longer than the file", "{\"type\": 1}, {\"type\": 1, \"raw\": \"00\", \"start\": [0,0,0]}", 2},
      {"a type without a class", "{\"type\": 1}, {\"type\": 6, \"raw\": \"0000\"}, {\"type\": 2}", 3},
      {"a record cut inside its fields", "{\"type\": 1, \"raw\": \"0000\"}, {\"type\": 2}", 1},
      {"no records", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DwgLoaded l("{\"entities\": [" + c.entities + "]}");
    // Damage among the entities does not make loading fail. The drawing loads with what was read
    // before the damage, and the section is still closed by its ENDBLK.
    ASSERT_EQ(l.ok, 1);
    EXPECT_EQ(l.d.EntityCount(-1), c.count);
  }
}

// BLOCK records that point into another block's records: read once per
// record, 1000 of them over 2000 LINEs took 30 s and 900 MB for a 160 KB
// file. The first block keeps its records; a block that meets them again is
// damaged, and the blocks before it stay.
TEST(R12DwgEntities, BlocksSharingRecordsAreDamaged) {
  std::string lines;
  for (int i = 0; i < 2000; ++i) lines += std::string(i ? ", " : "") + "{\"type\": 1}";
  std::string sharing;
  for (int i = 0; i < 1000; ++i) sharing += std::string(i ? ", " : "") + "{\"name\": \"C" + std::to_string(i) + "\"}";
  // The thousand names stand in the BLOCK table without entities of their own, and B brings the
  // 2000 LINEs, so the table has 1001 records. C0 is met first and keeps the LINEs, and the walk
  // ends at C1, which meets them again.
  DwgLoaded l("{\"tables\": {\"BLOCK\": [" + sharing + "]}, \"blocks\": [{\"name\": \"B\", \"entities\": [" + lines +
              "]}]}");
  ASSERT_EQ(l.ok, 1);
  ASSERT_EQ(l.d.GetBlockTableCount(), 1001);
  std::vector<std::string> names;
  CDB_STARTBLOCK_ENTITY_type b;
  for (short r = l.d.GetFirstBlock(&b); r >= 0; r = l.d.GetNextBlock(&b)) {
    names.push_back(Text(b.name));
    delete[] b.name;
    delete[] b.name2;
    delete[] b.xref_path;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"C0"}));
  EXPECT_EQ(l.d.EntityCount(0), 2000 + 1);
  // Read again on its own, a block keeps its records; the next one does not.
  ASSERT_NE(l.d.LoadBlock(0), nullptr);
  EXPECT_EQ(l.d.LoadBlock(1), nullptr);
  EXPECT_EQ(l.d.LoadBlock(1000), nullptr);
}

TEST(R12DwgEntities, ViewModeHandsEveryRecordOnce) {
  Viewer owner;
  DwgLoaded l("{\"entities\": [{\"type\": 1}, {\"type\": 24, \"raw\": \"" + std::string(88, '0') +
                  "\"}, {\"type\": 2}], \"blocks\": [{\"name\": \"B\", \"entities\": [{\"type\": 3}]}]}",
              1, &owner);
  ASSERT_EQ(l.ok, 1);
  l.d.LoadEntities();
  // As with DXF, the owner gets the section's entities in file order without the closing ENDBLK.
  // The VIEWPORT is handed over like the others and leaves nothing in the chain.
  EXPECT_EQ(owner.entities, (std::vector<int>{CDB_LINE, CDB_VIEWPORT, CDB_POINT}));
  CDB_ENTITY e;
  EXPECT_EQ(l.d.GetFirstViewport(&e), 0);
  ASSERT_NE(l.d.LoadBlock(0), nullptr);
  EXPECT_EQ(owner.blocks, (std::vector<int>{CDB_CIRCLE, CDB_ENDBLK}));
}

// ---------------------------------------------------------------- the C interface

namespace {
Names OfHandle(short h) {
  // Records copied through the C functions; their names stay the drawing's.
  static CDB_LAYER_TBL_type layer;
  // The C functions fill a record, and the name handed back lies inside it, so the record must
  // outlive the call. Being static, it is overwritten by the next lookup in the same table, even
  // through another handle; Named copies the name at once. The test is for 0 or more because a
  // deleted record answers 2.
  static CDB_LTYPE_TBL_type ltype;
  static CDB_STYLE_TBL_type style;
  static CDB_APPID_TBL_type appid;
  Names n;
  n.layer = [h](int i) { return CDBLayerTableGet(h, short(i), &layer) >= 0 ? layer.name : nullptr; };
  n.ltype = [h](int i) { return CDBLineTypeTableGet(h, short(i), &ltype) >= 0 ? ltype.name : nullptr; };
  n.style = [h](int i) { return CDBStyleTableGet(h, short(i), &style) >= 0 ? style.name : nullptr; };
  n.appid = [h](int i) { return CDBAppidTableGet(h, short(i), &appid) >= 0 ? appid.name : nullptr; };
  n.getEed = [h](CDB_ENTITY* e, CDB_EED_type* c) { return CDBGetEED(h, e, c); };
  n.firstValue = [h](CDB_EED_type* c, CDB_EED_VALUES* v) { return CDBEEDGetFirstValue(h, c, v); };
  n.nextValue = [h](CDB_EED_type* c, CDB_EED_VALUES* v) { return CDBEEDGetNextValue(h, c, v); };
  return n;
}

// The converter's road: the section, then every block, until the ends.
std::string WalkHandle(short h) {
  Names names = OfHandle(h);
  std::string out;
  CDB_ENTITY e;
  // The same steps as Walk, through the C functions. Running it for each block between two block
  // steps also checks that the handle keeps the block walk apart from the entity walk.
  auto entities = [&](short block) {
    for (int32_t id = CDBFirstEntity(h, block); id >= 0; id = CDBNextEntity(h)) {
      EXPECT_EQ(CDBGetCurrentEntity(h, &e), id);
      out += Describe(names, e) + "\n";
      KDW_FreeEntityCopy(&e);
    }
  };
  entities(-1);
  CDB_STARTBLOCK_ENTITY_type b;
  short n = 0;
  for (short r = CDBGetFirstBlock(h, &b); r >= 0; r = CDBGetNextBlock(h, &b), ++n) {
    out += std::string("BLOCK name=") + Text(b.name) + " flags=" + std::to_string(b.flags) +
           " base=" + P3(b.base_point) + "\n";
    delete[] b.name;
    delete[] b.name2;
    delete[] b.xref_path;
    entities(n);
  }
  return out;
}
}  // namespace

TEST(R12CInterface, TheConvertersRoadOverDxfAndDwg) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  NoControlFile nc;
  TempFolder t;
  int rc = -1;
  std::string want =
      r12test::RunScript("exchange/r12/tests/make_entities.py", t.Linux("p.dxf") + " ascii 1000 plain", &rc);
  if (want.find("No module named") != std::string::npos) GTEST_SKIP() << "ezdxf is not installed";
  ASSERT_EQ(rc, 0) << want;
  // The binary file is written with the same arguments otherwise, so its text would be the same
  // and is not kept. The exit code is all that is checked.
  r12test::RunScript("exchange/r12/tests/make_entities.py", t.Linux("b.dxf") + " bin 1000 plain", &rc);
  ASSERT_EQ(rc, 0);
  std::string dwg = r12test::MakeDwg(t, "p.dwg", "{\"from_dxf\": \"" + t.Linux("p.dxf") + "\"}");
  // Handles are the lowest free entries.
  short a = CDBStartFileReading(t.Windows("p.dxf").c_str(), nullptr);
  short b = CDBStartFileReading(dwg.c_str(), nullptr);
  short c = CDBStartFileReading(t.Windows("b.dxf").c_str(), nullptr);
  ASSERT_EQ(a, 0) << CDBGetReadErrorNumber(a);
  ASSERT_EQ(b, 1) << CDBGetReadErrorNumber(b);
  ASSERT_EQ(c, 2) << CDBGetReadErrorNumber(c);
  for (short h : {a, b, c}) {
    SCOPED_TRACE(h);
    CDB_HEADER_type vars;
    EXPECT_EQ(CDBGetAllVariables(h, &vars), 0);
    EXPECT_EQ(WalkHandle(h), want);
    EXPECT_EQ(CDBEntityCount(h, -1), 1000 + 20 + 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CDBNextEntity(h), KDW_NO_ENTITY);
    CDB_STARTBLOCK_ENTITY_type blk;
    EXPECT_EQ(CDBGetNextBlock(h, &blk), KDW_NO_BLOCK);
    EXPECT_EQ(CDBGetAutoCADVersion(h), 12);
    CDB_ENTITY e;
    EXPECT_EQ(CDBFirstEntity(h, -1), 0x40000000);
    EXPECT_EQ(CDBCheckEntityFiltering(h, &e), 240);
    // CDBGetNextEntity steps and copies in one call. From the first entity at 0x40000000 it
    // answers the id of the second and fills the record with it.
    EXPECT_EQ(CDBGetNextEntity(h, &e), 0x40000001);
    EXPECT_EQ(e.common.type, CDB_LINE);
  }
  EXPECT_EQ(CDBEndOperation(a), 0);
  // Closing a frees entry 0 while 1 and 2 stay open, so the next opening must get 0 again. A table
  // that only counted up would answer 3.
  EXPECT_EQ(CDBStartFileReading(t.Windows("p.dxf").c_str(), nullptr), 0);
  for (short h : {short(0), b, c}) EXPECT_EQ(CDBEndOperation(h), 0);
}

TEST(R12CInterface, ErrorsAndTables) {
  NoControlFile nc;
  TempFolder t;
  // Bad handles.
  for (short h : {short(256), short(-1), short(7)}) {
    EXPECT_EQ(CDBLayerTableCount(h), KDW_FAIL);
    EXPECT_EQ(CDBGetReadErrorNumber(h), KDW_ERR_BAD_HANDLE);
  }
  // A DWG file of a later release fails at once; a missing file fails both.
  std::string later = t.Put("later.dwg", "AC1014" + std::string(200, '\0'));
  EXPECT_EQ(CDBStartFileReading(later.c_str(), nullptr), KDW_FAIL);
  // A failed opening leaves no handle to ask, so its error is fetched with KDW_FAIL in the
  // handle's place. Other bad handles answer KDW_ERR_BAD_HANDLE.
  EXPECT_EQ(CDBGetReadErrorNumber(KDW_FAIL), KDW_ERR_RELEASE);
  EXPECT_EQ(CDBStartFileReading(t.Windows("none.dwg").c_str(), nullptr), KDW_FAIL);
  EXPECT_NE(CDBGetReadErrorNumber(KDW_FAIL), 0);
  // Messages: whole, cut and still terminated, unknown codes.
  char m[100];
  EXPECT_EQ(CDBGetReadErrorMessage(-404, m, 100), 0);
  EXPECT_STREQ(m, "Version Mismatch.");
  // The size includes the closing zero, so 5 leaves room for four characters.
  CDBGetReadErrorMessage(-404, m, 5);
  EXPECT_STREQ(m, "Vers");
  CDBGetReadErrorMessage(-413, m, 100);
  EXPECT_STREQ(m, "Invalid Error Code");
  CDBGetReadErrorMessage(0, m, 100);
  EXPECT_STREQ(m, "No Error.");
  // File information.
  CDB_FILE_INFO_type info;
  std::string dwg = r12test::MakeDwg(
      t, "t.dwg",
      "{\"tables\": {\"LAYER\": [{\"name\": \"0\"}, {\"name\": \"WALL\", \"flags\": 128}, {\"name\": \"WALL\"},"
      " {\"name\": \"Door\"}]}}");
  ASSERT_EQ(CDBGetDrawingFileInfo(dwg.c_str(), &info), 0);
  EXPECT_EQ(info.release, 1);
  EXPECT_EQ(info.form, 6);
  EXPECT_STREQ(info.version, "AC1009");
  // The length 21 covers the words, the line end and the byte 1A, and the zero byte is added
  // separately, which gives the 22 bytes that open a binary DXF file. In the groups after it the
  // code is one byte and the value ends with a zero.
  std::string bytes = std::string("AutoCAD Binary DXF\r\n\x1a", 21) + '\0';
  auto group = [&](char code, const char* value) {
    bytes += code;
    bytes += value;
    bytes += '\0';
  };
  group(0, "SECTION");
  group(2, "HEADER");
  group(9, "$ACADVER");
  group(1, "AC1012");
  std::string bin = t.Put("b.dxf", bytes);
  ASSERT_EQ(CDBGetDrawingFileInfo(bin.c_str(), &info), 0);
  EXPECT_EQ(info.release, 2);
  EXPECT_EQ(info.form, 5);
  std::string junk = t.Put("j.txt", "nothing here");
  // The call fails but still fills in the version text, so a caller that shows that text has a
  // message and not leftover bytes.
  EXPECT_EQ(CDBGetDrawingFileInfo(junk.c_str(), &info), KDW_FAIL);
  EXPECT_STREQ(info.version, "Invalid DrawingFile.");
  EXPECT_EQ(CDBGetReadErrorNumber(KDW_FAIL), KDW_ERR_NOT_DRAWING);
  // Tables: ends, deleted records, exact names.
  short h = CDBStartFileReading(dwg.c_str(), nullptr);
  ASSERT_GE(h, 0) << CDBGetReadErrorNumber(h);
  ASSERT_EQ(CDBLayerTableCount(h), 4);
  CDB_LAYER_TBL_type layer;
  EXPECT_EQ(CDBLayerTableGet(h, 4, &layer), KDW_FAIL);
  EXPECT_EQ(CDBGetReadErrorNumber(h), -415);
  // A deleted record can still be fetched by its index, and the answer 2 marks it. The search by
  // name passes it over, so WALL is found at 2 and not at 1. The search also keeps to upper and
  // lower case: "door" does not find "Door".
  EXPECT_EQ(CDBLayerTableGet(h, 1, &layer), 2);
  EXPECT_EQ(CDBLayerTableGet(h, 1, nullptr), KDW_FAIL);
  EXPECT_EQ(CDBLayerTableFind(h, "WALL"), 2);
  EXPECT_EQ(CDBLayerTableFind(h, "Door"), 3);
  EXPECT_EQ(CDBLayerTableFind(h, "door"), KDW_FAIL);
  EXPECT_EQ(CDBGetReadErrorNumber(h), -414);
  char name[100];
  EXPECT_EQ(CDBGetShapeName(h, -1, -1, name), 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(CDBGetDrawingFileName(h, name), 0);
  EXPECT_EQ(std::string(name), dwg);
  // The empty sections walk to their ENDBLK.
  EXPECT_EQ(CDBFirstEntity(h, -1), 0x40000000);
  EXPECT_EQ(CDBNextEntity(h), KDW_NO_ENTITY);
  CDB_ENTITY e;
  EXPECT_EQ(CDBGetFirstViewport(h, &e), KDW_NO_ENTITY);
  EXPECT_EQ(CDBEndOperation(h), 0);
  EXPECT_EQ(CDBEndOperation(h), KDW_FAIL);
  EXPECT_EQ(CDBGetReadErrorNumber(h), KDW_ERR_BAD_HANDLE);
}

TEST(R12CInterface, ExtendedDataWalk) {
  NoControlFile nc;
  TempFolder t;
  std::string path = t.Put("x.dxf", Dxf("0\nLINE\n1001\nAPP\n1000\nabc\n1070\n5\n"));
  short h = CDBStartFileReading(path.c_str(), nullptr);
  ASSERT_GE(h, 0) << CDBGetReadErrorNumber(h);
  CDB_ENTITY e;
  ASSERT_EQ(CDBFirstEntity(h, -1), 0x40000000);
  ASSERT_EQ(CDBGetCurrentEntity(h, &e), 0x40000000);
  CDB_EED_type cur;
  CDB_EED_VALUES v;
  ASSERT_EQ(CDBGetEED(h, &e, &cur), 0);
  EXPECT_EQ(CDBEEDGetFirstAppid(h, &cur), 2);
  std::vector<int> codes;
  // GetFirstAppid has already used this cursor, yet the value walk must begin with the
  // application's own item, code 1, followed by the text and the number.
  for (short k = CDBEEDGetFirstValue(h, &cur, &v); k >= 0; k = CDBEEDGetNextValue(h, &cur, &v)) codes.push_back(k);
  EXPECT_EQ(codes, (std::vector<int>{1, 0, 70}));
  EXPECT_EQ(CDBEEDGetNextValue(h, &cur, &v), -6);
  EXPECT_EQ(CDBEndOperation(h), 0);
}

// ---------------------------------------------------------------- external references

TEST(R12Xref, MergedTablesBlocksAndEntities) {
  NoControlFile nc;
  TempFolder t;
  // The three header numbers are the reference's insertion base, which ResolveXREF copies into the
  // block's base point; they return as 1.5,2.5,0.5 below. The layers of the entities are 1, 2 and
  // 0, so an index that was not moved would be noticed.
  r12test::MakeDwg(
      t, "sub.dwg",
      "{\"header\": [[94, \"d\", 1.5], [102, \"d\", 2.5], [110, \"d\", 0.5]],"
      " \"tables\": {\"LAYER\": [{\"name\": \"0\"}, {\"name\": \"S1\"}, {\"name\": \"S2\"}]},"
      " \"entities\": [{\"type\": 1, \"layer\": 1}, {\"type\": 2, \"layer\": 2}, {\"type\": 3, \"layer\": 0}],"
      " \"blocks\": [{\"name\": \"INNER\", \"entities\": [{\"type\": 2, \"layer\": 1}]}]}");
  std::string host = r12test::MakeDwg(
      t, "host.dwg",
      "{\"tables\": {\"LAYER\": [{\"name\": \"0\"}, {\"name\": \"A\"}, {\"name\": \"B\"}, {\"name\": \"C\"},"
      " {\"name\": \"D\"}]}, \"entities\": [{\"type\": 14, \"block\": 0, \"point\": [0, 0]}],"
      " \"blocks\": [{\"name\": \"REF\", \"flags\": 4, \"xref_path\": \"nofolder\\\\sub\"}]}");
  short h = CDBStartFileReading(host.c_str(), nullptr);
  ASSERT_GE(h, 0) << CDBGetReadErrorNumber(h);
  char path[256];
  EXPECT_EQ(CDBGetXREFPath(h, 0, path), 0);
  EXPECT_STREQ(path, "nofolder\\sub");
  EXPECT_EQ(CDBLayerTableFind(h, "S1"), -123);
  // The folder that does not exist is dropped: the file beside the host.
  ASSERT_EQ(CDBResolveXREF(h, 0), 0) << CDBGetReadErrorNumber(h);
  // The host's 5 layers and the reference's 3 make 8, so the reference's layers 0, 1 and 2 become
  // 5, 6 and 7. Getting here took two tries: nofolder\sub.dwg under the host's folder does not
  // open, and then sub.dwg beside the host does. The path had no ending, so .dwg was added.
  EXPECT_EQ(CDBLayerTableCount(h), 8);
  // The merged names are found (and the reference's "0" is the host's).
  EXPECT_EQ(CDBLayerTableFind(h, "S1"), 6);
  EXPECT_EQ(CDBLayerTableFind(h, "0"), 0);
  EXPECT_EQ(CDBBlockTableFind(h, "INNER"), 1);
  CDB_LAYER_TBL_type layer;
  ASSERT_EQ(CDBLayerTableGet(h, 6, &layer), 0);
  EXPECT_STREQ(layer.name, "S1");
  EXPECT_EQ(CDBBlockTableCount(h), 2);
  // The block holds the reference's entities on the merged layers, the
  // reference's ENDBLK and its own.
  ASSERT_EQ(CDBEntityCount(h, 0), 5);
  std::vector<int> layers;
  CDB_ENTITY e;
  // The reference's ENDBLK now stands in the middle of the list, because the block's own was taken
  // off and put back behind it. The walk must pass over the first one and go on to the end of the
  // list.
  for (int32_t id = CDBFirstEntity(h, 0); id >= 0; id = CDBNextEntity(h)) {
    CDBGetCurrentEntity(h, &e);
    if (e.common.type != CDB_ENDBLK) layers.push_back(e.common.layer);
  }
  // Layers 1, 2 and 0 moved up by 5. The entity on the reference's "0" keeps index 5, the merged
  // record, although a search for that name answers the host's 0.
  EXPECT_EQ(layers, (std::vector<int>{6, 7, 5}));
  CDB_STARTBLOCK_ENTITY_type b;
  ASSERT_EQ(CDBGetFirstBlock(h, &b), 0);
  EXPECT_EQ(P3(b.base_point), "1.5,2.5,0.5");
  delete[] b.name;
  delete[] b.name2;
  delete[] b.xref_path;
  // The reference's own block follows, its entity on a merged layer.
  ASSERT_EQ(CDBFirstEntity(h, 1), 0x00010000);
  CDBGetCurrentEntity(h, &e);
  EXPECT_EQ(e.common.layer, 6);
  // Resolved once: a second call finds the file reached.
  EXPECT_EQ(CDBResolveXREF(h, 0), KDW_FAIL);
  EXPECT_EQ(CDBGetReadErrorNumber(h), KDW_ERR_OPEN);
  EXPECT_EQ(CDBEndOperation(h), 0);
}

TEST(R12Xref, ACycleResolvesOnceAndStops) {
  NoControlFile nc;
  TempFolder t;
  // The reference names its way back as a.DWG while the file was made as a.dwg. ResolveXREF puts
  // reached names into capitals before comparing, so the two count as one file and the cycle ends.
  r12test::MakeDwg(t, "b.dwg",
                   "{\"entities\": [{\"type\": 2}], \"blocks\": [{\"name\": \"BACK\", \"flags\": 4, \"xref_path\": "
                   "\"a.DWG\"}]}");
  std::string a =
      r12test::MakeDwg(t, "a.dwg", "{\"blocks\": [{\"name\": \"FWD\", \"flags\": 4, \"xref_path\": \"b\"}]}");
  short h = CDBStartFileReading(a.c_str(), nullptr);
  ASSERT_GE(h, 0);
  // Resolving everything answers 0 even though BACK is refused, since a file already reached is
  // not a failure for the whole. The table then has FWD and the merged BACK, which holds nothing
  // but its ENDBLK.
  EXPECT_EQ(CDBResolveAllXREF(h), 0);
  EXPECT_EQ(CDBBlockTableCount(h), 2);
  EXPECT_EQ(CDBEntityCount(h, 0), 3);  // b's POINT, b's ENDBLK, the block's own
  EXPECT_EQ(CDBEntityCount(h, 1), 1);  // BACK stays a reference
  EXPECT_EQ(CDBEndOperation(h), 0);
}

TEST(R12Xref, ViewModeHandsTheReferencesEntitiesOnce) {
  NoControlFile nc;
  TempFolder t;
  r12test::MakeDwg(t, "s.dwg", "{\"entities\": [{\"type\": 1}, {\"type\": 2}]}");
  std::string host =
      r12test::MakeDwg(t, "h.dwg", "{\"blocks\": [{\"name\": \"R\", \"flags\": 4, \"xref_path\": \"s\"}]}");
  Viewer owner;
  CR12Drawing d(&owner, 1);
  ASSERT_EQ(d.OpenDWG(host.c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDWG(), 1);
  // No call resolves the reference beforehand; LoadBlock brings it in and hands its entities to
  // the owner through BlockCall. Afterwards the drawing must hold no reference, or the same
  // entities could be handed out again.
  ASSERT_NE(d.LoadBlock(0), nullptr);
  EXPECT_EQ(owner.blocks, (std::vector<int>{CDB_LINE, CDB_POINT}));
  EXPECT_EQ(d.GetReferenced(), nullptr);
  d.CloseDWGFile();
}
