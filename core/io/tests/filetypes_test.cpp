// The file types plug-ins register: the lookup by extension, the filters
// of the dialogs, and the open of such a file through command 102.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/api/shellsvc.h"
#include "core/api/state.h"
#include "core/commands/tests/viewfixture.h"
#include "core/io/filedialog.h"
#include "core/shell/shell.h"
#include "platform/user/commdlg.h"
#include "platform/user/script.h"

namespace {

struct ReaderCall {
  std::string path;
  LONG file = -1, window = -1;
  int mode = -1, calls = 0;
  int answer = 0;
} g_read;

int IfcReader(char* path, LONG file, LONG window, int mode) {
  g_read.path = path, g_read.file = file, g_read.window = window, g_read.mode = mode;
  ++g_read.calls;
  return g_read.answer;
}
int OtherReader(char*, LONG, LONG, int) { return 0; }
int AWriter(char*, int) { return 0; }

class FileTypes : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    cmdtest::ViewTest::SetUp();
    FileDialogs.ClearFileTypes();
    g_read = ReaderCall{};
    char name[] = "IFCﾌｧｲﾙ", pattern[] = "*.ifc";
    EXPECT_EQ(CLI_RegisterFileType(name, pattern, IfcReader, nullptr, 0), 1);
  }
  void TearDown() override {
    FileDialogs.ClearFileTypes();
    cmdtest::ViewTest::TearDown();
  }
};

TEST_F(FileTypes, TheOpenFilterListsAReaderAndTheSaveFiltersLeaveItOut) {
  const int shell = APP_ShellType;
  APP_ShellType = 1;
  const std::string open = FileDialogs.OpenFilterText();
  const std::string tail = "ｱｰｶｲﾌﾞﾌｧｲﾙ(*.*)|*.*|IFCﾌｧｲﾙ(*.ifc)|*.ifc|";
  ASSERT_GE(open.size(), tail.size());
  EXPECT_EQ(open.substr(open.size() - tail.size()), tail);
  EXPECT_EQ(FileDialogs.SaveFilterText().find("IFC"), std::string::npos);
  char net[1024];
  FileDialogs.BuildNetSaveFilter(net, sizeof net);
  EXPECT_EQ(std::string(net).find("IFC"), std::string::npos);
  FileDialogs.BuildNetFilter(net, sizeof net);
  EXPECT_NE(std::string(net).find("IFCﾌｧｲﾙ(*.ifc)|*.ifc|"), std::string::npos);
  // The project filter takes the types registered with a flag, the reference filter none.
  FileDialogs.SetProjectFilter();
  EXPECT_EQ(std::string(FileDialogs.GetFilterText()).find("IFC"), std::string::npos);
  FileDialogs.SetReferenceFilter();
  EXPECT_EQ(FileDialogs.GetFilterIndex(), 1);
  // The older shell's open leaves the templates' pattern as its own text says.
  APP_ShellType = 0;
  EXPECT_EQ(FileDialogs.OpenFilterText().rfind("ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)|*.kmd;*.kmc|", 0), 0u);
  APP_ShellType = shell;
}

TEST_F(FileTypes, AnExtensionFindsTheFirstTypeWhosePatternHoldsIt) {
  char dxf[] = "DXFﾌｧｲﾙ", dxfPattern[] = "*.dxf;*.dwg", second[] = "IFC2", ifcUpper[] = "*.IFC";
  CLI_RegisterFileType(dxf, dxfPattern, OtherReader, AWriter, 1);
  CLI_RegisterFileType(second, ifcUpper, OtherReader, nullptr, 0);
  struct Case {
    const char* ext;
    CAD_FileReader reader;
  } const cases[] = {{".ifc", IfcReader}, {".IFC", IfcReader}, {".IF", IfcReader},        {".DWG", OtherReader},
                     {".kmd", nullptr},   {"", nullptr},       {".abcdefghijkl", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    EXPECT_EQ(FileDialogs.FindReader(c.ext), c.reader);
  }
  // A type without a writer is passed over by the writer's lookup.
  EXPECT_EQ(FileDialogs.FindWriter(".ifc"), nullptr);
  EXPECT_EQ(FileDialogs.FindWriter(".dxf"), AWriter);
  // Both IFC types are in the open filter, in registration order.
  const std::string open = FileDialogs.OpenFilterText();
  EXPECT_LT(open.find("IFCﾌｧｲﾙ(*.ifc)"), open.find("IFC2(*.IFC)"));
}

// 102 on a file of the type calls its reader with mode 0 for a new
// project; a reader that fails leaves no project behind.
TEST_F(FileTypes, OpeningAFileOfTheTypeRunsItsReader) {
  const std::string wall = dir_ + "/wall.ifc";
  std::ofstream(wall) << "ISO-10303-21;\n";
  LONG files = FileWindowList.CountFile();
  for (int answer : {0, 1}) {
    SCOPED_TRACE(answer);
    g_read = ReaderCall{};
    g_read.answer = answer;
    files = FileWindowList.CountFile();
    script::OnFileDialog("", Win(wall));
    Menu(102);
    EXPECT_EQ(g_read.calls, 1);
    EXPECT_EQ(g_read.mode, 0);
    EXPECT_EQ(g_read.path.substr(g_read.path.size() - 9), "\\wall.IFC");
    EXPECT_EQ(FileWindowList.FindFile(g_read.file) != nullptr, answer == 0);
    if (answer != 0) {
      EXPECT_EQ(FileWindowList.CountFile(), files);
    }
  }
}

}  // namespace

namespace {

// The dialogs' message filter takes the help keys and, in the file
// commands, the right button; everything else passes.
TEST(FileDialogFilter, HelpKeysAndContextMenusAreTaken) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM w;
    int code;
    bool taken;
  } const cases[] = {{"F1 down", WM_KEYDOWN, VK_F1, MSGF_DIALOGBOX, true},
                     {"F1 up", WM_KEYUP, VK_F1, MSGF_DIALOGBOX, true},
                     {"Delete up", WM_KEYUP, VK_DELETE, MSGF_DIALOGBOX, true},
                     {"Delete down", WM_KEYDOWN, VK_DELETE, MSGF_DIALOGBOX, false},
                     {"help button down", WM_NCLBUTTONDOWN, HTHELP, MSGF_DIALOGBOX, true},
                     {"caption down", WM_NCLBUTTONDOWN, HTCAPTION, MSGF_DIALOGBOX, false},
                     {"not a dialog box", WM_KEYUP, VK_F1, 2, false},
                     {"letter", WM_KEYDOWN, 'A', MSGF_DIALOGBOX, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MSG m{};
    m.message = c.message;
    m.wParam = c.w;
    EXPECT_EQ(FDLG_FilterMessage(c.code, &m) != 0, c.taken);
  }
  // The right button under the command that opened a file dialog, and
  // under another (set here: the command run last is whatever an earlier
  // test left).
  const int32_t menuWas = APP_MenuNo;
  for (int32_t menu : {102, 211}) {
    APP_MenuNo = menu;
    MSG right{};
    right.message = WM_RBUTTONDOWN;
    EXPECT_EQ(FDLG_FilterMessage(MSGF_DIALOGBOX, &right) != 0, menu == 102) << menu;
  }
  APP_MenuNo = menuWas;
}

}  // namespace
