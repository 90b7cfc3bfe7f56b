// Writing R12 drawings: DWG entity records byte by byte, the header image,
// the table sections and records, the DXF HEADER and TABLES sections, and
// variables set by name. Whole DWG files are read back by the library's own
// reader and checked by an independent struct checker (check_dwg.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/r12/r12dwgwrite.h"
#include "exchange/r12/r12entities.h"
#include "exchange/r12/r12records.h"
#include "exchange/r12/tests/r12fixture.h"

namespace {

using r12test::NoControlFile;
using r12test::TempFolder;
using Bytes = std::vector<unsigned char>;

// Checks the bytes the writers produce: helpers fill a record, encode it with or without a file,
// and pick fields out of the result by offset. Records are first compared with hand-worked bytes,
// then sent through whole drawings that one shared routine lays out and the reader loads again.
// The DXF tests at the end attach a file to the drawing, run one writer and compare the text or
// binary that comes out. Expected angles in DWG bytes are radians worked from the degrees put in,
// which is what the constant is for.
const double kPi = 3.141592653589793;

// Copies the eight bytes out instead of casting the pointer, since doubles in these records start
// at odd offsets such as 93 or 1725 minus something, with no alignment. The caller must know that
// at + 8 bytes exist; nothing is checked here.
double D(const Bytes& b, size_t at) {
  double d;
  std::memcpy(&d, b.data() + at, 8);
  return d;
}
// A little-endian word read as signed, so FF FF gives -1, the value a dimension style index of -1
// is expected to have in the file.
int S(const Bytes& b, size_t at) { return int16_t(b[at] | b[at + 1] << 8); }
// The unsigned reading, for lengths, CRCs and option bits, where the top bit is data: 00 80 gives
// 0x8000 here but -32768 through S.
unsigned U16(const Bytes& b, size_t at) { return unsigned(b[at] | b[at + 1] << 8); }
// Returns a copy of n bytes so that a run of fields can be compared in one expectation. The range
// must lie inside b.
Bytes Slice(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + long(at), b.begin() + long(at + n)); }

// A record as a caller fills it for writing: by layer, no handle, default
// extrusion, and the type's neutral values.
CDB_ENTITY Base(int type) {
  // Every byte is cleared first, so text, handle and extended data pointers start as null and any
  // field a test leaves alone is zero. Only the fields whose neutral value is something other than
  // zero are set afterwards.
  CDB_ENTITY e;
  std::memset(static_cast<void*>(&e), 0, sizeof e);
  e.common.type = int16_t(type);
  e.common.color = -1;
  // Zero would name the first line type record, so by layer needs a value of its own: -1 here,
  // with -2 for by block.
  e.common.ltype = -1;
  // With x and y left at 0 this is the default direction (0, 0, 1), for which the encoder writes
  // no extrusion. A record left at (0, 0, 0) would not be the plain form.
  e.common.extrusion[2] = 1.0;
  switch (type) {
    case CDB_TEXT: e.text.width_factor = 1.0; break;
    case CDB_SHAPE: e.shape.width_factor = 1.0; break;
    case CDB_ATTDEF: e.attdef.width_factor = 1.0; break;
    case CDB_ATTRIB: e.attrib.width_factor = 1.0; break;
    case CDB_INSERT:
      e.insert.xscale = e.insert.yscale = e.insert.zscale = 1.0;
      e.insert.columns = e.insert.rows = 1;
      break;
    // A width of 0 is a real width, so a negative one stands for none given. Setting end_width
    // alone to 2 then yields option bit 0x0002 and a single extra double.
    case CDB_VERTEX: e.vertex.start_width = e.vertex.end_width = -1.0; break;
    // The value that keeps option bit 0x8000 off. It can't be -1, because -1 is itself written to
    // the file as a style index.
    case CDB_DIMENSION: e.dimension.dimstyle = -22; break;
    default: break;
  }
  return e;
}

// Encodes in memory: the writer has no file, so the bytes are taken from its own buffer. The owner
// address shows up only in a SEQEND among the records tested here, which is why the other callers
// leave it at 0. A failed encoding is reported but the bytes are still returned, as a function
// with a result can't use ASSERT.
Bytes Encode(const CDB_ENTITY& e, int32_t owner = 0) {
  CR12DwgEntityWriter w(nullptr);
  w.SetOwnerAddress(owner);
  EXPECT_EQ(w.Encode(e), 1);
  return w.Bytes();
}

// Head fields of an encoded record.
unsigned Flags(const Bytes& b) { return b[1]; }
// The head is eight bytes: type at 0, flags at 1, the record's length at 2 and this option word at
// 6. What the flags announce follows from byte 8 on.
unsigned Options(const Bytes& b) { return U16(b, 6); }

// The length word counts the whole record, its CRC included, and the CRC covers everything before
// its own two bytes. The size is asserted first because b.size() - 2 would wrap round on a shorter
// vector; ten bytes, head and CRC, is the smallest record. A failed ASSERT leaves this helper
// only, not the test that called it.
void ExpectSealed(const Bytes& b) {
  ASSERT_GE(b.size(), 10u);
  EXPECT_EQ(U16(b, 2), b.size());
  EXPECT_EQ(U16(b, b.size() - 2), KDW_DwgCrc(b.data(), uint32_t(b.size() - 2)));
}

TEST(R12DwgEntity, HeadFlagsCommonFieldsAndCrc) {
  CDB_ENTITY line = Base(CDB_LINE);
  line.line.start[0] = 1;
  line.line.end[0] = 4;
  line.line.end[1] = 5;
  Bytes b = Encode(line);
  // Eight bytes of head, x and y of both ends (4 * 8 = 32) and the CRC make 42. Flag 0x04 says
  // that no z is in the body, so the end point starts at 8 + 16 = 24.
  EXPECT_EQ(b.size(), 42u);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(Flags(b), 0x04u);
  EXPECT_EQ(Options(b), 0u);
  EXPECT_EQ(D(b, 8), 1.0);
  EXPECT_EQ(D(b, 24), 4.0);
  EXPECT_EQ(D(b, 32), 5.0);
  ExpectSealed(b);

  // One z that is not zero puts z into both points: 8 + 6 * 8 + 2 = 58, and flag 0x04 goes away.
  line.line.start[2] = 2.0;
  b = Encode(line);
  EXPECT_EQ(b.size(), 58u);
  EXPECT_EQ(Flags(b), 0u);
  EXPECT_EQ(D(b, 24), 2.0);  // start z in the body
  ExpectSealed(b);

  // The z of a circle travels in the elevation field, ahead of the body. That leaves x at 16, y at
  // 24 and the radius at 32, and flag 0x04 stays set since the body has no z.
  CDB_ENTITY circle = Base(CDB_CIRCLE);
  circle.common.elevation = 5.0;
  circle.circle.center[2] = 5.0;
  circle.circle.radius = 3.0;
  b = Encode(circle);
  EXPECT_EQ(Flags(b), 0x04u);
  EXPECT_EQ(D(b, 8), 5.0);   // the elevation field
  EXPECT_EQ(D(b, 32), 3.0);  // x, y, radius: no z
  EXPECT_EQ(b.size(), 8u + 8 + 24 + 2);

  struct Case {
    const char* what;
    int16_t color, ltype;
    const char* handle;
    int16_t paper;
    unsigned flags;
    Bytes fields;  // what follows the head (and the extra block)
  };
  // Each row adds flag bits to the 0x04 of a flat point: 0x01 for a colour, 0x02 for a line type,
  // 0x20 for a handle. By block, -2, is stored as 0x7FFE, low byte first. Colour 300 is 0x12C and
  // keeps its low byte 0x2C, which is 44. A handle is a byte count and then its hex digits packed
  // from the right, so the three digits of ABC become 0A BC.
  const Case cases[] = {
      {"by-block line type", -1, -2, nullptr, 0, 0x06, {0xFE, 0x7F}},
      {"line type 3", -1, 3, nullptr, 0, 0x06, {0x03, 0x00}},
      {"colour 300 as its low byte", 300, -1, nullptr, 0, 0x05, {44}},
      {"colour 256 is by layer", 256, -1, nullptr, 0, 0x04, {}},
      {"handle ABC", -1, -1, "ABC", 0, 0x24, {2, 0x0A, 0xBC}},
      {"handle 1A2F", 1, -1, "1A2F", 0, 0x25, {1, 2, 0x1A, 0x2F}},
      {"empty handle", -1, -1, "", 0, 0x04, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDB_ENTITY e = Base(CDB_POINT);
    e.common.color = c.color;
    e.common.ltype = c.ltype;
    // The record's field is a plain char pointer, hence the cast; the literal must never be
    // written through or freed. The same holds for the other literals put into records below.
    e.common.handle = const_cast<char*>(c.handle);
    b = Encode(e);
    EXPECT_EQ(Flags(b), c.flags);
    EXPECT_EQ(Slice(b, 8, c.fields.size()), c.fields);
    // Head, the optional fields, x and y of the point, CRC: for line type 3 that is 8 + 2 + 16 + 2
    // = 28.
    EXPECT_EQ(b.size(), 8 + c.fields.size() + 16 + 2);
    ExpectSealed(b);
  }

  // Paper space alone: the one-byte extra block, the word after the handle.
  CDB_ENTITY p = Base(CDB_POINT);
  p.common.paperspace = 1;
  p.common.handle = const_cast<char*>("5");
  b = Encode(p);
  // 0x40 announces the extra byte, 0x20 the handle, 0x04 the missing z. Paper space then shows
  // twice: as bit 0x04 of the extra byte at 8, and as the word 1 behind the handle's count and
  // digit.
  EXPECT_EQ(Flags(b), 0x64u);
  EXPECT_EQ(b[8], 0x04);
  EXPECT_EQ(Slice(b, 9, 4), (Bytes{1, 5, 1, 0}));

  // Extended data: flag 0x02, its length, its bytes.
  unsigned char eed[3] = {1, 2, 3};
  p.common.eed = eed;
  p.common.eed_size = 3;
  b = Encode(p);
  // The extra byte now holds 0x04 for paper space and 0x02 for extended data. The two-byte length
  // and the data come directly behind it, ahead of the handle.
  EXPECT_EQ(Slice(b, 8, 6), (Bytes{0x06, 3, 0, 1, 2, 3}));

  // 3DFACE: no thickness field; thickness counts for a LINE.
  CDB_ENTITY face = Base(CDB_3DFACE);
  face.common.thickness = 2.0;
  EXPECT_EQ(Flags(Encode(face)) & 0x08, 0u);
  // The line still has its start z of 2 from above, so 0x04 stays off and 0x08 is the only flag;
  // the thickness then takes the first eight bytes after the head.
  line.common.thickness = 2.0;
  b = Encode(line);
  EXPECT_EQ(Flags(b), 0x08u);
  EXPECT_EQ(D(b, 8), 2.0);

  // A non-default extrusion: the type's bit and three doubles at the end.
  CDB_ENTITY arc = Base(CDB_ARC);
  // The direction (0.6, 0, 0.8) goes behind the body, so its offsets are counted back from the
  // end: x starts 24 bytes before the CRC and z 8 before it.
  arc.common.extrusion[0] = 0.6;
  arc.common.extrusion[2] = 0.8;
  b = Encode(arc);
  EXPECT_EQ(Options(b), 0x0001u);
  EXPECT_EQ(D(b, b.size() - 2 - 24), 0.6);
  EXPECT_EQ(D(b, b.size() - 2 - 8), 0.8);
}

TEST(R12DwgEntity, BodiesOfTheTypes) {
  CDB_ENTITY arc = Base(CDB_ARC);
  arc.arc.radius = 2;
  arc.arc.end_angle = 90;
  Bytes b = Encode(arc);
  // The centre takes 8 to 23 and the radius 24 to 31, which puts the start angle at 32 and the end
  // angle at 40. The 90 degrees put in must arrive as radians.
  EXPECT_EQ(D(b, 32), 0.0);
  EXPECT_EQ(D(b, 40), 1.5707963267948966);

  // POINT: the x-axis angle after the extrusion, radians, bit 0x0010.
  CDB_ENTITY pt = Base(CDB_POINT);
  pt.point.xaxis_angle = 90;
  pt.common.extrusion[1] = 1.0;
  pt.common.extrusion[2] = 0.0;
  b = Encode(pt);
  // 0x0001 is the extrusion and 0x0010 the angle. They follow the 16 bytes of the point: the
  // extrusion from 24 with its y at 32, the angle at 48.
  EXPECT_EQ(Options(b), 0x0011u);
  EXPECT_EQ(D(b, 8 + 16 + 8), 1.0);
  EXPECT_EQ(D(b, 8 + 16 + 24), kPi / 2);

  CDB_ENTITY v = Base(CDB_VERTEX);
  v.vertex.point[0] = 9;
  v.vertex.face1 = 1;
  b = Encode(v);
  // Once a face index is set and the vertex flags are zero, the location is dropped although
  // point[0] is 9. The record is then head, one word and CRC.
  EXPECT_EQ(Options(b), 0x4020u);
  EXPECT_EQ(b.size(), 8u + 2 + 2);  // no location: the face index alone
  EXPECT_EQ(S(b, 8), 1);
  v = Base(CDB_VERTEX);
  v.vertex.end_width = 2.0;
  b = Encode(v);
  EXPECT_EQ(Options(b), 0x0002u);
  EXPECT_EQ(b.size(), 8u + 16 + 8 + 2);
  EXPECT_EQ(D(b, 24), 2.0);

  // 3DFACE: the invisible edges a 16-bit word behind the four corners
  // (bit 0x0001), as LibreDWG reads the field of R11 and R12 files.
  CDB_ENTITY face = Base(CDB_3DFACE);
  // A z in one corner gives all four corners three doubles, so the third corner's z lies at 8 + 48
  // + 16 = 72 and the edge word at 104.
  face.face3d.corner3[2] = 1;
  face.face3d.invisible_edges = 0x000A;
  b = Encode(face);
  EXPECT_EQ(Options(b), 0x0001u);
  ASSERT_EQ(b.size(), 8u + 4 * 24 + 2 + 2);
  EXPECT_EQ(D(b, 8 + 2 * 24 + 16), 1.0);
  EXPECT_EQ(S(b, 8 + 4 * 24), 0x000A);

  CDB_ENTITY at = Base(CDB_ATTRIB);
  at.attrib.value = const_cast<char*>("V");
  at.attrib.tag = const_cast<char*>("TAG");
  at.attrib.field_length = 5;
  at.attrib.generation = 2;
  b = Encode(at);
  EXPECT_EQ(Options(b), 0x0021u);
  // x, y, height, "V", "TAG", flags, then the length before the generation.
  size_t after = 8 + 24 + 3 + 5 + 1;
  // A text is a two-byte count and its characters: V takes 3 bytes and TAG 5. With the head, x, y,
  // height and the flags byte the field length lands at 8 + 24 + 3 + 5 + 1 = 41, and the
  // generation byte behind it at 43.
  EXPECT_EQ(S(b, after), 5);
  EXPECT_EQ(b[after + 2], 2);

  // ATTDEF and ATTRIB: the extrusion before the vertical alignment.
  for (int type : {CDB_ATTDEF, CDB_ATTRIB}) {
    SCOPED_TRACE(type);
    CDB_ENTITY a = Base(type);
    a.common.extrusion[2] = -1.0;
    if (type == CDB_ATTDEF)
      a.attdef.valign = 3;
    else
      a.attrib.valign = 3;
    b = Encode(a);
    // One bit is the extrusion and the other the vertical alignment. The alignment is a single
    // byte in front of the CRC, so the extrusion's z ends exactly three bytes before the end of
    // the record.
    EXPECT_EQ(Options(b), 0x0300u);
    EXPECT_EQ(b[b.size() - 3], 3);
    EXPECT_EQ(D(b, b.size() - 3 - 8), -1.0);
  }

  CDB_ENTITY ins = Base(CDB_INSERT);
  ins.insert.block = 4;
  b = Encode(ins);
  // The neutral insert writes its block index and x, y alone: 2 + 16 = 18 bytes. Scales of 1 and a
  // single row and column add nothing, which is why Base sets them.
  EXPECT_EQ(b.size(), 8u + 18 + 2);
  EXPECT_EQ(S(b, 8), 4);
  ins.insert.attribs_follow = 1;
  ins.insert.rotation = 180;
  b = Encode(ins);
  // Following attributes are a flag in the head, not a field, so the rotation still comes right
  // behind the 18 bytes of the body, in radians.
  EXPECT_EQ(Flags(b) & 0x80, 0x80u);
  EXPECT_EQ(D(b, 8 + 18), kPi);

  CDB_ENTITY dim = Base(CDB_DIMENSION);
  EXPECT_EQ(Options(Encode(dim)) & 0x8000, 0u);
  dim.dimension.dimstyle = -1;
  // -1 is a value to store, unlike the -22 of Base: bit 0x8000 is set and the index becomes the
  // last word before the CRC.
  b = Encode(dim);
  EXPECT_EQ(Options(b), 0x8000u);
  EXPECT_EQ(S(b, b.size() - 4), -1);
  // Point 16 (an angular dimension's arc): two doubles, as R11 files and
  // LibreDWG hold it.
  dim.dimension.dimstyle = -22;
  dim.dimension.def_point5[1] = 7.0;
  b = Encode(dim);
  EXPECT_EQ(Options(b), 0x0040u);
  // The part without options is 42 bytes (2 + 24 + 16). The extra point adds two doubles, so its y
  // is found at 8 + 42 + 8 = 58.
  EXPECT_EQ(b.size(), 8u + 2 + 24 + 16 + 16 + 2);
  EXPECT_EQ(D(b, 8 + 42 + 8), 7.0);

  CDB_ENTITY text = Base(CDB_TEXT);
  b = Encode(text);
  EXPECT_EQ(S(b, 8 + 24), 0);  // a null text: count 0
  EXPECT_EQ(b.size(), 8u + 24 + 2 + 2);

  CDB_ENTITY seq = Base(CDB_SEQEND);
  b = Encode(seq, 0x1234);
  // The owner address is the whole body of a SEQEND, four bytes with the lowest first.
  EXPECT_EQ(Slice(b, 8, 4), (Bytes{0x34, 0x12, 0, 0}));
}

// The size a record's fields add (the DWG size slot) is the body the
// encoder writes, every optional field there: a DIMENSION's clone point and
// a BLOCK's base point are x and y in the file, whatever their z.
TEST(R12DwgEntity, SizeOfTheFieldsIsTheBodyWritten) {
  // The records hold bare pointers into these strings and are copied member by member into the
  // vector, so the strings have to outlive the loop and must not be reassigned after their address
  // is taken.
  std::string text = "<>", name = "DOOR", path = "C:\\X.DWG";
  std::vector<CDB_ENTITY> cases;
  CDB_ENTITY dim = Base(CDB_DIMENSION);
  auto& m = dim.dimension;
  // z is filled in for every point on purpose: clone_point must count as two doubles, and a size
  // that included its z would come out eight bytes larger than the encoder's body.
  for (double* p : {m.def_point, m.text_point, m.clone_point, m.def_point2, m.def_point3, m.def_point4, m.def_point5})
    p[0] = p[1] = p[2] = 1.5;
  m.dimtype = 1;
  m.text = &text[0];
  m.leader_length = m.angle = m.text_rotation = m.horizontal_dir = m.oblique = 30;
  m.dimstyle = 2;
  cases.push_back(dim);
  CDB_ENTITY block = Base(CDB_BLOCK);
  block.block.base_point[2] = 4;
  block.block.name = &name[0];
  block.block.xref_path = &path[0];
  block.block.name2 = &name[0];
  block.block.flags = 4;
  cases.push_back(block);
  CDB_ENTITY vp = Base(CDB_VIEWPORT);
  vp.viewport.center[2] = 2;
  vp.viewport.vport.status = 3;
  cases.push_back(vp);
  cases.push_back(Base(CDB_SEQEND));
  cases.push_back(Base(CDB_ENDBLK));
  for (const CDB_ENTITY& e : cases) {
    SCOPED_TRACE(e.common.type);
    unsigned char head[8];
    int16_t size = 0;
    // The two calls work on the same size and head, in this order: the first starts them, the
    // second adds the body fields to the size and sets their option bits, which are compared with
    // the encoder's below.
    CR12Entity::BuildDwgHead(e, head, &size);
    KDW_R12AddDwgSize(e, &size, head);
    CR12DwgEntityWriter w(nullptr);
    int32_t at = 0;
    if (e.common.type == CDB_BLOCK)
      w.WriteBlockStart(e, &at);  // no file: the record is made all the same
    else
      EXPECT_EQ(w.Encode(e), 1);
    const Bytes b = w.Bytes();
    // The head, the extra byte and its data and the CRC are not the fields'.
    const size_t extra = Flags(b) & 0x40 ? 1 + (b[8] & 0x02 ? 2 + U16(b, 9) : 0) : 0;
    // Taking off the 8 bytes of head, the extra block and the 2 of CRC leaves just the fields. For
    // the VIEWPORT the extra block is its flag byte, a length word and as many bytes as that word
    // says; for a record without flag 0x40 it is nothing.
    EXPECT_EQ(size_t(size), b.size() - 8 - extra - 2);
    EXPECT_EQ(Options(b), unsigned(head[6] | head[7] << 8));
  }
}

TEST(R12DwgEntity, ViewportExtendedData) {
  CDB_ENTITY vp = Base(CDB_VIEWPORT);
  auto& v = vp.viewport;
  v.center[0] = 10;
  v.width = 4;
  v.height = 3;
  v.vport.id = 2;
  v.vport.twist = 90;
  v.vport.view_height = 6;
  v.appid = 1;
  // Five characters without a zero are enough because Base cleared the record, so the byte after
  // them is already 0.
  std::memcpy(v.app_text, "MVIEW", 5);
  v.eed_version = 16;
  Bytes b = Encode(vp);
  EXPECT_EQ(Flags(b) & 0x40, 0x40u);
  // The extra block: flags, the item length, the items.
  EXPECT_EQ(b[8], 0x02);
  // The length word at 9 counts the items only. Head, flag byte and length make 11 bytes, so the
  // fields proper begin at 11 + items: the centre with its z, width and height, then the
  // viewport's id at body + 40.
  const size_t items = U16(b, 9);
  const size_t body = 8 + 3 + items;
  ASSERT_EQ(b.size(), body + 24 + 16 + 2 + 2);
  // Each item is a marker byte and its value: 1 with the application index, 0 with a length and
  // the text, 2 with 0 to open a group, 70 with a 16-bit number.
  EXPECT_EQ(Slice(b, 11, 10), (Bytes{1, 1, 0, 0, 5, 'M', 'V', 'I', 'E', 'W'}));
  EXPECT_EQ(Slice(b, 21, 5), (Bytes{2, 0, 70, 16, 0}));
  // Two points of 25 bytes each, a marker and three doubles, stand before the twist. Its marker is
  // at 76 and its value at 77, and the view height follows nine bytes later at 86.
  EXPECT_EQ(D(b, 26 + 25 + 25 + 1), kPi / 2);  // twist, radians
  EXPECT_EQ(D(b, 26 + 25 + 25 + 10), 6.0);
  // No frozen layers: 2 0 2 1, then the closing 2 1.
  EXPECT_EQ(Slice(b, body - 6, 6), (Bytes{2, 0, 2, 1, 2, 1}));
  EXPECT_EQ(D(b, body), 10.0);
  EXPECT_EQ(S(b, body + 40), 2);

  int16_t frozen[2] = {3, 7};
  v.frozen_layers = frozen;
  v.frozen_count = 2;
  Bytes f = Encode(vp);
  // A frozen layer is a marker 3 and a 16-bit index, so two layers add six bytes. They go between
  // the inner 2 0 and 2 1; the closing 2 1 then moves back by the same six bytes.
  EXPECT_EQ(U16(f, 9), items + 6);
  EXPECT_EQ(Slice(f, 8 + 3 + items - 6, 10), (Bytes{2, 0, 3, 3, 0, 3, 7, 0, 2, 1}));
  EXPECT_EQ(v.frozen_layers, frozen);  // the list itself is not touched
}

// The plain records a file takes straight into its write buffer are byte
// for byte those the encoder makes; records just outside the plain form
// (extended data, thickness, an extrusion, widths) come out the same too.
TEST(R12DwgEntity, RecordsWrittenInPlaceEqualTheEncodersBytes) {
  // Both ways of writing must agree, so the cases are gathered once and run through both below.
  // The character arrays stay alive for the whole test, as the records keep only their addresses.
  std::vector<CDB_ENTITY> records;
  auto add = [&](CDB_ENTITY e) { records.push_back(e); };
  char handle[] = "1a2b3", even[] = "FF01", junk[] = "zz9", value[] = "\x8e\xba A", empty[] = "";
  static unsigned char eed[] = {1, 2, 0, 0, 3, 'a', 'b', 'c'};
  // The variant's bits pick the common fields: 1 a colour, 2 a line type, 4 a handle. Variant 5
  // has colour 5 and an even-length handle, variant 6 line type 4 and a handle that is no hex
  // number. Variant 3 adds an elevation.
  for (int variant = 0; variant < 8; ++variant) {
    // Takes the record by value, so what a variant changes never leaks back into e. The body below
    // can therefore be built up one field at a time, with each step added in all eight forms.
    auto vary = [&](CDB_ENTITY e) {
      e.common.layer = int16_t(3 + variant);
      if (variant & 1) e.common.color = int16_t(variant);
      if (variant & 2) e.common.ltype = int16_t(variant == 2 ? -2 : 4);
      if (variant & 4) e.common.handle = variant == 4 ? handle : variant == 5 ? even : junk;
      if (variant == 3) e.common.elevation = -2.5;
      // Comes after the odd-variant colour and replaces it: variant 7 would have colour 7, but 256
      // means by layer and must be written without a colour field.
      if (variant == 7) e.common.color = 256;
      return e;
    };
    CDB_ENTITY e = Base(CDB_LINE);
    e.line.start[0] = 1, e.line.end[1] = 2;
    add(vary(e));
    e.line.end[2] = 4;
    add(vary(e));
    e = Base(CDB_POINT);
    e.point.point[0] = 5;
    add(vary(e));
    e.point.point[2] = 1, e.point.xaxis_angle = 30;
    add(vary(e));
    e = Base(CDB_CIRCLE);
    e.circle.center[0] = 1, e.circle.center[2] = 7, e.circle.radius = 2;
    add(vary(e));
    e = Base(CDB_ARC);
    e.arc.radius = 3, e.arc.start_angle = 10, e.arc.end_angle = 350;
    add(vary(e));
    e = Base(CDB_POLYLINE);
    e.polyline.vertices_follow = 1;
    add(vary(e));
    // The same polyline goes on gaining fields from here, so each added record has one more
    // optional field than the last. An error in the order or size of a field then shows at the
    // record that first carries it.
    e.polyline.flags = 1;
    add(vary(e));
    e.polyline.start_width = 0.5;
    add(vary(e));
    e.polyline.end_width = 1.5;
    add(vary(e));
    e.polyline.mcount = 3;
    add(vary(e));
    e = Base(CDB_VERTEX);
    e.vertex.point[0] = 8, e.vertex.point[1] = 9;
    add(vary(e));
    e.vertex.bulge = 0.25;
    add(vary(e));
    e.vertex.flags = 1;
    add(vary(e));
    e.vertex.start_width = 0, e.vertex.end_width = 2, e.vertex.tangent = 45;
    add(vary(e));
    e.vertex.face2 = 3;
    add(vary(e));
    e = Base(CDB_SEQEND);
    add(vary(e));
    e = Base(CDB_TEXT);
    e.text.point[0] = 3, e.text.height = 2.5, e.text.value = value;
    add(vary(e));
    // A null text and the empty one two steps further on are separate cases, since code that tests
    // the pointer and code that tests the first character take different ways to a count of 0.
    e.text.value = nullptr;
    add(vary(e));
    e.text.value = empty, e.text.rotation = 90, e.text.width_factor = 0.7, e.text.oblique = 15;
    add(vary(e));
    e.text.value = value, e.text.style = 2, e.text.generation = 4, e.text.halign = 1, e.text.valign = 3;
    e.text.align_point[1] = 6;
    add(vary(e));
    e.text.align_point[1] = 0, e.text.align_point[2] = 1;  // counted, x and y written
    add(vary(e));
    // Just outside the plain form.
    e = Base(CDB_LINE);
    e.common.thickness = 2;
    add(vary(e));
    // The thickness is put back to zero so that the extrusion alone takes this record out of the
    // plain form.
    e.common.thickness = 0, e.common.extrusion[0] = 1;
    add(vary(e));
    // Zeros of the other sign: plain to the encoder, not by their bits.
    e.common.thickness = -0.0, e.common.extrusion[0] = -0.0, e.common.extrusion[1] = -0.0;
    add(vary(e));
    e = Base(CDB_CIRCLE);
    e.common.eed = eed, e.common.eed_size = sizeof eed;
    add(vary(e));
    e = Base(CDB_ARC);
    e.common.paperspace = 1;
    add(vary(e));
  }
  // Handles standing in the record's own room (as the drawing's objects
  // keep them), read there eight bytes at once: short and long, both
  // cases, characters that are no digits, on a body of none to many bytes.
  std::vector<size_t> inRoom;
  // The odd characters sit right beside the digit ranges: / and : around 0 to 9, @ and G around A
  // to F, the backquote and g around a to f. A conversion that is off by one at a range's end
  // gives other bytes for these.
  const char* const roomHandles[] = {"",          "7",  "ab", "AbC", "f00D", "9aF3e", "1234567",  "12345678",
                                     "c0ffee123", "G1", "1g", "9z",  "/:",   "@`",    "\x8e\xba", "a\x7f"};
  for (const char* h : roomHandles)
    for (int type : {CDB_LINE, CDB_POLYLINE, CDB_SEQEND, CDB_VERTEX}) {
      CDB_ENTITY e = Base(int16_t(type));
      // The handle is placed in the record itself but common.handle stays null for now; only the
      // index is remembered. The longest text here is nine characters and its zero.
      std::strcpy(e.common.reserved2, h);
      inRoom.push_back(records.size());
      add(e);
    }
  // Done only after the last add: each add copies the record and may move the whole vector, so a
  // pointer into reserved2 taken earlier would refer to the copied-from record or to freed memory.
  // Nothing may be added to the vector after this loop.
  for (size_t i : inRoom) records[i].common.handle = records[i].common.reserved2;
  TempFolder t;
  CDrawingFile f;
  ASSERT_EQ(f.Create(t.Windows("plain.bin").c_str()), 1);
  CR12DwgEntityWriter w(&f);
  Bytes want;
  int32_t pos = 0;
  for (const CDB_ENTITY& e : records) {
    w.SetOwnerAddress(1234);
    // The expected bytes come from a fresh writer each time. Only the SEQEND is given an owner
    // here, while the file's writer has 1234 set for every record, so equality also shows that the
    // other types ignore it.
    const Bytes one = Encode(e, e.common.type == CDB_SEQEND ? 1234 : 0);
    want.insert(want.end(), one.begin(), one.end());
    // Set anew before each write, because writing a POLYLINE whose vertices follow makes the
    // writer remember that polyline's address for the next SEQEND. Without this the SEQENDs would
    // carry positions in the file instead of 1234.
    w.SetOwnerAddress(1234);
    const int32_t before = pos;
    ASSERT_EQ(w.WriteDwg(e, &pos), 1);
    // The position must advance by exactly the record's length, since a save takes its section and
    // owner addresses from it.
    EXPECT_EQ(size_t(pos - before), one.size()) << "type " << e.common.type;
  }
  ASSERT_EQ(f.FlushWrite(), 1);
  f.CloseFile();
  const std::string file = t.Get("plain.bin");
  const Bytes got(file.begin(), file.end());
  // The sizes are asserted before the loop so that want[i] stays in range. Comparing byte by byte
  // and stopping at the first difference gives the offset to look up, where comparing the vectors
  // would not.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "at byte " << i;
}

TEST(R12DwgEntity, RunsOfRecordsInAFile) {
  TempFolder t;
  CDrawingFile f;
  ASSERT_EQ(f.Create(t.Windows("run.bin").c_str()), 1);
  CR12DwgEntityWriter w(&f);
  // The position is the caller's count, not the file's: starting at 100 in an empty file shows
  // that addresses come from it. Every offset into the bytes read back is therefore reduced by
  // 100.
  int32_t pos = 100;
  CDB_ENTITY line = Base(CDB_LINE), poly = Base(CDB_POLYLINE), vx = Base(CDB_VERTEX), seq = Base(CDB_SEQEND),
             end = Base(CDB_ENDBLK), block = Base(CDB_BLOCK), ole = Base(CDB_OLE2FRAME);
  poly.polyline.vertices_follow = 1;
  w.SetInEntities(true);
  EXPECT_EQ(w.WriteDwg(line, &pos), 1);
  const int32_t polyAt = pos;
  // The polyline follows a 42-byte line, so its address is 142. This write must come before the
  // SEQEND's, which takes the address remembered here.
  EXPECT_EQ(w.WriteDwg(poly, &pos), 1);
  EXPECT_EQ(w.WriteDwg(vx, &pos), 1);
  EXPECT_EQ(w.WriteDwg(seq, &pos), 1);
  const int32_t seqAt = pos - 14;
  // ENDBLK in the entities section writes nothing; BLOCK and R13 types never.
  const int32_t before = pos;
  EXPECT_EQ(w.WriteDwg(end, &pos), 1);
  // A BLOCK is refused by this call with 0 and has a call of its own, WriteBlockStart. The ENDBLK
  // above answers 1 although it wrote nothing, so a result of 1 does not mean that the position
  // moved.
  EXPECT_EQ(w.WriteDwg(block, &pos), 0);
  EXPECT_EQ(w.WriteDwg(ole, &pos), 0);
  EXPECT_EQ(pos, before);
  w.SetInEntities(false);
  // A write that fails leaves the position alone.
  CR12DwgEntityWriter nowhere(nullptr);
  EXPECT_EQ(nowhere.WriteDwg(line, &pos), 0);
  EXPECT_EQ(pos, before);
  // Outside the entities section the same ENDBLK is really written, as the shortest record there
  // is.
  EXPECT_EQ(w.WriteDwg(end, &pos), 1);
  EXPECT_EQ(pos, before + 10);  // head and CRC
  ASSERT_EQ(f.FlushWrite(), 1);
  f.CloseFile();
  std::string s = t.Get("run.bin");
  Bytes all(s.begin(), s.end());
  ASSERT_EQ(int32_t(all.size()) + 100, pos);
  // The SEQEND carries the POLYLINE's address.
  Bytes seqRec = Slice(all, size_t(seqAt - 100), 14);
  EXPECT_EQ(seqRec[0], 17);
  // The address is put together from two words. Using the signed reader is fine for 142; an
  // address with bit 15 set in its low word would need U16 there.
  EXPECT_EQ(S(seqRec, 8) | S(seqRec, 10) << 16, polyAt);
  // The flags byte is the second of the polyline's record, and 0x80 is the mark that further
  // records belong to it.
  EXPECT_EQ(all[size_t(polyAt - 100) + 1] & 0x80, 0x80);
}

TEST(R12DwgEntity, SetRecordOwnsItsCopies) {
  CDB_ENTITY in = Base(CDB_ATTDEF);
  std::string value = "v", prompt = "p", tag = "t", handle = "1F";
  in.attdef.value = &value[0];
  in.attdef.prompt = &prompt[0];
  in.attdef.tag = &tag[0];
  in.common.handle = &handle[0];
  in.attdef.height = 2.5;
  CDB_ENTITY obj;
  // The target must be cleared before the first SetRecord, because a copy-in frees the texts
  // already in the target; with leftover bytes it would free addresses that were never allocated.
  std::memset(static_cast<void*>(&obj), 0, sizeof obj);
  CR12Entity::SetRecord(&obj, &in);
  EXPECT_EQ(obj.attdef.height, 2.5);
  EXPECT_NE(obj.attdef.value, in.attdef.value);
  EXPECT_STREQ(obj.attdef.prompt, "p");
  EXPECT_STREQ(obj.common.handle, "1F");
  // Changing the source after the copy is what shows that the object has characters of its own,
  // beyond the pointers being different.
  value[0] = 'x';
  EXPECT_STREQ(obj.attdef.value, "v");
  // A second copy-in frees the first one's texts (the sanitizer sees leaks).
  CR12Entity::SetRecord(&obj, &in);
  EXPECT_STREQ(obj.attdef.value, "x");
  KDW_R12FreeRecordCopies(&obj);

  CDB_ENTITY vp = Base(CDB_VIEWPORT);
  int16_t frozen[3] = {1, 2, 5};
  vp.viewport.frozen_layers = frozen;
  vp.viewport.frozen_count = 3;
  // As with the texts, the application name has no zero of its own and relies on the cleared
  // record. The frozen list is a counted array, so its copy is checked by its address and its last
  // element.
  std::memcpy(vp.viewport.app_text, "MVIEW", 5);
  CDB_ENTITY o2;
  std::memset(static_cast<void*>(&o2), 0, sizeof o2);
  CR12Entity::SetRecord(&o2, &vp);
  ASSERT_NE(o2.viewport.frozen_layers, frozen);
  EXPECT_EQ(o2.viewport.frozen_layers[2], 5);
  EXPECT_STREQ(o2.viewport.app_text, "MVIEW");
  KDW_R12FreeRecordCopies(&o2);
}

// ---------------------------------------------------------------- header

struct Drawing {
  // Declared before the drawing so that it is constructed first and destroyed last; swapping the
  // two members would change that.
  NoControlFile nc;
  CR12Drawing d{nullptr, 0};
  CR12Header& h() { return *d.GetHeader(); }
  CDB_HEADER_type& r() { return *d.GetHeader()->GetRecord(); }
  // Makes a record of the given kind, fills it from a caller's struct and hands it to the
  // drawing's table. The struct type must match the kind, as CopyIn gets only an address. The
  // pointer returned is for looking at the record; callers don't delete it.
  template <class R>
  CR12TableRecord* Add(int kind, R rec) {
    CR12TableRecord* t = KDW_NewR12Record(&d, kind);
    t->CopyIn(&rec);
    d.GetTable(kind)->Add(t);
    return t;
  }
};

// Runs the header's first write into a file of its own and returns the image. On success the file
// must hold exactly the image and the position its size; on failure only ok tells, and the image
// returned is not compared with anything.
Bytes FirstPass(Drawing& w, int* ok) {
  TempFolder t;
  CDrawingFile f;
  EXPECT_EQ(f.Create(t.Windows("h.bin").c_str()), 1);
  w.d.SetDrawingFile(&f);
  Bytes image(kR12HeaderBlockSize);
  int32_t pos = 0;
  *ok = w.h().WriteDwg(&pos, image.data());
  // The file is a local of this function, so the drawing has to let go of it before the function
  // ends. It also leaves the drawing without an output, which the last check of the next test
  // relies on.
  w.d.SetDrawingFile(nullptr);
  f.FlushWrite();
  f.CloseFile();
  if (*ok) {
    EXPECT_EQ(pos, kR12HeaderBlockSize);
    std::string s = t.Get("h.bin");
    EXPECT_EQ(Bytes(s.begin(), s.end()), image);
  }
  return image;
}

TEST(R12DwgHeader, ImageFields) {
  Drawing w;
  CDB_VAR_VALUE_type v;
  std::strcpy(v.text, "XY");
  w.h().SetVariableValue("acadver", &v);
  std::strcpy(v.text, "20A");
  w.h().SetVariableValue("handseed", &v);
  w.r().celtype = -1;
  w.r().ltscale = 2.5;
  int ok = 0;
  Bytes im = FirstPass(w, &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(Slice(im, 0, 6), (Bytes{'A', 'C', '1', '0', '0', '9'}));
  EXPECT_EQ(Slice(im, 6, 14), (Bytes{0, 0, 0, 0, 0, 0, 1, 3, 0, 5, 0, 0xCD, 0, 0}));
  // By layer, -1, is stored as 0x7FFF in the header, just as by block below is 0x7FFE. An ordinary
  // index such as 300 (0x012C) is stored as it is, low byte first.
  EXPECT_EQ(Slice(im, 797, 2), (Bytes{0xFF, 0x7F}));
  // The seed is eight bytes with the highest first, unlike the numbers around it: 20A fills the
  // last two as 02 0A.
  EXPECT_EQ(Slice(im, 1262, 8), (Bytes{0, 0, 0, 0, 0, 0, 2, 0x0A}));
  EXPECT_EQ(D(im, 306), 2.5);
  EXPECT_EQ(im[332], 0x0F);
  EXPECT_EQ(Slice(im, 1310, 4), (Bytes{5, 0, 1, 0}));
  EXPECT_EQ(Slice(im, 20, 74), Bytes(74, 0));  // the section table waits for the final pass
  EXPECT_EQ(Slice(im, 1725, 2), Bytes(2, 0));

  struct Celtype {
    int16_t index;
    Bytes bytes;
  };
  for (const Celtype& c : {Celtype{-2, {0xFE, 0x7F}}, Celtype{3, {3, 0}}, Celtype{300, {0x2C, 1}}}) {
    w.r().celtype = c.index;
    im = FirstPass(w, &ok);
    EXPECT_EQ(Slice(im, 797, 2), c.bytes) << c.index;
  }

  // Leading zeros drop; a seed that still needs more than 8 bytes fails.
  std::strcpy(v.text, "0000000000020A");
  w.h().SetVariableValue("handseed", &v);
  im = FirstPass(w, &ok);
  EXPECT_EQ(Slice(im, 1262, 8), (Bytes{0, 0, 0, 0, 0, 0, 2, 0x0A}));
  // Seventeen digits pack into nine bytes, one more than the field has, and the first digit is not
  // a zero that could be dropped. The write must fail, not store a shortened seed.
  std::strcpy(v.text, "123456789ABCDEF01");
  w.h().SetVariableValue("handseed", &v);
  w.r().handling = 0x5A5A;
  FirstPass(w, &ok);
  EXPECT_EQ(ok, 0);
  // No output file: the first pass fails.
  std::strcpy(v.text, "1");
  w.h().SetVariableValue("handseed", &v);
  FirstPass(w, &ok);
  EXPECT_EQ(ok, 1);
  Bytes image(kR12HeaderBlockSize);
  int32_t pos = 0;
  // The seed is valid again by now, so the missing file is the only reason left for this failure,
  // and the position has to stay at 0.
  EXPECT_EQ(w.h().WriteDwg(&pos, image.data()), 0);
  EXPECT_EQ(pos, 0);
}

// The file layout of a save, as the drawing's save frame lays it out: the
// header, the entities, the ten table sections, the block entities, the
// extras and the trailer between their sentinels, then the final header and
// the BLOCK records again.
struct Frame {
  // The offsets noted during the save. The final header and the trailer are both made from this
  // one struct, so a section's start and end must be put in as the section is written.
  KDW_R12SectionInfo info;
  int32_t pos = 0;
  CDrawingFile f;
  // The sentinels between a section and the next.
  void Gap(int section) {
    // Two sentinels of 16 bytes, one closing the section and one opening the next. pos has to move
    // by the same 32 bytes as the file, because all later addresses are read from pos.
    unsigned char b[32];
    KDW_R12SentinelsAfter(section, b);
    f.WriteBlock(b, 32);
    pos += 32;
  }
};

void Put16(unsigned char* p, int v) {
  // Lowest byte first whatever the machine's own order. The cast to unsigned before the shift
  // keeps the bits of a negative value well defined.
  p[0] = uint8_t(v);
  p[1] = uint8_t(unsigned(v) >> 8);
}
void Put32(unsigned char* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

// Writes everything once from front to back while collecting addresses, then goes back to fill in
// what was not known earlier: the header's section table and the blocks' addresses. Returns 0 if
// the file can't be created. Later results are joined with &=, so every step still runs after a
// failure, and the answer is 1 only if all of the joined results were 1.
int WriteDwgFile(CR12Drawing& d, const std::string& path, const std::vector<CDB_ENTITY>& entities,
                 const std::vector<CDB_ENTITY>& blockEntities) {
  Frame fr;
  if (!fr.f.Create(path.c_str())) return 0;
  d.SetDrawingFile(&fr.f);
  Bytes image(kR12HeaderBlockSize);
  // The image is kept for the end of the save: FinishDwg completes it when the section addresses
  // are known. Until then the header in the file has an empty section table.
  int ok = d.GetHeader()->WriteDwg(&fr.pos, image.data());
  ok &= fr.f.WriteBlock(KDW_R12OpeningSentinel(KDW_R12_SEC_ENTITIES), 16);
  fr.pos += 16;
  CR12DwgEntityWriter w(&fr.f);
  fr.info.entitiesStart = fr.pos;
  w.SetInEntities(true);
  CR12Table* vx = d.GetTable(KDW_R12_VX);
  for (const CDB_ENTITY& e : entities) {
    if (e.common.type == CDB_VIEWPORT)
      KDW_R12AddViewportHeader(vx, fr.pos, e.viewport.vport.status, e.viewport.vport.id);
    // A VIEWPORT's header is added above, before this write, because it needs the position where
    // the record starts and not where it ends. It also has to be in the table before the VX
    // section is written further down.
    ok &= w.WriteDwg(e, &fr.pos);
  }
  w.SetInEntities(false);
  // Taken before the gap, so the end excludes the sentinels, just as the start was taken after the
  // opening one.
  fr.info.entitiesEnd = fr.pos;
  fr.Gap(KDW_R12_SEC_ENTITIES);
  for (int k = 0; k < KDW_R12_TABLES; ++k) {
    // Writes the table's records and enters its size, count and offset under k in the info, from
    // which the trailer's entries are copied later. Table k is followed by the gap of its own
    // section number.
    ok &= d.GetTable(k)->WriteDwgSection(&fr.info, &fr.pos);
    fr.Gap(KDW_R12_SEC_TABLES + k);
  }
  fr.info.blocksStart = fr.pos;
  // Every block holds the same entities here, between its BLOCK and ENDBLK.
  CR12Table* blocks = d.GetTable(KDW_R12_BLOCK);
  for (int i = 0; i < blocks->Count(); ++i) {
    CR12TableRecord* r = blocks->GetAt(int16_t(i));
    // The address is relative to the start of the block entities: the first block gets 0. The
    // table's section is already in the file at this point, so the new address reaches it only
    // through RewriteDwgBlocks below.
    KDW_R12SetBlockAddress(r, fr.pos - fr.info.blocksStart);
    CDB_ENTITY start = Base(CDB_BLOCK);
    start.block.name = const_cast<char*>(r->NameText());
    ok &= w.WriteBlockStart(start, &fr.pos);
    for (const CDB_ENTITY& e : blockEntities) ok &= w.WriteDwg(e, &fr.pos);
    ok &= w.WriteDwg(Base(CDB_ENDBLK), &fr.pos);
  }
  // Measured before the closing gap, so it counts the blocks' records without the sentinels.
  const int32_t blocksSize = fr.pos - fr.info.blocksStart;
  fr.Gap(KDW_R12_SEC_BLOCKS);
  fr.info.closingOffset = fr.pos;
  fr.Gap(KDW_R12_SEC_EXTRAS);
  // The trailer: two words, the section addresses from 4, ten table entries of ten bytes from 32
  // to 131, a position at 132, the CRC at 136 and the sentinel from 138 to 153.
  unsigned char closing[154] = {};
  Put16(closing, 16);
  Put16(closing + 2, 138);
  unsigned char* loc = closing + 4;
  Put32(loc, fr.info.entitiesStart);
  Put32(loc + 4, fr.info.entitiesEnd);
  Put32(loc + 8, fr.info.blocksStart);
  Put32(loc + 12, fr.info.closingOffset);
  Put16(loc + 26, 10);
  for (int k = 0; k < KDW_R12_TABLES; ++k) {
    const KDW_R12TableDescriptor& t = fr.info.tables[k];
    // An entry is kind, size and count as words and the offset in four bytes. Entry k starts at
    // loc + 28 + 10 * k, so the last one, k = 9, ends right before the position at 132.
    Put16(loc + 28 + 10 * k, t.kind);
    Put16(loc + 30 + 10 * k, t.size);
    Put16(loc + 32 + 10 * k, t.count);
    Put32(loc + 34 + 10 * k, t.offset);
  }
  // The gap just written ends with the sentinel that opens the trailer, so 16 bytes back from here
  // is where that sentinel starts.
  Put32(closing + 132, fr.pos - 16);
  // Has to come after all the fields before it are in place; it covers the first 136 bytes, and
  // the sentinel behind it is not counted.
  Put16(closing + 136, KDW_DwgCrc(closing, 136));
  KDW_R12ClosingSentinel(KDW_R12_SEC_TRAILER, closing + 138);
  fr.f.WriteBlock(closing, sizeof closing);
  fr.pos += 154;
  // The second pass starts here, with all addresses known. Both calls still need the drawing to be
  // attached to the open file, so flushing, closing and detaching come after them.
  ok &= d.GetHeader()->FinishDwg(fr.info, blocksSize, image.data());
  ok &= blocks->RewriteDwgBlocks(fr.info);
  ok &= fr.f.FlushWrite();
  fr.f.CloseFile();
  d.SetDrawingFile(nullptr);
  return ok;
}

Bytes FileBytes(const TempFolder& t, const std::string& name) {
  std::string s = t.Get(name);
  return Bytes(s.begin(), s.end());
}

// Flags of 0x80 mark a deleted record. Such a layer keeps its place in the table, so the indices
// of the others don't shift, but its DWG record is emptied and the DXF table leaves it out.
CDB_LAYER_TBL_type Layer(const char* name, int16_t color, int16_t ltype, unsigned char flags = 0) {
  CDB_LAYER_TBL_type l{};
  l.name = const_cast<char*>(name);
  l.color = color;
  l.ltype = ltype;
  l.flags = flags;
  return l;
}

TEST(R12DwgHeader, FinalPassAndTheActiveViewport) {
  Drawing w;
  TempFolder t;
  CDB_VPORT_TBL_type vp{};
  // Written in lower case while another test uses capitals: the header must find the active
  // viewport either way, and take its view fields from that record instead of from its own values.
  vp.name = const_cast<char*>("*active");
  vp.view_center[0] = 12.5;
  vp.view_height = 40;
  vp.aspect = 1.5;
  vp.snap_angle = 30;
  vp.circle_zoom = 100;
  vp.ucs_icon = 3;
  w.Add(KDW_R12_VPORT, vp);
  ASSERT_EQ(WriteDwgFile(w.d, t.Windows("a.dwg"), {}, {}), 1);
  Bytes im = Slice(FileBytes(t, "a.dwg"), 0, kR12HeaderBlockSize);
  EXPECT_EQ(Slice(im, 40, 4), (Bytes{0, 0, 0, 0x80}));
  // The CRC covers all bytes before itself, so it can only be right after the section table has
  // been filled in. In the first pass these two bytes were still zero.
  EXPECT_EQ(U16(im, 1725), KDW_DwgCrc(im.data(), 1725));
  EXPECT_EQ(D(im, 200), 12.5);
  EXPECT_EQ(D(im, 224), 40.0);
  EXPECT_EQ(D(im, 348), 1.5);
  // 30 degrees in the viewport become radians in the header. The conversion may round differently
  // from kPi / 6, hence a comparison with a tolerance.
  EXPECT_NEAR(D(im, 266), kPi / 6, 1e-15);
  EXPECT_EQ(S(im, 791), 100);
  EXPECT_EQ(S(im, 1294), 3);
  // The entities section starts right behind the header and the sentinel;
  // the VPORT descriptor: size 253, one record.
  EXPECT_EQ(S(im, 20), kR12HeaderBlockSize + 16);
  EXPECT_EQ(S(im, 1280), 253);
  EXPECT_EQ(S(im, 1282), 1);
}

// Every variable set by name, written, read back by the library's reader.
TEST(R12DwgHeader, EveryVariableReadsBack) {
  struct Name {
    const char* name;
    short kind;
  };
  // The 152 names of the setter, with the kinds they answer.
  const Name names[] = {
      {"acadver", 7},     {"angbase", 4},    {"angdir", 2},    {"attdia", 2},     {"attmode", 2},     {"attreq", 2},
      {"aunits", 2},      {"auprec", 2},     {"axismode", 2},  {"axisunit", 5},   {"blipmode", 2},    {"cecolor", 2},
      {"celtype", 2},     {"chamfera", 4},   {"chamferb", 4},  {"clayer", 2},     {"coords", 2},      {"dimalt", 2},
      {"dimaltd", 2},     {"dimaltf", 4},    {"dimapost", 7},  {"dimaso", 2},     {"dimasz", 4},      {"dimblk", 7},
      {"dimblk1", 7},     {"dimblk2", 7},    {"dimcen", 4},    {"dimclrd", 2},    {"dimclre", 2},     {"dimclrt", 2},
      {"dimdle", 4},      {"dimdli", 4},     {"dimexe", 4},    {"dimexo", 4},     {"dimgap", 4},      {"dimlfac", 4},
      {"dimlim", 2},      {"dimpost", 7},    {"dimrnd", 4},    {"dimsah", 2},     {"dimscale", 4},    {"dimse1", 2},
      {"dimse2", 2},      {"dimsho", 2},     {"dimsoxd", 2},   {"dimstyle", 2},   {"dimtad", 2},      {"dimtfac", 4},
      {"dimtih", 2},      {"dimtix", 2},     {"dimtm", 4},     {"dimtofl", 2},    {"dimtoh", 2},      {"dimtol", 2},
      {"dimtp", 4},       {"dimtsz", 4},     {"dimtvp", 4},    {"dimtxt", 4},     {"dimzin", 2},      {"dragmode", 2},
      {"dwgcodepage", 7}, {"elevation", 4},  {"extmax", 6},    {"extmin", 6},     {"fastzoom", 2},    {"filletrad", 4},
      {"fillmode", 2},    {"gridmode", 2},   {"gridunit", 5},  {"handling", 2},   {"handseed", 7},    {"insbase", 6},
      {"limcheck", 2},    {"limmax", 5},     {"limmin", 5},    {"ltscale", 4},    {"lunits", 2},      {"luprec", 2},
      {"maxactvp", 2},    {"menu", 7},       {"mirrtext", 2},  {"orthomode", 2},  {"osmode", 2},      {"pdmode", 2},
      {"pdsize", 4},      {"pelevation", 4}, {"pextmax", 6},   {"pextmin", 6},    {"plimcheck", 2},   {"plimmax", 5},
      {"plimmin", 5},     {"plinegen", 2},   {"plinewid", 4},  {"psltscale", 2},  {"pucsname", 2},    {"pucsorg", 6},
      {"pucsxdir", 6},    {"pucsydir", 6},   {"qtextmode", 2}, {"regenmode", 2},  {"shadedge", 2},    {"shadedif", 2},
      {"sketchinc", 4},   {"skpoly", 2},     {"snapang", 4},   {"snapbase", 5},   {"snapisopair", 2}, {"snapmode", 2},
      {"snapstyle", 2},   {"snapunit", 5},   {"splframe", 2},  {"splinesegs", 2}, {"splinetype", 2},  {"surftab1", 2},
      {"surftab2", 2},    {"surftype", 2},   {"surfu", 2},     {"surfv", 2},      {"tdcreate", 4},    {"tdindwg", 4},
      {"tdupdate", 4},    {"tdusrtimer", 4}, {"textsize", 4},  {"textstyle", 2},  {"thickness", 4},   {"tilemode", 2},
      {"tracewid", 4},    {"ucsname", 2},    {"ucsorg", 6},    {"ucsxdir", 6},    {"ucsydir", 6},     {"unitmode", 2},
      {"userivar1", 2},   {"userivar2", 2},  {"userivar3", 2}, {"userivar4", 2},  {"userivar5", 2},   {"userrvar1", 2},
      {"userrvar2", 2},   {"userrvar3", 2},  {"userrvar4", 2}, {"userrvar5", 2},  {"usrtimer", 2},    {"viewctr", 5},
      {"viewdir", 6},     {"viewsize", 4},   {"visretain", 2}, {"treedepth", 2},  {"worldview", 2},   {"flatland", 2},
      {"cvport", 2},      {"pinsbase", 6}};
  // The loops below run to a literal 152, so a name added to or removed from the list has to be
  // caught here before they read past its end or skip one.
  ASSERT_EQ(sizeof names / sizeof names[0], 152u);
  Drawing w;
  TempFolder t;
  // Distinct values; shorts small enough for the one-byte dimension switches.
  auto valueOf = [](int i, short kind, const char* name, CDB_VAR_VALUE_type* v) {
    std::memset(v, 0, sizeof *v);
    switch (kind) {
      // Runs from 1 to 100 and starts over, so it fits a signed byte and is never 0, which a
      // variable that was not stored could also give: name 151 gets 1 + 51 = 52.
      case 2: v->shortval = int16_t(1 + i % 100); break;
      // Halves and the quarters used for points are exact in binary, so the values read back can
      // be compared for equality without a tolerance.
      case 4: v->realval = 0.5 + i; break;
      case 5:
      case 6:
        for (int k = 0; k < 3; ++k) v->point3d[k] = i + 0.25 * (k + 1);
        break;
      case 7:
        std::strcpy(v->text, std::strcmp(name, "handseed") == 0      ? "2AF"
                             : std::strcmp(name, "dwgcodepage") == 0 ? "dos932"
                             : std::strcmp(name, "acadver") == 0     ? "AC1009"
                                                                     : name);
        break;
    }
    // Kind 5 is a point in the plane. Its third coordinate is cleared, and the comparison further
    // down looks at 16 bytes for it against 24 for kind 6.
    if (kind == 5) v->point3d[2] = 0;
  };
  CDB_VAR_VALUE_type v;
  for (int i = 0; i < 152; ++i) {
    SCOPED_TRACE(names[i].name);
    valueOf(i, names[i].kind, names[i].name, &v);
    // The setter answers the kind of value it took, so this also holds the kinds in the list
    // against the setter's own.
    EXPECT_EQ(w.h().SetVariableValue(names[i].name, &v), names[i].kind);
  }
  // A long menu name crosses from the first slot into the second.
  std::strcpy(v.text, "C:\\ACAD\\SUPPORT\\ACADMENU");
  w.h().SetVariableValue("menu", &v);
  ASSERT_EQ(WriteDwgFile(w.d, t.Windows("vars.dwg"), {}, {}), 1);

  NoControlFile nc;
  CR12Drawing back(nullptr, 0);
  ASSERT_EQ(back.OpenDWG(t.Windows("vars.dwg").c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(back.LoadDWG(), 1);
  for (int i = 0; i < 152; ++i) {
    SCOPED_TRACE(names[i].name);
    CDB_VAR_VALUE_type want, got;
    valueOf(i, names[i].kind, names[i].name, &want);
    // The loop that set the variables gave menu its own name, which the long path then replaced,
    // so the expected text has to be replaced here too.
    if (std::strcmp(names[i].name, "menu") == 0) std::strcpy(want.text, "C:\\ACAD\\SUPPORT\\ACADMENU");
    std::string name = names[i].name;
    // Asserted, because the kind decides which member of got is read next. The name is a
    // changeable copy since this call takes a char pointer.
    ASSERT_EQ(back.GetVariableValue(&name[0], &got), names[i].kind);
    switch (names[i].kind) {
      case 2: EXPECT_EQ(got.shortval, want.shortval); break;
      case 4: EXPECT_EQ(got.realval, want.realval); break;
      case 5: EXPECT_EQ(0, std::memcmp(got.point2d, want.point2d, 16)); break;
      case 6: EXPECT_EQ(0, std::memcmp(got.point3d, want.point3d, 24)); break;
      case 7: EXPECT_STREQ(got.text, want.text); break;
    }
  }
  back.CloseDWGFile();
}

TEST(R12HeaderByName, NamesAndTexts) {
  Drawing w;
  CDB_VAR_VALUE_type v;
  std::strcpy(v.text, "AC1009");
  // Capitals in the name make no difference. The answer is the kind, 7 for a text, while 0 is kept
  // for a name that is not known.
  EXPECT_EQ(w.h().SetVariableValue("AcadVer", &v), 7);
  EXPECT_STREQ(w.r().acadver, "AC1009");
  // The record holds texts such as menu by pointer, so this copy and the memcmp below see their
  // addresses, not their characters. That is why a text is compared by its content once more after
  // the loop.
  const CDB_HEADER_type before = w.r();
  std::strcpy(v.text, "XX");
  v.shortval = 9;
  // Near misses: the DXF form with its dollar sign, a mere beginning of a name, a trailing space,
  // an empty name, and the shorter spellings of userivar1 and userrvar1. Each must answer 0 and
  // leave the header as it was.
  for (const char* name : {"$ACADVER", "acad", "useri1", "acadver ", "", "userr1"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(w.h().SetVariableValue(name, &v), 0);
    EXPECT_EQ(0, std::memcmp(&before, &w.r(), sizeof before));
  }
  EXPECT_STREQ(w.r().acadver, "AC1009");
  v.shortval = 7;
  EXPECT_EQ(w.h().SetVariableValue("userrvar2", &v), 2);
  // The variable is set through the short member, and reported as kind 2, but the header keeps it
  // as a real: 7 becomes 7.0.
  EXPECT_EQ(w.r().userrvar2, 7.0);
  // Texts are cut to their buffers, never inside a double-byte character.
  std::strcpy(v.text, "AC1009TOOLONG");
  w.h().SetVariableValue("ACADVER", &v);
  EXPECT_STREQ(w.r().acadver, "AC1009");
  std::string menu(58, 'm');
  menu += "\x83\x41";  // a double-byte character over the 59th and 60th bytes
  std::strcpy(v.text, menu.c_str());
  w.h().SetVariableValue("menu", &v);
  // 58 and not 59: keeping one more byte would leave the first half of the double-byte character
  // at the end of the text.
  EXPECT_EQ(std::strlen(w.r().menu), 58u);

  // The drawing's operation answers 1 for any name, with its error at 0.
  v.realval = 0.18;
  std::string dimasz = "DIMASZ", none = "nosuch";
  // An old error is planted so that the next call shows it being cleared. An unknown name
  // afterwards sets -410 and answers 0.
  w.d.SetError(-421);
  EXPECT_EQ(w.d.SetVariableValue(&dimasz[0], &v), 1);
  EXPECT_EQ(w.r().dimasz, 0.18);
  EXPECT_EQ(w.d.GetError(), 0);
  EXPECT_EQ(w.d.SetVariableValue(&none[0], &v), 0);
  EXPECT_EQ(w.d.GetError(), -410);

  // Set-all: every member, the texts into the own buffers, null texts kept.
  CDB_HEADER_type all = w.r();
  // The header's text buffers must survive set-all. Copying the whole struct would put null in
  // place of this address and take over the caller's code page string, which the checks below rule
  // out.
  char* ownMenu = w.r().menu;
  all.ltscale = 3.5;
  all.menu = nullptr;
  std::string page = "mac-roman";
  all.dwgcodepage = &page[0];
  EXPECT_EQ(w.d.SetAllVariables(&all), 0);
  EXPECT_EQ(w.r().ltscale, 3.5);
  EXPECT_EQ(w.r().menu, ownMenu);
  EXPECT_EQ(std::strlen(w.r().menu), 58u);
  EXPECT_NE(w.r().dwgcodepage, &page[0]);
  EXPECT_STREQ(w.r().dwgcodepage, "mac-roman");
}

// ---------------------------------------------------------------- DWG tables

Bytes RecordBytes(CR12TableRecord* r) {
  // The record's own size gives the buffer, which BuildDwgRecord fills completely; in the layouts
  // checked here the last two bytes are the CRC over the rest.
  Bytes b(size_t(r->DwgRecordSize()));
  r->BuildDwgRecord(b.data());
  return b;
}

TEST(R12DwgTables, RecordLayouts) {
  Drawing w;
  const int sizes[10] = {45, 41, 198, 191, 153, 109, 253, 37, 324, 43};
  for (int k = 0; k < 10; ++k) {
    // These records are never added to a table, so the smart pointer frees them. Records made
    // through Add must not be held this way.
    std::unique_ptr<CR12TableRecord> r(KDW_NewR12Record(&w.d, k));
    EXPECT_EQ(r->DwgRecordSize(), sizes[k]) << k;
    EXPECT_EQ(w.d.GetTable(k)->DwgRecordSize(), sizes[k]);
  }
  Bytes b = RecordBytes(w.Add(KDW_R12_LAYER, Layer("WALL", 3, 1)));
  EXPECT_EQ(Slice(b, 0, 6), (Bytes{0, 'W', 'A', 'L', 'L', 0}));
  // A layer is a flag byte, a 32-byte name field from 1, the word FF FF at 33, colour and line
  // type from 35, and the CRC at 39.
  EXPECT_EQ(Slice(b, 33, 6), (Bytes{0xFF, 0xFF, 3, 0, 1, 0}));
  EXPECT_EQ(U16(b, 39), KDW_DwgCrc(b.data(), 39));
  b = RecordBytes(w.Add(KDW_R12_LAYER, Layer("GONE", 3, 1, 0x80)));
  // A deleted record keeps only its flag byte; name, colour and line type are written as zeros and
  // the CRC is made over those zeros. The expected record is built by hand so that every byte is
  // compared.
  Bytes del(41, 0);
  del[0] = 0x80;
  const uint16_t crc = KDW_DwgCrc(del.data(), 39);
  del[39] = uint8_t(crc);
  del[40] = uint8_t(crc >> 8);
  EXPECT_EQ(b, del);
  // A long name: the record keeps 31 characters (its buffer's capacity).
  b = RecordBytes(w.Add(KDW_R12_LAYER, Layer("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD", 1, 0)));
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 33), std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234") + '\0');

  CDB_LTYPE_TBL_type lt{};
  // Fourteen values, though the file has room for twelve, so that the later count of 14 still
  // describes an array that really exists.
  double dashes[14] = {0.5, -0.25, 0.1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9};
  lt.name = const_cast<char*>("DASH3");
  lt.dashes = dashes;
  lt.dash_count = 3;
  lt.alignment = 65;
  b = RecordBytes(w.Add(KDW_R12_LTYPE, lt));
  EXPECT_EQ(b[83], 65);
  EXPECT_EQ(b[84], 3);
  EXPECT_EQ(D(b, 93 + 16), 0.1);
  // The source has ones from index 3 on, so these zeros show that dashes past the count are not
  // copied.
  for (int i = 3; i < 12; ++i) EXPECT_EQ(D(b, 93 + 8 * size_t(i)), 0.0) << i;
  lt.dash_count = 14;  // more than the record holds: twelve
  b = RecordBytes(w.Add(KDW_R12_LTYPE, lt));
  EXPECT_EQ(b[84], 12);
  // The twelfth dash at 93 + 11 * 8 = 181 is the last one kept; it ends at 189, where the CRC
  // begins.
  EXPECT_EQ(D(b, 93 + 88), 1.0);
  EXPECT_EQ(U16(b, 189), KDW_DwgCrc(b.data(), 189));

  CDB_STYLE_TBL_type st{};
  st.name = const_cast<char*>("NOTE");
  st.oblique = 15;
  st.width_factor = 0.8;
  std::string font = "romans.shx";
  st.font_file = &font[0];
  b = RecordBytes(w.Add(KDW_R12_STYLE, st));
  EXPECT_EQ(D(b, 51), 0.2617993877991494);
  EXPECT_EQ(D(b, 43), 0.8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[68])), "romans.shx");

  CDB_VIEW_TBL_type vw{};
  vw.name = const_cast<char*>("V");
  b = RecordBytes(w.Add(KDW_R12_VIEW, vw));
  EXPECT_EQ(Slice(b, 91, 2), (Bytes{0x0F, 0x0F}));

  CDB_UCS_TBL_type u{};
  u.name = const_cast<char*>("U");
  u.origin[2] = 3;
  b = RecordBytes(w.Add(KDW_R12_UCS, u));
  EXPECT_EQ(Slice(b, 33, 2), (Bytes{0, 0}));
  EXPECT_EQ(D(b, 51), 3.0);

  // A text cut to its field never ends inside a double-byte character.
  std::string sj(31, 'a');
  sj += "\x88\x9F";
  b = RecordBytes(w.Add(KDW_R12_LAYER, Layer(sj.c_str(), 1, 0)));
  // The name field has bytes 1 to 32 of the record. 31 letters fill it up to 31, so the first half
  // of the double-byte character would land in the last byte; a zero must stand there instead.
  EXPECT_EQ(b[32], 0);
  EXPECT_EQ(b[31], 'a');

  CR12Table* layers = w.d.GetTable(KDW_R12_LAYER);
  std::unique_ptr<CR12TableRecord> star(KDW_NewR12Record(&w.d, KDW_R12_LAYER));
  CDB_LAYER_TBL_type sl = Layer("*X", 1, 0);
  star->CopyIn(&sl);
  w.Add(KDW_R12_LAYER, Layer("*X", 1, 0));
  // Names that begin with a star are never duplicates, even with the same name in the table. WALL,
  // which was added earlier in this test, is found as one.
  EXPECT_EQ(layers->IsDuplicateName(star.get()), 0);
  CDB_LAYER_TBL_type wall = Layer("WALL", 1, 0);
  star->CopyIn(&wall);
  EXPECT_EQ(layers->IsDuplicateName(star.get()), 1);
  // Without a file the section stops at its first record and says so.
  KDW_R12SectionInfo info;
  int32_t pos = 500;
  // The offset is entered before any record is tried, and the count goes up only with records
  // written. So the failed section leaves a start of 500, a count of 0 and the position where it
  // was.
  EXPECT_EQ(layers->WriteDwgSection(&info, &pos), 0);
  EXPECT_EQ(pos, 500);
  EXPECT_EQ(info.tables[KDW_R12_LAYER].offset, 500);
  EXPECT_EQ(info.tables[KDW_R12_LAYER].count, 0);
  CR12TableRecord* replacement = KDW_NewR12Record(&w.d, KDW_R12_LAYER);
  // Count() itself is one past the last index and is refused. A refused record still belongs to
  // the caller, which is why the same pointer can be offered again for index 0; once accepted, it
  // is the table's.
  EXPECT_EQ(layers->ReplaceRecord(int16_t(layers->Count()), replacement), 0);
  EXPECT_EQ(layers->ReplaceRecord(0, replacement), 1);
}

TEST(R12DwgTables, SectionsBlocksAndViewportHeadersReadBack) {
  Drawing w;
  TempFolder t;
  w.Add(KDW_R12_LAYER, Layer("0", 7, 0));
  w.Add(KDW_R12_LAYER, Layer("WALL", 3, 1));
  w.Add(KDW_R12_LAYER, Layer("GONE", 3, 1, 0x80));
  CDB_LTYPE_TBL_type lt{};
  double dashes[3] = {0.5, -0.25, 0.1};
  lt.name = const_cast<char*>("DASH3");
  lt.description = const_cast<char*>("__ . __");
  lt.dashes = dashes;
  lt.dash_count = 3;
  lt.alignment = 65;
  lt.pattern_length = 0.85;
  w.Add(KDW_R12_LTYPE, lt);
  CDB_STYLE_TBL_type st{};
  st.name = const_cast<char*>("NOTE");
  st.oblique = 15;
  st.height = 2.5;
  st.width_factor = 0.8;
  st.last_height = 2.5;
  w.Add(KDW_R12_STYLE, st);
  CDB_VIEW_TBL_type vw{};
  vw.name = const_cast<char*>("PLAN");
  vw.view_height = 10;
  vw.twist = 45;
  vw.view_dir[2] = 1;
  w.Add(KDW_R12_VIEW, vw);
  CDB_UCS_TBL_type u{};
  u.name = const_cast<char*>("TILT");
  u.origin[0] = 1;
  u.x_axis[1] = 1;
  u.y_axis[0] = -1;
  w.Add(KDW_R12_UCS, u);
  CDB_VPORT_TBL_type vp{};
  vp.name = const_cast<char*>("*ACTIVE");
  vp.upper_right[0] = vp.upper_right[1] = 1;
  vp.view_height = 9;
  vp.aspect = 1.25;
  vp.snap_angle = 30;
  vp.twist = 10;
  vp.circle_zoom = 100;
  w.Add(KDW_R12_VPORT, vp);
  CDB_APPID_TBL_type ap{};
  ap.name = const_cast<char*>("TEKUMA");
  w.Add(KDW_R12_APPID, ap);
  CDB_DIMSTYLE_TBL_type ds{};
  ds.name = const_cast<char*>("ARCH");
  ds.dimscale = 50;
  ds.dimtad = 1;
  ds.dimgap = 0.09;
  ds.dimclrt = 3;
  ds.dimblk = const_cast<char*>("DOT");
  w.Add(KDW_R12_DIMSTYLE, ds);
  CDB_BLOCK_TBL bl{};
  bl.name = const_cast<char*>("DOOR");
  w.Add(KDW_R12_BLOCK, bl);
  CDB_ENTITY vpe = Base(CDB_VIEWPORT);
  vpe.viewport.vport.status = 2;
  vpe.viewport.vport.id = 5;
  CDB_ENTITY line = Base(CDB_LINE);
  // The line comes before the viewport on purpose: its 42 bytes put the VIEWPORT's record at a
  // position other than the section's start, and the viewport header has to point to it.
  ASSERT_EQ(WriteDwgFile(w.d, t.Windows("tables.dwg"), {line, vpe}, {line}), 1);
  Bytes file = FileBytes(t, "tables.dwg");

  // The block's offset from the blocks start (the first block: 0), top byte
  // 0x40, after the second pass.
  const size_t blockAt = size_t(uint32_t(file[44 + 6] | file[44 + 7] << 8 | file[44 + 8] << 16));
  // The address sits behind the flag byte, the 32-byte name and a word, at 35. Three zero bytes
  // are the offset of the first block, and 0x40 marks the highest byte.
  EXPECT_EQ(Slice(file, blockAt + 35, 4), (Bytes{0, 0, 0, 0x40}));
  // Two viewport headers: the leading one, then the VIEWPORT's.
  const size_t vxAt = size_t(uint32_t(file[1695 + 6] | file[1695 + 7] << 8 | file[1695 + 8] << 16));
  // The header keeps a table's record size first, its count two bytes on and its offset six bytes
  // on; the same layout serves the block table at 44.
  EXPECT_EQ(S(file, 1695), 43);
  EXPECT_EQ(S(file, 1697), 2);
  EXPECT_EQ(file[vxAt], 0);
  EXPECT_EQ(Slice(file, vxAt + 35, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(file[vxAt + 43], 1);
  EXPECT_EQ(file[vxAt + 44], '5');                                    // named by the id
  EXPECT_EQ(S(file, vxAt + 43 + 39), 2);                              // the status the reader numbers it by
  EXPECT_EQ(S(file, vxAt + 43 + 35), kR12HeaderBlockSize + 16 + 42);  // the VIEWPORT's record
  // An empty table: count 0, its size, the offset where it would start.
  EXPECT_EQ(S(file, 1298 + 2), 1);
  EXPECT_EQ(S(file, 1007), 109);

  NoControlFile nc;
  CR12Drawing back(nullptr, 0);
  ASSERT_EQ(back.OpenDWG(t.Windows("tables.dwg").c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(back.LoadDWG(), 1);
  // Each record read back writes the same bytes again.
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    CR12Table* a = w.d.GetTable(k);
    CR12Table* b = back.GetTable(k);
    ASSERT_EQ(b->Count(), a->Count());
    for (int i = 0; i < a->Count(); ++i)
      EXPECT_EQ(RecordBytes(b->GetAt(int16_t(i))), RecordBytes(a->GetAt(int16_t(i)))) << i;
  }
  back.CloseDWGFile();

  // The skip ends the test, so it stands after all the checks that don't need Python. Only the
  // outside check of the file is lost where there is none.
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  int rc = -1;
  std::string out = r12test::RunScript("exchange/r12/tests/check_dwg.py", t.Linux("tables.dwg"), &rc);
  EXPECT_EQ(rc, 0) << out;
}

// A record of every type, written in a whole file and read back by the
// library's DWG reader, writes the same record again (angles, which the
// reader turns into degrees, within rounding).
TEST(R12DwgEntity, EveryTypeReadsBack) {
  Drawing w;
  TempFolder t;
  w.Add(KDW_R12_LAYER, Layer("0", 7, 0));
  w.Add(KDW_R12_LAYER, Layer("WALL", 3, 0));
  CDB_LTYPE_TBL_type lt{};
  lt.name = const_cast<char*>("CONTINUOUS");
  w.Add(KDW_R12_LTYPE, lt);
  CDB_BLOCK_TBL bl{};
  bl.name = const_cast<char*>("DOOR");
  w.Add(KDW_R12_BLOCK, bl);
  std::string hello = "Hello", tag = "TAG", value = "12", prompt = "Number?", dimText = "<>";
  unsigned char eed[4] = {1, 0, 0, 2};  // an application and an open brace
  std::vector<CDB_ENTITY> all;
  CDB_ENTITY e = Base(CDB_LINE);
  e.line.start[2] = 1;
  e.line.end[0] = 3;
  e.common.handle = const_cast<char*>("ABC");
  e.common.color = 1;
  e.common.ltype = -2;
  e.common.thickness = 2;
  e.common.layer = 1;
  all.push_back(e);
  e = Base(CDB_POINT);
  e.point.point[0] = 4;
  e.point.xaxis_angle = 30;
  e.common.extrusion[0] = 1;
  e.common.extrusion[2] = 0;
  all.push_back(e);
  e = Base(CDB_CIRCLE);
  // Elevation and centre z are given the same value, the form in which the encoder keeps z in the
  // elevation field alone.
  e.common.elevation = 5;
  e.circle.center[2] = 5;
  e.circle.radius = 2;
  e.common.eed = eed;
  e.common.eed_size = 4;
  all.push_back(e);
  e = Base(CDB_TEXT);
  e.text.value = &hello[0];
  e.text.height = 2.5;
  e.text.halign = 1;
  e.text.align_point[0] = 7;
  e.text.width_factor = 0.8;
  all.push_back(e);
  e = Base(CDB_ARC);
  e.arc.radius = 1;
  e.arc.end_angle = 90;
  all.push_back(e);
  e = Base(CDB_TRACE);
  e.trace.corner2[0] = e.trace.corner3[1] = e.trace.corner4[0] = e.trace.corner4[1] = 1;
  all.push_back(e);
  // Only the type changes: a SOLID is given the corners just filled in through the TRACE's
  // members, which are left as they are.
  e.common.type = CDB_SOLID;
  all.push_back(e);
  e = Base(CDB_INSERT);
  e.insert.attribs_follow = 1;
  e.insert.xscale = 2;
  e.insert.columns = 3;
  e.insert.column_spacing = 1.5;
  all.push_back(e);
  e = Base(CDB_ATTRIB);
  e.attrib.value = &value[0];
  e.attrib.tag = &tag[0];
  e.attrib.height = 1;
  e.attrib.field_length = 5;
  e.attrib.valign = 2;
  e.common.extrusion[2] = -1;
  all.push_back(e);
  all.push_back(Base(CDB_SEQEND));
  e = Base(CDB_ATTDEF);
  e.attdef.value = &value[0];
  e.attdef.prompt = &prompt[0];
  e.attdef.tag = &tag[0];
  e.attdef.flags = 8;
  e.attdef.generation = 2;
  all.push_back(e);
  e = Base(CDB_POLYLINE);
  e.polyline.vertices_follow = 1;
  e.polyline.flags = 1;
  e.polyline.start_width = 0.5;
  e.polyline.mdensity = 4;
  all.push_back(e);
  e = Base(CDB_VERTEX);
  e.vertex.point[0] = 1;
  e.vertex.bulge = 0.5;
  e.vertex.end_width = 2;
  all.push_back(e);
  e = Base(CDB_VERTEX);
  e.vertex.flags = 128;
  e.vertex.face1 = 1;
  e.vertex.face2 = -2;
  // The third face index stays 0 between others that are set, so the reader has to go by the
  // option bits and not by a count of indices.
  e.vertex.face4 = 4;
  all.push_back(e);
  all.push_back(Base(CDB_SEQEND));
  e = Base(CDB_3DFACE);
  e.face3d.corner2[0] = 1;
  e.face3d.corner4[2] = 6;
  e.face3d.invisible_edges = 3;
  all.push_back(e);
  e = Base(CDB_DIMENSION);
  e.dimension.text = &dimText[0];
  e.dimension.def_point[2] = 1;
  e.dimension.def_point2[0] = 2;
  e.dimension.def_point5[0] = 1;
  e.dimension.def_point5[1] = 2;
  e.dimension.dimtype = 1;
  e.dimension.leader_length = 4;
  e.dimension.dimstyle = 0;  // the reader gives 0 to a record without one
  all.push_back(e);
  e = Base(CDB_VIEWPORT);
  e.viewport.center[0] = 5;
  e.viewport.width = 10;
  e.viewport.height = 7;
  e.viewport.vport.id = 2;
  e.viewport.vport.view_height = 9;
  e.viewport.vport.view_dir[2] = 1;
  e.viewport.vport.circle_zoom = 100;
  std::memcpy(e.viewport.app_text, "MVIEW", 5);
  e.viewport.eed_version = 16;
  int16_t frozen[1] = {1};
  e.viewport.frozen_layers = frozen;
  e.viewport.frozen_count = 1;
  e.common.paperspace = 1;
  all.push_back(e);
  // Older files' 3D line: read as a LINE's fields and written back as it was.
  e = Base(CDB_3DLINE);
  // The type is 3DLINE but the points are filled in through the LINE's members, the fields the two
  // types have in common here.
  e.line.start[0] = 2;
  e.line.end[2] = 7;
  e.common.color = 4;
  all.push_back(e);
  ASSERT_EQ(WriteDwgFile(w.d, t.Windows("all.dwg"), all, {all[0]}), 1);

  if (r12test::HavePython()) {
    int rc = -1;
    std::string out = r12test::RunScript("exchange/r12/tests/check_dwg.py", t.Linux("all.dwg"), &rc);
    EXPECT_EQ(rc, 0) << out;
    // The checker notices one changed byte of a record.
    std::string bad = t.Get("all.dwg");
    // Flipping one bit of byte 12 of the first record is sure to change it. The record starts
    // after the header and a sentinel, at 1727 + 16 = 1743, which is the address the checker has
    // to name.
    bad[size_t(kR12HeaderBlockSize) + 16 + 12] ^= 0x10;
    t.Put("bad.dwg", bad);
    out = r12test::RunScript("exchange/r12/tests/check_dwg.py", t.Linux("bad.dwg"), &rc);
    EXPECT_NE(rc, 0);
    EXPECT_NE(out.find("entities: record CRC at 1743"), std::string::npos) << out;
  }

  NoControlFile nc;
  CR12Drawing back(nullptr, 0);
  ASSERT_EQ(back.OpenDWG(t.Windows("all.dwg").c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(back.LoadDWG(), 1);
  int32_t id = back.FirstEntity(-1);
  if (id == KDW_NO_ENTITY) GTEST_SKIP() << "this build has no DWG entity reader";
  // Angles leave the comparison of the bytes and are compared on their own.
  auto angles = [](CDB_ENTITY& r) {
    // Reads the angles into a list and sets them to zero in the record. Degrees turned into
    // radians and back may differ in the last bit, which would fail a comparison of bytes. The
    // point and the arc are enough, as the angles of the other records in this test are zero.
    std::vector<double> a;
    auto take = [&](double& x) {
      a.push_back(x);
      x = 0;
    };
    if (r.common.type == CDB_POINT) take(r.point.xaxis_angle);
    if (r.common.type == CDB_ARC) take(r.arc.start_angle), take(r.arc.end_angle);
    return a;
  };
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_GE(id, 0);
    CDB_ENTITY got;
    std::memset(static_cast<void*>(&got), 0, sizeof got);
    ASSERT_EQ(back.GetCurrentEntity(&got), id);
    // A copy of the struct only: its texts are still those of the original, so it must not be
    // freed, and clearing its angles leaves the entry in the list alone.
    CDB_ENTITY want = all[i];
    ASSERT_EQ(got.common.type, want.common.type);
    std::vector<double> wa = angles(want), ga = angles(got);
    ASSERT_EQ(ga.size(), wa.size());
    for (size_t k = 0; k < wa.size(); ++k) EXPECT_NEAR(ga[k], wa[k], 1e-9);
    // Both sides are encoded with an owner address of 0, so the place a SEQEND pointed to in the
    // file does not enter the comparison.
    EXPECT_EQ(Encode(got), Encode(want));
    // The copied texts are the caller's; handle and extended data the object's.
    got.common.handle = nullptr;
    got.common.eed = nullptr;
    KDW_R12FreeRecordCopies(&got);
    id = back.NextEntity();
  }
  // The reader closes the section's list with an ENDBLK of its own.
  if (id >= 0) {
    CDB_ENTITY end;
    ASSERT_EQ(back.GetCurrentEntity(&end), id);
    EXPECT_EQ(end.common.type, CDB_ENDBLK);
    id = back.NextEntity();
  }
  // Anything the reader made beyond the records written and the one ENDBLK would show here as a
  // further id.
  EXPECT_EQ(id, KDW_NO_ENTITY);
  back.CloseDWGFile();
}

// ---------------------------------------------------------------- DXF

// What a writer puts into a DXF file of the drawing's form.
template <class Fn>
std::string DxfOf(CR12Drawing& d, bool binary, Fn write, int* result = nullptr) {
  // Each call writes into a folder and file of its own, so outputs never mix. The drawing is put
  // back to text form with no file at the end, which the checks for a missing output depend on.
  TempFolder t;
  CDrawingFile f;
  EXPECT_EQ(f.Create(t.Windows("o.dxf").c_str()), 1);
  d.SetDrawingFile(&f);
  d.SetBinaryDxf(binary);
  const int r = write();
  if (result) *result = r;
  f.FlushWrite();
  f.CloseFile();
  d.SetDrawingFile(nullptr);
  d.SetBinaryDxf(0);
  return t.Get("o.dxf");
}

// The value line that follows the group 9 of a variable in text DXF.
std::string ValueOf(const std::string& dxf, const std::string& var, int line = 1) {
  // The line breaks on both sides make the match a whole line: $UCSNAME is not found inside
  // $PUCSNAME. The very first variable has a line before it as well, its group code 9.
  size_t at = dxf.find("\r\n" + var + "\r\n");
  if (at == std::string::npos) return "<none>";
  at += var.size() + 4;
  // After the name the position is at a group code line. Skipping 2 * line - 1 lines reaches the
  // wanted value: one line for the first value, three (code, value, code) for the second.
  for (int i = 0; i < 2 * line - 1; ++i) at = dxf.find("\r\n", at) + 2;
  return dxf.substr(at, dxf.find("\r\n", at) - at);
}

TEST(R12DxfHeader, SectionContents) {
  Drawing w;
  CDB_VAR_VALUE_type v;
  std::strcpy(v.text, "AC1009");
  w.h().SetVariableValue("acadver", &v);
  std::strcpy(v.text, "mac-roman");
  w.h().SetVariableValue("dwgcodepage", &v);
  std::strcpy(v.text, "2F");
  w.h().SetVariableValue("handseed", &v);
  v.shortval = 7;
  w.h().SetVariableValue("userrvar2", &v);
  v.shortval = 1;
  w.h().SetVariableValue("snapmode", &v);
  w.Add(KDW_R12_LAYER, Layer("0", 7, 0));
  w.Add(KDW_R12_LAYER, Layer("GONE", 7, 0, 0x80));
  w.r().celtype = -1;
  w.r().dimstyle = -1;
  w.r().clayer = -1;
  // The indices are chosen to miss in different ways: past the table's end, negative, or into a
  // table with no records. Each must come out as an empty name and not stop the section.
  w.r().textstyle = 40;  // names no record
  w.r().ucsname = -7;
  w.r().pucsname = 1;  // no UCS table records at all
  w.r().cecolor = 256;
  int ok = 0;
  std::string a = DxfOf(
      w.d, false, [&] { return w.h().WriteDxf(); }, &ok);
  EXPECT_EQ(ok, 1);
  const std::string head = "  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n";
  EXPECT_EQ(a.compare(0, head.size(), head), 0) << a.substr(0, 40);
  const std::string tail = "  9\r\n$DWGCODEPAGE\r\n  3\r\nmac-roman\r\n";
  EXPECT_EQ(a.compare(a.size() - tail.size(), tail.size(), tail), 0);
  // Set to 1 above and still not in the section, so having a value is not what decides whether a
  // variable is written.
  EXPECT_EQ(a.find("$SNAPMODE"), std::string::npos);
  size_t vars = 0;
  for (size_t at = a.find("  9\r\n$"); at != std::string::npos; at = a.find("  9\r\n$", at + 1)) ++vars;
  EXPECT_EQ(vars, 136u);
  EXPECT_EQ(ValueOf(a, "$INSBASE", 1), "0.0");
  EXPECT_NE(a.find("$INSBASE\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n  9"), std::string::npos);
  EXPECT_NE(a.find("$LIMMIN\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n  9"), std::string::npos);
  EXPECT_NE(a.find("$ORTHOMODE\r\n 70\r\n     0\r\n"), std::string::npos);
  EXPECT_NE(a.find("$ANGBASE\r\n 50\r\n"), std::string::npos);
  EXPECT_NE(a.find("$CECOLOR\r\n 62\r\n    256\r\n"), std::string::npos);
  // Set by the name userrvar2 with the short 7, written under its DXF name as a real.
  EXPECT_NE(a.find("$USERR2\r\n 40\r\n7.0\r\n"), std::string::npos);
  EXPECT_NE(a.find("$HANDSEED\r\n  5\r\n2F\r\n"), std::string::npos);
  EXPECT_EQ(ValueOf(a, "$CELTYPE"), "BYLAYER");
  EXPECT_EQ(ValueOf(a, "$DIMSTYLE"), "*UNNAMED");
  EXPECT_EQ(ValueOf(a, "$CLAYER"), "");
  EXPECT_EQ(ValueOf(a, "$TEXTSTYLE"), "");
  EXPECT_EQ(ValueOf(a, "$UCSNAME"), "");
  EXPECT_EQ(ValueOf(a, "$PUCSNAME"), "");
  w.r().celtype = -2;
  // Index 1 is the layer GONE, whose 0x80 flag makes it count as missing. Index 0 further down is
  // the live layer whose name happens to be the text 0.
  w.r().clayer = 1;  // a deleted record
  std::string b = DxfOf(w.d, false, [&] { return w.h().WriteDxf(); });
  EXPECT_EQ(ValueOf(b, "$CELTYPE"), "BYBLOCK");
  EXPECT_EQ(ValueOf(b, "$CLAYER"), "");
  w.r().clayer = 0;
  EXPECT_EQ(ValueOf(DxfOf(w.d, false, [&] { return w.h().WriteDxf(); }), "$CLAYER"), "0");
  // Writing twice writes the same seed and leaves it as it was.
  EXPECT_STREQ(w.r().handseed, "2F");

  std::string bin = DxfOf(w.d, true, [&] { return w.h().WriteDxf(); });
  // Code 9 is one byte, and texts end with a zero, so the expected string needs an explicit
  // length. The literal is split after \x01 because the A that follows would otherwise be read as
  // a further hex digit.
  EXPECT_EQ(bin.compare(0, 18,
                        std::string("\x09$ACADVER\0\x01"
                                    "AC1009\0",
                                    18)),
            0);
  const std::string cel = std::string(
      "\x09$CELTYPE\0\x06"
      "BYBLOCK\0",
      18);
  EXPECT_NE(bin.find(cel), std::string::npos);
  // 0x46 is group code 70, one byte in this form, and its number is binary instead of a padded
  // text.
  const std::string ortho = std::string("\x09$ORTHOMODE\0\x46\0\0", 14);
  EXPECT_NE(bin.find(ortho), std::string::npos);

  // No file to write to: the first group fails, and so does the section.
  EXPECT_EQ(w.h().WriteDxf(), 0);
}

// The common groups come from the record given, the object's own or a
// working copy; a planar type leaves its elevation to its points.
TEST(R12DxfEntity, CommonGroupsOfTheRecordGiven) {
  Drawing w;
  w.Add(KDW_R12_LAYER, Layer("WALL", 7, 0));
  CR12EntCircle* circle = new (&w.d) CR12EntCircle(&w.d);
  CDB_ENTITY* c = circle->GetRecord();
  c->common.layer = 0;
  c->common.ltype = -2;
  c->common.color = 3;
  c->common.elevation = 5.0;
  c->common.thickness = -1.0;
  int ok = 0;
  std::string a = DxfOf(
      w.d, false, [&] { return circle->WriteDxfCommon(c); }, &ok);
  EXPECT_EQ(ok, 1);
  // A circle is planar, so its elevation of 5 does not appear as group 38. The layer and line type
  // indices have become names, and the order of the groups is fixed.
  EXPECT_EQ(a, "  8\r\nWALL\r\n  6\r\nBYBLOCK\r\n 62\r\n     3\r\n 39\r\n-1.0\r\n");
  CDB_ENTITY copy;
  // Copies as many bytes as a circle's record has, the common part among them; the rest of copy is
  // not set. That is enough, since only the common groups are written from it.
  std::memcpy(static_cast<void*>(&copy), c, sizeof copy.circle);
  copy.common.type = CDB_LINE;  // not planar: the elevation is group 38
  copy.common.ltype = -1;
  copy.common.color = -1;
  copy.common.thickness = 0.0;
  // By-layer line type and colour and a thickness of 0 are left out altogether. The layer is still
  // looked up through the drawing of the object the call is made on.
  EXPECT_EQ(DxfOf(w.d, false, [&] { return circle->WriteDxfCommon(&copy); }), "  8\r\nWALL\r\n 38\r\n5.0\r\n");
  // Without an output there is nothing to write to.
  EXPECT_EQ(circle->WriteDxfCommon(c), 0);
  delete circle;
}

TEST(R12DxfTables, TableParts) {
  Drawing w;
  w.Add(KDW_R12_LAYER, Layer("0", 7, 0));
  w.Add(KDW_R12_LAYER, Layer("GONE", 1, 0, 0x80));
  w.Add(KDW_R12_LAYER, Layer("WALL", -3, 9));  // off; a line type index naming none
  CDB_LTYPE_TBL_type lt{};
  lt.name = const_cast<char*>("CONT2");
  lt.alignment = 65;
  w.Add(KDW_R12_LTYPE, lt);
  CDB_STYLE_TBL_type st{};
  st.name = const_cast<char*>("NOTE");
  st.oblique = 15;
  st.width_factor = 1;
  w.Add(KDW_R12_STYLE, st);

  // The count of 3 includes the deleted layer, though only two records follow. WALL keeps its
  // negative colour, the sign of a layer that is off, and its line type index 9, which names
  // nothing, becomes CONTINUOUS.
  std::string layers = DxfOf(w.d, false, [&] { return w.d.GetTable(KDW_R12_LAYER)->WriteDxf("LAYER"); });
  EXPECT_EQ(layers,
            "  0\r\nTABLE\r\n  2\r\nLAYER\r\n 70\r\n     3\r\n"
            "  0\r\nLAYER\r\n  2\r\n0\r\n 70\r\n     0\r\n 62\r\n     7\r\n  6\r\nCONT2\r\n"
            "  0\r\nLAYER\r\n  2\r\nWALL\r\n 70\r\n     0\r\n 62\r\n     -3\r\n  6\r\nCONTINUOUS\r\n"
            "  0\r\nENDTAB\r\n");
  EXPECT_EQ(DxfOf(w.d, false, [&] { return w.d.GetTable(KDW_R12_UCS)->WriteDxf("UCS"); }),
            "  0\r\nTABLE\r\n  2\r\nUCS\r\n 70\r\n     0\r\n  0\r\nENDTAB\r\n");
  // Texts left null are written as empty lines, so every group still has its value line and the
  // pairs stay in step.
  EXPECT_EQ(DxfOf(w.d, false, [&] { return w.d.GetTable(KDW_R12_LTYPE)->WriteDxf("LTYPE"); }),
            "  0\r\nTABLE\r\n  2\r\nLTYPE\r\n 70\r\n     1\r\n"
            "  0\r\nLTYPE\r\n  2\r\nCONT2\r\n 70\r\n     0\r\n  3\r\n\r\n 72\r\n    65\r\n 73\r\n     0\r\n"
            " 40\r\n0.0\r\n  0\r\nENDTAB\r\n");
  // The oblique angle stays in degrees here, 15.0, where the DWG record of the same style has
  // radians.
  std::string styles = DxfOf(w.d, false, [&] { return w.d.GetTable(KDW_R12_STYLE)->WriteDxf("STYLE"); });
  EXPECT_NE(styles.find(" 50\r\n15.0\r\n 71\r\n     0\r\n 42\r\n0.0\r\n  3\r\n\r\n  4\r\n\r\n  0\r\nENDTAB"),
            std::string::npos)
      << styles;
  // Without a file the table answers 0 at its first group.
  EXPECT_EQ(w.d.GetTable(KDW_R12_LAYER)->WriteDxf("LAYER"), 0);
}

}  // namespace
