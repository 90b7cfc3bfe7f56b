// Drawings of other systems that the converter cannot read whole, opened
// the way a person opens them: File → Open, the name typed, the import
// dialog answered into the open project, each box answered by Return.
// What the boxes say, what is left beside the file, and the project.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"

namespace {

using namespace x11app;

BOOL CALLBACK EachTop(HWND w, LPARAM p) {
  auto* t = reinterpret_cast<std::pair<HWND, int>*>(p);
  if (w != t->first && IsWindowVisible(w)) ++t->second;
  return TRUE;
}
// Whether a top-level window but the main one shows (a dialog, a box).
bool OthersShow(Session& s) {
  std::pair<HWND, int> t{s.Main(), 0};
  EnumWindows(EachTop, reinterpret_cast<LPARAM>(&t));
  return t.second > 0;
}
std::string TitleOf(HWND w) {
  char title[256] = "";
  GetWindowTextA(w, title, sizeof title);
  return title;
}


std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A DXF file of CR LF lines from its pairs.
std::string Dxf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}
// A layer table of one layer and a line on it.
std::string DrawingOfOneLine() {
  return Dxf({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "70", "1", "0", "LAYER", "2", "WALL", "70",
              "0", "62", "1", "6", "CONTINUOUS", "0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0",
              "LINE", "8", "WALL", "10", "0.0", "20", "0.0", "30", "0.0", "11", "1000.0", "21", "500.0", "31", "0.0",
              "0", "ENDSEC", "0", "EOF"});
}

// File → Open of the drawing, taken into the open project under a new
// plan at scale 50: the texts of the boxes that came, one a line. A file
// without layers is asked about first, and the import goes on.
std::string ImportIntoTheOpenProject(Session& s, const std::string& path, bool asked) {
  const char kImport[] = "ＤＸＦ読み込み／編集", kOpen[] = "プロジェクトを開く";
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "開く");
  if (clicks.empty()) return s.Fail("no File, Open: " + BarTexts(s)), "";
  auto field = [kImport](int id, const std::string& text) {
    return x11test::WithKeysFor(
        text, ControlClick(FindWindowA(nullptr, kImport), kImport, id, 6, 6,
                           "sleep 0.2 key End key --repeat 40 --delay 20 BackSpace type --delay 60 '" + text + "'"));
  };
  auto holds = [kImport](int id, const std::string& text) {
    char got[64] = "";
    GetDlgItemTextA(FindWindowA(nullptr, kImport), id, got, sizeof got);
    return text == got;
  };
  const size_t shown = script::History().size();
  std::vector<Step> steps{
      Step{"File, Open", [clicks] { return clicks; }, [&] { return TopShows(kOpen); }},
      Step{"the name", [&] { return TypeAndReturn(kOpen, enc::Cp932ToUtf8(winpath::ToWindows(path))); },
           [&] { return !TopShows(kOpen) && OthersShow(s); }},
  };
  // "ＤＸＦファイルにレイヤ名が設定されていません。続行しますか？"
  if (asked)
    steps.push_back(Step{"go on", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
                         [&] { return TopShows(kImport); }});
  steps.push_back(Step{"into the open project", [&] { return field(1044, "noname"); },
                       [&] { return holds(1044, "noname"); }});
  steps.push_back(Step{"a plan of its own", [&] { return field(1045, "DXF"); }, [&] { return holds(1045, "DXF"); }});
  steps.push_back(Step{"scale", [&] { return field(1043, "50"); }, [&] { return holds(1043, "50"); }});
  steps.push_back(Step{"OK", [&] { return ControlClick(FindWindowA(nullptr, kImport), kImport, 11); },
                       [&] { return !TopShows(kImport) && OthersShow(s); }});
  steps.push_back(Step{"Return on the box", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
                       [&] { return !OthersShow(s); }});
  const bool ran = s.Run(steps);
  std::string boxes;
  for (size_t i = shown; i < script::History().size(); ++i)
    if (script::History()[i].kind == "messagebox") boxes += script::History()[i].text + "\n";
  if (!ran) s.Fail("the boxes: " + enc::Cp932ToUtf8(boxes));
  return boxes;
}

// Damaged drawings taken into the unchanged open project: the box keeps
// the converter's words and adds the file (a Japanese name as it is spelt)
// and why; it named neither.
void DamagedDxfFilesAreNamedWithWhy(Session& s) {
  ASSERT_NE(ViewFile(), nullptr);
  const std::string plans = ViewProject(true);
  struct Case {
    const char *file, *why;
    std::string bytes;
  } cases[] = {
      {u8"古い 図面.dxf", "ＤＸＦファイルではないか、壊れています。", "a note, not a drawing\r\n"},
      // Binary DXF is read like text DXF: a broken one is said to be broken.
      {"binary.dxf", "ＤＸＦファイルではないか、壊れています。",
       std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0 the rest", 32)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = s.Dir() + "/" + c.file;
    WriteBytes(path, c.bytes);
    const std::string boxes = ImportIntoTheOpenProject(s, path, true);
    EXPECT_NE(boxes.find("ＤＸＦファイルのフォーマットが正しくありません\n" + enc::Utf8ToCp932(path) + "\n" + c.why + "\n"),
              std::string::npos)
        << enc::Cp932ToUtf8(boxes);
    EXPECT_EQ(ViewProject(true), plans);
    EXPECT_EQ(ViewFile()->GetEditFlag(), 0);
  }
}

TEST(X11ConvMsg, ADamagedDxfImportNamesTheFileAndWhy) { InChild("convmsg-named", true, DamagedDxfFilesAreNamedWithWhy); }

// A failed import leaves nothing beside the file: the layer table it
// wrote before the read goes again (it stayed as plan.kml), one of an
// earlier import is kept as it was, and the project keeps its plans, its
// drawing and its edit mark.
void AFailedImportLeavesNoFileBehind(Session& s) {
  ASSERT_NE(ViewFile(), nullptr);
  const std::string plans = ViewProject(true);
  const size_t prims = LivePrims();
  const std::string note = s.Dir() + "/note.dxf", kept = s.Dir() + "/kept.dxf";
  WriteBytes(note, "a note, not a drawing\r\n");
  WriteBytes(kept, "a note, not a drawing\r\n");
  const std::string table = "#\n# Tekuma => DXF LayerTable\n#\n\nWALL2\t\t\t\tWALL\n";
  WriteBytes(s.Dir() + "/kept.kml", table);
  const std::set<std::string> before = FilesIn(s.Dir());
  for (const std::string& path : {note, kept}) {
    SCOPED_TRACE(path);
    const std::string boxes = ImportIntoTheOpenProject(s, path, true);
    EXPECT_NE(boxes.find("ＤＸＦファイルのフォーマットが正しくありません\n"), std::string::npos) << enc::Cp932ToUtf8(boxes);
    EXPECT_EQ(FilesIn(s.Dir()), before);
    EXPECT_EQ(ViewProject(true), plans);
    EXPECT_EQ(LivePrims(), prims);
    EXPECT_EQ(ViewFile()->GetEditFlag(), 0);
    EXPECT_EQ(TitleOf(s.Main()).find('*'), std::string::npos) << TitleOf(s.Main());
  }
  std::ifstream in(s.Dir() + "/kept.kml", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), table);
}

TEST(X11ConvMsg, AFailedDxfImportLeavesNoFileBehind) { InChild("convmsg-leaves", true, AFailedImportLeavesNoFileBehind); }

// A drawing cut in the middle of its ENTITIES section: what was read is
// taken in as a new plan, and a box over it names the file and says that it
// ends early (the import said nothing).
void ACutDxfIsImportedAsFarAsItGoesAndSaysSo(Session& s) {
  ASSERT_NE(ViewFile(), nullptr);
  const size_t prims = LivePrims();
  const std::string whole = DrawingOfOneLine();
  const std::string path = s.Dir() + u8"/一階 平面.dxf";
  WriteBytes(path, whole.substr(0, whole.rfind("ENDSEC")));
  const std::string boxes = ImportIntoTheOpenProject(s, path, false);
  EXPECT_EQ(boxes, "ＤＸＦファイルが途中で終わっています。\n" + enc::Utf8ToCp932(path) +
                       "\n読み込めたところまでを取り込みました。\n")
      << enc::Cp932ToUtf8(boxes);
  EXPECT_EQ(ViewProject(), "noname|DXF");
  EXPECT_EQ(LivePrims(), prims + 1);
}

TEST(X11ConvMsg, ACutDxfIsImportedAsFarAsItGoesAndSaysSo) {
  InChild("convmsg-cut", true, ACutDxfIsImportedAsFarAsItGoesAndSaysSo);
}

}  // namespace
