// The font, line-style and pattern tables: look-ups by id with their
// fallback, the current record, the scans, format lines that follow a new
// pattern, the stored forms byte by byte, and the adoption of styles that
// come from another project.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/styletables.h"

namespace {

// The address of a record made in place (alive to the end of the call).
template <class T>
const T* P(const T& r) {
  return &r;
}

template <class T>
T At(const std::vector<uint8_t>& b, size_t off) {
  T v;
  std::memcpy(&v, b.data() + off, sizeof v);  // the test host is little-endian
  return v;
}

CAD_FontStruct Font(int16_t id, const char* name, double size, double width) {
  CAD_FontStruct f;
  std::memset(&f, 0, sizeof f);
  std::strcpy(f.Name, name);
  f.Id = id;
  f.SizeType = 2;
  std::strcpy(f.FaceName, "ＭＳ ゴシック");
  f.Size = size;
  f.Width = width;
  return f;
}

CAD_LStyleStruct LStyle(int16_t id, const char* name, char lineType, double thickness) {
  CAD_LStyleStruct s;
  std::memset(&s, 0, sizeof s);
  std::strcpy(s.Name, name);
  s.Id = id;
  s.SizeType = 2;
  s.LineType = lineType;
  s.Thickness = thickness;
  return s;
}

CAD_PatternStruct Pattern(int16_t id, const char* name, const char* format) {
  CAD_PatternStruct p;
  std::memset(&p, 0, sizeof p);
  std::strcpy(p.Name, name);
  std::strcpy(p.FormatName, format);
  p.Id = id;
  p.SizeType = 2;
  p.RepeatX = 10.0;
  p.RepeatY = 5.0;
  return p;
}

CAD_PatFormStruct Form(int16_t formatId, char kind, double v0) {
  CAD_PatFormStruct f;
  std::memset(&f, 0, sizeof f);
  f.FormatId = formatId;
  f.Kind = kind;
  f.Value[0] = v0;
  return f;
}

std::vector<double> FirstValues(CAD_PatternTable& t, int16_t id) {
  std::vector<double> v;
  CAD_PatFormStruct f;
  if (t.StartFormatData(id) != 0) return v;
  while (t.GetFormatData(&f) == 0) v.push_back(f.Value[0]);
  return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Look-ups, current record, deletion

TEST(StyleTables, GetOfAnAbsentIdGivesTheFirstRecord) {
  CAD_FontTable t;
  CAD_FontStruct out;
  std::memset(&out, 0x5A, sizeof out);
  // An empty table copies nothing.
  EXPECT_EQ(t.Get(&out, 1), -1);
  EXPECT_EQ(static_cast<unsigned char>(out.Name[0]), 0x5A);
  EXPECT_EQ(t.GetMaxId(), 0);

  ASSERT_EQ(t.Set(P(Font(5, "five", 3.0, 2.0)), -1), 0);
  ASSERT_EQ(t.Set(P(Font(9, "nine", 4.0, 2.0)), -1), 0);
  EXPECT_EQ(t.Get(&out, 1), -1);
  EXPECT_EQ(out.Id, 5);
  EXPECT_EQ(t.Get(&out, 9), 0);
  EXPECT_STREQ(out.Name, "nine");
  EXPECT_EQ(t.GetMaxId(), 9);
  // Insert before the first; an index past the end is refused.
  ASSERT_EQ(t.Set(P(Font(2, "two", 1.0, 1.0)), 0), 0);
  EXPECT_EQ(t.Set(P(Font(3, "three", 1.0, 1.0)), 7), -1);
  EXPECT_EQ(t.Count(), 3);
  EXPECT_EQ(t.GetAt(&out, 0), 0);
  EXPECT_EQ(out.Id, 2);
  EXPECT_EQ(t.GetAt(&out, 3), -1);
  EXPECT_EQ(t.GetAt(&out, -1), -1);
}

// Look-ups stay right whatever changed the records: the table's own calls,
// or writes through the array it hands out, with the count unchanged.
TEST(StyleTables, LookUpsFollowEveryChange) {
  CAD_FontTable t;
  CAD_FontStruct out;
  for (int16_t id = 1; id <= 300; ++id) ASSERT_EQ(t.Set(P(Font(id, "f", id, 1.0)), -1), 0);
  ASSERT_EQ(t.Get(&out, 250), 0);
  EXPECT_DOUBLE_EQ(out.Size, 250);
  // A delete and an insert leave the count; the ids behind moved.
  ASSERT_EQ(t.Delete(10), 0);
  ASSERT_EQ(t.Set(P(Font(400, "new", 7.0, 1.0)), 0), 0);
  ASSERT_EQ(t.Get(&out, 250), 0);
  EXPECT_DOUBLE_EQ(out.Size, 250);
  ASSERT_EQ(t.Get(&out, 400), 0);
  EXPECT_STREQ(out.Name, "new");
  EXPECT_EQ(t.Get(&out, 10), -1);
  // Ids rewritten through the array: an id that was absent is found, a
  // moved one is found where it is now.
  reinterpret_cast<CAD_FontStruct*>(t.Dim()->Ptr(5))->Id = 10;
  reinterpret_cast<CAD_FontStruct*>(t.Dim()->Ptr(6))->Id = 400;
  ASSERT_EQ(t.Get(&out, 10), 0);
  EXPECT_DOUBLE_EQ(out.Size, 5);
  ASSERT_EQ(t.Get(&out, 400), 0);
  EXPECT_STREQ(out.Name, "new");  // the first record with the id
  EXPECT_EQ(t.Delete(400), 0);
  ASSERT_EQ(t.Get(&out, 400), 0);
  EXPECT_DOUBLE_EQ(out.Size, 6);
}

TEST(StyleTables, CurrentCopyFollowsModifyNotSet) {
  CAD_LStyleTable t;
  t.Set(P(LStyle(1, "solid", 1, 0.1)), -1);
  t.Set(P(LStyle(2, "dash", 2, 0.2)), -1);
  EXPECT_EQ(t.GetCur(), -1);
  EXPECT_EQ(t.SetCur(7), -1);
  EXPECT_EQ(t.GetCur(), -1);
  ASSERT_EQ(t.SetCur(2), 0);
  CAD_LStyleStruct m = LStyle(2, "dash2", 2, 0.35);
  ASSERT_EQ(t.Modify(&m), 0);
  CAD_LStyleStruct out;
  t.GetCurData(&out);
  EXPECT_STREQ(out.Name, "dash2");
  EXPECT_EQ(t.Get(&out, 2), 0);
  EXPECT_DOUBLE_EQ(out.Thickness, 0.35);
  EXPECT_EQ(t.Modify(P(LStyle(8, "none", 1, 0.1))), -1);
  EXPECT_EQ(t.Delete(8), -1);
}

TEST(StyleTables, DeletingTheCurrentRecord) {
  // Another record of id 0 becomes current.
  {
    CAD_FontTable t;
    t.Set(P(Font(1, "a", 3.0, 2.0)), -1);
    t.Set(P(Font(0, "zero", 2.0, 2.0)), -1);
    ASSERT_EQ(t.SetCur(1), 0);
    ASSERT_EQ(t.Delete(1), 0);
    EXPECT_EQ(t.GetCur(), 0);
    CAD_FontStruct out;
    t.GetCurData(&out);
    EXPECT_STREQ(out.Name, "zero");
  }
  // With no record of id 0 nothing is current, and the deleted record does
  // not keep answering for its id.
  {
    CAD_FontTable t;
    t.Set(P(Font(1, "a", 3.0, 2.0)), -1);
    t.Set(P(Font(2, "b", 2.0, 2.0)), -1);
    t.SetCur(1);
    ASSERT_EQ(t.Delete(1), 0);
    EXPECT_EQ(t.GetCur(), -1);
    CAD_FontStruct out;
    EXPECT_EQ(t.Get(&out, 1), -1);
    EXPECT_STREQ(out.Name, "b");
  }
  // The current record of id 0 itself deleted: its copy must not answer.
  {
    CAD_FontTable t;
    t.Set(P(Font(0, "zero", 3.0, 2.0)), -1);
    t.Set(P(Font(4, "four", 2.0, 2.0)), -1);
    ASSERT_EQ(t.SetCur(0), 0);
    ASSERT_EQ(t.Delete(0), 0);
    EXPECT_EQ(t.GetCur(), -1);
    CAD_FontStruct out;
    EXPECT_EQ(t.Get(&out, 0), -1);
    EXPECT_STREQ(out.Name, "four");
  }
}

// ---------------------------------------------------------------------------
// Scans

TEST(StyleTables, FontScan) {
  struct Case {
    const char* name;
    std::vector<CAD_FontStruct> recs;
    CAD_FontStruct key;
    int16_t want;
  };
  CAD_FontStruct sizeOnly;
  std::memset(&sizeOnly, 0, sizeof sizeOnly);
  sizeOnly.Size = 3.0;
  CAD_FontStruct sizeWidth = sizeOnly;
  sizeWidth.Width = 1.5;
  CAD_FontStruct empty;
  std::memset(&empty, 0, sizeof empty);
  CAD_FontStruct byName = empty;
  std::strcpy(byName.Name, "b");
  CAD_FontStruct framed = sizeOnly;
  framed.Frame = 1;
  framed.FrameSize = 2.0;
  CAD_FontStruct frame1 = Font(6, "f", 3.0, 2.0);
  frame1.Frame = 1;
  frame1.FrameSize = 2.0;
  CAD_FontStruct frame1Wide = frame1;
  frame1Wide.Id = 7;
  frame1Wide.FrameSize = 2.5;
  const Case cases[] = {
      {"last_of_equal_sizes", {Font(1, "", 3.0, 2), Font(2, "", 2.5, 2), Font(3, "", 3.0, 2)}, sizeOnly, 3},
      // B lowers the size minimum to 0 and then fails on width.
      {"size_then_width", {Font(1, "A", 3.2, 1.5), Font(2, "B", 3.0, 2.0)}, sizeWidth, 1},
      {"empty_key_finds_nothing", {Font(1, "a", 3.0, 2)}, empty, 0},
      {"name_first", {Font(1, "a", 3.0, 2), Font(2, "b", 9.0, 9), Font(3, "b", 1.0, 1)}, byName, 2},
      {"frame_and_its_size", {Font(5, "", 3.0, 2), frame1, frame1Wide}, framed, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAD_FontTable t;
    for (const CAD_FontStruct& r : c.recs) ASSERT_EQ(t.Set(&r, -1), 0);
    CAD_FontStruct out;
    std::memset(&out, 0, sizeof out);
    EXPECT_EQ(t.Scan(&c.key, &out), c.want);
    if (c.want) {
      EXPECT_EQ(out.Id, c.want);
    }
  }
}

TEST(StyleTables, LineStyleScan) {
  CAD_LStyleTable t;
  CAD_LStyleStruct textB = LStyle(1, "", 1, 0.2);
  textB.StartPattern = 15;  // LPAT_TEXT
  std::strcpy(textB.StartText, "B");
  t.Set(&textB, -1);
  t.Set(P(LStyle(2, "", 2, 0.25)), -1);
  t.Set(P(LStyle(3, "", 2, 0.5)), -1);

  CAD_LStyleStruct key;
  std::memset(&key, 0, sizeof key);
  key.StartPattern = 15;
  std::strcpy(key.StartText, "A");
  CAD_LStyleStruct out;
  EXPECT_EQ(t.Scan(&key, &out), 0);
  std::strcpy(key.StartText, "B");
  EXPECT_EQ(t.Scan(&key, &out), 1);

  std::memset(&key, 0, sizeof key);
  EXPECT_EQ(t.Scan(&key, &out), 0);
  key.LineType = 2;
  key.Thickness = 0.3;
  EXPECT_EQ(t.Scan(&key, &out), 2);
  key.Thickness = 0.45;
  EXPECT_EQ(t.Scan(&key, &out), 3);
  key.PatternSizeX = 2.0;
  EXPECT_EQ(t.Scan(&key, &out), 0);
}

TEST(StyleTables, PatternScanByNameOnly) {
  CAD_PatternTable t;
  t.Set(P(Pattern(0, "zero", "F")), -1);
  t.Set(P(Pattern(4, "brick", "F")), -1);
  CAD_PatternStruct key;
  std::memset(&key, 0, sizeof key);
  CAD_PatternStruct out;
  EXPECT_EQ(t.Scan(&key, &out), 0);
  std::strcpy(key.Name, "brick");
  EXPECT_EQ(t.Scan(&key, &out), 4);
  std::strcpy(key.Name, "zero");
  EXPECT_EQ(t.Scan(&key, &out), 0);
}

// ---------------------------------------------------------------------------
// Format lines

TEST(StyleTables, NewPatternTakesTheLinesOfItsFormat) {
  CAD_PatternTable t;
  ASSERT_EQ(t.Set(P(Pattern(1, "p1", "BRICK")), -1), 0);
  t.SetFormat(P(Form(1, 1, 10)), t.CountFormat());
  t.SetFormat(P(Form(1, 2, 11)), t.CountFormat());
  t.SetFormat(P(Form(9, 1, 90)), t.CountFormat());
  // Same format name, no lines of its own: copies under its id.
  ASSERT_EQ(t.Set(P(Pattern(2, "p2", "BRICK")), -1), 0);
  EXPECT_EQ(FirstValues(t, 2), (std::vector<double>{10, 11}));
  EXPECT_EQ(t.CountFormat(), 5);
  // Lines with its id already there: nothing copied.
  ASSERT_EQ(t.Set(P(Pattern(9, "p9", "BRICK")), -1), 0);
  EXPECT_EQ(FirstValues(t, 9), (std::vector<double>{90}));
  // Another format name, or the case differs: nothing.
  ASSERT_EQ(t.Set(P(Pattern(3, "p3", "brick")), -1), 0);
  EXPECT_TRUE(FirstValues(t, 3).empty());
  EXPECT_EQ(t.CountFormat(), 5);
}

TEST(StyleTables, FormatIterationEndsAndStaysEnded) {
  CAD_PatternTable t;
  CAD_PatFormStruct f;
  EXPECT_EQ(t.GetFormatData(&f), -1);
  EXPECT_EQ(t.StartFormatData(1), -1);
  t.SetFormat(P(Form(1, 1, 1)), 0);
  t.SetFormat(P(Form(1, 1, 2)), 1);
  t.SetFormat(P(Form(2, 1, 3)), 2);
  t.SetFormat(P(Form(1, 1, 4)), 3);  // not contiguous: not part of the run
  ASSERT_EQ(t.StartFormatData(1), 0);
  EXPECT_EQ(t.GetFormatData(&f), 0);
  EXPECT_EQ(t.GetFormatData(&f), 0);
  EXPECT_EQ(f.Value[0], 2);
  EXPECT_EQ(t.GetFormatData(&f), -1);
  EXPECT_EQ(t.GetFormatData(&f), -1);
  ASSERT_EQ(t.StartFormatData(2), 0);
  EXPECT_EQ(t.GetFormatData(&f), 0);
  EXPECT_EQ(f.FormatId, 2);
  EXPECT_EQ(t.GetFormatData(&f), -1);  // id 1 follows: the run ends there
  // At the end of the array.
  ASSERT_EQ(t.StartFormatData(1), 0);
  t.GetFormatData(&f);
  t.GetFormatData(&f);
  EXPECT_EQ(t.GetFormatData(&f), -1);
  // SetFormat: overwrite, append at the count, refuse past it or negative.
  EXPECT_EQ(t.SetFormat(P(Form(5, 3, 5)), 1), 0);
  EXPECT_EQ(t.GetFormat(&f, 1), 0);
  EXPECT_EQ(f.FormatId, 5);
  EXPECT_EQ(t.SetFormat(&f, 9), -1);
  EXPECT_EQ(t.SetFormat(&f, -1), -1);
  EXPECT_EQ(t.GetFormat(&f, 4), -1);
  EXPECT_EQ(t.CountFormat(), 4);
}

// ---------------------------------------------------------------------------
// Stored forms

TEST(StyleStore, FontLayout) {
  CAD_FontTable t;
  CAD_FontStruct f = Font(0x1234, "ゴシック体", 3.5, 2.25);
  f.FillColor = 7;
  f.Weight = 700;
  f.Italic = 1;
  f.Color = 3;
  f.LineSpace = 1.75;
  f.Frame = 2;
  f.FrameSize = 0.5;
  f.WidthFactor = 0.8;
  t.Set(&f, -1);
  std::vector<uint8_t> b;
  t.SaveStored(b);
  ASSERT_EQ(b.size(), 120u);
  EXPECT_EQ(std::memcmp(b.data(), "ゴシック体", std::strlen("ゴシック体") + 1), 0);
  EXPECT_EQ(At<int16_t>(b, 22), 0x1234);
  EXPECT_EQ(b[24], 2);
  EXPECT_EQ(std::memcmp(b.data() + 25, "ＭＳ ゴシック", std::strlen("ＭＳ ゴシック")), 0);
  EXPECT_EQ(At<int16_t>(b, 52), 7);
  EXPECT_EQ(At<int16_t>(b, 54), 0);
  EXPECT_EQ(At<double>(b, 56), 3.5);
  EXPECT_EQ(At<int16_t>(b, 64), 700);
  EXPECT_EQ(At<int16_t>(b, 66), 1);
  EXPECT_EQ(At<int16_t>(b, 68), 3);
  EXPECT_EQ(At<double>(b, 70), 2.25);
  EXPECT_EQ(At<double>(b, 78), 1.75);
  EXPECT_EQ(At<int16_t>(b, 86), 2);
  EXPECT_EQ(At<double>(b, 88), 0.5);
  EXPECT_EQ(At<double>(b, 96), 0.8);
  for (size_t i = 104; i < 120; ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST(StyleStore, LineStyleLayout) {
  CAD_LStyleTable t;
  CAD_LStyleStruct s = LStyle(12, "一点鎖線", 4, 0.35);
  const double pitch[6] = {6, 1, 0.5, 1, 0, 0};
  std::memcpy(s.Pitch, pitch, sizeof pitch);
  s.StartPattern = 3;
  s.MiddlePattern = 15;
  s.EndPattern = 14;
  std::strcpy(s.StartText, "S");
  std::strcpy(s.MiddleText, "中央");
  std::strcpy(s.EndText, "E");
  s.PatternSizeX = 2.5;
  s.PatternSizeY = 1.25;
  s.Font = 3;
  s.Color = 9;
  s.Flags = 1;
  t.Set(&s, -1);
  std::vector<uint8_t> b;
  t.SaveStored(b);
  ASSERT_EQ(b.size(), 124u);
  EXPECT_EQ(At<int16_t>(b, 22), 12);
  EXPECT_EQ(b[24], 2);
  EXPECT_EQ(b[25], 4);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At<double>(b, 26 + 8 * i), pitch[i]);
  EXPECT_EQ(At<double>(b, 74), 0.35);
  EXPECT_EQ(b[82], 3);
  EXPECT_EQ(b[83], 15);
  EXPECT_EQ(b[84], 14);
  EXPECT_EQ(b[85], 'S');
  EXPECT_EQ(std::memcmp(b.data() + 91, "中央", 5), 0);
  EXPECT_EQ(b[97], 'E');
  EXPECT_EQ(At<double>(b, 104), 2.5);
  EXPECT_EQ(At<double>(b, 112), 1.25);
  EXPECT_EQ(At<int16_t>(b, 120), 3);
  EXPECT_EQ(b[122], 9);
  EXPECT_EQ(b[123], 1);
}

TEST(StyleStore, PatternAndFormatLayout) {
  CAD_PatternTable t;
  CAD_PatternStruct p = Pattern(21, "レンガ", "BRICK");
  p.FillColor = 4;
  p.LStyle = 2;
  p.Color = 5;
  p.Place = 0x1011;
  p.StartX = 1.5;
  p.StartY = -2.5;
  p.OffsetX = 2.0;
  p.Angle = 45.0;
  t.Set(&p, -1);
  CAD_PatFormStruct f = Form(21, 2, 0.25);
  f.Const[1] = 3;
  f.Value[4] = 180.0;
  t.SetFormat(&f, 0);

  std::vector<uint8_t> b;
  t.SaveStored(b);
  ASSERT_EQ(b.size(), 100u);
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 21), "BRICK");
  EXPECT_EQ(At<int16_t>(b, 40), 4);
  EXPECT_EQ(At<int16_t>(b, 42), 21);
  EXPECT_EQ(b[44], 2);
  EXPECT_EQ(At<int16_t>(b, 46), 2);
  EXPECT_EQ(At<int16_t>(b, 48), 5);
  EXPECT_EQ(At<uint16_t>(b, 50), 0x1011);
  EXPECT_EQ(At<double>(b, 52), 1.5);
  EXPECT_EQ(At<double>(b, 60), -2.5);
  EXPECT_EQ(At<double>(b, 68), 10.0);
  EXPECT_EQ(At<double>(b, 76), 5.0);
  EXPECT_EQ(At<double>(b, 84), 2.0);
  EXPECT_EQ(At<double>(b, 92), 45.0);

  b.clear();
  t.SaveFormsStored(b);
  ASSERT_EQ(b.size(), 48u);
  EXPECT_EQ(At<int16_t>(b, 0), 21);
  EXPECT_EQ(b[2], 2);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(b[4], 3);
  EXPECT_EQ(At<double>(b, 8), 0.25);
  EXPECT_EQ(At<double>(b, 40), 180.0);
}

namespace {

// A stored form read into a fresh table and written again gives the same
// bytes, directly and through a staged array; short input changes nothing.
template <class Table>
void RoundTrip(Table& t, const char* what) {
  SCOPED_TRACE(what);
  std::vector<uint8_t> b;
  t.SaveStored(b);
  ASSERT_FALSE(b.empty());
  Table back;
  ASSERT_EQ(back.LoadStored(b.data(), b.size()), t.Count());
  std::vector<uint8_t> again;
  back.SaveStored(again);
  EXPECT_EQ(again, b);

  C_DIM staged;
  ASSERT_EQ(t.SaveStoredDim(&staged), t.Count());
  EXPECT_EQ(staged.Length(), b.size() / t.Count());
  Table viaDim;
  ASSERT_EQ(viaDim.LoadStoredDim(&staged), t.Count());
  again.clear();
  viaDim.SaveStored(again);
  EXPECT_EQ(again, b);

  EXPECT_EQ(back.LoadStored(b.data(), b.size() - 1), -1);
  EXPECT_EQ(back.Count(), t.Count());
  C_DIM wrong(8, 64);
  wrong.Ptr(0);
  EXPECT_EQ(back.LoadStoredDim(&wrong), -1);
  EXPECT_EQ(back.Count(), t.Count());
}

}  // namespace

TEST(StyleStore, TablesRoundTripTheirStoredBytes) {
  CAD_FontTable fonts;
  CAD_FontStruct f = Font(1, "標準", 3.0, 2.0);
  f.Reserved1 = 0x55;  // kept as read
  f.Reserved2[3] = 0x77;
  fonts.Set(&f, -1);
  fonts.Set(P(Font(2, "太字", 5.0, 4.0)), -1);
  RoundTrip(fonts, "fonts");

  CAD_LStyleTable styles;
  CAD_LStyleStruct s = LStyle(1, "実線", 1, 0.13);
  s.Pad = 0xAB;
  styles.Set(&s, -1);
  styles.Set(P(LStyle(2, "破線", 2, 0.25)), -1);
  RoundTrip(styles, "line styles");

  CAD_PatternTable patterns;
  CAD_PatternStruct p = Pattern(1, "斜線", "HATCH");
  p.Pad = 0x11;
  patterns.Set(&p, -1);
  RoundTrip(patterns, "patterns");

  // Format lines, and the empty form.
  patterns.SetFormat(P(Form(1, 1, 0.5)), 0);
  patterns.SetFormat(P(Form(1, 3, 1.5)), 1);
  std::vector<uint8_t> b;
  patterns.SaveFormsStored(b);
  CAD_PatternTable back;
  ASSERT_EQ(back.LoadFormsStored(b.data(), b.size()), 2);
  std::vector<uint8_t> again;
  back.SaveFormsStored(again);
  EXPECT_EQ(again, b);
  C_DIM staged;
  ASSERT_EQ(patterns.SaveFormsStoredDim(&staged), 2);
  ASSERT_EQ(back.LoadFormsStoredDim(&staged), 2);
  EXPECT_EQ(back.LoadFormsStored(b.data(), 47), -1);
  EXPECT_EQ(back.CountFormat(), 2);
  EXPECT_EQ(back.LoadFormsStored(nullptr, 0), 0);
  EXPECT_EQ(back.CountFormat(), 0);
}

TEST(StyleStore, LoadRefreshesTheCurrentCopyAndEndsTexts) {
  CAD_LStyleTable t;
  t.Set(P(LStyle(1, "old", 1, 0.1)), -1);
  t.Set(P(LStyle(3, "three", 1, 0.1)), -1);
  t.SetCur(1);

  CAD_LStyleTable src;
  src.Set(P(LStyle(1, "new", 1, 0.5)), -1);
  std::vector<uint8_t> b;
  src.SaveStored(b);
  ASSERT_EQ(t.LoadStored(b.data(), b.size()), 1);
  CAD_LStyleStruct out;
  EXPECT_EQ(t.Get(&out, 1), 0);
  EXPECT_STREQ(out.Name, "new");
  EXPECT_EQ(t.GetCur(), 1);

  // The current id gone from the loaded records: nothing current.
  t.SetCur(1);
  CAD_LStyleTable other;
  other.Set(P(LStyle(7, "seven", 1, 0.5)), -1);
  b.clear();
  other.SaveStored(b);
  ASSERT_EQ(t.LoadStored(b.data(), b.size()), 1);
  EXPECT_EQ(t.GetCur(), -1);
  EXPECT_EQ(t.Get(&out, 1), -1);
  EXPECT_STREQ(out.Name, "seven");

  // A name that fills its 22 bytes is cut within them, on a character
  // boundary: 21 bytes would split the double-byte character at 20.
  std::memset(b.data(), 'x', 22);
  b[20] = static_cast<uint8_t>(0x82);  // lead byte of "あ"
  b[21] = static_cast<uint8_t>(0xA0);
  ASSERT_EQ(t.LoadStored(b.data(), b.size()), 1);
  t.GetAt(&out, 0);
  EXPECT_EQ(std::strlen(out.Name), 20u);
  EXPECT_EQ(out.Id, 7);
}

// ---------------------------------------------------------------------------
// Styles from elsewhere

TEST(StyleTables, StylesSharingANameAreAdoptedOnce) {
  CAD_LStyleTable dest;
  dest.Set(P(LStyle(1, "実線", 1, 0.13)), -1);
  dest.Set(P(LStyle(4, "細線", 1, 0.1)), -1);

  // Two prims copied from another project whose line styles share a name.
  CAD_LStyleStruct a = LStyle(3, "破線", 2, 0.25);
  CAD_LStyleStruct b = LStyle(6, "破線", 2, 0.5);
  int16_t ida = CAD_AdoptStyle(dest, a, 1);
  int16_t idb = CAD_AdoptStyle(dest, b, 1);
  EXPECT_EQ(ida, 5);  // largest id + 1
  EXPECT_EQ(idb, ida);
  EXPECT_EQ(dest.Count(), 3);
  CAD_LStyleStruct out;
  ASSERT_EQ(dest.Get(&out, 5), 0);
  EXPECT_DOUBLE_EQ(out.Thickness, 0.25);  // the first one's look
  // A name already in the table takes its id, whatever the fields.
  EXPECT_EQ(CAD_AdoptStyle(dest, LStyle(9, "細線", 2, 0.7), 1), 4);
  EXPECT_EQ(dest.Count(), 3);

  // Unnamed styles are never merged by name.
  EXPECT_EQ(CAD_AdoptStyle(dest, LStyle(2, "", 2, 0.25), 1), 6);
  EXPECT_EQ(CAD_AdoptStyle(dest, LStyle(2, "", 2, 0.25), 1), 7);

  // A table whose ids reach 255 takes no more: the closest record by its
  // fields, or the id for a miss.
  CAD_LStyleTable full;
  full.Set(P(LStyle(1, "solid", 1, 0.1)), -1);
  full.Set(P(LStyle(255, "dash", 2, 0.3)), -1);
  EXPECT_EQ(CAD_AdoptStyle(full, LStyle(3, "other", 2, 0.25), 1), 255);
  CAD_LStyleStruct chain = LStyle(3, "chain", 5, 0.25);
  EXPECT_EQ(CAD_AdoptStyle(full, chain, 1), 1);
  EXPECT_EQ(full.Count(), 2);
}

TEST(StyleTables, AdoptedPatternsAndFonts) {
  CAD_PatternTable pats;
  pats.Set(P(Pattern(1, "斜線", "HATCH")), -1);
  pats.SetFormat(P(Form(1, 1, 2.0)), 0);
  // Under a new id, with copies of the lines of its format.
  EXPECT_EQ(CAD_AdoptStyle(pats, Pattern(8, "斜線2", "HATCH"), 0), 2);
  EXPECT_EQ(FirstValues(pats, 2), (std::vector<double>{2.0}));
  EXPECT_EQ(CAD_AdoptStyle(pats, Pattern(9, "斜線", "OTHER"), 0), 1);

  CAD_FontTable fonts;
  fonts.Set(P(Font(1, "標準", 3.0, 2.0)), -1);
  fonts.Set(P(Font(254, "大", 9.0, 6.0)), -1);
  EXPECT_EQ(CAD_AdoptStyle(fonts, Font(2, "中", 5.0, 4.0), 1), 255);
  EXPECT_EQ(CAD_AdoptStyle(fonts, Font(3, "中2", 5.0, 4.0), 1), 255);  // closest
  EXPECT_EQ(fonts.Count(), 3);
}

// ---------------------------------------------------------------------------
// A project's look-ups with a fallback

TEST(StyleTables, ProjectLookupsFallBackToIdOne) {
  CAD_FileData prj;
  prj.Init();
  prj.m_fonts.Init();
  prj.m_fonts.Set(P(Font(5, "five", 3.0, 2.0)), -1);
  prj.m_fonts.Set(P(Font(1, "one", 2.5, 2.0)), -1);
  CAD_FontStruct out;
  EXPECT_EQ(prj.m_fonts.Get(&out, 9), -1);
  EXPECT_EQ(out.Id, 5);
  EXPECT_EQ(prj.GetFontOrDefault(&out, 9), -1);
  EXPECT_EQ(out.Id, 1);
  EXPECT_EQ(prj.GetFontOrDefault(&out, 5), 0);
  EXPECT_EQ(out.Id, 5);
  EXPECT_EQ(prj.GetFontAtOrDefault(&out, 0), 0);
  EXPECT_EQ(out.Id, 5);
  EXPECT_EQ(prj.GetFontAtOrDefault(&out, 2), -1);
  EXPECT_EQ(out.Id, 1);
  EXPECT_EQ(prj.GetFontAtOrDefault(&out, -1), -1);

  // Without a record of id 1 the first record answers.
  prj.m_lstyles.Init();
  prj.m_lstyles.Set(P(LStyle(3, "three", 1, 0.1)), -1);
  CAD_LStyleStruct ls;
  EXPECT_EQ(prj.GetLStyleAtOrDefault(&ls, 4), -1);
  EXPECT_EQ(ls.Id, 3);
  prj.m_patterns.Init();
  prj.m_patterns.Set(P(Pattern(2, "p", "F")), -1);
  CAD_PatternStruct ps;
  EXPECT_EQ(prj.GetPatternAtOrDefault(&ps, 0), 0);
  EXPECT_EQ(ps.Id, 2);

  prj.m_colors.Init();
  CAD_ColorStruct c;
  std::memset(&c, 0, sizeof c);
  c.Id = 4;
  c.Red = 0x12;
  c.Green = 0x34;
  c.Blue = 0x56;
  prj.m_colors.Set(&c, -1);
  EXPECT_EQ(prj.GetColorRgb(4), 0x563412);
  EXPECT_EQ(prj.GetColorRgbAt(0), 0x563412);
  EXPECT_EQ(prj.GetColorRgb(9), 0);
  EXPECT_EQ(prj.GetColorRgbAt(1), 0);
  CAD_ColorStruct co;
  EXPECT_EQ(prj.GetColorAtOrDefault(&co, 3), -1);
  EXPECT_EQ(co.Id, 4);
}
