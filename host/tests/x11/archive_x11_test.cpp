// Archives as a person makes and opens them: the archivers named in
// ﾌｧｲﾙ → ｱｰｶｲﾌﾞﾌｧｲﾙ入出力設定, a drawing saved by Save As with
// "ｱｰｶｲﾌﾞ出力" ticked (the project saved, then zip packs it), and the archive
// chosen under "ｱｰｶｲﾌﾞﾌｧｲﾙ(*.*)" in File → Open (unzip unpacks it, nothing
// opens); the unpacked project then opens and shows the same drawing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/database/filelist.h"
#include "host/tests/x11/session.h"
#include "platform/base/encoding.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"

namespace {

using namespace x11app;

const char kSettings[] = "ｱｰｶｲﾌﾞﾌｧｲﾙ入出力設定";
const char kInfo[] = "プロジェクト情報入力";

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

// The file dialog's type list: the plain dialog's, or that of the dialog
// with the project panel.
int TypeList(HWND dlg) { return dlg && GetDlgItem(dlg, 1004) ? 1004 : 0x470; }

// The file dialog on the screen (the one window with a name field and a type list).
HWND FileDialog() {
  struct Find {
    HWND found = nullptr;
  } f;
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        const bool plain = GetDlgItem(h, 1003) && GetDlgItem(h, 1004);
        const bool withPanel = GetDlgItem(h, 0x480) && GetDlgItem(h, 0x470);
        if (!IsWindowVisible(h) || !(plain || withPanel)) return TRUE;
        reinterpret_cast<Find*>(p)->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.found;
}

std::string TitleOf(HWND h);

// The top-level windows shown, for a failure's message.
std::string Shown() {
  std::string all;
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        if (!IsWindowVisible(h)) return TRUE;
        std::string& all = *reinterpret_cast<std::string*>(p);
        all += "[" + enc::Cp932ToUtf8(TitleOf(h));
        EnumChildWindows(
            h,
            [](HWND c, LPARAM q) -> BOOL {
              *reinterpret_cast<std::string*>(q) += " " + N(GetDlgCtrlID(c)) + (IsWindowVisible(c) ? "" : "-");
              return TRUE;
            },
            p);
        all += "]";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

std::string TitleOf(HWND h) {
  char title[128] = "";
  if (h) GetWindowTextA(h, title, sizeof title);
  return title;
}

// A click at a control anywhere inside a top-level window (a panel's too).
std::string ClickInside(HWND top, int id) {
  HWND c = DialogControl(top, id);
  if (!c) return "";
  RECT r, wr;
  GetWindowRect(c, &r);
  GetWindowRect(top, &wr);
  RECT a = present::ShownArea(top);
  return ShownWindow(TitleOf(top)) + "xdotool mousemove --window $D " + N(r.left + 6 - wr.left - a.left) + " " +
         N(r.top + 6 - wr.top - a.top) + " sleep 0.2 click 1";
}

// A name typed into the file dialog's name field, clicked first (the
// focus may be on the panel), and Return.
std::string NameAndReturn(const std::string& name) {
  HWND d = FileDialog();
  const std::string click = ClickInside(d, GetDlgItem(d, 1003) ? 1003 : 0x480);
  if (click.empty()) return "";
  return click + "; xdotool type --delay 30 -- '" + name + "'; sleep 0.3; xdotool key Return";
}

// The file dialog's type list opened and the entry of that text clicked.
std::vector<Step> ChooseType(Session& s, const std::string& type) {
  return {Step{"open the type list", [] { return ClickInside(FileDialog(), TypeList(FileDialog())); },
               [] { return DroppedList() != nullptr; }},
          Step{"choose " + enc::Cp932ToUtf8(type),
               [&s, type]() -> std::string {
                 HWND list = DroppedList();
                 HWND box = GetDlgItem(FileDialog(), TypeList(FileDialog()));
                 const LRESULT at = box ? SendMessageA(box, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(type.c_str())) : -1;
                 RECT item{};
                 if (!list || at < 0 || SendMessageA(list, LB_GETITEMRECT, WPARAM(at), LPARAM(&item)) == LB_ERR)
                   return "";
                 POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
                 ClientToScreen(list, &p);
                 p = s.OnScreen(p);
                 return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 1";
               },
               [type] {
                 HWND box = GetDlgItem(FileDialog(), TypeList(FileDialog()));
                 char now[128] = "";
                 const LRESULT sel = box ? SendMessageA(box, CB_GETCURSEL, 0, 0) : -1;
                 if (sel >= 0) SendMessageA(box, CB_GETLBTEXT, WPARAM(sel), LPARAM(now));
                 return !DroppedList() && type == now;
               }}};
}

// Return pressed on the project's name or the notice the save shows, if one
// is there; done when `done` holds.
Step AnswerStep(const std::string& what, std::function<bool()> done) {
  return Step{what,
              [] {
                for (const char* t : {kInfo, "Tekuma"})
                  if (TopShows(t)) return ShownWindow(t, "D", true) + "xdotool key Return";
                return std::string("true");
              },
              [done] { return done() || (!TopShows(kInfo) && !TopShows("Tekuma")); }, 60};
}

std::string Setting(const char* key) {
  char value[512] = "";
  GetPrivateProfileStringA("ARCHIVE", key, "", value, sizeof value,
                           winpath::ToWindows(kernel::ConfigFolder() + "/Tkmd.ini").c_str());
  return value;
}

void ArchivesThroughTheWindow(Session& s) {
  if (!Exists("/usr/bin/zip") || !Exists("/usr/bin/unzip")) {
    if (getenv("CI")) ADD_FAILURE() << "zip and unzip are needed (scripts/setup.sh installs them)";
    return;
  }
  const std::string zip = s.Dir() + "/plan.zip", out = s.Dir() + "/out";
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  // The two archivers named through the settings dialog.
  const std::string settings = MenuClicks(s, "ﾌｧｲﾙ", kSettings);
  ASSERT_FALSE(settings.empty()) << BarTexts(s);
  const std::string zipOptions = "-j " + zip, unzipOptions = "-o -d " + out;
  ASSERT_TRUE(s.Run(
      {Step{"File, archive settings", [settings] { return settings; }, [] { return TopShows(kSettings); }},
       TypeIntoDialogField(kSettings, 1283, "C:\\usr\\bin\\zip"), TypeIntoDialogField(kSettings, 1284, zipOptions),
       TypeIntoDialogField(kSettings, 1285, "C:\\usr\\bin\\unzip"), TypeIntoDialogField(kSettings, 1286, unzipOptions),
       ClickControlStep(kSettings, IDOK, [] { return !TopShows(kSettings); })}));
  EXPECT_EQ(Setting("Save_Archiver"), "C:\\usr\\bin\\zip");
  EXPECT_EQ(Setting("Save_Cmd"), zipOptions);
  EXPECT_EQ(Setting("Load_Archiver"), "C:\\usr\\bin\\unzip");
  EXPECT_EQ(Setting("Load_Cmd"), unzipOptions);

  // A line drawn and saved as "plan" with the archive box ticked.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}));
  EscapeCommand(s);
  const std::vector<ViewLine> drawn = ViewLines();
  ASSERT_EQ(drawn.size(), 1u);
  const std::string saveAs = MenuClicks(s, "ﾌｧｲﾙ", "名前を付けて保存");
  ASSERT_FALSE(saveAs.empty());
  const std::string plan = winpath::ToWindows(s.Dir() + "/plan");
  std::string saved, seen;
  auto savedFile = [&] {
    for (const char* ext : {".kmd", ".KMD", ".kmc", ".KMC"})
      if (Exists(s.Dir() + "/plan" + ext)) saved = s.Dir() + "/plan" + ext;
    return !saved.empty();
  };
  ASSERT_TRUE(
      s.Run({Step{"File, Save As", [saveAs] { return saveAs; },
                  [&seen] {
                    seen = Shown();
                    return FileDialog() && DialogControl(FileDialog(), 2033);
                  }},
             Step{"tick ｱｰｶｲﾌﾞ出力", [] { return ClickInside(FileDialog(), 2033); },
                  [] { return SendMessageA(DialogControl(FileDialog(), 2033), BM_GETCHECK, 0, 0) == BST_CHECKED; }},
             Step{"the name", [plan] { return NameAndReturn(enc::Cp932ToUtf8(plan)); },
                  [&] {
                    seen = Shown() + (Exists(zip) ? " zip" : "");
                    return !FileDialog() && (TopShows(kInfo) || TopShows("Tekuma") || Exists(zip));
                  }},
             AnswerStep("the first question", [&] { return Exists(zip) && savedFile(); }),
             AnswerStep("the next question",
                        [&] { return !TopShows(kInfo) && !TopShows("Tekuma") && Exists(zip) && savedFile(); })}))
      << seen;
  // The archive holds the saved project, byte for byte.
  ASSERT_TRUE(savedFile());
  const std::string name = saved.substr(saved.rfind('/') + 1);
  EXPECT_NE(CommandOutput("unzip -l '" + zip + "'").find(name), std::string::npos);
  EXPECT_EQ(CommandOutput("unzip -p '" + zip + "' '" + name + "'"), Bytes(saved));

  // Opened under the archive type: the extraction runs, nothing is opened.
  const LONG files = FileWindowList.CountFile();
  const std::string open = MenuClicks(s, "ﾌｧｲﾙ", "開く");
  ASSERT_FALSE(open.empty());
  std::vector<Step> steps{Step{"File, Open", [open] { return open; }, [] { return FileDialog() != nullptr; }}};
  for (Step& t : ChooseType(s, "ｱｰｶｲﾌﾞﾌｧｲﾙ(*.*)")) steps.push_back(t);
  steps.push_back(Step{"the archive", [zip] { return NameAndReturn(enc::Cp932ToUtf8(winpath::ToWindows(zip))); },
                       [] { return !FileDialog() && TopShows("Tekuma"); }});
  steps.push_back(Step{"the notice's OK", [] { return ShownWindow("Tekuma", "D", true) + "xdotool key Return"; },
                       [&] { return !TopShows("Tekuma") && Exists(out + "/" + name); }, 60});
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(Bytes(out + "/" + name), Bytes(saved));
  EXPECT_EQ(FileWindowList.CountFile(), files) << "the archive itself is not opened";

  // The unpacked project opens as a project and shows the line drawn.
  ClearDrawing(s);
  ASSERT_TRUE(ViewLines().empty());
  const std::string unpacked = enc::Cp932ToUtf8(winpath::ToWindows(out + "/" + name));
  steps = {Step{"File, Open", [open] { return open; }, [] { return FileDialog() != nullptr; }}};
  for (Step& t : ChooseType(s, "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)")) steps.push_back(t);
  auto opened = [&] { return !FileDialog() && !TopShows("Tekuma") && SameLines(ViewLines(), drawn); };
  steps.push_back(Step{"the unpacked project", [unpacked] { return NameAndReturn(unpacked); },
                       [&] { return TopShows("Tekuma") || opened(); }, 60});
  // The drawing cleared above is not kept.
  steps.push_back(Step{"いいえ to keeping the cleared drawing",
                       [&s] {
                         return TopShows("Tekuma") ? ButtonStep(s, "Tekuma", "いいえ(&N)", nullptr).commands()
                                                   : std::string("true");
                       },
                       opened, 60});
  ASSERT_TRUE(s.Run(steps));
}

TEST(X11Archive, ProjectsGoIntoAndComeOutOfArchivesThroughTheConfiguredPrograms) {
  InChild("archive", false, ArchivesThroughTheWindow);
}

}  // namespace
