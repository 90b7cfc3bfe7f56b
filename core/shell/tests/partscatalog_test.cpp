// The parts catalogue: pages and group names from the project names of a
// folder of parts files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/database/custmdata.h"
#include "core/database/projectfile.h"
#include "core/database/recordstream.h"
#include "core/shell/partscatalog.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

namespace {

// Writes small parts files into a temporary folder, lets a catalogue scan it, and checks which
// page and group each file's project name leads to. Each fixture test gets a folder of its own,
// made before it and removed after it, so no test sees another's files. The later plain tests need
// no folder: they check the names, paths and part texts the catalogue builds, and run its reader
// over a fuzzing corpus.
class Catalog : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the template has to be a writable array.
    char tmpl[] = "/tmp/tekuma-catalog-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  // A parts file whose project information names the project.
  void Part(const std::string& file, const char* projectName) {
    CAD_ProjectInfo info;
    std::memset(&info, 0, sizeof info);
    // The zeroed struct and the bound of size - 1 keep the name terminated; a longer one is cut by
    // bytes.
    std::strncpy(info.Name, projectName, sizeof info.Name - 1);
    info.Scale = 1.0;
    char header[kHeaderBlockSize];
    CAD_MakeHeaderBlock(header);
    std::vector<uint8_t> raw = CAD_Encode(info);
    cad::BlockWriter w;
    // A failed ASSERT leaves only this helper: the calling test goes on without the file.
    ASSERT_TRUE(w.Create(Win(file).c_str()));
    w.Block(PRJ_TAG_HEADER, header, sizeof header);
    w.Block(PRJ_TAG_INFO, raw.data(), raw.size());
    ASSERT_TRUE(w.Close());
  }
  std::string Win(const std::string& name) const { return winpath::ToWindows(dir_ + "/" + name); }
  std::string Folder() const { return winpath::ToWindows(dir_); }

  // Takes the start and next methods as member pointers, so one loop serves all four pages. It
  // restarts the catalogue's own iteration and runs it to the end.
  static std::vector<std::string> Page(CAD_PartsCatalog& c, void (CAD_PartsCatalog::*start)(),
                                       int (CAD_PartsCatalog::*next)(CAD_PartsGroupStruct*)) {
    std::vector<std::string> out;
    (c.*start)();
    CAD_PartsGroupStruct rec;
    while ((c.*next)(&rec)) out.push_back(rec.Group);
    return out;
  }

  std::string dir_;
};

TEST_F(Catalog, PagesAndGroupsFromTheProjectNames) {
  // The page prefix is split off whether two spaces, one or none follow it: "平面系設備" gives the
  // group "設備", and "製図記号記号" gives "記号".
  Part("a.kmp", "平面系  建具");
  Part("b.KMP", "立面系 窓");
  Part("c.kmp", "製図記号記号");
  Part("d.kmp", "その他 家具");
  Part("e.kmp", "平面系設備");
  shelltest::WriteText(dir_ + "/f.kmd", "not a part");  // another extension is not listed
  CAD_PartsCatalog c;
  EXPECT_EQ(c.ScanFolder(Folder().c_str()), 0);
  using C = CAD_PartsCatalog;
  EXPECT_EQ(Page(c, &C::StartPlanGroup, &C::GetNextPlanGroup), (std::vector<std::string>{"建具", "設備"}));
  EXPECT_EQ(Page(c, &C::StartElevGroup, &C::GetNextElevGroup), std::vector<std::string>{"窓"});
  EXPECT_EQ(Page(c, &C::StartSymbolGroup, &C::GetNextSymbolGroup), std::vector<std::string>{"記号"});
  EXPECT_EQ(Page(c, &C::StartOtherGroup, &C::GetNextOtherGroup), std::vector<std::string>{"家具"});
  EXPECT_STREQ(c.FindPlanGroupFile("建具"), "a.kmp");
  EXPECT_STREQ(c.FindElevGroupFile("窓"), "b.KMP");
  EXPECT_STREQ(c.FindOtherGroupFile("家具"), "d.kmp");
  EXPECT_STREQ(c.FindPlanGroupFile("建"), "");  // names match whole
  EXPECT_STREQ(c.FindPlanGroupFile("窓"), "");  // on its own page only

  // The entry the iteration returned last takes a record.
  c.StartPlanGroup();
  CAD_PartsGroupStruct rec;
  ASSERT_EQ(c.GetNextPlanGroup(&rec), 1);
  std::strcpy(rec.Group, "建具2");
  // Has to follow the Get directly, since a call of Page in between would move the iteration on.
  c.UpdatePlanGroup(&rec);
  EXPECT_EQ(Page(c, &C::StartPlanGroup, &C::GetNextPlanGroup), (std::vector<std::string>{"建具2", "設備"}));

  // The catalogue's own folder is the settings' parts folder.
  CustmData.SetPartsDir(Folder().c_str());
  PartsCatalog.Scan();
  // The old name is still found: the update changed only the record in c, while this object read
  // the folder itself.
  EXPECT_STREQ(PartsCatalog.FindPlanGroupFile("建具"), "a.kmp");
}

TEST_F(Catalog, AnUnreadableFileIsNeverPagedByTheFileBeforeIt) {
  Part("a.kmp", "平面系 建具");
  shelltest::WriteText(dir_ + "/b.kmp", "KMP but not a project file");
  Part("c.kmp", "立面系 窓");
  std::string cut = shelltest::ReadText(dir_ + "/c.kmp");
  // Half of a valid file, so it starts correctly and fails only later in the read.
  shelltest::WriteText(dir_ + "/d.kmp", cut.substr(0, cut.size() / 2));  // cut short
  CAD_PartsCatalog c;
  // The failure does not end the scan; the readable files still reach their pages.
  EXPECT_EQ(c.ScanFolder(Folder().c_str()), -1);  // the last file could not be read
  using C = CAD_PartsCatalog;
  EXPECT_EQ(Page(c, &C::StartPlanGroup, &C::GetNextPlanGroup), std::vector<std::string>{"建具"});
  EXPECT_EQ(Page(c, &C::StartElevGroup, &C::GetNextElevGroup), std::vector<std::string>{"窓"});
  // A file that cannot be read goes to the other page, with its file name less the extension as
  // group: "b.kmp" becomes "b".
  EXPECT_EQ(Page(c, &C::StartOtherGroup, &C::GetNextOtherGroup), (std::vector<std::string>{"b", "d"}));
  EXPECT_STREQ(c.FindOtherGroupFile("b"), "b.kmp");
  CAD_ProjectInfo info;
  EXPECT_EQ(CAD_PartsCatalog::ReadProjectInfo(Win("b.kmp").c_str(), &info), -1);
  // info was never initialised here, so the failed read itself must have emptied the name.
  EXPECT_STREQ(info.Name, "");
  EXPECT_EQ(CAD_PartsCatalog::ReadProjectInfo(Win("missing.kmp").c_str(), &info), -1);
  // A missing folder counts as an empty one, and the scan still drops the entries of the scan
  // before.
  EXPECT_EQ(c.ScanFolder(winpath::ToWindows(dir_ + "/none").c_str()), 0);
  EXPECT_EQ(Page(c, &C::StartOtherGroup, &C::GetNextOtherGroup), std::vector<std::string>{});
}

TEST(CatalogNames, GroupProjectNamesAndRegistrationPaths) {
  CAD_PartsCatalog c;
  struct Case {
    int page;
    const char* want;
  } pages[] = {{kPartsPagePlan, "平面系 建具"},
               {kPartsPageElev, "立面系 建具"},
               {kPartsPageOther, "その他 建具"},
               {kPartsPageSymbol, "製図記号 建具"},
               {0, "その他 建具"}};
  for (const Case& p : pages) {
    // MakeGroupName takes its prefix from this index, so it is set first; 0 falls back to the
    // other page's prefix.
    c.m_pageIndex = p.page;
    c.MakeGroupName("建具");
    EXPECT_STREQ(c.m_groupProjectName, p.want) << p.page;
  }
  struct Path {
    const char* in;
    const char* want;
  } paths[] = {{"C:\\p\\a.kmp", "C:\\p\\a.kmp"},
               {"C:\\p\\a.KMP", "C:\\p\\a.KMP"},
               {"C:\\p\\a", "C:\\p\\a.KMP"},
               {"C:\\p.kmp\\a", "C:\\p.kmp\\a.KMP"},
               {"C:\\p\\a.kmd", "C:\\p\\a.kmd.KMP"}};
  // The extension is matched without regard to case and only at the end of the path: the ".kmp" in
  // the folder "p.kmp" does not count, and "a.kmd" keeps its own extension and becomes
  // "a.kmd.KMP".
  for (const Path& p : paths) {
    c.MakeRegistrationPath(p.in);
    EXPECT_STREQ(c.m_registrationPath, p.want) << p.in;
  }
  std::string longName(80, 'n');
  c.SetPartAttr(longName.c_str(), "メーカー", nullptr);
  // The name's 80 characters are cut to 30 plus the terminator, which just fills name; the null
  // comment reads back as empty text.
  char name[31], maker[31], comment[101];
  c.GetPartAttr(name, maker, comment);
  EXPECT_EQ(std::strlen(name), 30u);
  EXPECT_STREQ(maker, "メーカー");
  EXPECT_STREQ(comment, "");
}

TEST(CatalogReader, CorpusAndMutations) {
  std::string dir = std::string(TEKUMA_SOURCE_DIR) + "/core/shell/tests/corpus/partscatalog";
  EXPECT_EQ(fuzz::CheckCorpus(dir, partscatalog_fuzz::FuzzOne, 1500, 3), "");
}

}  // namespace
