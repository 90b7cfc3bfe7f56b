#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/api/attrtypes.h"
#include "core/api/styles.h"
#include "core/commands/params.h"
#include "core/database/colortable.h"
#include "core/database/custmdata.h"
#include "core/database/hooks.h"
#include "core/database/styletables.h"
#include "core/shell/attrdefaults.h"
#include "core/shell/defaultparams.h"
#include "platform/user/script.h"
#include "tools/fuzz/fuzz.h"

namespace {

std::string Plugins() { return std::string(TEKUMA_BINARY_DIR) + "/lib/qzPlugins"; }
std::string Win(const std::string& linuxPath) {
  std::string w = "C:" + linuxPath;
  for (char& c : w)
    if (c == '/') c = '\\';
  return w;
}

// The system tables in their stored forms, to compare two states whole.
std::vector<uint8_t> Tables() {
  std::vector<uint8_t> out;
  SystemLStyleTable.SaveStored(out);
  SystemFontTable.SaveStored(out);
  SystemPatternTable.SaveStored(out);
  SystemPatternTable.SaveFormsStored(out);
  CAD_ColorStruct c;
  for (LONG i = 0; SystemColorTable.GetAt(&c, i) == 0; ++i) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&c);
    out.insert(out.end(), p, p + sizeof c);
  }
  return out;
}

// The built-in tables as at start-up, and a folder for "tkmd.sys".
class SystemTables : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-tkmdsys-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/tkmd.sys";
    APP_InitSystemLStyles();
    APP_InitSystemFonts();
    APP_InitSystemColors();
    APP_InitSystemPatterns(Win(Plugins()).c_str());
    script::Reset();
  }
  void TearDown() override {
    std::remove(path_.c_str());
    std::remove((path_ + ".bad").c_str());
    rmdir(dir_.c_str());
    script::Reset();
  }
  std::string dir_, path_;
};

}  // namespace

TEST_F(SystemTables, WithoutTheFileTheBuiltInTablesAreInUse) {
  EXPECT_EQ(APP_LoadDefaultParamsAt(Win(path_).c_str()), -1);
  EXPECT_EQ(CLI_CountSystemColor(), 16);
  EXPECT_EQ(CLI_CountSystemLStyle(), 14);
  EXPECT_EQ(CLI_CountSystemFont(), 15);
  EXPECT_EQ(CLI_CountSystemPattern(), 20);
  EXPECT_EQ(SystemColorTable.GetCur(), 1);
  EXPECT_EQ(SystemLStyleTable.GetCur(), 1);
  EXPECT_EQ(SystemFontTable.GetCur(), 1);
  EXPECT_EQ(SystemPatternTable.GetCur(), 0);
  // The fonts in table order: the Mincho sizes first.
  CAD_FontStruct font;
  ASSERT_EQ(CLI_GetSystemFont(LONG(8), &font), 0);
  EXPECT_EQ(font.Id, 10);
  ASSERT_EQ(CLI_GetSystemFont(LONG(11), &font), 0);
  EXPECT_EQ(font.Id, 9);
  EXPECT_STREQ(font.FaceName, "ＭＳ ゴシック");
  const double height = font.Size;  // the record is packed: read by value
  EXPECT_EQ(height, 350.0);
  CAD_ColorStruct c;
  ASSERT_EQ(CLI_GetSystemColor(short(16), &c), 0);
  EXPECT_STREQ(c.Name, "銀    ＊");
  EXPECT_EQ(API_GetSystemColorRgb(16), 192 + 192 * 256 + 192 * 65536);
  CAD_LStyleStruct ls;
  ASSERT_EQ(CLI_GetSystemLStyle(short(7), &ls), 0);
  EXPECT_EQ(ls.Flags, 1);
  const double dash = ls.Pitch[0];
  EXPECT_EQ(dash, 38.0);
  // The patterns read their lines from the delivered files.
  CAD_PatternStruct pat;
  ASSERT_EQ(CLI_GetSystemPattern(short(8), &pat), 0);
  EXPECT_STRNE(pat.FormatName, "");
  EXPECT_EQ(CLI_StartSystemFormatData(8), 0);
  EXPECT_EQ(CLI_StartSystemFormatData(0), -1);
  for (int id = 1; id <= 19; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(CLI_StartSystemFormatData(static_cast<short>(id)), 0);
  }
}

TEST_F(SystemTables, AFileWrittenAtShutDownReloadsIdentically) {
  // Something of every kind changed, as the registration dialogs would.
  CAD_ColorStruct c{};
  std::strcpy(c.Name, "朱");
  c.Id = 17;
  c.Red = 235;
  ASSERT_EQ(CLI_SetSystemColor(&c, -1), 0);
  ASSERT_EQ(CLI_SetAttributeTypeDefault(1, const_cast<char*>("TKMD:壁"), const_cast<char*>("TKMD:厚さ"), 1, 0, 1), 0);
  APP_DefaultLists().ThirdNames = {"北棟"};
  APP_DefaultParamSet set{};
  std::strcpy(set.Name, "標準");
  set.Lengths[0] = 3;
  std::memcpy(set.Blocks, "abc", 3);
  APP_DefaultLists().Sets = {set};
  std::strcpy(APP_DefaultLists().CurrentSet, "標準");
  // A pattern read from the file carries the placed bit (its fill colour
  // field cleared), as the built-in ones do from their first load on.
  ASSERT_EQ(APP_SaveDefaultParamsAt(Win(path_).c_str()), 0);
  ASSERT_EQ(APP_LoadDefaultParamsAt(Win(path_).c_str()), 0);
  CAD_PatternStruct pat;
  ASSERT_EQ(CLI_GetSystemPattern(short(1), &pat), 0);
  EXPECT_EQ(pat.Place, 17 | 0x1000);
  const std::vector<uint8_t> before = Tables();
  ASSERT_EQ(APP_SaveDefaultParamsAt(Win(path_).c_str()), 0);

  APP_InitSystemColors();  // start-up again: the built-ins, then the file
  ASSERT_NE(Tables(), before);
  ASSERT_EQ(APP_LoadDefaultParamsAt(Win(path_).c_str()), 0);
  EXPECT_EQ(Tables(), before);
  const APP_DefaultParamLists& lists = APP_DefaultLists();
  ASSERT_EQ(lists.Sets.size(), 1u);
  EXPECT_STREQ(lists.Sets[0].Name, "標準");
  EXPECT_EQ(std::memcmp(lists.Sets[0].Blocks, "abc", 3), 0);
  EXPECT_EQ(lists.ThirdNames, std::vector<std::string>{"北棟"});
  // Empty usage and floor lists take the built-in names.
  EXPECT_EQ(lists.UsageNames.size(), 8u);
  EXPECT_EQ(lists.FloorNames, (std::vector<std::string>{"地下１階", "１階", "ＰＨ１階"}));
  int copy = 0, mask = 9, seq = 0;
  // The model reads the default through its hook.
  EXPECT_EQ(
      CAD_GetAttributeTypeDefault(1, const_cast<char*>("TKMD:壁"), const_cast<char*>("TKMD:厚さ"), &copy, &mask, &seq),
      0);
  EXPECT_EQ(copy, 1);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(seq, 1);
  EXPECT_EQ(CLI_DeleteAttributeTypeDefault(1, const_cast<char*>("TKMD:壁")), -1);
  EXPECT_EQ(
      CLI_GetAttributeTypeDefault(1, const_cast<char*>("TKMD:壁"), const_cast<char*>("TKMD:厚さ"), &copy, &mask, &seq),
      -1);
  EXPECT_TRUE(script::History().empty());
}

TEST_F(SystemTables, ADamagedFileGivesTheDefaultsAndIsKept) {
  ASSERT_EQ(APP_SaveDefaultParamsAt(Win(path_).c_str()), 0);
  std::vector<uint8_t> bytes = fuzz::ReadAll(path_);
  ASSERT_GT(bytes.size(), 600u);
  bytes.resize(bytes.size() - 100);  // cut inside the last array
  {
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  CAD_ColorStruct c{};
  c.Id = 40;
  CLI_SetSystemColor(&c, -1);  // a change the damaged file must not undo
  const std::vector<uint8_t> before = Tables();
  EXPECT_EQ(APP_LoadDefaultParamsAt(Win(path_).c_str()), -1);
  EXPECT_EQ(Tables(), before);
  EXPECT_TRUE(APP_DefaultLists().UsageNames.empty());
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_NE(script::History()[0].text.find("Tkmd.sys"), std::string::npos);
  EXPECT_EQ(fuzz::ReadAll(path_ + ".bad"), bytes);
  EXPECT_EQ(access(path_.c_str(), F_OK), -1);
}

TEST_F(SystemTables, ASetThatCannotBeDecodedIsLeftOutAndReported) {
  APP_DefaultParamSet good{}, negative{}, over{};
  std::strcpy(good.Name, "標準");
  good.Lengths[0] = 3;
  std::strcpy(negative.Name, "負の長さ");
  negative.Lengths[0] = 3;
  negative.Lengths[5] = -1;
  std::strcpy(over.Name, "長すぎ");
  for (int i = 0; i < 3; ++i) over.Lengths[i] = 4000;  // 12,000 bytes in a 10,000-byte area
  APP_DefaultLists().Sets = {negative, good, over};
  ASSERT_EQ(APP_SaveDefaultParamsAt(Win(path_).c_str()), 0);
  const std::vector<uint8_t> bytes = fuzz::ReadAll(path_);

  ASSERT_EQ(APP_LoadDefaultParamsAt(Win(path_).c_str()), 0);
  const APP_DefaultParamLists& lists = APP_DefaultLists();
  ASSERT_EQ(lists.Sets.size(), 1u);
  EXPECT_STREQ(lists.Sets[0].Name, "標準");
  EXPECT_EQ(lists.UsageNames.size(), 8u);  // the rest of the file is taken
  ASSERT_EQ(script::History().size(), 1u);
  const std::string& text = script::History()[0].text;
  EXPECT_NE(text.find("「負の長さ」"), std::string::npos) << text;
  EXPECT_NE(text.find("「長すぎ」"), std::string::npos) << text;
  EXPECT_EQ(text.find("標準"), std::string::npos) << text;
  // What the user had is kept beside.
  EXPECT_EQ(fuzz::ReadAll(path_ + ".bad"), bytes);
}

TEST_F(SystemTables, PatternDefinitionFiles) {
  std::string pat = dir_ + "/brick.pat";
  std::string old = dir_ + "/old.pat";
  {
    std::ofstream(pat, std::ios::binary) << "TekumaPattern Ver1.0\r\nBrick;\r\nLINE 0,0,DX,0;\r\nARC 0,0,DY/2,0,3;\r\n";
    std::ofstream(old, std::ios::binary) << "TekumaPattern Ver0.9\r\nOld;\r\nLINE 0,0,1,1;\r\n";
  }
  LONG lines = CLI_CountSystemFormat();
  char name[256];
  ASSERT_EQ(CLI_LoadSystemFormatName(&Win(pat)[0], name), 0);
  EXPECT_STREQ(name, "Brick");
  ASSERT_EQ(CLI_LoadSystemFormatData(&Win(pat)[0], 50), 0);
  EXPECT_EQ(CLI_CountSystemFormat(), lines + 2);
  CAD_PatFormStruct got;
  ASSERT_EQ(CLI_StartSystemFormatData(50), 0);
  ASSERT_EQ(CLI_GetSystemFormatData(&got), 0);
  EXPECT_EQ(got.Kind, 1);
  EXPECT_EQ(got.Const[2], 1);  // "DX"
  ASSERT_EQ(CLI_GetSystemFormatData(&got), 0);
  EXPECT_EQ(got.Kind, 2);
  EXPECT_EQ(got.Const[2], 4);  // "DY/2"
  EXPECT_EQ(CLI_GetSystemFormatData(&got), -1);
  EXPECT_EQ(CLI_LoadSystemFormatData(&Win(old)[0], 51), -3);
  EXPECT_EQ(CLI_CountSystemFormat(), lines + 2);
  std::remove(pat.c_str());
  std::remove(old.c_str());
}

// Checking the current set packs the commands' own blocks into it, as the
// command settings pack them, replacing what it held.
TEST_F(SystemTables, CheckingTheCurrentSetStoresTheCommandsBlocks) {
  APP_DefaultParamSet set{};
  std::strcpy(set.Name, "標準");
  set.Lengths[0] = 1;
  set.Blocks[0] = 'k';
  APP_DefaultLists().Sets = {set};
  std::strcpy(APP_DefaultLists().CurrentSet, "標準");
  EXPECT_EQ(APP_CheckDefaultParamSize(), 1);
  short lengths[kParamSetLengths] = {};
  std::vector<char> want(APP_PARAM_BLOCK);
  int total = DRW_PackParamSet(lengths, want.data(), static_cast<int>(want.size()));
  ASSERT_GT(total, 0);
  for (int i = 0; i < kParamBlocks; ++i) EXPECT_EQ(APP_DefaultLists().Sets[0].Lengths[i], lengths[i]) << i;
  EXPECT_EQ(std::memcmp(APP_DefaultLists().Sets[0].Blocks, want.data(), static_cast<size_t>(total)), 0);
  EXPECT_TRUE(script::History().empty());
}

// "First run without tkmd.sys: the built-in attribute tables are in use;
// the shut-down writes a file with all eleven array records (the lists
// empty) and DefaultParam empty", and "a missing file at start-up: ... the
// current set name stays empty".
TEST_F(SystemTables, AFirstRunWithoutTheFileHasNoSetAndWritesNone) {
  const std::string keep = CustmData.GetIniPath(), ini = dir_ + "/Tkmd.ini";
  CustmData.SetIniPath(Win(ini).c_str());
  APP_DefaultParamSet old{};
  std::strcpy(old.Name, "標準");
  APP_DefaultLists().Sets = {old};  // what an earlier load had left
  EXPECT_EQ(APP_LoadDefaultParamsAt(Win(path_).c_str()), -1);
  DRW_ReadCommandSettings();
  EXPECT_EQ(DRW_CurrentSetName(), "");
  EXPECT_TRUE(DRW_ParamSets().empty());
  // The shut-down: the current values into the set in use, then the file.
  EXPECT_EQ(APP_CheckDefaultParamSize(), 1);
  ASSERT_EQ(APP_SaveDefaultParamsAt(Win(path_).c_str()), 0);
  EXPECT_TRUE(DRW_ParamSets().empty());
  EXPECT_STREQ(CustmData.GetProfileString("その他", "DefaultParam", "none"), "");
  ASSERT_EQ(APP_LoadDefaultParamsAt(Win(path_).c_str()), 0);
  EXPECT_TRUE(APP_DefaultLists().Sets.empty()) << "no set named 標準 was written";
  EXPECT_STREQ(APP_DefaultLists().CurrentSet, "");
  EXPECT_TRUE(script::History().empty());
  // With the file and no "DefaultParam" the set in use is "標準".
  std::remove(ini.c_str());
  ASSERT_EQ(APP_LoadDefaultParamsAt(Win(path_).c_str()), 0);
  DRW_ReadCommandSettings();
  EXPECT_EQ(DRW_CurrentSetName(), "標準");
  CustmData.SetIniPath(keep.c_str());
  std::remove(ini.c_str());
}

TEST(DefaultParamFileReader, CorpusAndMutations) {
  std::string dir = std::string(TEKUMA_SOURCE_DIR) + "/core/shell/tests/corpus/defaultparams";
  EXPECT_GT(fuzz::ReplayCorpus(dir, defaultparams_fuzz::FuzzOne), 0u);
  EXPECT_GT(fuzz::MutateCorpus(dir, defaultparams_fuzz::FuzzOne, 400), 0u);
  script::Reset();
}
