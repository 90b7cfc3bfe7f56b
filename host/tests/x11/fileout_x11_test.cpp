// File input and output as a person uses it: ﾌｧｲﾙ → ﾌｧｲﾙ入出力, a saved
// project with its setting file, thumbnail, path file and two external
// files chosen, 実行, the destination folder picked in the folder browser,
// a new sub-folder typed into the output dialog, 出力 and the question of
// creating it answered: the project and all it brings are in the new
// folder, the path file naming the new folder.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/packed.h"
#include "core/io/filedialog.h"
#include "core/api/state.h"
#include "host/tests/x11/session.h"
#include "platform/base/encoding.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/paths.h"
#include "platform/user/folderdlg.h"
#include "platform/user/presenter.h"

namespace {

using namespace x11app;

const char kDialog[] = "ファイル入出力";
const char kOutput[] = "ファイル出力";

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A click at a control of a top-level window, then End and Shift+Home, so
// that what is typed next replaces the field's text.
std::string ReplaceField(HWND top, int id) {
  HWND c = DialogControl(top, id);
  if (!c) return "";
  char title[128] = "";
  GetWindowTextA(top, title, sizeof title);
  RECT r, wr;
  GetWindowRect(c, &r);
  GetWindowRect(top, &wr);
  RECT a = present::ShownArea(top);
  return ShownWindow(title, "D", true) + "xdotool mousemove --window $D " + N(r.left + 8 - wr.left - a.left) + " " +
         N(r.top + 6 - wr.top - a.top) + " sleep 0.2 click 1 sleep 0.2 key End shift+Home; ";
}

// The file dialog of the command (the window with a name field).
HWND FileDialog() {
  HWND d = FindWindowA(nullptr, kDialog);
  return d && GetDlgItem(d, 0x480) ? d : nullptr;
}

void OutputThroughTheWindow(Session& s) {
  const std::string src = s.Dir() + "/src", ext = s.Dir() + "/ext", picked = s.Dir() + "/picked";
  ASSERT_EQ(mkdir(src.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(ext.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(picked.c_str(), 0755), 0);
  // The project as a save leaves it, with a thumbnail and two externals.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}));
  EscapeCommand(s);
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  const std::string kmd = winpath::ToWindows(src + "/plan.kmd");
  ASSERT_EQ(f->SaveProjectFile(kmd.c_str()), 0);
  ASSERT_EQ(f->SaveSetFile(winpath::ToWindows(src + "/plan.SET").c_str()), 0);
  Write(src + "/plan.BMP", std::string(600, 'b'));
  Write(ext + "/note.txt", "note");
  Write(ext + "/photo.jpg", std::string(4000, 'j'));
  Write(src + "/plan.PTH", "1:TEXT[" + winpath::ToWindows(ext + "/note.txt") + "]\r\n2:JPEG[" +
                               winpath::ToWindows(ext + "/photo.jpg") + "]\r\n");

  const std::string open = MenuClicks(s, "ﾌｧｲﾙ", "ﾌｧｲﾙ入出力");
  ASSERT_FALSE(open.empty()) << BarTexts(s);
  const std::string out = picked + "/New";
  auto written = [&] { return Exists(out + "/plan.KMD") && Exists(out + "/PHOTO.JPG") && !TopShows(kOutput); };
  ASSERT_TRUE(s.Run({
      Step{"File, file input and output", [open] { return open; }, [] { return FileDialog() != nullptr; }},
      Step{"the project, 実行", [kmd] { return TypeAndReturn(kDialog, enc::Cp932ToUtf8(kmd)); },
           [] { return TopShows(FOLDERDLG_CAPTION); }},
      Step{"the destination folder",
           [picked] {
             const std::string replace = ReplaceField(FindWindowA(nullptr, FOLDERDLG_CAPTION), FOLDERDLG_PATH_ID);
             if (replace.empty()) return std::string();
             return replace + "xdotool type --delay 30 -- '" + enc::Cp932ToUtf8(winpath::ToWindows(picked)) +
                    "'; sleep 0.3; xdotool key Return";
           },
           [] { return TopShows(kOutput); }},
      Step{"a new sub-folder typed",
           [] {
             HWND d = FindWindowA(nullptr, kOutput);
             HWND c = DialogControl(d, 102);
             if (!c) return std::string();
             RECT r, wr;
             GetWindowRect(c, &r);
             GetWindowRect(d, &wr);
             RECT a = present::ShownArea(d);
             return ShownWindow(kOutput, "D", true) + "xdotool mousemove --window $D " +
                    N(r.left + 8 - wr.left - a.left) + " " + N(r.top + 6 - wr.top - a.top) +
                    " sleep 0.2 click 1 sleep 0.2 key End sleep 0.2 type --delay 60 -- 'New'";
           },
           [] {
             char now[1024] = "";
             GetDlgItemTextA(FindWindowA(nullptr, kOutput), 102, now, sizeof now);
             const std::string t = now;
             return t.size() > 4 && t.compare(t.size() - 4, 4, "\\New") == 0;
           }},
      ClickControlStep(kOutput, 11, [] { return TopShows("Message"); }),
      Step{"its creation confirmed", [] { return ShownWindow("Message", "D", true) + "xdotool key Return"; }, written,
           60},
  }));
  // All six are there, the copies byte for byte.
  for (const char* name : {"plan.KMD", "plan.SET", "plan.BMP", "plan.PTH", "NOTE.TXT", "PHOTO.JPG"})
    EXPECT_TRUE(Exists(out + "/" + name)) << name;
  EXPECT_EQ(Bytes(out + "/plan.KMD"), Bytes(src + "/plan.kmd"));
  EXPECT_EQ(Bytes(out + "/PHOTO.JPG"), Bytes(ext + "/photo.jpg"));
  // The path file names the new folder, in upper case.
  std::string folder = winpath::ToWindows(out) + "\\";
  for (char& c : folder) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(Bytes(out + "/plan.PTH"), "1:TEXT[" + folder + "NOTE.TXT]\r\n2:JPEG[" + folder + "PHOTO.JPG]\r\n");
}

// A click (two with twice) on line `line` of list box `id` of the window
// of that title, where the screen shows it; "" while it is not there.
std::string ListLineClick(const char* title, int id, int line, bool twice) {
  HWND top = FindWindowA(nullptr, title);
  HWND c = top ? GetDlgItem(top, id) : nullptr;
  RECT item{};
  if (!c || !IsWindowVisible(top) ||
      SendMessageA(c, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
    return "";
  MapWindowPoints(c, nullptr, reinterpret_cast<POINT*>(&item), 2);
  RECT wr;
  GetWindowRect(top, &wr);
  RECT a = present::ShownArea(top);
  return ShownWindow(title, "D", true) + "xdotool mousemove --window $D " + N(item.left + 12 - wr.left - a.left) + " " +
         N((item.top + item.bottom) / 2 - wr.top - a.top) + " sleep 0.2 click " +
         (twice ? "--repeat 2 --delay 120 " : "") + "1";
}

// The line of list box 101 of the window whose entry in ProjectNameList
// ends so, -1 when none.
int ListedLine(const char* title, const std::string& ending) {
  HWND list = GetDlgItem(FindWindowA(nullptr, title), 101);
  const LRESULT n = list ? SendMessageA(list, LB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT at = SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    if (at < 0 || static_cast<size_t>(at) >= ProjectNameList.size()) continue;
    const std::string& name = ProjectNameList[static_cast<size_t>(at)];
    if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

// With "ShellType" 0 the older dialogs serve: a save under a new name typed
// without extension becomes a compound project; the saved-drawing print
// list prints a packed project and removes its unpacked copy, also when the
// plan choice is cancelled; the input and output list, moved by its folder
// change into a folder holding disk 2 of a split set, lists nothing and
// says it is the wrong disk.
void OlderShellThroughTheWindow(Session& s) {
  APP_ShellType = 0;
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}));
  EscapeCommand(s);
  const std::string saveAs = MenuClicks(s, "ﾌｧｲﾙ", "名前を付けて保存");
  ASSERT_FALSE(saveAs.empty());
  const std::string plan = enc::Cp932ToUtf8(winpath::ToWindows(s.Dir() + "/plan"));
  const std::string kmc = s.Dir() + "/plan.KMC";
  auto answer = [kmc](const char* what) {
    return Step{what,
                [] {
                  for (const char* t : {"プロジェクト情報入力", "Tekuma"})
                    if (TopShows(t)) return ShownWindow(t, "D", true) + "xdotool key Return";
                  return std::string("true");
                },
                [kmc] { return Exists(kmc) && !TopShows("プロジェクト情報入力") && !TopShows("Tekuma"); }, 60};
  };
  ASSERT_TRUE(
      s.Run({Step{"File, Save As", [saveAs] { return saveAs; }, [] { return TopShows("プロジェクトを別名で保存"); }},
             Step{"plan", [plan] { return TypeAndReturn("プロジェクトを別名で保存", plan); },
                  [] { return !TopShows("プロジェクトを別名で保存"); }},
             answer("the project's name"), answer("what follows")}));
  EXPECT_TRUE(Exists(kmc));

  // A packed project beside it, printed twice from the list.
  const std::string pdf = s.Dir() + "/pdf", packedFrom = s.Dir() + "/from";
  ASSERT_EQ(mkdir(pdf.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(packedFrom.c_str(), 0755), 0);
  TekumaSetPrintFolder(pdf.c_str());
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  const std::string kmd = winpath::ToWindows(packedFrom + "/saved.kmd");
  ASSERT_EQ(f->SaveProjectFile(kmd.c_str()), 0);
  const std::string packed = winpath::ToWindows(s.Dir() + "/saved.kmd2");
  ASSERT_EQ(PKD_CompressKMD2(kmd.c_str(), packed.c_str()), 0);
  const char kList[] = "保存図面印刷", kLayers[] = "保存図面印刷  図面・レイヤ選択";
  std::vector<std::string> unpacked;
  auto layersShown = [&] {
    HWND d = FindWindowA(nullptr, kLayers);
    if (!d || !IsWindowVisible(d)) return false;
    char copy[MAX_PATH] = {};
    if (PKD_GetTempKMD(packed.c_str(), copy, sizeof copy) != 0) return false;
    unpacked.push_back(winpath::LinuxOf(copy));
    return Exists(unpacked.back());
  };
  const std::string print = MenuClicks(s, "ﾌｧｲﾙ", "保存図面印刷");
  ASSERT_FALSE(print.empty());
  const Step choose{"the packed project's line",
                    [&] { return ListLineClick(kList, 101, ListedLine(kList, ".KMD2"), false); },
                    [&] { return TopItemText(kList, 114) == "saved.KMD2"; }};
  ASSERT_TRUE(s.Run({
      Step{"File, saved-drawing print", [print] { return print; }, [&] { return ShownWithControl(kList, 121); }},
      choose,
      ClickControlStep(kList, 11, layersShown),
      Step{"its plans printed", [&] { return ShownWindow(kLayers, "D", true) + "xdotool key Return"; },
           [&] { return PdfsIn(pdf) == 1 && !TopShows(kLayers); }, 60},
      choose,
      ClickControlStep(kList, 11, layersShown),
      Step{"the plan choice cancelled", [&] { return ShownWindow(kLayers, "D", true) + "xdotool key Escape"; },
           [&] { return !TopShows(kLayers); }},
      ClickControlStep(kList, 21, [&] { return !ShownWithControl(kList, 121); }),
  }));
  TekumaSetPrintFolder(nullptr);
  EXPECT_EQ(PdfsIn(pdf), 1);
  ASSERT_EQ(unpacked.size(), 2u);
  for (const std::string& copy : unpacked) EXPECT_FALSE(Exists(copy)) << copy;

  // Disk 2 of a set in a sub-folder, reached by the list's folder change.
  const std::string disk = s.Dir() + "/disk2";
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  Write(disk + "/plan.kmd", std::string(1000, 'p'));
  Write(disk + "/plan.KMV", "plan.kmd\r\n計画\r\n\t\r\n2026/12/30\r\nPLAN.KMD\r\n2026/12/30 01:02:03\r\n2\r\n");
  const std::string io = MenuClicks(s, "ﾌｧｲﾙ", "ﾌｧｲﾙ入出力");
  ASSERT_FALSE(io.empty());
  const char kFolders[] = "ディレクトリの変更";
  std::vector<std::string> before, lines{"not read"};
  auto folderLine = [&] {
    const std::vector<std::string> shown = ListBoxLines(kFolders, 1121);
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i].find_first_not_of(' ') != std::string::npos &&
          shown[i].substr(shown[i].find_first_not_of(' ')) == "disk2")
        return static_cast<int>(i);
    return -1;
  };
  ASSERT_TRUE(s.Run({
      Step{"File, file input and output", [io] { return io; },
           [&] {
             if (!ShownWithControl(kDialog, 140)) return false;
             before = ListBoxLines(kDialog, 101);
             return true;
           }},
      ClickControlStep(kDialog, 31, [&] { return TopShows(kFolders); }),
      Step{"the disk's folder entered", [&] { return ListLineClick(kFolders, 1121, folderLine(), true); },
           [&] {
             const std::string t = TopItemText(kFolders, 1088);
             return t.size() > 6 && t.compare(t.size() - 6, 6, "\\disk2") == 0;
           }},
      ClickControlStep(kFolders, IDOK, [] { return TopShows("Tekuma"); }),
      Step{"the wrong disk's notice", [] { return ShownWindow("Tekuma", "D", true) + "xdotool key Return"; },
           [&lines] {
             if (!ShownWithControl("ファイル入出力", 140)) return false;
             lines = ListBoxLines("ファイル入出力", 101);
             return !TopShows("Tekuma") && !TopShows("ディレクトリの変更");
           }},
      ClickControlStep("ファイル入出力", 21, [] { return !ShownWithControl("ファイル入出力", 140); }),
  }));
  EXPECT_EQ(before.size(), 1u);  // the compound project saved above
  EXPECT_TRUE(lines.empty());
}

TEST(X11FileOutput, TheOlderShellSavesPrintsAPackedProjectAndRefusesALaterDisk) {
  InChild("fileout-old", false, OlderShellThroughTheWindow);
}

TEST(X11FileOutput, AProjectWithItsFilesGoesIntoANewFolderThroughTheWindow) {
  InChild("fileout", false, OutputThroughTheWindow);
}

}  // namespace
