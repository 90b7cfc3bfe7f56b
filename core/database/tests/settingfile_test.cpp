// The setting file: block order, a round trip of every style table and the
// setting block, the mending of patterns on loading, and damaged files.
#include <gtest/gtest.h>

#include "core/database/filedata.h"
#include "core/database/projectfile.h"
#include "core/database/tables.h"
#include "core/database/tests/filetestutil.h"
#include "core/database/tests/logcapture.h"

namespace {

// Writes a project's style tables to a setting file in a temporary directory, then checks the
// result in the raw bytes and through a second project that loads it. Pattern and Fill build the
// records to save, and Stored reduces a project to bytes so that two projects, or one before and
// after a load, compare as a whole. Each project is set up with Init before it is filled or
// loaded. SystemPatternTable is shared between projects, so a test that adds to it also takes its
// additions out.
CAD_PatternStruct Pattern(int16_t id, const char* name, const char* format, uint16_t place) {
  CAD_PatternStruct p{};
  p.Id = id;
  std::strcpy(p.Name, name);
  std::strcpy(p.FormatName, format);
  p.FillColor = 5;
  p.Place = place;
  p.RepeatX = 2.5;
  p.Angle = 0.25;
  return p;
}

// A project whose style tables differ from any default.
void Fill(CAD_FileData& p) {
  CAD_LStyleStruct ls{};
  std::strcpy(ls.Name, "一点鎖線");
  ls.Id = 4;
  ls.LineType = 3;
  ls.Pitch[0] = 5.0;
  ls.Pitch[1] = 1.5;
  std::strcpy(ls.StartText, "ab");
  p.m_lstyles.Set(&ls, -1);
  CAD_FontStruct fo{};
  std::strcpy(fo.Name, "明朝");
  std::strcpy(fo.FaceName, "ＭＳ 明朝");
  fo.Id = 2;
  fo.Size = 3.5;
  fo.WidthFactor = 0.8;
  p.m_fonts.Set(&fo, -1);
  CAD_ColorStruct c{};
  std::strcpy(c.Name, "赤");
  c.Id = 2;
  c.Red = 255;
  p.m_colors.Set(&c, -1);
  c = CAD_ColorStruct{};
  c.Id = 17;
  // Larger than a byte holds, so a colour part cut to 8 bits on the way to the file would come
  // back as 0xFF.
  c.Green = 0x1FF;
  p.m_colors.Set(&c, -1);
  CAD_PatternStruct pat = Pattern(3, "斜線", "HATCH", 0x1001);
  // The qualified call bypasses the pattern table's own Set, which may copy format lines from a
  // pattern of the same format name. The only line added for this pattern is then the one below.
  p.m_patterns.CAD_StyleTableBase<CAD_PatternStruct>::Set(&pat, -1);
  CAD_PatFormStruct fl{};
  fl.FormatId = 3;
  fl.Kind = 'L';
  fl.Value[0] = 1.0;
  fl.Value[4] = -2.0;
  p.m_patterns.SetFormat(&fl, p.m_patterns.CountFormat());
  for (size_t i = 0; i < sizeof p.m_settingBlock; ++i) p.m_settingBlock[i] = char(i * 7);
}

// Snapshot of the tables in their stored form. Colours are encoded one by one in table order, so a
// changed order counts as a difference too.
struct Stored {
  std::vector<uint8_t> lstyles, fonts, patterns, forms, colors;
  std::string block;
  explicit Stored(CAD_FileData& p) {
    p.m_lstyles.SaveStored(lstyles);
    p.m_fonts.SaveStored(fonts);
    p.m_patterns.SaveStored(patterns);
    p.m_patterns.SaveFormsStored(forms);
    for (LONG i = 0; i < p.m_colors.Count(); ++i) {
      CAD_ColorStruct c;
      p.m_colors.GetAt(&c, i);
      std::vector<uint8_t> e = CAD_Encode(c);
      colors.insert(colors.end(), e.begin(), e.end());
    }
    // The length is passed because the block holds zero bytes. Fill's first byte is 0, and a copy
    // up to the terminator would be empty.
    block.assign(p.m_settingBlock, sizeof p.m_settingBlock);
  }
  bool operator==(const Stored& o) const {
    return lstyles == o.lstyles && fonts == o.fonts && patterns == o.patterns && forms == o.forms &&
           colors == o.colors && block == o.block;
  }
};

TEST(SettingFile, BlocksInOrderAndTablesRoundTrip) {
  filetest::TempDir dir;
  CAD_FileData p;
  p.Init();
  Fill(p);
  LogCapture log;
  p.SetFileId(4);
  std::string path = dir.Win("a.SET");
  ASSERT_EQ(p.SaveSetFile(path.c_str()), CAD_FILE_OK) << CAD_FileProblem();
  std::vector<uint8_t> b = filetest::ReadFile(dir.Host("a.SET"));
  std::vector<filetest::Block> blocks = filetest::Blocks(b);
  const uint16_t tags[] = {1, 2, 3, 4, 5, 6, 14};
  const uint16_t kinds[] = {2, 3, 3, 3, 3, 3, 2};
  const uint32_t sizes[] = {256, 124, 120, 18, 100, 48, 512};
  ASSERT_EQ(blocks.size(), 7u);
  EXPECT_EQ(blocks.back().end, b.size());
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(blocks[i].tag, tags[i]) << i;
    EXPECT_EQ(blocks[i].kind, kinds[i]) << i;
    EXPECT_EQ(blocks[i].size, sizes[i]) << i;
  }
  for (size_t i = 0; i < 256; ++i) ASSERT_EQ(b[blocks[0].body + i], 0);
  EXPECT_EQ(blocks[3].count, uint32_t(p.m_colors.Count()));
  // The colour record field by field: name, id, red, green, blue.
  const filetest::Block colours = blocks[3];
  // The colour with id 17 was appended last, so it is the final 18-byte record: with 3 records it
  // starts 36 bytes into the body. Its id lies at offset 10 and green at 14.
  size_t last = colours.body + (colours.count - 1) * 18;
  EXPECT_EQ(filetest::U16(b, last + 10), 17);
  EXPECT_EQ(filetest::U16(b, last + 14), 0x1FF);

  CAD_FileData q;
  q.Init();
  q.SetFileId(5);
  ASSERT_EQ(q.LoadSetFile(path.c_str()), CAD_FILE_OK) << CAD_FileProblem();
  EXPECT_TRUE(Stored(q) == Stored(p));
  // Saved again, the same bytes.
  ASSERT_EQ(q.SaveSetFile(dir.Win("b.SET").c_str()), CAD_FILE_OK);
  EXPECT_EQ(filetest::ReadFile(dir.Host("b.SET")), b);
  std::vector<std::string> lines = log.Lines();
  // One line for each save and load: p's save, q's load and q's save.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Save Setting File:PRJID=4, Path=" + path);
  EXPECT_EQ(lines[1], "Load Setting File:PRJID=5, Path=" + path);
}

TEST(SettingFile, LoadingMendsPatternsAndTakesSystemFormatLines) {
  filetest::TempDir dir;
  // A system pattern that names the format of id 8.
  CAD_PatternStruct sys = Pattern(8, "sys", "BRICK", 0x1000);
  ASSERT_EQ(SystemPatternTable.CAD_StyleTableBase<CAD_PatternStruct>::Set(&sys, -1), 0);
  LONG sysForms = SystemPatternTable.CountFormat();
  CAD_PatFormStruct sysLine{};
  sysLine.FormatId = 8;
  sysLine.Value[0] = 9.0;
  ASSERT_EQ(SystemPatternTable.SetFormat(&sysLine, sysForms), 0);

  CAD_FileData p;
  p.Init();
  p.m_patterns.m_forms.Count(0);  // no format lines of its own
  // With the records emptied as well, the two patterns land at indexes 0 and 1, where they are
  // read back below.
  p.m_patterns.m_dim.Count(0);
  CAD_PatternStruct unplaced = Pattern(3, "a", "HATCH", 0x0001);
  CAD_PatternStruct unnamed = Pattern(8, "b", "", 0x1000);
  p.m_patterns.CAD_StyleTableBase<CAD_PatternStruct>::Set(&unplaced, -1);
  p.m_patterns.CAD_StyleTableBase<CAD_PatternStruct>::Set(&unnamed, -1);
  std::string path = dir.Win("m.SET");
  ASSERT_EQ(p.SaveSetFile(path.c_str()), CAD_FILE_OK);
  // A file of an earlier release: no format lines, no setting block.
  std::vector<uint8_t> b = filetest::ReadFile(dir.Host("m.SET"));
  std::vector<filetest::Block> blocks = filetest::Blocks(b);
  // The cut falls on a block boundary, so the blocks left are whole and the load succeeds.
  b.resize(blocks[5].header);
  filetest::WriteFile(dir.Host("m.SET"), b);

  CAD_FileData q;
  q.Init();
  // Marked beforehand so that the zero found after loading shows the block was cleared, not left
  // alone.
  q.m_settingBlock[0] = 'x';
  ASSERT_EQ(q.LoadSetFile(path.c_str()), CAD_FILE_OK) << CAD_FileProblem();
  CAD_PatternStruct got;
  ASSERT_EQ(q.m_patterns.GetAt(&got, 0), 0);
  // Place 0x0001 gains the 0x1000 bit and the fill colour 5 is cleared. The other pattern already
  // has the bit and keeps its colour.
  EXPECT_EQ(got.Place, 0x1001);
  EXPECT_EQ(got.FillColor, 0);
  ASSERT_EQ(q.m_patterns.GetAt(&got, 1), 0);
  EXPECT_STREQ(got.FormatName, "BRICK");
  EXPECT_EQ(got.FillColor, 5);
  ASSERT_EQ(q.m_patterns.CountFormat(), SystemPatternTable.CountFormat());
  CAD_PatFormStruct fl;
  // The system's lines keep their indexes, so the one added above is found at sysForms.
  ASSERT_EQ(q.m_patterns.GetFormat(&fl, sysForms), 0);
  EXPECT_DOUBLE_EQ(fl.Value[0], 9.0);
  EXPECT_EQ(q.m_settingBlock[0], 0);

  SystemPatternTable.Delete(8);
  // Setting the count back drops the line appended at that index.
  SystemPatternTable.m_forms.Count(sysForms);
}

TEST(SettingFile, DamagedFileChangesNoTable) {
  filetest::TempDir dir;
  CAD_FileData p;
  p.Init();
  Fill(p);
  std::string path = dir.Win("d.SET");
  ASSERT_EQ(p.SaveSetFile(path.c_str()), CAD_FILE_OK);
  std::vector<uint8_t> good = filetest::ReadFile(dir.Host("d.SET"));
  std::vector<filetest::Block> blocks = filetest::Blocks(good);
  CAD_FileData q;
  q.Init();
  Stored before(q);
  // The cuts fall inside a pattern record, inside the font block's header and inside the first
  // block. In the first case line styles, fonts and colours are complete in the file, so a loader
  // that filled each table as it read would be caught.
  for (size_t cut : {blocks[4].body + 50, blocks[2].header + 5, size_t(100)}) {
    std::vector<uint8_t> b(good.begin(), good.begin() + long(cut));
    filetest::WriteFile(dir.Host("d.SET"), b);
    EXPECT_EQ(q.LoadSetFile(path.c_str()), CAD_FILE_DAMAGED) << cut;
    EXPECT_TRUE(Stored(q) == before) << cut;
  }
  std::vector<uint8_t> b = good;
  // Header and body go together, leaving only whole blocks. A missing colour block is damage,
  // unlike the missing trailing blocks in the test above.
  b.erase(b.begin() + long(blocks[3].header), b.begin() + long(blocks[3].end));  // no colours
  filetest::WriteFile(dir.Host("d.SET"), b);
  EXPECT_EQ(q.LoadSetFile(path.c_str()), CAD_FILE_DAMAGED);
  EXPECT_TRUE(Stored(q) == before);
  EXPECT_EQ(q.LoadSetFile(dir.Win("none.SET").c_str()), CAD_FILE_FAILED);
}

}  // namespace
