// Stored layouts of the project file's records: sizes, field offsets,
// round trips, short input.
#include <gtest/gtest.h>

#include <cstring>

#include "core/database/records.h"

namespace {

// Encodes one record of each kind with known values and checks the stored size, the byte offsets
// of chosen fields, and that decoding gives the same bytes back. Get picks a field out of the
// buffer by copying, since many offsets, such as 174 for a double, are not aligned for their type.
// It does no range check, so the buffer's size is asserted before fields are read from it.
// RoundTrip then covers the whole record, including the fields without an offset check.
template <class T>
T Get(const std::vector<uint8_t>& b, size_t off) {
  T v;
  std::memcpy(&v, b.data() + off, sizeof v);  // the test host is little-endian
  return v;
}

// Compares the two encodings rather than the two structs, so it needs no equality operator and
// ignores bytes in memory that are not stored. Its ASSERT checks leave only this helper; the
// calling test goes on.
template <class T>
void RoundTrip(const T& r) {
  std::vector<uint8_t> b = CAD_Encode(r);
  ASSERT_EQ(b.size(), CAD_StoredSize<T>());
  T back;
  ASSERT_TRUE(CAD_Decode(b.data(), b.size(), back));
  EXPECT_EQ(CAD_Encode(back), b);
  // One byte short fails.
  T cut;
  // Decoding must report failure when even the last byte is missing, so a truncated record is not
  // taken for a whole one.
  EXPECT_FALSE(CAD_Decode(b.data(), b.size() - 1, cut));
}

}  // namespace

TEST(Records, ProjectInfoOffsets) {
  CAD_ProjectInfo r{};
  std::strcpy(r.Name, "prj");
  std::strcpy(r.Date, "2026/12/16");
  std::strcpy(r.Comment, "c");
  r.EditFlag = 1;
  r.Scale = 100.0;
  r.Width = 841.0;
  r.Length = 594.0;
  r.PaperNo = 2;
  r.Orientation = 2;
  r.SavedPlan = 7;
  r.FillOrder = 3;
  auto b = CAD_Encode(r);
  ASSERT_EQ(b.size(), 212u);
  // Reading the date as a C string relies on its closing zero: ten characters from 61 and the zero
  // at 71, with the comment starting right after at 72.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[61])), "2026/12/16");
  EXPECT_EQ(b[72], 'c');
  EXPECT_EQ(Get<int16_t>(b, 174), 1);
  EXPECT_EQ(Get<double>(b, 176), 100.0);
  EXPECT_EQ(Get<double>(b, 192), 594.0);
  EXPECT_EQ(Get<int16_t>(b, 200), 2);
  EXPECT_EQ(Get<int16_t>(b, 204), 7);
  EXPECT_EQ(Get<int16_t>(b, 206), 3);
  RoundTrip(r);
}

TEST(Records, PrimAndPointOffsets) {
  CAD_PrimRec p;
  // Fills in the values that are checked below without being set here: -1 at 20 and 24, 1000000000
  // at 40 and -1000000000 at 52.
  CAD_InitPrimRec(p);
  // Four different bytes make the byte order visible: the lowest, 0x04, must come first.
  p.Id = 0x01020304;
  p.Flags = PRIM_GROUP | PRIM_SET_SIZE;
  p.Color = 5;
  p.LStyle = 6;
  p.Back = 7;
  p.Font = 8;
  // A negative layer shows that the sign survives in 16 bits, and pattern 300 is too large for a
  // single byte.
  p.Layer = -2;
  p.Pattern = 300;
  p.Owner = 9;
  p.PointCount = 11;
  auto b = CAD_Encode(p);
  ASSERT_EQ(b.size(), 56u);
  EXPECT_EQ(Get<int32_t>(b, 0), 0x01020304);
  EXPECT_EQ(b[0], 0x04);  // little-endian
  EXPECT_EQ(Get<uint16_t>(b, 4), PRIM_GROUP | PRIM_SET_SIZE);
  EXPECT_EQ(b[8], 5);
  EXPECT_EQ(b[11], 8);
  EXPECT_EQ(Get<int16_t>(b, 12), -2);
  EXPECT_EQ(Get<int16_t>(b, 14), 300);
  EXPECT_EQ(Get<int32_t>(b, 16), 9);
  EXPECT_EQ(Get<int32_t>(b, 20), -1);
  EXPECT_EQ(Get<int32_t>(b, 24), -1);
  EXPECT_EQ(Get<int32_t>(b, 28), 11);
  EXPECT_EQ(Get<int32_t>(b, 40), 1000000000);
  EXPECT_EQ(Get<int32_t>(b, 52), -1000000000);
  RoundTrip(p);

  CAD_PointRec pt{};
  pt.Code = POINT_DATA | POINT_LINE;
  pt.X = 1.5;
  pt.Y = -2.0;
  b = CAD_Encode(pt);
  ASSERT_EQ(b.size(), 20u);
  EXPECT_EQ(Get<uint32_t>(b, 0), POINT_DATA | POINT_LINE);
  // The code takes 4 bytes, so the doubles start at 4 and 12 with no padding: 4 + 8 + 8 = 20.
  EXPECT_EQ(Get<double>(b, 4), 1.5);
  EXPECT_EQ(Get<double>(b, 12), -2.0);
  RoundTrip(pt);

  CAD_PointRec tx{};
  tx.Code = STRING_DATA | TEXT_DATA;
  std::memcpy(tx.Text, "0123456789abcdef", 16);
  b = CAD_Encode(tx);
  // The text takes the same 16 bytes, 4 to 19, that hold X and Y in a coordinate point, so a
  // record carries one or the other.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4]), 16), "0123456789abcdef");
  RoundTrip(tx);
}

TEST(Records, LayerPlanAndLinkOffsets) {
  CAD_LayerRec l{};
  l.Id = 3;
  std::strcpy(l.Name, "壁");
  l.FillOrder = 4;
  l.LineOrder = -5;
  l.Mode = 1;
  l.PaperNo = 0;
  l.Unit = 9;
  l.OriginX = 10.0;
  l.Scale = 50.0;
  l.Width = 420.0;
  l.Length = 297.0;
  l.DisplayRatio = 1.0;
  auto b = CAD_Encode(l);
  ASSERT_EQ(b.size(), 222u);
  EXPECT_EQ(Get<int16_t>(b, 166), 4);
  EXPECT_EQ(Get<int16_t>(b, 168), -5);
  EXPECT_EQ(b[170], 1);
  EXPECT_EQ(b[173], 9);
  EXPECT_EQ(Get<double>(b, 174), 10.0);
  EXPECT_EQ(Get<double>(b, 190), 50.0);
  // Paper 0 keeps the width and length as stored.
  EXPECT_EQ(Get<double>(b, 198), 420.0);
  EXPECT_EQ(Get<double>(b, 206), 297.0);
  // The display ratio is the last field: 214 + 8 = 222, the whole record.
  EXPECT_EQ(Get<double>(b, 214), 1.0);
  RoundTrip(l);

  CAD_PlanRec p{};
  p.Id = 2;
  p.PaperNo = 4;
  p.Orientation = 2;
  p.Width = 297.0;
  p.Reserved[3] = 0xAB;  // kept as given
  b = CAD_Encode(p);
  ASSERT_EQ(b.size(), 198u);
  EXPECT_EQ(b[175], 4);
  EXPECT_EQ(b[176], 2);
  EXPECT_EQ(Get<double>(b, 178), 297.0);
  // Reserved[3] is the last byte of the 198, so this also shows that reserved bytes are written
  // out instead of being cleared.
  EXPECT_EQ(b[197], 0xAB);
  RoundTrip(p);

  CAD_PlanLayer pl{};
  pl.PlanId = 2;
  pl.LayerId = 3;
  pl.Mode = 5;
  pl.Unit = 1;
  pl.Length = 12.5;
  b = CAD_Encode(pl);
  ASSERT_EQ(b.size(), 72u);
  EXPECT_EQ(b[8], 5);
  EXPECT_EQ(b[11], 1);
  EXPECT_EQ(Get<double>(b, 44), 12.5);
  RoundTrip(pl);

  CAD_LinkRec k{};
  k.InUse = 1;
  k.Object = 12;
  k.Origin = -1;
  k.X = 3.0;
  k.Angle = 0.5;
  b = CAD_Encode(k);
  ASSERT_EQ(b.size(), 66u);
  EXPECT_EQ(Get<int32_t>(b, 2), 12);
  // An origin of -1 must come back as -1, so the field is stored as a signed 32-bit number.
  EXPECT_EQ(Get<int32_t>(b, 6), -1);
  EXPECT_EQ(Get<double>(b, 26), 3.0);
  EXPECT_EQ(Get<double>(b, 42), 0.5);
  RoundTrip(k);
}

TEST(Records, SmallRecordsRoundTrip) {
  // The values are given by position, so they follow the order in which the struct declares its
  // members; moving a member moves its value.
  CAD_ObjectRec o{7, 8, 9, OBJECT_ORIGIN, 10, 11, -1};
  auto b = CAD_Encode(o);
  ASSERT_EQ(b.size(), 24u);
  EXPECT_EQ(Get<int16_t>(b, 8), 9);
  EXPECT_EQ(Get<uint16_t>(b, 10), OBJECT_ORIGIN);
  EXPECT_EQ(Get<int32_t>(b, 20), -1);
  RoundTrip(o);

  CAD_AttrRec a{};
  a.ObjectId = 4;
  a.No = 2;
  a.Flags = ATTRIBUTE_COPY;
  // memcpy is used because strcpy would write a fifteenth byte, the zero, past the 14 characters.
  // The text starts at 7, so its last character lies at 7 + 13 = 20, and byte 21 after it stays
  // zero.
  std::memcpy(a.Text, "12345678901234", 14);  // a full field has no zero
  b = CAD_Encode(a);
  ASSERT_EQ(b.size(), 22u);
  EXPECT_EQ(b[6], ATTRIBUTE_COPY);
  EXPECT_EQ(b[20], '4');
  EXPECT_EQ(b[21], 0);
  RoundTrip(a);

  CAD_ObjectTypeRec t{};
  t.Id = 3;
  t.MaxSerial = 99;
  std::strcpy(t.DefaultName, "壁");
  b = CAD_Encode(t);
  ASSERT_EQ(b.size(), 46u);
  EXPECT_EQ(Get<int32_t>(b, 2), 99);
  RoundTrip(t);

  // For this record and the group below, only the size and the round trip are checked, not single
  // offsets.
  CAD_AttTypeRec at{};
  at.TypeId = 3;
  at.No = 1;
  RoundTrip(at);
  CAD_GroupRec g{};
  g.Id = 5;
  g.Flags = GROUP_DELETE;
  RoundTrip(g);
  CAD_PrimExtRec e{};
  e.GradKind = 3;
  e.HideBits = 0x11;
  e.GradRgb = 0x00FF8000;
  e.GradParam = 0.25;
  b = CAD_Encode(e);
  ASSERT_EQ(b.size(), 40u);
  EXPECT_EQ(Get<uint16_t>(b, 6), 0x11);
  EXPECT_EQ(Get<uint32_t>(b, 8), 0x00FF8000u);
  EXPECT_EQ(Get<double>(b, 16), 0.25);
  RoundTrip(e);

  CAD_ExternalRec x{};
  x.Id = 1;
  x.Kind = 5;
  x.Y2 = 4.0;
  x.Second = 58;
  x.Flag = 0x0402;
  x.Tab = 8;
  // The top bit is set to show that the value is kept as an unsigned 32-bit number.
  x.Dtp = 0x80000001u;
  x.Font = 3;
  x.Color = -2;
  x.Line = 5;
  x.Year = 2026;
  b = CAD_Encode(x);
  ASSERT_EQ(b.size(), 78u);
  EXPECT_EQ(Get<uint16_t>(b, 8), 0x0402);
  EXPECT_EQ(Get<int16_t>(b, 10), 8);
  EXPECT_EQ(Get<uint32_t>(b, 12), 0x80000001u);
  EXPECT_EQ(Get<int16_t>(b, 16), 3);
  EXPECT_EQ(Get<double>(b, 42), 4.0);
  EXPECT_EQ(Get<int32_t>(b, 50), -2);
  EXPECT_EQ(Get<int32_t>(b, 54), 5);
  EXPECT_EQ(Get<int16_t>(b, 66), 2026);
  EXPECT_EQ(Get<int16_t>(b, 76), 58);
  RoundTrip(x);

  // The fields are packed without gaps: 4 + 8 + 8 + 2 + 2 + 2 = 26 bytes.
  CAD_TableCellRec c{2, 0.5, 0.25, 1, 3, 0x0301};
  b = CAD_Encode(c);
  ASSERT_EQ(b.size(), 26u);
  EXPECT_EQ(Get<double>(b, 4), 0.5);    // W
  EXPECT_EQ(Get<double>(b, 12), 0.25);  // H
  EXPECT_EQ(Get<int16_t>(b, 20), 1);    // Clm
  EXPECT_EQ(Get<int16_t>(b, 22), 3);    // Row
  EXPECT_EQ(Get<uint16_t>(b, 24), 0x0301);
  RoundTrip(c);

  CAD_ColorStruct col{};
  std::strcpy(col.Name, "赤");
  col.Id = 2;
  col.Red = 255;
  b = CAD_Encode(col);
  ASSERT_EQ(b.size(), 18u);
  EXPECT_EQ(Get<int16_t>(b, 10), 2);
  EXPECT_EQ(Get<int16_t>(b, 12), 255);
  RoundTrip(col);
}

TEST(Records, StyleRecordOffsets) {
  CAD_FontStruct f{};
  f.Id = 3;
  f.SizeType = 2;
  f.FillColor = 4;
  f.Size = 3.5;
  f.Color = 6;
  f.Width = 2.5;
  f.LineSpace = 5.0;
  f.Frame = 2;
  f.WidthFactor = 0.8;
  auto b = CAD_Encode(f);
  ASSERT_EQ(b.size(), 120u);
  EXPECT_EQ(Get<int16_t>(b, 22), 3);
  EXPECT_EQ(b[24], 2);
  EXPECT_EQ(Get<int16_t>(b, 52), 4);
  EXPECT_EQ(Get<double>(b, 56), 3.5);
  EXPECT_EQ(Get<int16_t>(b, 68), 6);
  EXPECT_EQ(Get<double>(b, 70), 2.5);
  EXPECT_EQ(Get<double>(b, 78), 5.0);
  EXPECT_EQ(Get<int16_t>(b, 86), 2);
  EXPECT_EQ(Get<double>(b, 96), 0.8);
  RoundTrip(f);

  CAD_LStyleStruct s{};
  s.Id = 2;
  s.LineType = 4;
  s.Pitch[5] = 1.25;
  s.Thickness = 0.3;
  s.EndPattern = 15;
  std::strcpy(s.EndText, "A");
  s.PatternSizeY = 2.0;
  s.Font = 7;
  s.Flags = 1;
  b = CAD_Encode(s);
  ASSERT_EQ(b.size(), 124u);
  EXPECT_EQ(b[25], 4);
  // The last pitch ends at 66 + 8 = 74, where the thickness begins. Counting back five doubles,
  // the first pitch lies at 26.
  EXPECT_EQ(Get<double>(b, 66), 1.25);
  EXPECT_EQ(Get<double>(b, 74), 0.3);
  EXPECT_EQ(b[84], 15);
  EXPECT_EQ(b[97], 'A');
  EXPECT_EQ(Get<double>(b, 112), 2.0);
  EXPECT_EQ(Get<int16_t>(b, 120), 7);
  EXPECT_EQ(b[123], 1);
  RoundTrip(s);

  CAD_PatternStruct p{};
  std::strcpy(p.FormatName, "ANSI31");
  p.FillColor = 3;
  p.Id = 9;
  p.Place = 0x1011;
  p.Angle = 45.0;
  b = CAD_Encode(p);
  ASSERT_EQ(b.size(), 100u);
  EXPECT_EQ(b[21], 'A');
  EXPECT_EQ(Get<int16_t>(b, 40), 3);
  EXPECT_EQ(Get<int16_t>(b, 42), 9);
  EXPECT_EQ(Get<uint16_t>(b, 50), 0x1011);
  EXPECT_EQ(Get<double>(b, 92), 45.0);
  RoundTrip(p);

  // A plug-in reads these records through a pointer: the bytes in memory
  // are the stored bytes.
  auto inMemory = [](const auto& r) {
    // Takes sizeof, not the stored size, so padding added by the compiler would make the vectors
    // differ in length.
    const uint8_t* m = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(m, m + sizeof r);
  };
  // This holds only while the structs are packed, with members in stored order: the font's width,
  // for example, is a double at offset 70, which default alignment would move. It also needs a
  // little-endian host.
  EXPECT_EQ(inMemory(f), CAD_Encode(f));
  EXPECT_EQ(inMemory(s), CAD_Encode(s));
  EXPECT_EQ(inMemory(p), CAD_Encode(p));

  CAD_PatFormStruct fl{};
  fl.FormatId = 9;
  fl.Kind = 2;
  fl.Const[4] = 5;
  fl.Value[4] = 7.0;
  b = CAD_Encode(fl);
  ASSERT_EQ(b.size(), 48u);
  EXPECT_EQ(b[7], 5);
  // The last of five values ends the record: they start at 8, and 8 + 5 * 8 = 48. Const[4] at 7
  // lies just before them.
  EXPECT_EQ(Get<double>(b, 40), 7.0);
  RoundTrip(fl);
}

TEST(Records, HeaderBlockCarriesTheMarker) {
  char h[kHeaderBlockSize];
  CAD_MakeHeaderBlock(h);
  EXPECT_STREQ(h, "Rel. 5.0");
  // The marker holds the byte 0x5C as a trail byte of 表.
  EXPECT_EQ(std::memcmp(h + 16, "\xDA\xB2\xD4\x95\x5C\x8E\xA6\x8F\x87\x8F\x98", 11), 0);
  EXPECT_EQ(CAD_HeaderHasLayerOrder(h), 1);
  // Changes only the second byte of the marker: a partial match does not count.
  h[17] = 0;
  EXPECT_EQ(CAD_HeaderHasLayerOrder(h), 0);
}
