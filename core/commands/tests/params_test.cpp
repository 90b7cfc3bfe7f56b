#include <cstring>
#include <string>
#include <vector>

#include "core/commands/params.h"
#include "core/database/custmdata.h"
#include "core/shell/defaultparams.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/user/script.h"
#include "tools/fuzz/fuzz.h"

namespace {

using shelltest::ShellTest;

class Params : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_NE(Start(), nullptr);
    DRW_ResetCommandSettings();
  }
  void TearDown() override {
    DRW_ResetCommandSettings();
    ShellTest::TearDown();
  }
  std::string Ini() { return shelltest::ReadText(Config("qzPlugins/Tkmd.ini")); }
};

// Every kept value changed to one of its own that two decimals hold.
void ChangeEverything(double step) {
  int n = 0;
  for (auto& sk : DRW_ParamKeys()) {
    std::vector<double>& v = *DRW_Param(sk.first.c_str(), sk.second.c_str());
    for (double& x : v) x = static_cast<double>(++n % 97) + step;
  }
}

TEST_F(Params, DefaultsAndFormats) {
  EXPECT_EQ((*DRW_Param("平行線１", "distance"))[0], 100.0);
  EXPECT_DOUBLE_EQ((*DRW_Param("角度指定線", "angle"))[0], 0.5235987755833);
  EXPECT_EQ((*DRW_Param("角度指定線", "distance"))[0], 1000.0);
  EXPECT_EQ(*DRW_Param("梁(平面)", "param"), (std::vector<double>{300, 60, 0, 0}));
  (*DRW_Param("平行線１", "distance"))[0] = 12.5;
  DRW_WriteCommandSettings();
  std::string ini = Ini();
  EXPECT_NE(ini.find("distance=12.50"), std::string::npos);
  EXPECT_NE(ini.find("angle=0.523599"), std::string::npos);
  EXPECT_NE(ini.find("[開口(平面)]"), std::string::npos);
  EXPECT_NE(ini.find("type_1=800.00,0"), std::string::npos);  // a real and a whole number
  EXPECT_NE(ini.find("no=1"), std::string::npos);
}

TEST_F(Params, EverySectionComesBackFromTheSettingsFile) {
  ChangeEverything(0.25);
  std::vector<std::vector<double>> want;
  for (auto& sk : DRW_ParamKeys()) want.push_back(*DRW_Param(sk.first.c_str(), sk.second.c_str()));
  DRW_WriteCommandSettings();
  DRW_ResetCommandSettings();
  DRW_ReadCommandSettings();
  size_t i = 0;
  for (auto& sk : DRW_ParamKeys()) {
    SCOPED_TRACE(sk.first + "/" + sk.second);
    std::vector<double> got = *DRW_Param(sk.first.c_str(), sk.second.c_str());
    // Whole-number fields keep only the whole part.
    ASSERT_EQ(got.size(), want[i].size());
    for (size_t k = 0; k < got.size(); ++k) {
      if (got[k] != want[i][k]) {
        EXPECT_EQ(got[k], static_cast<double>(static_cast<int>(want[i][k])));
      }
    }
    ++i;
  }
  // Stairs with landing radius keep their own values, apart from 541's.
  EXPECT_NE(*DRW_Param("階段(折り返し)", "param"), *DRW_Param("階段(折り返しＲ付き)", "param"));
}

TEST_F(Params, MissingKeysAndDamagedValuesGiveDefaults) {
  CustmData.WriteProfileString("梁(平面)", "param", "abc,70");
  DRW_ReadCommandSettings();
  // A piece that is no number gives 0; a missing piece its default.
  EXPECT_EQ(*DRW_Param("梁(平面)", "param"), (std::vector<double>{0, 70, 0, 0}));
  EXPECT_EQ((*DRW_Param("壁", "no"))[0], 1.0);
}

TEST_F(Params, ASetGivesEveryCommandItsValuesBack) {
  std::vector<int> lengths;
  for (int i = 0; i < kParamBlocks; ++i) lengths.push_back(DRW_BlockLength(i));
  EXPECT_EQ(lengths, (std::vector<int>{8,   8,   0,   8,    8,   170, 154, 162, 170, 170, 170, 162, 154, 146, 162,
                                       506, 506, 238, 1586, 832, 8,   0,   8,   186, 520, 162, 8,   8,   16}));
  EXPECT_EQ(DRW_ParamSetTotal(), 6236);
  ChangeEverything(0.125);
  (*DRW_Param("梁(平面)", "fifth"))[0] = 42.5;
  std::vector<std::vector<double>> want;
  for (auto& sk : DRW_ParamKeys()) want.push_back(*DRW_Param(sk.first.c_str(), sk.second.c_str()));
  DRW_ParamSet set{};
  EXPECT_EQ(DRW_PackParamSet(set.Lengths, set.Data), 6236);
  DRW_ResetCommandSettings();
  EXPECT_EQ(DRW_UnpackParamSet(set.Lengths, set.Data), 6236);
  EXPECT_EQ((*DRW_Param("梁(平面)", "fifth"))[0], 42.5);
  // Every value kept by a set comes back as it was (whole-number fields
  // keep their whole part); what a set does not hold (the "param" of the
  // floor in plan and of the arc elements) is at its default again.
  size_t i = 0;
  for (auto& sk : DRW_ParamKeys()) {
    SCOPED_TRACE(sk.first + "/" + sk.second);
    std::vector<double> got = *DRW_Param(sk.first.c_str(), sk.second.c_str());
    const bool held = (!(sk.second == "param" && (sk.first == "床(平面)" || sk.first.rfind("円弧", 0) == 0)) ||
                       sk.first == "円弧ＦＩＸ窓") &&
                      sk.first != "段違い線";
    if (held) {
      for (size_t k = 0; k < got.size(); ++k) {
        if (sk.first == "円弧ＦＩＸ窓" && sk.second == "param" && k > 0) break;  // the block keeps its first value
        if (got[k] != want[i][k]) {
          EXPECT_EQ(got[k], static_cast<double>(static_cast<int>(want[i][k]))) << k;
        }
      }
    }
    ++i;
  }
  // The stored record round-trips.
  std::vector<char> bytes(kParamSetRecordSize);
  std::strcpy(set.Name, "標準");
  DRW_EncodeParamSet(set, bytes.data());
  DRW_ParamSet back{};
  ASSERT_TRUE(DRW_DecodeParamSet(bytes.data(), bytes.size(), &back));
  EXPECT_STREQ(back.Name, "標準");
  EXPECT_EQ(std::memcmp(back.Data, set.Data, kParamSetArea), 0);
}

TEST_F(Params, DamagedLengthsNeitherMisalignNorReadPastTheArea) {
  ChangeEverything(0.5);
  DRW_ParamSet set{};
  DRW_PackParamSet(set.Lengths, set.Data);
  double wall = (*DRW_Param("壁", "param"))[0], chamfer = (*DRW_Param("角処理/角取り", "SunpoParam"))[0];
  DRW_ResetCommandSettings();
  // A block of a wrong length is skipped; the blocks after it keep their places.
  set.Lengths[5] = static_cast<short>(set.Lengths[5] + 1);
  set.Lengths[6] = static_cast<short>(set.Lengths[6] - 1);
  DRW_UnpackParamSet(set.Lengths, set.Data);
  EXPECT_EQ(*DRW_Param("角柱個別(平面)", "param"), (std::vector<double>{500, 500, 60, 60, 0}));
  EXPECT_EQ((*DRW_Param("壁", "param"))[0], wall);
  EXPECT_EQ((*DRW_Param("角処理/角取り", "SunpoParam"))[0], chamfer);
  // A set that would not fit its area is refused before anything is written.
  DRW_ParamSet small{};
  small.Lengths[0] = 77;
  EXPECT_EQ(DRW_PackParamSet(small.Lengths, small.Data, 6000), -1);
  EXPECT_EQ(small.Lengths[0], 77);
  EXPECT_EQ(small.Data[0], 0);
  // Lengths that reach past the data area are refused as a whole set.
  set.Lengths[0] = 9990;
  EXPECT_EQ(DRW_UnpackParamSet(set.Lengths, set.Data), -1);
}

TEST_F(Params, ChoosingSetsPacksAndUnpacks) {
  DRW_ParamSets().clear();
  EXPECT_EQ(DRW_ChooseSet("標準"), 0);  // a new name: an empty set of it
  (*DRW_Param("Ｗ線", "interval"))[0] = 150;
  ASSERT_EQ(DRW_StoreCurrentSet(), 0);
  EXPECT_EQ(DRW_ChooseSet("新しい"), 0);  // values stay, the set is filled at the next pack
  (*DRW_Param("Ｗ線", "interval"))[0] = 175;
  ASSERT_EQ(DRW_StoreCurrentSet(), 0);
  EXPECT_EQ(DRW_ParamSets().size(), 2u);
  EXPECT_EQ(DRW_ChooseSet("標準"), 1);
  EXPECT_EQ((*DRW_Param("Ｗ線", "interval"))[0], 150);
  DRW_ParamSets().clear();
}

// The set packed at the end of a run is the one "tkmd.sys" keeps: written
// to the file, read back at the next start and chosen, it gives the values
// back, and the file names it as the set in use.
TEST_F(Params, TheStoredSetGoesThroughTheDefaultParameterFile) {
  DRW_ParamSets().clear();
  DRW_ChooseSet("現場A");
  (*DRW_Param("平行線１", "distance"))[0] = 12.5;
  (*DRW_Param("円弧壁", "type_3"))[2] = 0;  // its default is 1
  ASSERT_EQ(DRW_StoreCurrentSet(), 0);
  EXPECT_STREQ(APP_DefaultLists().CurrentSet, "現場A");
  const std::string path = Config("qzPlugins/sets.sys");
  ASSERT_EQ(APP_SaveDefaultParamsAt(path.c_str()), 0);
  DRW_ParamSets().clear();
  DRW_ResetCommandSettings();
  ASSERT_EQ(APP_LoadDefaultParamsAt(path.c_str()), 0);
  ASSERT_EQ(DRW_ParamSets().size(), 1u);
  EXPECT_EQ(DRW_ChooseSet("現場A"), 1);
  EXPECT_EQ((*DRW_Param("平行線１", "distance"))[0], 12.5);
  EXPECT_EQ((*DRW_Param("円弧壁", "type_3"))[2], 0);
  DRW_ParamSets().clear();
}

TEST(ParamSetReader, CorpusAndMutations) {
  std::string dir = std::string(TEKUMA_SOURCE_DIR) + "/core/commands/tests/corpus/paramsets";
  EXPECT_GT(fuzz::ReplayCorpus(dir, paramsets_fuzz::FuzzOne), 0u);
  EXPECT_GT(fuzz::MutateCorpus(dir, paramsets_fuzz::FuzzOne, 500), 0u);
  DRW_ResetCommandSettings();
}

}  // namespace
