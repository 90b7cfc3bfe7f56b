// The simple-DTP insertions through the menu ids and the view: texts and
// tables prepared in their dialogs (answered by scripts) and placed by
// clicks, the text file's test and limits, the picture insertion of every
// kind, the picture paste from the clipboard, and the text test's corpus.
#include <gtest/gtest.h>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/api/command.h"
#include "core/api/dtptext.h"
#include "core/api/extobj.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/classlib/metafile.h"
#include "core/api/drawcom.h"
#include "core/commands/dtp.h"
#include "core/commands/tests/viewfixture.h"
#include "core/database/custmdata.h"
#include "platform/user/clipboard.h"
#include "platform/user/commdlg.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"
#include "platform/windows.h"
#include "tools/fuzz/fuzz.h"

namespace {

using cmdtest::ViewTest;

// One external object as the library reports it. The two corners are in drawing coordinates, so a
// width read here equals the size on paper times Scale().
struct Placed {
  LONG id;
  int16_t kind;
  std::string path;
  double x1, y1, x2, y2;
};

// DtpTextCom and DtpImageCom are global objects that keep their options, path and mask between
// commands, so SetUp puts back the values the tests count on. The tests queue dialog scripts first
// and then call Menu(), because the dialogs open and are answered inside that call.
class Dtp : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // Lowered both before and after each test: a raised flag makes the insertions take
    // DTP_DroppedPath instead of opening their dialogs.
    DTP_DroppedFlag = 0;
    DtpTextCom.SetOption(CAD_DtpTextComClass::kDefaultFormat);
    DtpTextCom.SetTabWidth(8);
    DtpTextCom.SetMaskSize(0, 0);
    DtpImageCom.SetOption(1);
  }
  void TearDown() override {
    DTP_DroppedFlag = 0;
    ViewTest::TearDown();
  }
  // Gives the Linux form of a path in the test's own folder. The commands take the Windows form,
  // so callers wrap it in Win().
  std::string File(const std::string& name) const { return dir_ + "/" + name; }
  // A table object's columns and rows.
  static std::pair<int16_t, int16_t> TableSize(LONG id) {
    int16_t columns = 0, rows = 0;
    // The library fills in columns first and then rows, and the pair keeps that order: (3, 2) is
    // three columns by two rows.
    CLI_GetTableClmRow(id, &columns, &rows);
    return {columns, rows};
  }
  // The text dialog's answer for a text file: the file kind, Read, OK.
  static void ReadFileAndOk(HWND d) {
    script::PressButton(d, 1018);
    script::PressButton(d, 13);
    script::PressButton(d, 1);
  }
  // Returns the full Linux path, so that a call can stand directly inside Win() or Choose().
  std::string Write(const std::string& name, const std::string& bytes) const {
    shelltest::WriteText(File(name), bytes);
    return File(name);
  }
  // The next file dialog chooses the file (a Linux path).
  void Choose(const std::string& linux, DWORD* filterIndex = nullptr) {
    // Converted now and captured by value, because the lambda runs later, when the dialog opens,
    // and the argument may be gone by then. filterIndex is kept as a pointer, so its target must
    // live until that moment.
    const std::string win = Win(linux);
    script::OnFileDialog("", [win, filterIndex](script::FileRequest& r) {
      // Read from the request before it is answered, so it tells which filter the dialog was
      // opened with.
      if (filterIndex) *filterIndex = r.filterIndex;
      r.path = win;
      return true;
    });
  }
  // Collects the external objects in index order. The tests take the last element as the one
  // placed most recently.
  std::vector<Placed> Externals() {
    Current();
    std::vector<Placed> out;
    for (LONG i = 0; i < CLI_CountExternal(); ++i) {
      const LONG id = CLI_GetExternalId(int(i));
      // A negative id marks an index without a usable object; it is passed over, so the result can
      // be shorter than the count.
      if (id < 0) continue;
      Placed p{id, 0, "", 0, 0, 0, 0};
      // Zeroed, so that the path reads as an empty string if the call writes nothing into it.
      char path[CAD_EXT_PATH_MAX] = {};
      CLI_GetExternalFilePass(id, &p.kind, path);
      p.path = path;
      CLI_SizeExternalObject(id, &p.x1, &p.y1, &p.x2, &p.y2);
      out.push_back(p);
    }
    return out;
  }
  // The size functions of the library give sizes before the layer's scale. Multiplying by this
  // factor gives the extents that Externals() returns.
  double Scale() { return CLI_GetLayerScale(CLI_GetDrawLayer()); }
  // True for a text (231) and for a table (234) alike, since the same command object runs both.
  // The kind of the placed object tells them apart.
  bool Current231() const { return CommandState.Command == &DtpTextCom; }
  // Also true after the clipboard paste (239), which goes on as a picture insertion with the same
  // command object.
  bool Current106() const { return CommandState.Command == &DtpImageCom; }
  // The text dialog answered by typing the text (kind, rows, columns) and
  // pressing OK; the boxes it raised are in the script history.
  void TypeText(const std::string& text, int kind = 1, int rows = 0, int columns = 0, bool* hidden = nullptr) {
    // Captures by value because the script runs only when the dialog opens, after this function
    // has returned. The hidden pointer must stay valid until then.
    script::OnDialog("DTP_TEXT_EDIT", [=](HWND d) {
      if (hidden) *hidden = !IsWindowVisible(GetDlgItem(d, 1018)) && !IsWindowVisible(GetDlgItem(d, 14));
      SetDlgItemTextA(d, 101, text.c_str());
      // Setting the text from a program does not mark an edit control as modified the way typing
      // does, so the flag is set by hand.
      SendDlgItemMessageA(d, 101, EM_SETMODIFY, TRUE, 0);
      // Button 1018 chooses a text file and 1019 a text mask. The rows (1020) and columns (1021)
      // are filled in after the kind is chosen.
      script::PressButton(d, kind == 1 ? 1018 : 1019);
      SetDlgItemInt(d, 1020, UINT(rows), FALSE);
      SetDlgItemInt(d, 1021, UINT(columns), FALSE);
      script::PressButton(d, 1);
    });
  }
  // Looks for a part of the text in all message boxes of the history, so a box raised earlier in
  // the same test matches as well.
  bool Boxed(const std::string& text) const {
    for (const script::Shown& s : script::History())
      if (s.kind == "messagebox" && s.text.find(text) != std::string::npos) return true;
    return false;
  }
  // Runs a Python script and tells only whether it exited with 0. A missing interpreter, a missing
  // module and a failed check all give false, which is why the tests that need Pillow ask
  // HavePil() first. The arguments stand in single quotes, so they must not contain one.
  static bool RunPython(const std::string& code, const std::vector<std::string>& args) {
    // The process id in the name keeps test programs that run at the same time from writing over
    // each other's script.
    std::string script = "/tmp/dtp-check-" + std::to_string(getpid()) + ".py";
    shelltest::WriteText(script, code);
    std::string cmd = "{ /usr/bin/python3 '" + script + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    // The braces put the shell's own messages under the redirection too, such as the one for an
    // interpreter that is not found.
    cmd += "; } 2>/dev/null";
    const int status = std::system(cmd.c_str());
    std::remove(script.c_str());
    return status == 0;
  }
  // Recorded paths are kept upper-cased.
  static bool SamePath(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }
  static bool HavePil() { return RunPython("import PIL\n", {}); }
};

// A placeable metafile of a rectangle, 100 x 50 mm.
std::string MakeMetafile(const std::string& linux) {
  C_METAFILE mf;
  HDC dc = mf.Create();
  if (!dc) return "";
  Rectangle(dc, 0, 0, 1000, 500);
  mf.Close();
  // The box is 1000 x 500 units at 254 units to the inch, so one unit is 0.1 mm and the picture
  // measures 100 x 50 mm. An empty return value means the file was not written; callers assert on
  // it.
  int box[4] = {0, 0, 1000, 500};
  return mf.Write(winpath::ToWindows(linux).c_str(), box, 254) ? linux : "";
}

// ---- The text test and the loader -------------------------------------------------

TEST(DtpTextTest, BytesOfATextPassAndOthersFail) {
  // The bytes are passed with their explicit length, so a NUL inside them is tested like any other
  // byte and does not end the text.
  struct Case {
    std::string bytes;
    int probe, expected;
  } cases[] = {
      {"", 1, 1},
      {std::string("a\tb\r\n\0c", 7), 1, 1},                 // NUL and TAB are text
      {"plain \x0C form feed", 1, 0},                         // a control character
      {"over \x80 there", 1, 0},
      {"\xA0", 1, 0},
      {"\xFD", 1, 0},
      {"\x7F", 1, 0},
      {"\xB1\xB2\xDF", 1, 1},                                 // half-width katakana
      {"\x82\xA0\x81\x0C", 1, 1},                             // trail bytes are not looked at
      {"%pdf-1.4", 1, 0}, {"%Pdf", 0, 0}, {"<html>", 1, 0}, {"<HeAd>", 0, 0},
      {"<BODY>text</BODY>", 1, 1},                            // another tag is not refused
      {"%PD", 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DTP_IsText(c.bytes.data(), c.bytes.size(), c.probe), c.expected) << c.bytes;
}

TEST_F(Dtp, TheLoaderTestsTheFirst256BytesAndAsksAboveTheLimit) {
  // A form feed after the first 256 bytes is not tested; a lead byte as
  // the 256th byte is taken without its trail.
  std::string late(255, 'a');
  // 255 letters plus this byte make exactly 256, so the form feed added next is at index 256, the
  // first one outside the tested part.
  late += "\x82";
  late += "\x0C tail";
  DtpTextCom.SetPath(Win(Write("late.txt", late)).c_str());
  EXPECT_EQ(DtpTextCom.LoadTextFile(nullptr, 0), 1);
  // The first call, with 0, checks only the verdict; Text() is compared after the call with 1.
  EXPECT_EQ(DtpTextCom.LoadTextFile(nullptr, 1), 1);
  EXPECT_EQ(std::string(DtpTextCom.Text()), late);
  std::string early(100, 'a');
  // This form feed is at index 100, well inside the tested part, so the same byte that passed
  // above is refused here.
  early += "\x0C";
  DtpTextCom.SetPath(Win(Write("early.txt", early)).c_str());
  EXPECT_EQ(DtpTextCom.LoadTextFile(nullptr, 0), 0);
  DtpTextCom.SetPath(Win(File("missing.txt")).c_str());
  EXPECT_EQ(DtpTextCom.LoadTextFile(nullptr, 0), 0);
  DtpTextCom.SetPath(Win(dir_).c_str());  // a folder is no text
  EXPECT_EQ(DtpTextCom.LoadTextFile(nullptr, 1), 0);
  // A file refused in the dialog is named, with the reason when it is the
  // file system's (one gone between the dialog and the read).
  const struct {
    // The reason follows the path in the message. It is empty for the file refused for its
    // contents and names the missing file for the one that is not there.
    std::string path, why;
  } refused[] = {{Write("form.txt", early), ""}, {File("gone.txt"), "\nファイルがありません。"}};
  for (const auto& r : refused) {
    // Starts each round with an empty history, so that the last entry examined below belongs to
    // this file.
    script::Reset();
    Choose(r.path);
    EXPECT_EQ(DtpTextCom.ChooseTextFile(nullptr), 0);
    ASSERT_FALSE(script::History().empty());
    EXPECT_EQ(script::History().back().text,
              "指定されたファイルは、テキストファイルではありません。\n" + Win(r.path) + r.why);
  }

  // 31,998 bytes load whole without a question; 31,999 ask, and the
  // answer cuts or refuses.
  DtpTextCom.SetPath(Win(Write("limit.txt", std::string(31998, 'x'))).c_str());
  EXPECT_EQ(DtpTextCom.LoadTextFile(nullptr, 1), 1);
  EXPECT_EQ(std::strlen(DtpTextCom.Text()), 31998u);
  // The history must hold no limit question: at exactly 31,998 bytes the text is still taken
  // whole.
  for (const script::Shown& s : script::History()) EXPECT_NE(s.caption, "DTP_TEXT_LIMITOVER");
  DtpTextCom.SetPath(Win(Write("over.txt", std::string(31999, 'y'))).c_str());
  std::string shownPath, shownLimit;
  // Control 1156 shows the path and 1017 the limit. Button 1 agrees to the cut and button 2
  // refuses the file.
  script::OnDialog("DTP_TEXT_LIMITOVER", [&](HWND d) {
    char t[256] = {};
    GetDlgItemTextA(d, 1156, t, sizeof t);
    shownPath = t;
    GetDlgItemTextA(d, 1017, t, sizeof t);
    shownLimit = t;
    script::PressButton(d, 1);
  });
  EXPECT_EQ(DtpTextCom.LoadTextFile(nullptr, 1), 1);
  // Of the 31,999 bytes one is dropped, which leaves the same length as the longest text that
  // loads without a question.
  EXPECT_EQ(std::strlen(DtpTextCom.Text()), 31998u);
  EXPECT_EQ(shownPath, DtpTextCom.Path());
  // The dialog names 32000 as the limit, although the longest text loaded holds 31,998 bytes.
  EXPECT_EQ(shownLimit, "(32000)");
  // The path still names over.txt, so each further load raises the question again and only the
  // answer differs. A refused load returns 0.
  script::OnDialog("DTP_TEXT_LIMITOVER", 2);
  EXPECT_EQ(DtpTextCom.LoadTextFile(nullptr, 1), 0);
  // Its title bar's close is a refusal too.
  script::OnDialog("DTP_TEXT_LIMITOVER", [](HWND d) { SendMessageA(d, WM_CLOSE, 0, 0); });
  EXPECT_EQ(DtpTextCom.LoadTextFile(nullptr, 1), 0);
}

TEST_F(Dtp, TheWriterReplacesTheFileWholeOrLeavesItAndSaysSo) {
  const std::string path = Write("keep.txt", "old contents");
  EXPECT_EQ(DTP_WriteTextFile(Win(path).c_str(), "new"), 1);
  EXPECT_EQ(shelltest::ReadText(path), "new");
  // A null text is a failure and not an empty text: the file must still hold what the write before
  // it left.
  EXPECT_EQ(DTP_WriteTextFile(Win(path).c_str(), nullptr), 0);
  EXPECT_EQ(shelltest::ReadText(path), "new");
  // A folder in the way of the rename: failure is reported and the folder
  // stays; a folder that does not exist cannot take the file.
  ASSERT_EQ(mkdir(File("adir").c_str(), 0700), 0);
  EXPECT_EQ(DTP_WriteTextFile(Win(File("adir")).c_str(), "text"), 0);
  struct stat st;
  EXPECT_TRUE(stat(File("adir").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  // The folder "none" was never made, and the writer is expected to fail instead of making it.
  EXPECT_EQ(DTP_WriteTextFile(Win(File("none/x.txt")).c_str(), "text"), 0);
}

TEST_F(Dtp, TheTextTestsCorpusReplaysUnderTheSanitizers) {
  const std::string corpus = std::string(TEKUMA_SOURCE_DIR) + "/core/commands/tests/corpus/dtptext";
  // CheckCorpus returns its complaint as a string, so an empty string is success and a failure
  // prints the reason.
  EXPECT_EQ(fuzz::CheckCorpus(corpus, dtptext_fuzz::FuzzOne, 300, 3), "");
}

// ---- Texts and tables placed ------------------------------------------------------

TEST_F(Dtp, ATypedTextIsSavedAsAFileAndPlacedAgainAndAgain) {
  // Typed in the dialog (Japanese, two lines), written under the name the
  // save dialog gives (".txt" added), then placed by two clicks.
  const std::string text = "日本語の文章\r\nＤＴＰ\tテキスト";
  // Both answers are queued before Menu(): the text dialog is answered first, and its OK opens the
  // save dialog that Choose() answers.
  TypeText(text);
  DWORD unused = 0;
  Choose(File("typed"), &unused);
  Menu(231);
  ASSERT_TRUE(Current231());
  EXPECT_TRUE(Shown(1380));
  const std::string saved = File("typed.txt");
  // Compares the raw bytes with the literal as this program holds it. The Python check below is
  // written as u8 literals because Python reads its source as UTF-8; it decodes the file from code
  // page 932 by itself, so the two checks do not lean on each other.
  EXPECT_EQ(shelltest::ReadText(saved), text);
  // The file holds the system's Shift-JIS text, as another program reads it.
  EXPECT_TRUE(RunPython(std::string(u8"import sys\nt = open(sys.argv[1], 'rb').read().decode('cp932')\n"
                                    u8"sys.exit(0 if t == '日本語の文章\\r\\nＤＴＰ\\tテキスト' else 1)\n"),
                        {saved}))
      << "the saved text is not that text in code page 932";

  Move(500, 400);
  Click(500, 400);
  // A second click without another Menu() or dialog: the prepared text is placed once more from
  // the same file.
  Click(1500, 400);
  const std::vector<Placed> placed = Externals();
  ASSERT_EQ(placed.size(), 2u);
  double w = 0, h = 0;
  // The expected size comes from the same format, font and tab width that SetUp gave the command.
  // The cast is needed only because the function takes a char*.
  CLI_DtpGetTextRect(const_cast<char*>(text.c_str()), CAD_DtpTextComClass::kDefaultFormat, CLI_GetCurFont(), 8, &w, &h);
  for (const Placed& p : placed) {
    EXPECT_EQ(p.kind, EXTERNAL_TEXT);
    EXPECT_TRUE(SamePath(p.path, Win(saved))) << p.path;
    EXPECT_NEAR(p.x2 - p.x1, w * Scale(), 1e-6);
    EXPECT_NEAR(p.y2 - p.y1, h * Scale(), 1e-6);
  }
  // The click is the middle of the object's width: a click at x = 500 gives corners whose mean is
  // 500, whatever the width.
  EXPECT_NEAR((placed[0].x1 + placed[0].x2) / 2, 500, 1e-6);
  EXPECT_NEAR((placed[1].x1 + placed[1].x2) / 2, 1500, 1e-6);
  EXPECT_TRUE(Current231()) << "the command stays for the next placement";
  EXPECT_EQ(CurFile->GetEditFlag(), 1);
}

TEST_F(Dtp, ATextThatCannotBeWrittenIsSaidAndKeepsTheDialogOpen) {
  bool stillOpen = false;
  script::OnDialog("DTP_TEXT_EDIT", [&](HWND d) {
    script::PressButton(d, 1018);
    SetDlgItemTextA(d, 101, "nowhere");
    script::PressButton(d, 1);
    // Visibility is tested along with existence, because a dialog that has been ended is hidden at
    // once but may be destroyed only after its procedure returns.
    stillOpen = IsWindow(d) && IsWindowVisible(d);
    // The failed save leaves the dialog waiting, so the script has to cancel it; otherwise Menu()
    // would not come back.
    script::PressButton(d, 2);
  });
  Choose(File("no/such/folder/text.txt"));
  Menu(231);
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(Boxed("ﾃｷｽﾄﾌｧｲﾙに書き込めませんでした。\n" + Win(File("no/such/folder/text.txt"))));
  EXPECT_FALSE(Current231());
}

TEST_F(Dtp, ATextMaskIsABlockOfItsRowsAndColumnsAndTheSizesAreChecked) {
  // A mask of 0 x 0, or of one size only, is refused and the dialog stays:
  // the script then fills it rightly.
  int tries = 0;
  script::OnDialog("DTP_TEXT_EDIT", [&](HWND d) {
    script::PressButton(d, 1019);
    // Pairs of rows and columns. {0, 0} and {3, 0} must be refused and {3, 10} taken.
    const int sizes[][2] = {{0, 0}, {3, 0}, {3, 10}};
    for (auto& s : sizes) {
      SetDlgItemInt(d, 1020, UINT(s[0]), FALSE);
      SetDlgItemInt(d, 1021, UINT(s[1]), FALSE);
      ++tries;
      script::PressButton(d, 1);
      // Leaves the loop as soon as the dialog accepts a pair. If a wrong pair were accepted, tries
      // would stop at 1 or 2 and the count after the menu call would fail.
      if (!IsWindow(d) || !IsWindowVisible(d)) break;
    }
  });
  Menu(231);
  EXPECT_EQ(tries, 3);
  EXPECT_TRUE(Boxed("行数又は桁数を正しく入力して下さい。"));
  ASSERT_TRUE(Current231());
  Click(0, 0);
  const std::vector<Placed> placed = Externals();
  ASSERT_EQ(placed.size(), 1u);
  double w = 0, h = 0;
  // This form of the function takes the columns before the rows, the reverse of the pairs above:
  // 10 columns by 3 rows.
  CLI_DtpGetTextRect(CLI_GetCurFont(), 10, 3, &w, &h);
  EXPECT_EQ(placed[0].kind, EXTERNAL_TEXT);
  // A mask only reserves room for text and has no file behind it, so its path is empty.
  EXPECT_EQ(placed[0].path, "");
  EXPECT_NEAR(placed[0].x2 - placed[0].x1, w * Scale(), 1e-6);
  EXPECT_NEAR(placed[0].y2 - placed[0].y1, h * Scale(), 1e-6);
}

TEST_F(Dtp, AFileReadUnchangedIsNotWrittenAndAChangeSavedElsewhereLeavesIt) {
  const std::string read = Write("read.txt", "first line\r\nsecond line");
  // An old time is put on the file, so that any rewrite, even with the same bytes, would show as a
  // newer modification time.
  struct utimbuf old = {1000000000, 1000000000};
  ASSERT_EQ(utime(read.c_str(), &old), 0);
  // Read, OK: the file keeps its time.
  script::OnDialog("DTP_TEXT_EDIT", ReadFileAndOk);
  Choose(read);
  Menu(231);
  ASSERT_TRUE(Current231());
  struct stat st;
  ASSERT_EQ(stat(read.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000000);
  Click(0, 0);
  ASSERT_EQ(Externals().size(), 1u);
  EXPECT_TRUE(SamePath(Externals()[0].path, Win(read)));

  // Read, changed, and in the overwrite question saved under another name:
  // the file read stays, the new object shows the new file.
  script::OnDialog("DTP_TEXT_EDIT", [](HWND d) {
    script::PressButton(d, 1018);
    script::PressButton(d, 13);
    SetDlgItemTextA(d, 101, "changed");
    SendDlgItemMessageA(d, 101, EM_SETMODIFY, TRUE, 0);
    script::PressButton(d, 1);
  });
  std::string asked;
  script::OnDialog("DTP_TEXT_OVERWRITE", [&](HWND d) {
    char t[256] = {};
    GetDlgItemTextA(d, 1156, t, sizeof t);
    asked = t;
    // Button 3 of the overwrite question asks for another name and leads to a save dialog.
    script::PressButton(d, 3);
  });
  // The file dialogs are answered in the order queued: this one serves the Read button and the
  // next one the save under another name.
  Choose(read);
  Choose(File("other.txt"));
  Menu(231);
  ASSERT_TRUE(Current231());
  EXPECT_EQ(asked, Win(read));
  EXPECT_EQ(shelltest::ReadText(read), "first line\r\nsecond line");
  EXPECT_EQ(shelltest::ReadText(File("other.txt")), "changed");
  Click(2000, 0);
  ASSERT_EQ(Externals().size(), 2u);
  EXPECT_TRUE(SamePath(Externals()[1].path, Win(File("other.txt"))));
  // A refused overwrite keeps the dialog open; its Cancel then ends it all.
  script::OnDialog("DTP_TEXT_EDIT", [](HWND d) {
    SetDlgItemTextA(d, 101, "again");
    SendDlgItemMessageA(d, 101, EM_SETMODIFY, TRUE, 0);
    script::PressButton(d, 1);
    // This press works only because the refused overwrite left the text dialog open after OK.
    script::PressButton(d, 2);
  });
  script::OnDialog("DTP_TEXT_OVERWRITE", 2);
  // With the command running, the right button opens the text dialog again, here on other.txt,
  // without going through the menu.
  DtpTextCom.RButtonDown(0, 0);
  EXPECT_EQ(shelltest::ReadText(File("other.txt")), "changed");
  EXPECT_FALSE(Current231()) << "a cancelled dialog cancels the command";
}

TEST_F(Dtp, ATableTakesItsWidestLineAndAnEditedTableRebuildsItsCells) {
  // The first line has three cells and the second two, so the table gets three columns and two
  // rows. The line end after the last row adds no third row.
  const std::string file = Write("table.txt", "a\tbb\tccc\nd\te\n");
  bool hidden = false;
  script::OnDialog("DTP_TEXT_EDIT", [&](HWND d) {
    char caption[64] = {};
    GetWindowTextA(d, caption, sizeof caption);
    // The table dialog is the text dialog under another caption, so the controls for the kind, the
    // rows and the format must be hidden.
    hidden = std::string(caption) == "ＤＴＰ簡易機能－表作成" && !IsWindowVisible(GetDlgItem(d, 1018)) &&
             !IsWindowVisible(GetDlgItem(d, 1020)) && !IsWindowVisible(GetDlgItem(d, 14));
    ReadFileAndOk(d);
  });
  Choose(file);
  Menu(234);
  EXPECT_TRUE(hidden) << "the table dialog has its own caption and no kind controls";
  ASSERT_TRUE(Current231());
  EXPECT_TRUE(Shown(1385));
  Click(300, 300);
  std::vector<Placed> placed = Externals();
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].kind, EXTERNAL_TABLE);
  EXPECT_EQ(TableSize(placed[0].id), std::make_pair(int16_t(3), int16_t(2)));  // columns, rows

  // The table selected (no command running) and edited: a fourth column.
  CLI_CancelCommand(0);
  ASSERT_EQ(CLI_SelectExternalObject((placed[0].x1 + placed[0].x2) / 2, (placed[0].y1 + placed[0].y2) / 2),
            placed[0].id);
  std::string shown;
  script::OnDialog("DTP_TEXT_EDIT", [&](HWND d) {
    char t[256] = {};
    GetDlgItemTextA(d, 101, t, sizeof t);
    shown = t;
    SetDlgItemTextA(d, 101, "a\tbb\tccc\tdddd\nd\te\n");
    SendDlgItemMessageA(d, 101, EM_SETMODIFY, TRUE, 0);
    script::PressButton(d, 1);
  });
  script::OnDialog("DTP_TEXT_OVERWRITE", 1);
  Menu(234);
  // The dialog must open with the contents of the table's own file and not with an empty field.
  EXPECT_EQ(shown, "a\tbb\tccc\nd\te\n");
  EXPECT_FALSE(Current231()) << "an edited table is not placed again";
  EXPECT_EQ(shelltest::ReadText(file), "a\tbb\tccc\tdddd\nd\te\n");
  // The cells are rebuilt in the same object: the old id still answers, now with four columns, and
  // no second table appears.
  EXPECT_EQ(TableSize(placed[0].id).first, 4);  // columns
  EXPECT_EQ(Externals().size(), 1u);
}

TEST_F(Dtp, TheTableDialogTakesATypedTextAfterATextMask) {
  // The first dialog leaves the mask kind behind in the shared command object. The table that
  // follows has no visible kind buttons to undo it, so the command must set the kind to a file by
  // itself.
  script::OnDialog("DTP_TEXT_EDIT", [](HWND d) {
    script::PressButton(d, 1019);
    SetDlgItemInt(d, 1020, 2, FALSE);
    SetDlgItemInt(d, 1021, 4, FALSE);
    script::PressButton(d, 1);
  });
  Menu(231);
  ASSERT_TRUE(Current231());
  // Only the text typed and OK: the hidden kind is a file for a table.
  script::OnDialog("DTP_TEXT_EDIT", [](HWND d) {
    SetDlgItemTextA(d, 101, "x\ty\tz\n1\t2\t3\n");
    script::PressButton(d, 1);
  });
  Choose(File("typed-table.txt"));
  Menu(234);
  ASSERT_TRUE(Current231());
  // The script sets no modified flag here, yet the typed text must reach the file, since there is
  // no earlier file that could stand for it.
  EXPECT_EQ(shelltest::ReadText(File("typed-table.txt")), "x\ty\tz\n1\t2\t3\n");
  Click(0, 0);
  const std::vector<Placed> placed = Externals();
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].kind, EXTERNAL_TABLE);
  EXPECT_EQ(TableSize(placed[0].id), std::make_pair(int16_t(3), int16_t(2)));  // columns, rows
}

TEST_F(Dtp, AnEditedTextObjectKeepsItsCornerAndTakesItsRowsAndColumns) {
  const std::string file = Write("edit.txt", "0123456789\r\nabc");
  script::OnDialog("DTP_TEXT_EDIT", ReadFileAndOk);
  Choose(file);
  Menu(231);
  Click(100, 100);
  std::vector<Placed> before = Externals();
  ASSERT_EQ(before.size(), 1u);
  CLI_CancelCommand(0);
  ASSERT_EQ(CLI_SelectExternalObject((before[0].x1 + before[0].x2) / 2, (before[0].y1 + before[0].y2) / 2),
            before[0].id);
  // Started at -1, so that a script that never ran cannot pass for a dialog showing 0.
  int rows = -1, columns = -1;
  script::OnDialog("DTP_TEXT_EDIT", [&](HWND d) {
    rows = int(GetDlgItemInt(d, 1020, nullptr, FALSE));
    columns = int(GetDlgItemInt(d, 1021, nullptr, FALSE));
    SetDlgItemTextA(d, 101, "0123456789ABCDEF\r\nabc");
    SendDlgItemMessageA(d, 101, EM_SETMODIFY, TRUE, 0);
    // The first line grew from 10 to 16 characters, so the column count is raised to match. The
    // rows are left as the dialog showed them.
    SetDlgItemInt(d, 1021, 16, FALSE);
    script::PressButton(d, 1);
  });
  script::OnDialog("DTP_TEXT_OVERWRITE", 1);
  Menu(231);
  EXPECT_FALSE(Current231());
  // Rows and columns of the frame in characters of the object's font.
  CAD_FontStruct font{};
  ASSERT_EQ(CLI_GetFont(CLI_GetCurFont(), &font), 0);
  ASSERT_GT(font.Size, 0);
  EXPECT_EQ(columns, 10);
  // The height is divided by the scale and the font size, and adding 0.5 before the cut to int
  // rounds it. With SizeType 2, a frame 1000 high at scale 100 with size 5 gives 1000 / 100 / 5 =
  // 2 rows.
  EXPECT_EQ(rows, int((before[0].y2 - before[0].y1) / Scale() / font.Size + 0.5) * (font.SizeType == 2 ? 1 : int(Scale())));
  const std::vector<Placed> after = Externals();
  ASSERT_EQ(after.size(), 1u);
  // Unlike a table, an edited text is replaced by a new object, so ids kept from before the edit
  // are no longer valid. The corner x1, y1 is carried over, and the new size extends from there.
  EXPECT_NE(after[0].id, before[0].id);
  EXPECT_NEAR(after[0].x1, before[0].x1, 1e-6);
  EXPECT_NEAR(after[0].y1, before[0].y1, 1e-6);
  double w = 0, h = 0;
  CLI_DtpGetTextRect(CLI_GetCurFont(), 16, int16_t(rows), &w, &h);
  EXPECT_NEAR(after[0].x2 - after[0].x1, w * Scale(), 1e-6);
  EXPECT_EQ(shelltest::ReadText(file), "0123456789ABCDEF\r\nabc");
}

TEST_F(Dtp, CancelOrTheTitleBarEndsTheTextCommandAndATurnedViewPlacesNothing) {
  script::OnDialog("DTP_TEXT_EDIT", 2);
  Menu(231);
  EXPECT_FALSE(Current231());
  script::OnDialog("DTP_TEXT_EDIT", [](HWND d) { SendMessageA(d, WM_CLOSE, 0, 0); });
  Menu(231);
  EXPECT_FALSE(Current231()) << "a close from the title bar is Cancel";

  TypeText("turned");
  Choose(File("turned.txt"));
  Menu(231);
  ASSERT_TRUE(Current231());
  CLI_SetDrawAngle(0.01);
  // Cleared so that message 1000 can come only from the next click.
  cmdtest::Messages().clear();
  Click(0, 0);
  EXPECT_TRUE(Externals().empty());
  EXPECT_TRUE(Shown(1000));
  // A turn of 0.01 is refused but one of 0.0005 counts as straight. The next click places the text
  // without a new Menu(), so the refusal must not have ended the command.
  CLI_SetDrawAngle(0.0005);
  Click(0, 0);
  EXPECT_EQ(Externals().size(), 1u);
}

TEST_F(Dtp, ADroppedFileIsAPictureOrAText) {
  // A text: 106 refuses it, 231 takes it without a dialog.
  const std::string text = Write("dropped.txt", "dropped text");
  // The shell hands over a dropped file through two globals: the path here and the raised flag.
  // Both have to be set before the command is dispatched.
  sjis::CopyBounded(DTP_DroppedPath, sizeof DTP_DroppedPath, Win(text).c_str());
  DTP_DroppedFlag = 1;
  // Called directly and not through the menu, because the return value is checked: 1 when the
  // command takes the file and 0 when it does not. The refusal by 106 must leave the path intact
  // for 231.
  EXPECT_EQ(EDT_DispatchEditCommand(106), 0);
  EXPECT_EQ(EDT_DispatchEditCommand(231), 1);
  for (const script::Shown& s : script::History()) EXPECT_NE(s.caption, "DTP_TEXT_EDIT");
  EXPECT_TRUE(Current231());
  EXPECT_EQ(DtpTextCom.Option(), CAD_DtpTextComClass::kDefaultFormat);
  // Binary bytes are neither.
  const std::string binary = Write("binary.dat", std::string("\x01\x02\x03", 3));
  sjis::CopyBounded(DTP_DroppedPath, sizeof DTP_DroppedPath, Win(binary).c_str());
  EXPECT_EQ(EDT_DispatchEditCommand(106), 0);
  EXPECT_EQ(EDT_DispatchEditCommand(231), 0);
  // The text command left running by the first half must be gone as well.
  EXPECT_FALSE(Current231());
}

TEST_F(Dtp, TheFormatDialogSetsTheFormatWordAndTabWidthOnlyOnOk) {
  // Centred rows leave the paragraph buttons off; left rows turn them on.
  bool offWhenCentred = false, onWhenLeft = false;
  script::OnDialog("DTP_TEXT_FORMAT", [&](HWND f) {
    // Left rows are chosen again before the paragraph button 208 is pressed, because the paragraph
    // buttons are disabled while the rows are centred.
    script::PressButton(f, 202);
    offWhenCentred = !IsWindowEnabled(GetDlgItem(f, 207)) && !IsWindowEnabled(GetDlgItem(f, 209));
    script::PressButton(f, 201);
    onWhenLeft = IsWindowEnabled(GetDlgItem(f, 208)) != FALSE;
    script::PressButton(f, 208);
    script::PressButton(f, 214);
    script::PressButton(f, 212);
    script::PressButton(f, 1013);
    script::PressButton(f, 1);
  });
  // Queued as the second answer: it serves the second press of button 14 and ends in Cancel, so
  // nothing it presses may show in the results.
  script::OnDialog("DTP_TEXT_FORMAT", [](HWND f) {
    script::PressButton(f, 203);
    script::PressButton(f, 1012);
    script::PressButton(f, 2);
  });
  script::OnDialog("DTP_TEXT_EDIT", [](HWND d) {
    script::PressButton(d, 1018);
    script::PressButton(d, 14);
    script::PressButton(d, 14);
    // The text dialog itself is cancelled, and the format must remain even so: it is taken at the
    // OK of the format dialog.
    script::PressButton(d, 2);
  });
  Menu(231);
  EXPECT_TRUE(offWhenCentred);
  EXPECT_TRUE(onWhenLeft);
  EXPECT_EQ(DtpTextCom.Option(), 1u | 128u | 512u | 8192u) << "the cancelled second choice is not taken";
  // SetUp left the width at 8, so 4 can only come from the first format dialog.
  EXPECT_EQ(DtpTextCom.TabWidth(), 4);
}

TEST_F(Dtp, ADownloadedPictureMovesBesideTheProjectFirst) {
  if (!HavePil()) GTEST_SKIP() << "python3 with Pillow is not available";
  ASSERT_EQ(mkdir(File("project").c_str(), 0700), 0);
  // Only the name of the project is set and no project file is written: the name decides the
  // folder the picture moves to.
  Current().SetFileName(Win(File("project/plan.kmd")).c_str());
  ASSERT_EQ(mkdir(File("download").c_str(), 0700), 0);
  const std::string fetched = File("download/KMD1A2B.jpg");
  ASSERT_TRUE(RunPython("import sys\nfrom PIL import Image\nImage.new('RGB', (30, 20)).save(sys.argv[1], 'JPEG')\n",
                        {fetched}));
  // Read before the command runs, because the move takes the file away from this path.
  const std::string bytes = shelltest::ReadText(fetched);
  sjis::CopyBounded(DTP_DroppedPath, sizeof DTP_DroppedPath, Win(fetched).c_str());
  DTP_DroppedFlag = 1;
  // Marks the dropped file as a download that the insertion should move; an ordinary dropped file
  // stays where it is.
  DTP_DroppedTemp = 1;
  ASSERT_EQ(EDT_DispatchEditCommand(106), 1);
  EXPECT_TRUE(Current106());
  const std::string moved = winpath::LinuxOf(DtpImageCom.Path());
  // "/project/KMD" is 12 characters long, so this compares the folder and the start of the new
  // name. The rest of the name is generated and not predictable.
  EXPECT_EQ(moved.compare(0, dir_.size() + 12, dir_ + "/project/KMD"), 0) << moved;
  EXPECT_EQ(moved.substr(moved.size() - 4), ".jpg");
  EXPECT_EQ(shelltest::ReadText(moved), bytes);
  struct stat st;
  EXPECT_NE(stat(fetched.c_str(), &st), 0) << "the downloaded file is gone";
  // The state matches the number of the file filter: 3 for a JPEG, and 2 for a metafile in the
  // drop test below.
  EXPECT_EQ(DtpImageCom.m_state, 3);
}

// A download that is no picture leaves no copy beside the project: the
// download stays where it was, named as before, for the next insertion.
TEST_F(Dtp, ADownloadedFileThatIsNoPictureLeavesNothingBesideTheProject) {
  ASSERT_EQ(mkdir(File("project").c_str(), 0700), 0);
  Current().SetFileName(Win(File("project/plan.kmd")).c_str());
  ASSERT_EQ(mkdir(File("download").c_str(), 0700), 0);
  // The contents start with a NUL, so the length is given: four bytes and the seven characters of
  // " binary" make 11.
  const std::string fetched = Write("download/KMD3C4D.bin", std::string("\x00\x01\x02\xFF binary", 11));
  sjis::CopyBounded(DTP_DroppedPath, sizeof DTP_DroppedPath, Win(fetched).c_str());
  DTP_DroppedFlag = 1;
  DTP_DroppedTemp = 1;
  EXPECT_EQ(EDT_DispatchEditCommand(106), 0);
  DTP_DroppedFlag = 0;
  EXPECT_FALSE(Current106());
  std::vector<std::string> beside;
  if (DIR* d = opendir(File("project").c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') beside.push_back(e->d_name);
    closedir(d);
  }
  // The message is put together only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(beside.empty()) << beside.front();
  EXPECT_EQ(shelltest::ReadText(fetched).size(), 11u) << "the download stays";
  EXPECT_EQ(std::string(DTP_DroppedPath), Win(fetched));
  // The path and this mark must survive the refusal, so that the next insertion can still take the
  // file and treat it as a download.
  EXPECT_EQ(DTP_DroppedTemp, 1);
}

TEST_F(Dtp, FilesDroppedOnTheMainWindowArePlacedByTheirInsertion) {
  // A picture goes to 106, a text to 231; the shell's flag is down after.
  ASSERT_FALSE(MakeMetafile(File("drop.wmf")).empty());
  ASSERT_TRUE(script::DropFiles(Frame()->m_hWnd, {Win(File("drop.wmf"))}, POINT{5, 5}));
  Drain();
  EXPECT_TRUE(Current106());
  EXPECT_EQ(DtpImageCom.m_state, 2);
  EXPECT_EQ(DTP_DroppedFlag, 0);
  const std::string text = Write("drop.txt", "dropped\r\ntext");
  // Dropped while the picture insertion is still running: the text has to take over from it
  // without a cancel in between.
  ASSERT_TRUE(script::DropFiles(Frame()->m_hWnd, {Win(text)}, POINT{5, 5}));
  Drain();
  EXPECT_TRUE(Current231());
  Click(0, 0);
  ASSERT_EQ(Externals().size(), 1u);
  EXPECT_EQ(Externals()[0].kind, EXTERNAL_TEXT);
  EXPECT_EQ(DTP_DroppedFlag, 0);
}

// ---- Pictures ---------------------------------------------------------------------

TEST_F(Dtp, EveryKindOfPictureIsPlacedAtItsSize) {
  if (!HavePil()) GTEST_SKIP() << "python3 with Pillow is not available";
  // Pillow picks the format from the extension of each name. The mixed case of the names also
  // checks that the insertion ignores case in an extension.
  ASSERT_TRUE(RunPython("import sys\nfrom PIL import Image\nim = Image.new('RGB', (64, 32), (200, 40, 40))\n"
                        "for p in sys.argv[1:]: im.save(p)\n",
                        {File("p.bmp"), File("p.JPG"), File("p.tga"), File("q.jpeg")}));
  ASSERT_FALSE(MakeMetafile(File("p.Wmf")).empty());
  struct Case {
    std::string file;
    int16_t kind;
    DWORD filter;
    // The library's own size function for the kind. The placed object is measured against it, not
    // against fixed numbers that would depend on the resolution.
    int (*size)(char*, double*, double*);
  } cases[] = {{"p.bmp", EXTERNAL_BITMAP, 1, CLI_SizeExternalBitmap},
               {"p.Wmf", EXTERNAL_METAFILE, 2, CLI_SizeExternalMetaFile},
               {"p.JPG", EXTERNAL_JPEG, 3, CLI_SizeExternalJpegFile},
               {"q.jpeg", EXTERNAL_JPEG, 3, CLI_SizeExternalJpegFile},
               {"p.tga", EXTERNAL_TARGA, 4, CLI_SizeExternalTargaFile}};
  // Moved on by 5000 after each picture, so that each one has a place of its own.
  double x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Choose(File(c.file));
    Menu(106);
    ASSERT_TRUE(Current106());
    EXPECT_TRUE(Shown(1390));
    // The dialog script leaves the filter alone, so this number must have been worked out from the
    // chosen file.
    EXPECT_EQ(DtpImageCom.Option(), c.filter);
    // A copy that can be written to, because the size functions take a char*.
    char path[256];
    sjis::CopyBounded(path, sizeof path, Win(File(c.file)).c_str());
    double w = 0, h = 0;
    ASSERT_EQ(c.size(path, &w, &h), 0);
    Click(x, 0);
    const std::vector<Placed> placed = Externals();
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed.back().kind, c.kind);
    EXPECT_TRUE(SamePath(placed.back().path, Win(File(c.file)))) << placed.back().path;
    EXPECT_NEAR(placed.back().x2 - placed.back().x1, w * Scale(), 1e-6);
    EXPECT_NEAR(placed.back().y2 - placed.back().y1, h * Scale(), 1e-6);
    // The metafile's box is 100 mm wide; the pictures keep their 2 : 1.
    EXPECT_NEAR(c.kind == EXTERNAL_METAFILE ? w : w / h, c.kind == EXTERNAL_METAFILE ? 100.0 : 2.0, 1e-6);
    x += 5000;
    CLI_CancelCommand(0);
  }
}

TEST_F(Dtp, APictureOfAnotherKindIsRefusedAndTheFilterIsKeptAcrossARestart) {
  if (!HavePil()) GTEST_SKIP() << "python3 with Pillow is not available";
  ASSERT_TRUE(RunPython("import sys\nfrom PIL import Image\nImage.new('RGB', (20, 10)).save(sys.argv[1], 'TGA')\n"
                        "Image.new('RGB', (20, 10)).save(sys.argv[2], 'JPEG')\n",
                        {File("t.tga"), File("d.JPE")}));
  Write("notes.txt", "text");
  Choose(File("notes.txt"));
  Menu(106);
  EXPECT_FALSE(Current106());
  EXPECT_TRUE(Boxed("指定されたファイルは、有効な画像ﾌｧｲﾙではありません。\n" + Win(File("notes.txt"))));
  // An empty file is said to be empty, not taken for a picture of a bad kind.
  Write("empty.bmp", "");
  Choose(File("empty.bmp"));
  Menu(106);
  EXPECT_FALSE(Current106());
  EXPECT_TRUE(Boxed("指定されたファイルは、有効な画像ﾌｧｲﾙではありません。\n" + Win(File("empty.bmp")) + "\nファイルが空です。"));
  // The dialog does not take ".JPE"; a given file does.
  Choose(File("d.JPE"));
  Menu(106);
  EXPECT_FALSE(Current106());
  EXPECT_EQ(DtpImageCom.LoadImagePath(Win(File("d.JPE")).c_str()), 1);
  EXPECT_EQ(DtpImageCom.m_state, 3);
  // A point in a folder's name is no extension of the file.
  ASSERT_EQ(mkdir(File("dir.bmp").c_str(), 0700), 0);
  Write("dir.bmp/picture", "BM");
  // The only point in this path is in "dir.bmp". Searching the whole path for the last point would
  // give ".bmp/picture", so the search has to stop at the last folder separator.
  EXPECT_EQ(DtpImageCom.LoadImagePath(Win(File("dir.bmp/picture")).c_str()), 0);

  Choose(File("t.tga"));
  Menu(106);
  ASSERT_TRUE(Current106());
  EXPECT_EQ(DtpImageCom.Option(), 4u);
  CLI_CancelCommand(0);
  // Read back as a restart reads the settings: the next dialog starts at
  // the TARGA filter.
  DtpImageCom.SetOption(1);
  CustmData.Init();
  DWORD asked = 0;
  Choose(File("t.tga"), &asked);
  Menu(106);
  EXPECT_EQ(asked, 4u);
}

TEST_F(Dtp, APastedBitmapIsWrittenBesideTheProjectAtItsSizeAndDepth) {
  if (!HavePil()) GTEST_SKIP() << "python3 with Pillow is not available";
  Current().SetFileName(Win(File("plan.kmd")).c_str());
  for (int bits : {24, 1}) {
    SCOPED_TRACE(bits);
    // BITMAPINFO has room for one colour, while a 1-bit bitmap needs two entries right behind the
    // header; hence a structure of its own, cast in the call.
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[2];
    } info{};
    info.header.biSize = sizeof info.header;
    // An odd width shows mistakes in the row padding: bitmap rows are filled up to multiples of 4
    // bytes, so a row takes 112 bytes instead of 111 at 24 bits, and 8 instead of 5 at 1 bit.
    info.header.biWidth = 37;
    info.header.biHeight = 21;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(bits);
    // Entry 0 stays black from the initialiser. With plain black and white, Pillow opens the 1-bit
    // file as mode '1' and not as a palette picture.
    info.colours[1] = RGBQUAD{255, 255, 255, 0};
    void* pixels = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // From here on the clipboard owns the bitmap, so the test does not delete it.
    SetClipboardData(CF_BITMAP, picture);
    CloseClipboard();
    Menu(239);
    ASSERT_TRUE(Current106());
    const std::string written = winpath::LinuxOf(DtpImageCom.Path());
    EXPECT_EQ(written.compare(0, dir_.size() + 4, dir_ + "/KMD"), 0) << written;
    EXPECT_EQ(written.substr(written.size() - 4), ".BMP");
    EXPECT_TRUE(RunPython("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                          "bits = {'1': 1, 'P': 8, 'RGB': 24}[im.mode]\n"
                          "sys.exit(0 if im.size == (37, 21) and bits == int(sys.argv[2]) else 1)\n",
                          {written, std::to_string(bits)}))
        << "the bitmap file is not 37 x 21 at " << bits << " bits";
    Click(0, 0);
    ASSERT_FALSE(Externals().empty());
    EXPECT_EQ(Externals().back().kind, EXTERNAL_BITMAP);
    CLI_CancelCommand(0);
  }
}

TEST_F(Dtp, APastedMetafileIsAPlaceableFileOfItsSizeInTenthsOfAMillimetre) {
  // No project file name: the picture goes to the settings' project folder
  // (else the temporary folder).
  const std::string keptProjectDir = CustmData.GetProjectDir();
  CustmData.SetProjectDir(Win(dir_).c_str());
  // 50 x 25 mm, and a picture of under an inch (5 x 4 mm), which must not
  // shrink to nothing.
  const LONG sizes[][2] = {{5000, 2500}, {500, 400}};
  for (auto& s : sizes) {
    HDC rec = CreateMetaFileA(nullptr);
    ASSERT_NE(rec, nullptr);
    Rectangle(rec, 0, 0, 100, 50);
    HMETAFILE mf = CloseMetaFile(rec);
    // The clipboard wants the description in a moveable global block. It has to be unlocked before
    // it is handed over, and after that the block and the metafile in it belong to the clipboard.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    METAFILEPICT* pict = static_cast<METAFILEPICT*>(GlobalLock(block));
    pict->mm = MM_ANISOTROPIC, pict->xExt = s[0], pict->yExt = s[1], pict->hMF = mf;
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_METAFILEPICT, block);
    CloseClipboard();
    Menu(239);
    ASSERT_TRUE(Current106());
    const std::string written = winpath::LinuxOf(DtpImageCom.Path());
    EXPECT_EQ(written.compare(0, dir_.size() + 4, dir_ + "/KMD"), 0) << written;
    // Reads the 22-byte placeable header. At 254 units to the inch a unit is 0.1 mm, so an extent
    // of 5000 must become a right edge of 500, and 500 must become 50. The checksum is the
    // exclusive or of the ten words before it.
    EXPECT_TRUE(RunPython("import sys, struct\nb = open(sys.argv[1], 'rb').read(22)\n"
                          "key, h, l, t, r, bt, inch, res, cs = struct.unpack('<IHhhhhHIH', b)\n"
                          "x = 0\nfor i in range(10): x ^= struct.unpack('<H', b[2*i:2*i+2])[0]\n"
                          "ok = key == 0x9AC6CDD7 and (l, t, r, bt) == (0, 0, int(sys.argv[2]), int(sys.argv[3])) "
                          "and inch == 254 and cs == x\nsys.exit(0 if ok else 1)\n",
                          {written, std::to_string(s[0] / 10), std::to_string(s[1] / 10)}))
        << "placeable header of " << written;
    // The width is held in millimetres: 5000 / 100 = 50 for the first picture and 5 for the small
    // one.
    EXPECT_NEAR(DtpImageCom.m_width, s[0] / 100.0, 1e-6);
    CLI_CancelCommand(0);
  }
  // Nothing usable on the clipboard: nothing happens.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  Menu(239);
  EXPECT_FALSE(Current106());
  CustmData.SetProjectDir(keptProjectDir.c_str());
}

TEST_F(Dtp, NewNamesNeverTakeAnExistingFile) {
  Current().SetFileName(Win(File("sub/plan.kmd")).c_str());
  ASSERT_EQ(mkdir(File("sub").c_str(), 0700), 0);
  std::vector<std::string> made;
  for (int i = 0; i < 50; ++i) {
    char name[256];
    // Success also creates an empty file under the name. That reserves it, so the next call cannot
    // hand out the same name before the first one is written.
    ASSERT_EQ(DTP_MakeTempName(name, ".BMP"), 1);
    made.push_back(winpath::LinuxOf(name));
  }
  // Sorted first because std::unique finds only equal neighbours.
  std::sort(made.begin(), made.end());
  EXPECT_EQ(std::unique(made.begin(), made.end()), made.end());
  for (const std::string& m : made) {
    EXPECT_EQ(m.compare(0, dir_.size() + 8, dir_ + "/sub/KMD"), 0) << m;
    struct stat st;
    // lstat does not follow links, so a symbolic link under the name would fail the test for a
    // regular file.
    EXPECT_TRUE(lstat(m.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0);
  }
  // A folder that cannot take a file gives no name.
  Current().SetFileName(Win(File("gone/plan.kmd")).c_str());
  char name[256];
  EXPECT_EQ(DTP_MakeTempName(name, ".BMP"), 0);
}

}  // namespace
