// Damaged and foreign files chosen the way a person chooses them: the
// name typed into the File menu's dialogs with a changed project open,
// the box that follows answered by a key. What the box says, and that the
// open project is as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/packed.h"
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

std::string TitleOf(HWND w) {
  char title[256] = "";
  GetWindowTextA(w, title, sizeof title);
  return title;
}

// The visible top-level windows but the main window.
struct Tops {
  HWND main;
  std::vector<HWND> found;
};
BOOL CALLBACK EachTop(HWND w, LPARAM p) {
  Tops* t = reinterpret_cast<Tops*>(p);
  if (w != t->main && IsWindowVisible(w)) t->found.push_back(w);
  return TRUE;
}
std::vector<HWND> Others(Session& s) {
  Tops t{s.Main(), {}};
  EnumWindows(EachTop, reinterpret_cast<LPARAM>(&t));
  return t.found;
}


// What a person can tell of the open project, and what undo would take back.
struct Kept {
  std::string title;
  size_t prims = 0;
  LONG edit = -1, undo = -1, refer = -1, files = -1;
  bool operator==(const Kept& o) const {
    return title == o.title && prims == o.prims && edit == o.edit && undo == o.undo && refer == o.refer &&
           files == o.files;
  }
};
Kept Now(Session& s) {
  Kept k;
  k.title = TitleOf(s.Main());
  k.prims = LivePrims();
  k.files = FileWindowList.CountFile();
  if (CAD_FileData* f = ViewFile()) {
    k.edit = f->GetEditFlag();
    k.undo = f->GetUndoStep();
    k.refer = f->GetCurRefer();
  }
  return k;
}
std::string Said(const Kept& k) {
  return enc::Cp932ToUtf8(k.title) + ", " + N(long(k.prims)) + " prims, edited " + N(k.edit) + ", undo step " +
         N(k.undo) + ", reference " + N(k.refer) + ", " + N(k.files) + " projects";
}

// The menu item chosen, the name typed into its dialog, the box that comes
// answered with Return. The box's text, "" when none came.
std::string ChooseAndAnswer(Session& s, const char* item, const char* dialogTitle, const std::string& path) {
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", item);
  if (clicks.empty()) return s.Fail(std::string("no File item ") + item + ": " + BarTexts(s)), "";
  const size_t before = script::History().size();
  const std::string typed = enc::Cp932ToUtf8(winpath::ToWindows(path));
  const bool ran = s.Run({
      Step{"File, " + std::string(item), [clicks] { return clicks; }, [dialogTitle] { return TopShows(dialogTitle); }},
      Step{"the name", [dialogTitle, typed] { return TypeAndReturn(dialogTitle, typed); },
           [&s, dialogTitle] { return !TopShows(dialogTitle) && !Others(s).empty(); }},
      Step{"Return on the box", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
           [&s] { return Others(s).empty(); }},
  });
  if (!ran) return "";
  for (size_t i = before; i < script::History().size(); ++i)
    if (script::History()[i].kind == "messagebox") return script::History()[i].text;
  return "";
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// File → 別ﾌﾟﾛｼﾞｪｸﾄ参照 and 別ﾌﾟﾛｼﾞｪｸﾄ取込 of files that are not whole
// projects: each is named in a box with why it cannot be read (it used to
// end the command without a word), and the changed project keeps its
// drawing, its mark, its undo and has no reference.
void ReferAndImportOfDamagedFiles(Session& s) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}));
  ASSERT_TRUE(s.Do("Escape", "xdotool key Escape", [] { return true; }));
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  // A real project of this one, cut in the middle.
  const std::string whole = s.Dir() + "/whole.kmd";
  ASSERT_EQ(f->SaveProjectFile(winpath::ToWindows(whole).c_str()), 0);
  std::ifstream in(whole, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WriteBytes(s.Dir() + "/cut.kmd", bytes.substr(0, bytes.size() / 2));
  WriteBytes(s.Dir() + "/photo.kmc", "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00 a picture named as a project");
  WriteBytes(s.Dir() + "/empty.kmd2", "");
  WriteBytes(s.Dir() + u8"/古い 図面.kmd", "KMD? a note, not a project");
  WriteBytes(s.Dir() + "/plan.dxf", "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
  // The project changed after that copy.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{150, 120}, {400, 320}}));
  ASSERT_TRUE(s.Do("Escape", "xdotool key Escape", [] { return true; }));
  const Kept before = Now(s);
  ASSERT_EQ(before.edit, 1);
  ASSERT_EQ(before.title.rfind("*", 0), 0u) << before.title;

  const char kRefer[] = "別ﾌﾟﾛｼﾞｪｸﾄ参照", kImport[] = "別ﾌﾟﾛｼﾞｪｸﾄ取込";
  const char kReferDialog[] = "参照するプロジェクトの指定", kImportDialog[] = "取り込むプロジェクトの指定";
  struct Case {
    const char *item, *dialog, *file, *reason;
  } cases[] = {
      {kRefer, kReferDialog, "cut.kmd", "プロジェクトファイルではないか、壊れています。"},
      {kImport, kImportDialog, "photo.kmc", "プロジェクトファイルではないか、壊れています。"},
      {kRefer, kReferDialog, "empty.kmd2", "ファイルが空です。"},
      // A Japanese name with a space is shown as it is spelt.
      {kImport, kImportDialog, u8"古い 図面.kmd", "プロジェクトファイルではないか、壊れています。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = s.Dir() + "/" + c.file;
    const std::string text = ChooseAndAnswer(s, c.item, c.dialog, path);
    EXPECT_EQ(text.rfind("読み込めません。\n" + enc::Utf8ToCp932(path) + "\n" + c.reason, 0), 0u)
        << enc::Cp932ToUtf8(text);
    const Kept after = Now(s);
    EXPECT_TRUE(after == before) << "before: " << Said(before) << "\nafter: " << Said(after);
  }
  // A drawing of another kind is refused by name of its kind.
  const std::string text = ChooseAndAnswer(s, kRefer, kReferDialog, s.Dir() + "/plan.dxf");
  EXPECT_EQ(text, "処理できないﾌｧｲﾙの種類です。");
  const Kept after = Now(s);
  EXPECT_TRUE(after == before) << "before: " << Said(before) << "\nafter: " << Said(after);
}

TEST(X11BadFiles, ReferenceAndImportOfADamagedProjectSayWhyAndKeepTheOpenProject) {
  InChild("badfiles-refer", true, ReferAndImportOfDamagedFiles);
}

// File → 保存図面印刷 of a packed project cut in the middle: the box says
// which file and why (it said only that a drawing could not be read), and
// the changed project is as it was.
void PrintOfADamagedSavedProject(Session& s) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}));
  ASSERT_TRUE(s.Do("Escape", "xdotool key Escape", [] { return true; }));
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  const std::string kmd = s.Dir() + "/whole.kmd", packed = s.Dir() + u8"/一階 平面.kmd2";
  ASSERT_EQ(f->SaveProjectFile(winpath::ToWindows(kmd).c_str()), 0);
  ASSERT_EQ(PKD_CompressKMD2(winpath::ToWindows(kmd).c_str(), winpath::ToWindows(packed).c_str()), 0);
  ASSERT_EQ(truncate(packed.c_str(), 40), 0);
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{150, 120}, {400, 320}}));
  ASSERT_TRUE(s.Do("Escape", "xdotool key Escape", [] { return true; }));
  const Kept before = Now(s);
  ASSERT_EQ(before.edit, 1);
  const std::string text = ChooseAndAnswer(s, "保存図面印刷", "保存図面印刷", packed);
  EXPECT_EQ(text, "図面が読み込めないため、印刷できません。\n" + enc::Utf8ToCp932(packed) +
                      "\nプロジェクトファイルではないか、壊れています。\n(ファイルが途中で切れています)")
      << enc::Cp932ToUtf8(text);
  const Kept after = Now(s);
  EXPECT_TRUE(after == before) << "before: " << Said(before) << "\nafter: " << Said(after);
}

TEST(X11BadFiles, PrintOfADamagedSavedProjectNamesTheFileAndKeepsTheOpenProject) {
  InChild("badfiles-print", true, PrintOfADamagedSavedProject);
}

// 編集 → 外部画像ﾌｧｲﾙ取り込み: a picture chosen in the dialog, its file
// removed before the click that places it. The click says the file is no
// usable picture and places nothing (it placed an object with no file,
// which showed nothing and was only found missing at the next save).
void APictureWhoseFileWentIsNotPlaced(Session& s) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}));
  ASSERT_TRUE(s.Do("Escape", "xdotool key Escape", [] { return true; }));
  // A picture of 2 × 2 pixels, 24 bits.
  std::string bmp = "BM";
  auto le = [&bmp](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bmp += char((v >> (8 * i)) & 0xFF);
  };
  le(70, 4), le(0, 4), le(54, 4), le(40, 4), le(2, 4), le(2, 4), le(1, 2), le(24, 2), le(0, 4), le(16, 4);
  le(2835, 4), le(2835, 4), le(0, 4), le(0, 4);
  bmp += std::string(16, '\x40');
  const std::string picture = s.Dir() + u8"/写真 1.bmp";
  WriteBytes(picture, bmp);
  const Kept before = Now(s);
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  const LONG externals = f->CountExternal();
  const char kDialog[] = "取り込む外部画像ﾌｧｲﾙの指定";
  const std::string clicks = MenuClicks(s, "編集", "外部画像ﾌｧｲﾙ取り込み");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  const size_t shown = script::History().size();
  const POINT at = s.InView(300, 200);
  long quiet = 0;
  ASSERT_TRUE(s.Run({
      Step{"編集, 外部画像ﾌｧｲﾙ取り込み", [clicks] { return clicks; }, [&] { return TopShows(kDialog); }},
      Step{"the picture's name",
           [&] { return TypeAndReturn(kDialog, enc::Cp932ToUtf8(winpath::ToWindows(picture))); },
           [&] { return !TopShows(kDialog) && Others(s).empty() && ++quiet > 10; }},
      Step{"the file removed, then the click that places it",
           [&] {
             return "rm -f '" + picture + "'; xdotool mousemove --window $W " + N(at.x) + " " + N(at.y) +
                    " sleep 0.2 click 1";
           },
           [&] { return !Others(s).empty(); }},
      Step{"Return on the box", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
           [&] { return Others(s).empty(); }},
  }));
  std::string text;
  for (size_t i = shown; i < script::History().size(); ++i)
    if (script::History()[i].kind == "messagebox") text = script::History()[i].text;
  EXPECT_EQ(text, "指定されたファイルは、有効な画像ﾌｧｲﾙではありません。\n" + winpath::ToWindows(picture) +
                      "\nファイルがありません。")
      << enc::Cp932ToUtf8(text);
  EXPECT_EQ(ViewFile()->CountExternal(), externals);
  const Kept after = Now(s);
  EXPECT_TRUE(after == before) << "before: " << Said(before) << "\nafter: " << Said(after);
  s.Do("Escape", "xdotool key Escape", [] { return true; });
}

TEST(X11BadFiles, APictureWhoseFileWentAfterTheDialogIsNotPlaced) {
  InChild("badfiles-picture", true, APictureWhoseFileWentIsNotPlaced);
}

// File → Open of a text named .dxf, taken into the open project by its
// name in the import dialog: the import makes no layer and says the format
// is wrong, and the project keeps its drawing settings and stays unchanged
// (it was marked changed, its paper and scale the dialog's).
void AFailedDxfImportLeavesTheProjectAsItWas(Session& s) {
  const char kImport[] = "ＤＸＦ読み込み／編集";
  const std::string dxf = s.Dir() + "/note.dxf";
  WriteBytes(dxf, "a note, not a drawing\r\n");
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  CAD_ProjectInfo info{};
  f->GetInfo(&info);
  const Kept before = Now(s);
  ASSERT_EQ(before.edit, 0);
  ASSERT_EQ(ViewProject().rfind("noname|", 0), 0u) << ViewProject();
  const std::string plans = ViewProject(true);  // its current plan and count of plans
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "開く");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  auto field = [kImport](int id, const std::string& text) {
    return x11test::WithKeysFor(
        text, ControlClick(FindWindowA(nullptr, kImport), kImport, id, 6, 6,
                           "sleep 0.2 key End key --repeat 40 --delay 20 BackSpace type --delay 60 '" + text + "'"));
  };
  const size_t shown = script::History().size();
  const char kOpen[] = "プロジェクトを開く";
  const bool ran = s.Run({
      Step{"File, Open", [clicks] { return clicks; }, [&] { return TopShows(kOpen); }},
      Step{"the name", [&] { return TypeAndReturn(kOpen, winpath::ToWindows(dxf)); },
           [&] { return !TopShows(kOpen) && !Others(s).empty(); }},
      // "ＤＸＦファイルにレイヤ名が設定されていません。続行しますか？"
      Step{"go on", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
           [&] { return TopShows(kImport); }},
      Step{"into the open project", [&] { return field(1044, "noname"); },
           [&] {
             char got[64] = "";
             GetDlgItemTextA(FindWindowA(nullptr, kImport), 1044, got, sizeof got);
             return std::string(got) == "noname";
           }},
      Step{"scale", [&] { return field(1043, "50"); },
           [&] {
             char got[64] = "";
             GetDlgItemTextA(FindWindowA(nullptr, kImport), 1043, got, sizeof got);
             return std::string(got) == "50";
           }},
      Step{"OK", [&] { return ControlClick(FindWindowA(nullptr, kImport), kImport, 11); },
           [&] { return !TopShows(kImport) && !Others(s).empty(); }},
      Step{"Return on the box", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
           [&] { return Others(s).empty(); }},
  });
  std::string boxes;
  for (size_t i = shown; i < script::History().size(); ++i) boxes += script::History()[i].text + "\n";
  ASSERT_TRUE(ran) << enc::Cp932ToUtf8(boxes);
  EXPECT_NE(boxes.find("ＤＸＦファイルのフォーマットが正しくありません"), std::string::npos) << enc::Cp932ToUtf8(boxes);
  const Kept after = Now(s);
  EXPECT_TRUE(after == before) << "before: " << Said(before) << "\nafter: " << Said(after);
  EXPECT_EQ(after.title.find('*'), std::string::npos) << after.title;
  EXPECT_EQ(ViewProject(true), plans);  // the plan made for the drawing went again
  CAD_ProjectInfo now{};
  ViewFile()->GetInfo(&now);
  EXPECT_EQ(now.PaperNo, info.PaperNo);
  EXPECT_EQ(now.Width, info.Width);
  EXPECT_EQ(now.Length, info.Length);
  EXPECT_EQ(now.Orientation, info.Orientation);
  EXPECT_EQ(now.Scale, info.Scale);
}

TEST(X11BadFiles, AFailedDxfImportIntoTheOpenProjectLeavesItAsItWas) {
  InChild("badfiles-dxf", true, AFailedDxfImportLeavesTheProjectAsItWas);
}

}  // namespace
