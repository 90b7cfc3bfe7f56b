// A project file's plans and layers read through the information calls
// without opening it, and the layer data an exporter scales by.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/api/info.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"

int CLI_NewProjectQuiet();
void CLI_CloseProjectQuiet(int mode, LONG windowId);
int CLI_SaveProject(char* path);

namespace {

CLI_PlanStruct Plan(const char* name, const char* comment) {
  CLI_PlanStruct p{};
  std::strcpy(p.Name, name);
  std::strcpy(p.Comment, comment);
  std::strcpy(p.Date, "2026/12/17");
  return p;
}
CLI_LayerStruct Layer(const char* name, double scale, int reserved) {
  CLI_LayerStruct l{};
  std::strcpy(l.Name, name);
  std::strcpy(l.Comment, "c");
  l.Reserved = reserved;
  l.Mode = 1;
  l.Scale = scale;
  l.OriginX = 12.5;
  return l;
}

class Info : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-info-XXXXXX";
    dir_ = mkdtemp(tmpl);
    id_ = CLI_NewProjectQuiet();
    ASSERT_GT(id_, 0);
    CLI_PlanStruct a = Plan("一階平面図", "first"), b = Plan("立面図", "second");
    planA_ = CLI_InsertPlan(&a, -1);
    planB_ = CLI_InsertPlan(&b, -1);
    ASSERT_GT(planA_, 0);
    ASSERT_GT(planB_, 0);
    CLI_LayerStruct walls = Layer("壁", 100, 7), grid = Layer("通り芯", 0, 8), view = Layer("外観", 50, 9);
    ASSERT_GE(CLI_InsertLayer(planA_, &walls), 0);
    ASSERT_GE(CLI_InsertLayer(planA_, &grid), 0);
    ASSERT_GE(CLI_InsertLayer(planB_, &view), 0);
  }
  void TearDown() override {
    CLI_CloseProjectQuiet(1, id_);
    std::filesystem::remove_all(dir_);
  }
  std::string Win(const std::string& name) {
    std::string w = "C:" + dir_ + "/" + name;
    for (char& c : w)
      if (c == '/') c = '\\';
    return w;
  }
  std::string dir_;
  int id_ = 0;
  short planA_ = 0, planB_ = 0;
};

TEST_F(Info, PlansAndLayersComeFromTheFileWithoutOpeningIt) {
  std::string path = Win("house.kmd");
  std::vector<char> p(path.begin(), path.end());
  p.resize(p.size() + 16, '\0');
  ASSERT_EQ(CLI_SaveProject(p.data()), 0);
  LONG files = FileWindowList.CountFile();
  ASSERT_EQ(CLI_InfoLoad(p.data()), 0);
  EXPECT_EQ(FileWindowList.CountFile(), files);  // nothing opened

  char name[61] = {}, date[11] = {};
  EXPECT_EQ(CLI_InfoGetProjectName(name), 0);
  EXPECT_STREQ(name, "noname");
  EXPECT_EQ(CLI_InfoGetProjectDate(date), 0);
  EXPECT_EQ(std::strlen(date), 10u);
  ASSERT_EQ(CLI_InfoCountPlan(), 2);
  CLI_PlanStruct plan{};
  plan.PaperNo = 5;  // left as it was
  ASSERT_EQ(CLI_InfoGetPlan(&plan, 1), 0);
  EXPECT_STREQ(plan.Name, "立面図");
  EXPECT_STREQ(plan.Comment, "second");
  EXPECT_EQ(plan.PaperNo, 5);
  EXPECT_EQ(CLI_InfoGetPlanId(0), planA_);
  EXPECT_EQ(CLI_InfoGetPlan(&plan, 2), -1);
  EXPECT_EQ(CLI_InfoGetPlanId(2), -1);

  EXPECT_EQ(CLI_InfoCountLayer(0), 3);  // every layer record
  EXPECT_EQ(CLI_InfoCountLayer(planA_), 2);
  EXPECT_EQ(CLI_InfoCountLayer(planB_), 1);
  CLI_LayerStruct l{};
  ASSERT_EQ(CLI_InfoGetLayer(planA_, &l, 1), 0);
  EXPECT_STREQ(l.Name, "通り芯");
  EXPECT_EQ(l.Reserved, 8);
  EXPECT_DOUBLE_EQ(l.OriginX, 12.5);
  EXPECT_EQ(CLI_InfoGetLayer(planA_, &l, 2), -1);
  EXPECT_EQ(CLI_InfoGetLayerIdx(planB_, 0), 2);  // the third layer of the file
  EXPECT_EQ(CLI_InfoGetLayerIdx(planB_, 1), -1);
}

// The exporter's walk through the interface: an object of two prims is
// bracketed by 16 and 17, and the origin, set even with no project current,
// moves the first point of each step.
TEST_F(Info, TheOutputWalkBracketsAnObjectAndMovesByTheOrigin) {
  CAD_WindowData* window = CurWindow;
  CAD_FileData* file = CurFile;
  FileWindowList.SetCurFile(0);
  EXPECT_EQ(CLI_OutputOrigin(100, 50), 0);
  FileWindowList.SetCurFile(file->GetFileId());
  FileWindowList.SetCurWindow(window->GetWindowId());
  ASSERT_EQ(CLI_SetCurPlan(planA_), 0);
  file->SetCurLayerIdx(static_cast<int16_t>(CLI_GetLayerIdx(planA_, 0)));
  LONG o = file->InsertObject(0);
  file->SetCurObject(o);
  for (double y : {70.0, 90.0}) {
    LONG p = file->InsertPrim();
    file->SetCurPrim(p);
    file->DrawLine(120, y, 130, y);
  }
  file->SetCurObject(-1);
  ASSERT_EQ(CLI_StartOutputPrim(), 0);
  std::vector<int> codes;
  double first[2] = {0, 0};
  for (LONG prim; (prim = CLI_GetOutputPrim()) >= 0;) {
    ASSERT_EQ(CLI_StartOutputPrimData(prim), 0);
    double v[7];
    for (int16_t c; (c = CLI_GetOutputPrimData(v)) != 0;) {
      if (codes.empty() || (c == 1 && codes.size() == 1)) first[0] = v[0], first[1] = v[1];
      codes.push_back(c);
    }
  }
  EXPECT_EQ(codes, (std::vector<int>{16, 1, 2, 1, 2, 17}));
  EXPECT_NEAR(first[0], 20, 1e-9);
  EXPECT_NEAR(first[1], 20, 1e-9);
  CLI_OutputOrigin(0, 0);
}

// A text element of the walk brings its text, lines ending in CR LF, one
// prim or several texts of one prim; the caller may change what it got.
TEST_F(Info, TheOutputWalkGivesEachTextElementItsText) {
  CAD_FileData* file = CurFile;
  ASSERT_EQ(CLI_SetCurPlan(planA_), 0);
  file->SetCurLayerIdx(static_cast<int16_t>(CLI_GetLayerIdx(planA_, 0)));
  CLI_OutputOrigin(0, 0);
  for (const char* text : {"一階\r\nPLAN", "B"}) {
    LONG p = file->InsertPrim();
    file->SetCurPrim(p);
    file->DrawText(10, 10, 0, text, 0x41);
  }
  ASSERT_EQ(CLI_StartOutputPrim(), 0);
  std::vector<std::string> texts;
  for (LONG prim; (prim = CLI_GetOutputPrim()) >= 0;) {
    ASSERT_EQ(CLI_StartOutputPrimData(prim), 0);
    double v[7];
    for (int16_t c; (c = CLI_GetOutputPrimData(v)) != 0;)
      if (c == 5) texts.push_back(CLI_GetOutputPrimText());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"一階\r\nPLAN", "B"}));

  LONG p = file->InsertPrim();
  file->SetCurPrim(p);
  file->DrawText(10, 10, 0.0, "A\r\nB", 0x41);
  file->DrawText(10, 20, 0.0, "C", 0x41);
  ASSERT_EQ(CLI_StartOutputPrimData(p), 0);
  texts.clear();
  double v[7];
  for (int16_t c; (c = CLI_GetOutputPrimData(v)) != 0;)
    if (c == 5) {
      texts.push_back(CLI_GetOutputPrimText());
      CLI_GetOutputPrimText()[0] = 'x';
    }
  EXPECT_EQ(texts, (std::vector<std::string>{"A\r\nB", "C"}));
}

TEST_F(Info, LayerDataTakesTheProjectsSettingsWhereTheLayerLeavesThemOpen) {
  ASSERT_EQ(CLI_SetCurPlan(planA_), 0);
  CAD_ProjectInfo info;
  CurFile->GetInfo(&info);
  CLI_LayerStruct l{};
  const LONG wallsIdx = CLI_GetLayerIdx(planA_, 0), gridIdx = CLI_GetLayerIdx(planA_, 1);
  ASSERT_EQ(CLI_GetLayerData(static_cast<short>(wallsIdx), &l), 0);
  EXPECT_DOUBLE_EQ(l.Scale, 100);
  ASSERT_EQ(CLI_GetLayerData(static_cast<short>(gridIdx), &l), 0);
  EXPECT_DOUBLE_EQ(l.Scale, info.Scale);  // scale 0 on the layer
  EXPECT_DOUBLE_EQ(l.Width, info.Width);
  EXPECT_EQ(l.PaperNo, info.PaperNo);
  // A layer of the other plan is not in the current one.
  EXPECT_EQ(CLI_GetLayerData(static_cast<short>(CLI_GetLayerIdx(planB_, 0)), &l), -1);
}

}  // namespace
