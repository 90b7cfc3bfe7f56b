// DWG R13 entity records written: the bytes of a record that make_dwg13.py
// wrote from the format's layout come back the same when the entity read
// from it is written unchanged, and what an edit changes reads back as
// edited through the library's own reader.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/interface/tests/fixture.h"
#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/r13bitwriter.h"
#include "exchange/r13/r13dimension.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13entities.h"
#include "exchange/r13/r13entitydwg.h"
#include "exchange/r13/r13polyline.h"
#include "exchange/r13/r13textinsert.h"
#include "exchange/r13/r13writestate.h"

namespace {

// Runs the fixture script in its record mode and returns the bytes it left in r.bin. The JSON
// stands between single quotes on the command line, so no case may hold a single quote itself. The
// result code starts at -1, so a script that never sets it fails the check, with the script's
// output as the message.
std::string MakeRecord(const std::string& json) {
  kadwix_test::TempFolder t;
  int rc = -1;
  const std::string out =
      r12test::RunScript("exchange/r13/tests/make_dwg13.py", "record " + t.Linux("r.bin") + " '" + json + "'", &rc);
  EXPECT_EQ(rc, 0) << out;
  return t.Get("r.bin");
}

// Makes the entity from one whole record, or returns null when no entity is made for the type or
// its ReadDwg fails. The caller's bytes have to live only for the length of this call, since
// Edited passes a temporary string.
std::unique_ptr<CR13Entity> Read(CR13Drawing& d, const std::string& record) {
  const auto* p = reinterpret_cast<const unsigned char*>(record.data());
  CBitReader r(p, int32_t(record.size()));
  // Skips the two size bytes that open the record; the type follows them as a bit short at bit 16,
  // the offset the tests below count from.
  r.Advance(2, 0);
  std::unique_ptr<CR13Entity> e(KDW_MakeDwgEntity(r.ReadBitShort(), &d));
  if (!e) return e;
  // The drawing knows the record just while the entity reads itself. The pointer is cleared on
  // success and on failure alike, so that it can't outlive the string behind it.
  d.SetObjectRecord(p);
  const int ok = e->ReadDwg();
  d.SetObjectRecord(nullptr);
  if (!ok) e.reset();
  return e;
}

// Encodes the entity and finishes the record into a string of its own. The finished bytes are
// reached through a pointer that may lead into the writer or the spill vector, both locals here,
// so they are copied before the return.
std::string Encode(CR13Entity& e) {
  CBitWriter w;
  EXPECT_EQ(e.EncodeDwg(&w), 1);
  std::vector<unsigned char> spill;
  const unsigned char* p = nullptr;
  const int32_t n = KDW_FinishObjectRecord(&w, &spill, &p);
  return std::string(reinterpret_cast<const char*>(p), size_t(n));
}

// Spells bytes as '0' and '1', highest bit first: 0x56 becomes 01010110. Fields of a record seldom
// start on a byte, so tests look for them as substrings of this text and cut by bit offset.
std::string Bits(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes)
    for (int i = 7; i >= 0; --i) s += char('0' + ((c >> i) & 1));
  return s;
}

// The cast keeps the low eight bits, so 0xFF gives eight ones even where char is signed.
std::string ByteBits(int v) { return Bits(std::string(1, char(v))); }

// Reads each record and writes it with no edit between, then compares bit for bit. Bits rather
// than bytes are compared so that a mismatch shows which field moved.
TEST(R13EntityDwg, RecordsReadAndWrittenUnchangedKeepTheirBytes) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  // The name labels a failure and the JSON describes the record. Most cases name just the fields
  // that matter to them and leave the others to the script.
  struct Case {
    const char* name;
    const char* json;
  } cases[] = {
      // Two applications, a text group of code page 30, paper space, a
      // line type and links.
      {"line", R"({"type": 19, "handle": "2A", "start": [1, 2, 3], "end": [4, 5, 6.5], "thickness": 2,
                   "extrusion": [0, 0, -1], "eed": [["12", "0003001E616263"], ["012A", "4605000201"]],
                   "mode": 1, "bylayer": 0, "ltype": "16", "layer": "2F", "color": 3, "nolinks": 0,
                   "previous": "29", "next": "2B"})"},
      {"owned circle", R"({"type": 18, "handle": "01FF", "center": [1, 2, 0], "radius": 1.0, "mode": 0,
                           "owner": "1F", "color": 0, "ltscale": 2.5})"},
      {"arc", R"({"type": 17, "handle": "30", "center": [5, 5, 0], "radius": 2, "start": 0, "end": 0})"},
      {"ellipse", R"({"type": 35, "handle": "31", "center": [1, 1, 0], "major": [3, 0, 0], "ratio": 0.5,
                      "start": 0, "end": 6.283185307179586})"},
      {"text", R"({"type": 1, "handle": "32", "elevation": 1.5, "insert": [1, 2], "align": [3, 4],
                   "height": 2.5, "width": 0.8, "text": "ABC", "halign": 1, "valign": 3, "style": "11"})"},
      {"attdef", R"({"type": 3, "handle": "33", "insert": [1, 2], "text": "V", "tag": "T", "prompt": "P?",
                     "fieldlength": 0, "flags": 8, "generation": 2})"},
      {"attrib", R"({"type": 2, "handle": "34", "elevation": 4.25, "insert": [1, 2], "text": "V", "tag": "T",
                     "flags": 1, "mode": 0, "owner": "40"})"},
      {"attrib elevation 1", R"({"type": 2, "handle": "35", "elevcode": 1, "insert": [1, 2], "text": "V",
                                 "tag": "T", "mode": 0, "owner": "40"})"},
      {"shape", R"({"type": 33, "handle": "36", "insert": [1, 2, 0], "size": 3, "number": 12,
                    "extrusion": [0, 0, -1], "style": "2C"})"},
      {"insert", R"({"type": 7, "handle": "37", "insert": [10, 20, 0], "scale": [2, 2, 1], "block": "3A"})"},
      {"insert with attributes", R"({"type": 7, "handle": "38", "insert": [1, 1, 0], "attribs": 1,
                                     "attribrefs": ["50", "51", "52"]})"},
      {"minsert", R"({"type": 8, "handle": "39", "insert": [1, 1, 0], "columns": 3, "rows": 2,
                      "colspacing": 5, "rowspacing": 7.5})"},
      {"3-D vertex", R"({"type": 11, "handle": "3A", "flags": 32, "location": [1, 2, 3], "mode": 0})"},
      {"face", R"({"type": 14, "handle": "3B", "faces": [1, 2, 3, 300], "mode": 0})"},
      {"2-D vertex, one width", R"({"type": 10, "handle": "3C", "location": [1, 2, 0], "startwidth": -0.5,
                                    "bulge": 0.25, "mode": 0})"},
      {"ordinate", R"({"type": 20, "handle": "3D", "textpoint": [1, 2], "text": "<>", "flags": 64,
                       "p10": [1, 0, 0], "p13": [2, 0, 0], "p14": [3, 0, 0], "ordinate": 0})"},
      {"aligned", R"({"type": 22, "handle": "3E", "p10": [1, 1, 0], "p13": [2, 2, 0], "p14": [3, 3, 0]})"},
      {"angular 3-point", R"({"type": 23, "handle": "3F", "p10": [1, 0, 0], "p13": [0, 1, 0], "p14": [0, 0, 1],
                              "p15": [2, 2, 2]})"},
      {"angular 2-line", R"({"type": 24, "handle": "40", "p16": [1, 2], "p13": [1, 0, 0], "p14": [2, 0, 0],
                             "p15": [3, 0, 0], "p10": [4, 0, 0]})"},
      {"radius", R"({"type": 25, "handle": "41", "p10": [1, 0, 0], "p15": [5, 0, 0], "leader": 2.5})"},
      {"diameter", R"({"type": 26, "handle": "42", "p10": [1, 0, 0], "p15": [5, 0, 0], "leader": 2.5})"},
      {"leader", R"({"type": 45, "handle": "43", "annotation": 3, "path": 1,
                     "vertices": [[0, 0, 0], [5, 5, 0], [8, 5, 0]], "textheight": 2.5, "hook": 0,
                     "leadercolor": 5})"},
      {"empty leader", R"({"type": 45, "handle": "44"})"},
      {"mtext", R"({"type": 44, "handle": "45", "insert": [1, 2, 0], "xdir": [0, 1, 0], "width": 40, "height": 3.5,
                    "attachment": 5, "direction": 1, "extheight": 7, "extwidth": 38.5, "text": "AB\\PCD",
                    "style": "11"})"},
      {"spline by control points", R"({"type": 36, "handle": "46", "scenario": 1, "degree": 3, "closed": 1,
                    "knottol": 1e-10, "ctltol": 1e-10, "knots": [0, 0, 0, 0, 1, 1, 1, 1],
                    "controls": [[0, 0, 0], [1, 1, 0], [2, 1, 0], [3, 0, 0]]})"},
      {"spline by fit points", R"({"type": 36, "handle": "47", "scenario": 2, "degree": 3, "fittol": 0.5,
                    "start_tangent": [1, 0, 0], "end_tangent": [0, 1, 0], "fit": [[0, 0, 0], [5, 5, 0], [10, 0, 0]]})"},
      {"tolerance", R"({"type": 46, "handle": "48", "height": 2.5, "gap": 0.625, "insert": [1, 2, 0],
                    "text": "{\\Fgdt;j}0.5", "dimstyle": "1D"})"},
      {"viewport", R"({"type": 34, "handle": "49", "center": [10, 10, 0], "width": 20, "height": 15,
                    "vpheader": "4A", "mode": 1})"},
      {"multiline", R"({"type": 47, "handle": "4B", "scale": 20, "justification": 1, "start": [1, 2, 0],
                    "flags": 1, "style": "11",
                    "vertices": [[[1, 2, 0], [1, 0, 0], [0, 1, 0], [[[0, 10], [0]], [[0.5], []]]],
                                 [[11, 2, 0], [1, 0, 0], [0, 1, 0], [[[0], []], [[0, 2.5, 5], [1]]]]]})"},
  };
  // One drawing serves all the cases, so nothing a case leaves in it may change how the next one
  // is read or written.
  CR13Drawing d(nullptr, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = MakeRecord(c.json);
    std::unique_ptr<CR13Entity> e = Read(d, in);
    ASSERT_TRUE(e);
    const std::string out = Encode(*e);
    // Stops the test here on a wrong length, since the two comparisons below cut the last two
    // bytes off both strings and expect the rest to line up.
    ASSERT_EQ(out.size(), in.size());
    // The input's CRC is left 0 by the fixture writer; the output's is the
    // record's own.
    EXPECT_EQ(Bits(out.substr(0, out.size() - 2)), Bits(in.substr(0, in.size() - 2)));
    const auto* o = reinterpret_cast<const unsigned char*>(out.data());
    // The record's last two bytes are its CRC, low byte first, taken over all the bytes before
    // them, the size included.
    EXPECT_EQ(o[out.size() - 2] | o[out.size() - 1] << 8, KDW_DwgCrc(o, uint32_t(out.size() - 2)));
  }
}

// A record written after edits, read back by the library's reader.
struct Edited {
  // The drawing is declared before the entity because the entity's initializer reads through it,
  // and because members are destroyed in reverse order, so the entity goes first.
  CR13Drawing d{nullptr, 0};
  std::unique_ptr<CR13Entity> e;
  std::string out;
  explicit Edited(const char* json) : e(Read(d, MakeRecord(json))) { EXPECT_TRUE(e); }
  CDB_ENTITY& Rec() { return e->Record(); }
  // Encodes the entity as it now stands and reads the result into a second, separate entity, which
  // is null if the reader refuses it. The bytes stay in out for tests that look at single bits,
  // and each call replaces them.
  std::unique_ptr<CR13Entity> Back() {
    out = Encode(*e);
    return Read(d, out);
  }
};

// Each block below changes members of an entity that was read, writes it, and checks the entity
// read back or the bits themselves. The edits must win over what the first reading stored, while
// what was not edited must survive.
TEST(R13EntityDwg, EditsFollowTheCurrentValues) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  {
    // Angles go out in radians through the twelve-digit pi.
    Edited x(R"({"type": 17, "handle": "30", "center": [5, 5, 0], "radius": 2})");
    x.Rec().arc.start_angle = 90;
    x.Rec().arc.end_angle = 180;
    auto b = x.Back();
    const std::string bits = Bits(x.out);
    // The angles set above by hand: 90 / 180 * 3.14159265359 is 1.570796326795, and 180 degrees is
    // the twelve-digit value itself. A fuller pi would give other low bytes and the search below
    // would miss them.
    double half = 1.570796326795, whole = 3.14159265359;
    std::string raw(reinterpret_cast<const char*>(&half), 8), raw2(reinterpret_cast<const char*>(&whole), 8);
    // A bit double opens with two bits: 00 says that all eight bytes follow, 01 stands for 1.0 and
    // 10 for 0.0. Neither angle has a short form, so each is 00 and its raw bytes, the end
    // straight after the start.
    EXPECT_NE(bits.find("00" + Bits(raw) + "00" + Bits(raw2)), std::string::npos);
    // Degrees come back through a division, so these allow for rounding, unlike the exact
    // comparisons on values that are stored as they are.
    EXPECT_DOUBLE_EQ(b->Record().arc.start_angle, 90);
    EXPECT_DOUBLE_EQ(b->Record().arc.end_angle, 180);
  }
  {
    // The ATTRIB's elevation is its insertion point's z as edited.
    Edited x(R"({"type": 2, "handle": "34", "insert": [1, 2], "text": "V", "tag": "T", "mode": 0,
                 "owner": "40"})");
    x.Rec().attrib.point[2] = 7.5;
    auto b = x.Back();
    EXPECT_EQ(b->Record().attrib.point[2], 7.5);
    // The x coordinate and the tag show that the fields around the changed elevation are still
    // read from the right bits.
    EXPECT_EQ(b->Record().attrib.point[0], 1);
    EXPECT_STREQ(b->Record().attrib.tag, "T");
  }
  {
    // The SHAPE's extrusion as edited, x and y too.
    Edited x(R"({"type": 33, "handle": "36", "insert": [1, 2, 0], "size": 3, "number": 12})");
    // 0.6 and 0.8 make a vector of length 1, so the test does not depend on whether an extrusion
    // gets normalized.
    x.Rec().shape.extrusion[0] = 0.6;
    x.Rec().shape.extrusion[2] = 0.8;
    auto b = x.Back();
    EXPECT_EQ(b->Record().shape.extrusion[0], 0.6);
    EXPECT_EQ(b->Record().shape.extrusion[2], 0.8);
  }
  {
    // A dimension's block insertion: 1, 1, 1 and 0 are the byte 0x56; an
    // edited scale is written in full.
    Edited x(R"({"type": 25, "handle": "41", "p10": [1, 0, 0], "p15": [5, 0, 0], "leader": 2.5,
                 "dimstyle": "1D", "block": "3E"})");
    // The insertion scale is a member of the dimension class and not of the common record, hence
    // the cast. The pointer stays valid because x keeps the entity.
    auto* dim = static_cast<CR13EntDimension*>(x.e.get());
    // Called for the bytes it leaves in x.out; the entity it returns is dropped.
    x.Back();
    // Scales of 1 take the code 01 each and the rotation of 0 takes 10, so the four values are 01
    // 01 01 10, which is 0x56.
    EXPECT_NE(Bits(x.out).find(ByteBits(0x56)), std::string::npos);
    dim->m_insertScale[1] = 2;
    auto b = x.Back();
    EXPECT_EQ(static_cast<CR13EntDimension*>(b.get())->m_insertScale[1], 2);
    // The 5 is the x of the JSON's p15. It and the block handle show that the longer scale did not
    // shift the fields and references behind it.
    EXPECT_EQ(b->Record().dimension.def_point4[0], 5);
    EXPECT_EQ(static_cast<CR13EntDimension*>(b.get())->GetBlockHandle(), "3E");
  }
  {
    // A grid of one cell is a single INSERT, for good.
    Edited x(R"({"type": 8, "handle": "39", "insert": [1, 1, 0], "columns": 3, "rows": 2, "block": "3A"})");
    x.Rec().insert.columns = 1;
    x.Rec().insert.rows = 1;
    auto b = x.Back();
    // After the 16 bits of the size comes the type as a bit short: 01 says one byte follows, here
    // 7 for INSERT, where the record read had 8.
    EXPECT_EQ(Bits(x.out).substr(16, 10), "01" + ByteBits(7));
    // Encoding changes the type of the entity written, not only of its output, so a later write of
    // the same entity starts from 7.
    EXPECT_EQ(x.e->m_dwgType, 7);
    EXPECT_EQ(b->m_dwgType, 7);
    EXPECT_EQ(static_cast<CR13EntInsert*>(b.get())->GetBlockHandle(), "3A");
  }
  {
    // A missing face index is -1 in the long form, never the 1 1 of 256.
    Edited x(R"({"type": 14, "handle": "3B", "faces": [1, 2, 3, 4], "mode": 0})");
    x.Rec().vertex.face4 = -1;
    auto b = x.Back();
    // A bit short is 01 and one byte for 1 to 255, 00 and two bytes, low one first, for the
    // general case, 10 for 0 and 11 for 256. The indexes 1, 2 and 3 therefore take 10 bits each
    // and -1, the bytes FF FF, takes 18.
    const std::string faces =
        "01" + ByteBits(1) + "01" + ByteBits(2) + "01" + ByteBits(3) + "00" + ByteBits(0xFF) + ByteBits(0xFF);
    EXPECT_NE(Bits(x.out).find(faces), std::string::npos);
    EXPECT_EQ(b->Record().vertex.face4, -1);
  }
  {
    // An MTEXT's text and height as edited, its style kept.
    Edited x(R"({"type": 44, "handle": "45", "insert": [1, 2, 0], "height": 2.5, "text": "OLD", "style": "11"})");
    x.Rec().mtext.height = 5;
    // The record's text pointer is not const, but a string literal stands in it here. That holds
    // only as long as neither encoding nor the end of the entity writes to the text or frees it.
    x.Rec().mtext.text = const_cast<char*>("NEW\\PTEXT");
    auto b = x.Back();
    EXPECT_EQ(b->Record().mtext.height, 5);
    EXPECT_STREQ(b->Record().mtext.text, "NEW\\PTEXT");
    EXPECT_EQ(static_cast<CR13EntMtext*>(b.get())->GetStyleHandle(), "11");
  }
  {
    // A spline's control point and closed flag, a tolerance's text and
    // gap, a viewport's size, each as edited.
    Edited sp(R"({"type": 36, "handle": "46", "scenario": 1, "degree": 3, "knots": [0, 0, 0, 0, 1, 1, 1, 1],
                  "controls": [[0, 0, 0], [1, 1, 0], [2, 1, 0], [3, 0, 0]]})");
    // Control points lie four doubles apart, so 4 * 2 + 1 is the y of the third point. The new
    // value goes into the array the entity already has; its size stays the same.
    sp.Rec().spline.control_points[4 * 2 + 1] = 7.5;
    // Bit 1 is the closed flag. It is added with an OR, and tested below by itself, so that the
    // other flags play no part.
    sp.Rec().spline.flags |= 1;
    auto b = sp.Back();
    // The count is checked first with a stopping assertion, because the next line reads the third
    // point.
    ASSERT_EQ(b->Record().spline.control_count, 4);
    EXPECT_EQ(b->Record().spline.control_points[4 * 2 + 1], 7.5);
    EXPECT_EQ(b->Record().spline.flags & 1, 1);
    Edited tol(R"({"type": 46, "handle": "48", "height": 2.5, "gap": 0.625, "text": "OLD", "dimstyle": "1D"})");
    tol.Rec().tolerance.text = const_cast<char*>("NEW");
    tol.Rec().tolerance.gap = 1.25;
    auto t = tol.Back();
    EXPECT_STREQ(t->Record().tolerance.text, "NEW");
    EXPECT_EQ(t->Record().tolerance.gap, 1.25);
    Edited vp(R"({"type": 34, "handle": "49", "center": [10, 10, 0], "width": 20, "height": 15, "vpheader": "4A",
                  "mode": 1})");
    vp.Rec().viewport.width = 40;
    auto v = vp.Back();
    EXPECT_EQ(v->Record().viewport.width, 40);
    // The handle arrives in the JSON as hexadecimal text and is a number in the record: "4A" is
    // 0x4A.
    EXPECT_EQ(v->Record().viewport.entity_header, 0x4Au);
  }
}

// Follows the extended data bit by bit: for each application a bit short with the count of data
// bytes, the application's handle, then the data, and a count of 0 as the end of the list.
TEST(R13EntityDwg, ExtendedDataGoesOutOneBlockPerApplication) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  // Five data bytes of one application of handle 2A: a 70 and a brace.
  Edited x(R"({"type": 19, "handle": "2A", "eed": [["2A", "4605000200"]]})");
  // The five data bytes gain a two-byte marker in the record, 0x51 (81) and 0x2A, which makes 7.
  // In the file the count is 5 again, since it leaves out the handle.
  ASSERT_EQ(x.Rec().common.eed_size, 7);
  auto b = x.Back();
  const std::string eed = "01" + ByteBits(5) + ByteBits(0x51) + ByteBits(0x2A) + ByteBits(0x46) + ByteBits(5) +
                          ByteBits(0) + ByteBits(2) + ByteBits(0) + "10";
  // Right after the handle (type 19 in 10 bits, code, count and byte).
  EXPECT_EQ(Bits(x.out).substr(16 + 10 + 16, eed.size()), eed);
  EXPECT_EQ(b->Record().common.eed_size, 7);
  // Without extended data the bit short 0 follows the handle at once.
  x.Rec().common.eed_size = 0;
  x.Back();
  // The count of 0 is the bit short code 10, now at the very place where the first application's
  // count stood.
  EXPECT_EQ(Bits(x.out).substr(16 + 10 + 16, 2), "10");
}

TEST(R13EntityDwg, TheSizeFieldCountsTheBitsWritten) {
  // The references follow where the size says: the reader finds them after
  // any edit that changes the data's length.
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  // The longer text and the new height add bits before the references. Had the old size been kept,
  // the reader would look for the layer and style handles inside the text.
  Edited x(R"({"type": 1, "handle": "32", "text": "A", "style": "11", "layer": "2F"})");
  x.Rec().text.value = const_cast<char*>("a much longer text than before");
  x.Rec().text.height = 3.75;
  auto b = x.Back();
  EXPECT_STREQ(b->Record().text.value, "a much longer text than before");
  EXPECT_STREQ(b->GetLayerHandle(), "2F");
  EXPECT_EQ(static_cast<CR13EntText*>(b.get())->GetStyleHandle(), "11");
  // What the writer noted about itself must equal what the reader took from the record.
  EXPECT_EQ(x.e->m_dwg.dataBits, b->m_dwg.dataBits);
  // The value of an estimate: E + 73 (72 with the flag) read back, 184
  // and odd estimates too.
  EXPECT_EQ(CR13Entity::SizeFieldValue(100, 0), 0x8056);
  // The long is written one bit early, behind a 0 bit, and so holds the size shifted. For E = 100
  // the size is 173, bytes AD 00 00 00; with the 0 in front the stream starts 01010110 10000000,
  // bytes 56 80, which read low byte first are 0x8056. For 500 the size 573, bytes 3D 02, gives 1E
  // 81 in the same way.
  EXPECT_EQ(CR13Entity::SizeFieldValue(500, 0), 0x811E);
  for (int32_t e : {100, 101, 184, 185, 220, 500, 70000}) {
    for (int16_t flag : {0, 1}) {
      // One number names both loop values: 201 is an estimate of 100 with the flag set.
      SCOPED_TRACE(e * 2 + flag);
      CBitWriter w;
      w.WriteRawLong(CR13Entity::SizeFieldValue(e, flag));
      // The shift by one bit pushes the last bit of the size out of the 32 bits written above, so
      // it is added on its own. The reader then sees 33 bits: the leading 0 and a whole raw long.
      w.WriteBit(KDW_SizeFieldOf(e + 73 - flag).lastBit);
      CBitReader r(w.GetData(), w.GetByteLength());
      EXPECT_EQ(r.ReadBit(), 0);
      EXPECT_EQ(r.ReadRawLong(), uint32_t(e + 73 - flag));
    }
  }
}

// An output file and an input holding one kept record, for WriteDwg.
struct Output {
  kadwix_test::TempFolder t;
  CR13Drawing d{nullptr, 0};
  CDrawingFile out;
  std::string kept = MakeRecord(R"({"type": 19, "handle": "77"})");
  Output() {
    auto* f = new CR13DrawingFile;
    // Four bytes stand before the kept record, so its offset is 4, as the map entry below says. An
    // offset of 0 could not be told from one that was never looked up.
    EXPECT_EQ(f->Open(t.Put("in.dwg", "lead" + kept).c_str(), kadwix::CFile::modeRead), 1);
    d.SetInFile(f);
    d.GetObjectMap()->Add({0x77, 4});
    EXPECT_EQ(out.Create(t.Windows("out.dwg").c_str()), 1);
    d.SetOutFile(&out);
    // The output file is empty while the drawing counts from 1000. Offsets in the map must
    // therefore come from the drawing's counter and not from the position in the file.
    d.SetDwgOffset(1000);
  }
  // Takes the file away from the drawing, flushes and closes it, and only then reads it, since
  // bytes still in the buffer would be missing. It ends the output, so it is called last.
  std::string Written() {
    d.SetOutFile(nullptr);
    EXPECT_EQ(out.FlushWrite(), 1);
    out.CloseFile();
    return t.Get("out.dwg");
  }
};

// Writes three entities in a row and follows two things through them: the handle's entry in the
// object map and the running offset, which has to grow by exactly the bytes put out.
TEST(R13EntityDwg, WriteAppendsTheRecordAndCopiesKeptKinds) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  Output o;
  const std::string leaderIn = MakeRecord(R"({"type": 45, "handle": "44"})");
  std::unique_ptr<CR13Entity> leader = Read(o.d, leaderIn);
  ASSERT_TRUE(leader);
  // The leader has an entry before it is written, with offset 0; writing replaces that with 1000.
  o.d.GetObjectMap()->Add({0x44, 0});
  // An empty leader is written all the same.
  EXPECT_EQ(leader->WriteDwg(), 1);
  EXPECT_EQ(o.d.GetObjectMap()->GetValue(0x44), 1000);
  EXPECT_EQ(o.d.GetDwgOffset(), int32_t(1000 + leaderIn.size()));
  // A kind without an encoding (a REGION) is the input's record, as it was.
  CR13Entity region(&o.d);
  region.Record().common.type = CDB_REGION;
  region.TakeHandleText("77");
  EXPECT_EQ(region.WriteDwg(), 1);
  // The entry for 77 was 4, the place in the input, and is now the place in the output. The copy
  // depends on the old value, so the record has to be found before the entry is changed.
  EXPECT_EQ(o.d.GetObjectMap()->GetValue(0x77), int32_t(1000 + leaderIn.size()));
  // One the input lacks fails, and nothing is written.
  CR13Entity lost(&o.d);
  // Handle 78 was never added to the object map, so there is no input record to copy.
  lost.Record().common.type = CDB_3DSOLID;
  lost.TakeHandleText("78");
  EXPECT_EQ(lost.WriteDwg(), 0);
  const std::string all = o.Written();
  // The sum of two records proves that the failed third one left no bytes behind.
  ASSERT_EQ(all.size(), leaderIn.size() + o.kept.size());
  // The copy is compared whole, CRC bytes included, because a kept record is not encoded again.
  EXPECT_EQ(all.substr(leaderIn.size()), o.kept);
  std::unique_ptr<CR13Entity> back = Read(o.d, all.substr(0, leaderIn.size()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Record().leader.vertex_count, 0);
}

// Builds the entity from nothing but its record, without reading one first, so encoding may not
// rely on anything a reader would have stored.
TEST(R13EntityDwg, KindsOfRecordMembersOnly) {
  // POINT, 3DFACE, SOLID and RAY from their record members, decoded here
  // by the format's layout.
  CR13Drawing d(nullptr, 0);
  CR13Entity e(&d);
  e.TakeHandleText("5A");
  CDB_ENTITY& r = e.Record();
  r.common.type = CDB_POINT;
  r.point.point[0] = 3;
  r.point.xaxis_angle = 0.25;
  r.common.extrusion[2] = 1;
  CBitWriter w;
  ASSERT_EQ(e.EncodeDwg(&w), 1);
  EXPECT_EQ(e.DwgObjectType(), 27);
  CBitReader rd(w.GetData(), w.GetByteLength());
  rd.Advance(2, 0);
  EXPECT_EQ(rd.ReadBitShort(), 27);
  // The type data is the last 2 + 64 (x) + 2 + 2 (y, z) + 2 (thickness) +
  // 6 (extrusion) + 66 (angle) bits before the references.
  const int32_t end = 16 + int32_t(e.m_dwg.dataBits), start = end - (66 + 4 + 2 + 6 + 66);
  rd.SetPosition(start / 8, start % 8);
  EXPECT_EQ(rd.ReadBitDouble(), 3);
  EXPECT_EQ(rd.ReadBitDouble(), 0);
  EXPECT_EQ(rd.ReadBitDouble(), 0);
  EXPECT_EQ(rd.ReadBitDouble(), 0);
  double ext[3];
  rd.Read3BitDouble(ext);
  EXPECT_EQ(ext[2], 1);
  // The angle of a POINT comes out as the very number in the record, with no change of unit as for
  // the angles of an ARC.
  EXPECT_EQ(rd.ReadBitDouble(), 0.25);
  // Ending exactly at the computed bit shows that no field was left out or added.
  EXPECT_EQ(rd.GetBytePos() * 8 + rd.GetBitPos(), end);
  // These kinds are only asked to encode; their bits are not looked at.
  for (short type : {CDB_3DFACE, CDB_SOLID, CDB_TRACE, CDB_RAY, CDB_XLINE}) {
    r.common.type = type;
    CBitWriter x;
    EXPECT_EQ(e.EncodeDwg(&x), 1) << type;
  }
  // A kind without an encoding gives -1 where the others give 1.
  r.common.type = CDB_BODY;
  CBitWriter none;
  EXPECT_EQ(e.EncodeDwg(&none), -1);
}

}  // namespace

namespace {

// Checks the spline writer directly, without an entity. The scenario chooses the layout: 1 writes
// flags, knots and control points, 2 writes a tolerance, two tangents and fit points.
TEST(R13EntityDwg, SplineByControlOrFitPoints) {
  const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
  // Four numbers to a point, the last its weight; the second point has 0.5 so that a weight that
  // was dropped or replaced by 1 shows. Four points of degree 3 need 4 + 3 + 1 = 8 knots.
  const double ctrl[] = {0, 0, 0, 1, 1, 2, 0, 0.5, 3, 2, 0, 1, 4, 0, 0, 1};
  KDW_DwgSpline s;
  s.flags = 4 | 1;  // rational, closed
  s.weighted = 1;
  s.knotCount = 8, s.knots = knots;
  s.ctrlCount = 4, s.ctrlPoints = ctrl;
  CBitWriter w;
  ASSERT_EQ(KDW_WriteDwgSpline(w, s), 1);
  std::string bytes(reinterpret_cast<const char*>(w.GetData()), size_t(w.GetByteLength()));
  // Scenario 1 and degree 3 as one-byte bit shorts, then rational, closed,
  // periodic.
  EXPECT_EQ(Bits(bytes).substr(0, 23),
            "01000"
            "00001"
            "01000"
            "00011"
            "110");
  // Read by the format's layout.
  CBitReader r(w.GetData(), w.GetByteLength());
  // Goes past the 23 bits compared above: two bit shorts of 10 bits and three flags.
  r.Advance(0, 23);
  EXPECT_EQ(r.ReadBitDouble(), 0);
  EXPECT_EQ(r.ReadBitDouble(), 0);
  EXPECT_EQ(r.ReadBitShort(), 8);
  EXPECT_EQ(r.ReadBitShort(), 4);
  EXPECT_EQ(r.ReadBit(), 1);
  for (double k : knots) EXPECT_EQ(r.ReadBitDouble(), k);
  for (int i = 0; i < 4; ++i) {
    double p[3];
    r.Read3BitDouble(p);
    EXPECT_EQ(p[1], ctrl[4 * i + 1]);
    EXPECT_EQ(r.ReadBitDouble(), ctrl[4 * i + 3]);
  }
  // The position rounded up to a whole byte equals the length, so only padding can follow the last
  // weight.
  EXPECT_EQ(r.GetBytePos() + (r.GetBitPos() ? 1 : 0), w.GetByteLength());
  EXPECT_FALSE(r.Overrun());

  // By fit points; an unknown scenario writes nothing and fails.
  const double fit[] = {0, 0, 0, 5, 5, 0};
  KDW_DwgSpline f;
  f.scenario = 2;
  f.fitCount = 2, f.fitPoints = fit;
  CBitWriter fw;
  ASSERT_EQ(KDW_WriteDwgSpline(fw, f), 1);
  CBitReader fr(fw.GetData(), fw.GetByteLength());
  // The code 01 and the byte 2 in one read: 01 00000010 is scenario 2.
  EXPECT_EQ(fr.ReadBits(10), 0b0100000010u);
  fr.ReadBits(10);
  fr.ReadBitDouble();
  double t[3];
  // The two tangents, which come before the count of fit points.
  fr.Read3BitDouble(t), fr.Read3BitDouble(t);
  EXPECT_EQ(fr.ReadBitShort(), 2);
  fr.Read3BitDouble(t), fr.Read3BitDouble(t);
  EXPECT_EQ(t[0], 5);
  // Only the scenario changes, so the refusal can have no other cause. The length of 0 shows that
  // it is checked before the first bit goes out.
  f.scenario = 3;
  CBitWriter none;
  EXPECT_EQ(KDW_WriteDwgSpline(none, f), 0);
  EXPECT_EQ(none.GetByteLength(), 0);
}

}  // namespace

namespace {

// Each writer is called by itself and its output read field by field in the order of the format.
// The entities start zeroed, so a member that is not set here is written as 0.
TEST(R13EntityDwg, MtextToleranceViewportAndMlineByTheirLayouts) {
  CDB_ENTITY e{};
  CDB_MTEXT_ENTITY_type& m = e.mtext;
  m.point[0] = 2, m.extrusion[2] = 1, m.x_direction[0] = 1;
  m.ref_width = 40, m.height = 2.5, m.attachment = 7, m.direction = 1;
  m.text = const_cast<char*>("\\PTwo lines");
  CBitWriter w;
  // The extents 5.5 and 38 are arguments of their own, next to the record, and come after the
  // direction in the output.
  KDW_WriteDwgMtext(w, m, 5.5, 38);
  CBitReader r(w.GetData(), w.GetByteLength());
  double p[3];
  r.Read3BitDouble(p);
  EXPECT_EQ(p[0], 2);
  r.Read3BitDouble(p);
  EXPECT_EQ(p[2], 1);
  r.Read3BitDouble(p);
  EXPECT_EQ(r.ReadBitDouble(), 40);
  EXPECT_EQ(r.ReadBitDouble(), 2.5);
  EXPECT_EQ(r.ReadBitShort(), 7);
  EXPECT_EQ(r.ReadBitShort(), 1);
  EXPECT_EQ(r.ReadBitDouble(), 5.5);
  EXPECT_EQ(r.ReadBitDouble(), 38);
  std::unique_ptr<char[]> text(r.ReadText());
  EXPECT_STREQ(text.get(), "\\PTwo lines");

  CDB_ENTITY t{};
  t.tolerance.point[1] = 3;
  t.tolerance.text = const_cast<char*>("{\\Fgdt;j}%%v0.1");
  CBitWriter tw;
  // Height and gap are passed in, while the record's own are still 0; reading back 0.18 and 0.09
  // shows that the arguments are what is written.
  KDW_WriteDwgTolerance(tw, t.tolerance, 0.18, 0.09);
  CBitReader tr(tw.GetData(), tw.GetByteLength());
  EXPECT_EQ(tr.ReadBitShort(), 0);
  EXPECT_EQ(tr.ReadBitDouble(), 0.18);
  EXPECT_EQ(tr.ReadBitDouble(), 0.09);
  tr.Read3BitDouble(p);
  EXPECT_EQ(p[1], 3);
  tr.Read3BitDouble(p), tr.Read3BitDouble(p);
  std::unique_ptr<char[]> ttext(tr.ReadText());
  EXPECT_STREQ(ttext.get(), "{\\Fgdt;j}%%v0.1");

  CDB_ENTITY v{};
  v.viewport.center[0] = 100, v.viewport.width = 297, v.viewport.height = 210;
  CBitWriter vw;
  KDW_WriteDwgViewport(vw, v.viewport);
  CBitReader vr(vw.GetData(), vw.GetByteLength());
  vr.Read3BitDouble(p);
  EXPECT_EQ(p[0], 100);
  EXPECT_EQ(vr.ReadBitDouble(), 297);
  EXPECT_EQ(vr.ReadBitDouble(), 210);
  EXPECT_FALSE(vr.Overrun());

  // A multiline of two vertices and two lines, the second line's
  // parameters beyond one.
  const double a[] = {0.5}, b[] = {-0.5, 0.25, 3};
  // Each line gives a count and its array, first for the parameters and then for the fill. A count
  // of 0 goes with a null array, which must then not be read.
  const KDW_MlineLine lines[] = {{1, a, 0, nullptr}, {3, b, 1, a}};
  // Both vertices point at the same lines, so the lines must outlive the vertices, and the writer
  // has to put them out once for each vertex.
  const KDW_MlineVertex vertices[] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, lines},
                                      {{10, 0, 0}, {1, 0, 0}, {0, 1, 0}, lines}};
  CDB_ENTITY ml{};
  ml.mline.scale = 20, ml.mline.justification = 1, ml.mline.flags = 2;
  CBitWriter mw;
  KDW_WriteDwgMline(mw, ml.mline, vertices, 2, 2);
  CBitReader mr(mw.GetData(), mw.GetByteLength());
  EXPECT_EQ(mr.ReadBitDouble(), 20);
  EXPECT_EQ(mr.ReadByte(), 1);
  mr.Read3BitDouble(p), mr.Read3BitDouble(p);
  // The flags as a bit short, then the two counts, one a single byte and the other a bit short.
  // All three are 2 here, so it is their widths that keep the fields after them in place.
  EXPECT_EQ(mr.ReadBitShort(), 2);
  EXPECT_EQ(mr.ReadByte(), 2);
  EXPECT_EQ(mr.ReadBitShort(), 2);
  for (const KDW_MlineVertex& v : vertices) {
    mr.Read3BitDouble(p);
    EXPECT_EQ(p[0], v.position[0]);
    mr.Read3BitDouble(p), mr.Read3BitDouble(p);
    for (const KDW_MlineLine& l : lines) {
      // Stops the test on a wrong count, as the loop after it reads that many doubles from the
      // stream and any error would shift all that follows.
      ASSERT_EQ(mr.ReadBitShort(), l.paramCount);
      for (int j = 0; j < l.paramCount; ++j) EXPECT_EQ(mr.ReadBitDouble(), l.params[j]);
      ASSERT_EQ(mr.ReadBitShort(), l.fillParamCount);
      for (int j = 0; j < l.fillParamCount; ++j) EXPECT_EQ(mr.ReadBitDouble(), l.fillParams[j]);
    }
  }
  EXPECT_EQ(mr.GetBytePos() + (mr.GetBitPos() ? 1 : 0), mw.GetByteLength());
}

}  // namespace
