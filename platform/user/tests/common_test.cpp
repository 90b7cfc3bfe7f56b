/*
 * Runs the file, font and print dialogs, the clipboard, file drops and the help call with no user
 * present. A test registers an answer through script::, makes the API call, and the answer or the
 * hook runs inside that call; afterwards the test checks the structure, the buffers, the extended
 * error and script::History(). Answers and history are shared by the whole process, so the fixture
 * clears them around each test. Two tests also build a dialog template as bytes and register it as
 * a module's resource while they run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/bytes.h"
#include "platform/base/sjis.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/resource.h"
#include <sys/stat.h>
#include <unistd.h>
#include "platform/user/clipboard.h"
#include "platform/user/commdlg.h"
#include "platform/user/script.h"
#include "platform/user/user.h"

namespace {

// Resetting on both sides keeps an unused answer from reaching another test, and lets tests count
// history entries from zero.
class CommonDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { script::Reset(); }
  void TearDown() override { script::Reset(); }
};

// The filter as the program passes it: its '|' separators already NULs.
const char kFilter[] = "DLLﾌｧｲﾙ(*.dll)\0*.dll\0全て(*.*)\0*.*\0";

TEST_F(CommonDialogTest, OpenFileReturnsTheScriptedPathWithShiftJisAwareOffsets) {
  struct Case {
    const char* path;
    WORD offset;
    WORD ext;
  } cases[] = {
      {"C:\\表示\\ソフト\\conv.dll", 15, 20},  // 表 and ソ end in 0x5C
      {"C:\\ポ\\a.b\\名前", 10, 14},           // ポ ends in 0x7C; no extension: the offset of the NUL
      {"C:\\dir\\name.", 7, 0},                // a final dot: no extension
      {"D:x.kmd", 2, 4},
  };
  for (const Case& c : cases) {
    std::string seen;
    // The answer is registered under the last part of the title, and seen proves that the full
    // title reached it. The lambda runs inside GetOpenFileNameA, so the locals it captures are
    // still alive.
    script::OnFileDialog("開く", [&](script::FileRequest& r) {
      seen = r.title;
      EXPECT_FALSE(r.save);
      EXPECT_EQ(r.filters.size(), 2u);
      EXPECT_EQ(r.filters[0].first, "DLLﾌｧｲﾙ(*.dll)");
      EXPECT_EQ(r.filters[1].second, "*.*");
      EXPECT_EQ(r.file, "old.dll");
      r.path = c.path;
      // The call below starts with filter 1, so finding 2 in the structure afterwards shows that
      // the answer was written back.
      r.filterIndex = 2;
      return true;
    });
    char file[MAX_PATH] = "old.dll";
    // Deliberately too small for "conv.dll": seven bytes and the NUL fit. The expected text is cut
    // with the same limit through CutLength, so no double-byte character is split.
    char title[8];
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrTitle = "プラグインを開く";
    ofn.Flags = OFN_HIDEREADONLY;
    ASSERT_TRUE(GetOpenFileNameA(&ofn)) << c.path;
    EXPECT_EQ(seen, "プラグインを開く");
    EXPECT_STREQ(file, c.path);
    EXPECT_EQ(ofn.nFileOffset, c.offset) << c.path;
    EXPECT_EQ(ofn.nFileExtension, c.ext) << c.path;
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    EXPECT_EQ(std::string(title), std::string(c.path + c.offset).substr(0, sjis::CutLength(c.path + c.offset, 7)));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
  }
  EXPECT_EQ(script::History().back().kind, "openfile");
  EXPECT_EQ(script::History().back().answer, IDOK);
}

TEST_F(CommonDialogTest, UnscriptedCancelsAndErrorsAreReported) {
  char file[16] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  // With no answer registered the dialog counts as cancelled: FALSE with an extended error of 0,
  // which is how a caller tells a cancel from a failure.
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_FALSE(script::History()[0].scripted);
  EXPECT_EQ(script::History()[0].answer, IDCANCEL);

  // The path is 23 bytes and needs 24 with its NUL, but the buffer holds 16. The required size
  // comes back in the buffer's first two bytes.
  script::OnFileDialog("", std::string("C:\\a\\very long name.kmd"));
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  WORD need;
  std::memcpy(&need, file, 2);
  EXPECT_EQ(need, 24);

  // A copy, so that one broken field at a time is tested and ofn stays usable.
  OPENFILENAMEA bad = ofn;
  bad.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameA(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  bad = ofn;
  // The hook flag is set while lpfnHook is still null.
  bad.Flags = OFN_ENABLEHOOK;
  EXPECT_FALSE(GetOpenFileNameA(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_NOHOOK));

  // A name that must exist and does not: refused, with the warning recorded.
  script::OnFileDialog("", std::string("C:\\no\\such\\file.kmd"));
  // Large enough for the path, so the missing file is the sole reason to refuse.
  char big[MAX_PATH] = "";
  ofn.lpstrFile = big;
  ofn.nMaxFile = sizeof big;
  ofn.Flags = OFN_FILEMUSTEXIST;
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  // The warning is recorded before the file dialog's own entry, so it is the last but one.
  EXPECT_EQ(script::History()[script::History().size() - 2].kind, "messagebox");
}

// Refuses a name containing "bad". The other messages are answered 0 here, since inits stays far
// below 100.
UINT_PTR CALLBACK RefusingHook(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
  static int inits = 0;
  if (msg == WM_INITDIALOG) {
    ++inits;
    EXPECT_EQ(reinterpret_cast<OPENFILENAMEA*>(lp)->lCustData, 77);
    EXPECT_NE(GetParent(dlg), nullptr);  // explorer style: a child of the file dialog
  }
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == static_cast<UINT>(CDN_FILEOK)) {
    auto* n = reinterpret_cast<OFNOTIFYA*>(lp);
    bool refuse = std::strstr(n->pszFile, "bad") != nullptr;
    // A refusal takes two things: a nonzero DWL_MSGRESULT, and TRUE as the return value to say
    // that the result is set.
    SetWindowLongA(dlg, DWL_MSGRESULT, refuse ? 1 : 0);
    return TRUE;
  }
  return inits > 100;
}

TEST_F(CommonDialogTest, SaveAddsTheDefaultExtensionAsksBeforeOverwritingAndHonoursTheHook) {
  char file[MAX_PATH] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  // Given without a dot; the dialog adds it. C:\tmp\図面 is 11 bytes, so with the dot at 11 the
  // extension starts at 12.
  ofn.lpstrDefExt = "kmd";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLEHOOK;
  ofn.lpfnHook = RefusingHook;
  ofn.lCustData = 77;
  script::OnFileDialog("名前を付けて保存", std::string("C:\\tmp\\図面"));
  ASSERT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_STREQ(file, "C:\\tmp\\図面.kmd");
  EXPECT_EQ(ofn.nFileExtension, 12);
  script::OnFileDialog("", std::string("C:\\tmp\\bad.kmd"));
  EXPECT_FALSE(GetSaveFileNameA(&ofn));  // the hook refused the name

  // An existing file: the overwrite question answers No by default.
  char tmpl[] = "/tmp/tekuma_ofnXXXXXX";
  // mkstemp creates the file, and its existence is what the overwrite question depends on; the
  // content does not matter.
  int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  close(fd);
  std::string win = std::string("C:") + tmpl;
  for (char& ch : win)
    if (ch == '/') ch = '\\';
  ofn.Flags = OFN_OVERWRITEPROMPT;
  // With a default extension the name could become one that does not exist, and the question would
  // not come up.
  ofn.lpstrDefExt = nullptr;
  script::OnFileDialog("", win);
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(script::History().back().kind, "savefile");
  script::OnFileDialog("", win);
  // The same save now has its question answered with Yes, which is the difference between the
  // refusal above and this success.
  script::OnMessageBox("上書き", IDYES);
  EXPECT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(std::string(file), win);
  std::remove(tmpl);
}

// A child template of the caller's module shown inside the file dialog: a
// name field that follows the selection and an option box.
void PutText(bytes::Writer& w, const char* s) {
  // Strings in the template are a 16-bit byte count followed by the bytes, with no NUL.
  w.U16(static_cast<uint16_t>(std::strlen(s)));
  w.Bytes(s, std::strlen(s));
}
// Writes the template field by field. The order and width of the writes are the format, so moving
// one shifts everything after it.
std::vector<uint8_t> PanelBytes() {
  std::vector<uint8_t> out;
  bytes::Writer w(out);
  w.U32(WS_CHILD | DS_CONTROL | DS_SETFONT), w.U32(0);
  w.I16(0), w.I16(0), w.I16(200), w.I16(60), w.U16(9);
  PutText(w, "ＭＳ Ｐゴシック"), PutText(w, ""), PutText(w, ""), PutText(w, "");
  // The number of controls; it must match the calls to ctl below.
  w.U16(2);
  auto ctl = [&](WORD id, DWORD style, const char* cls, const char* text) {
    w.U16(id), w.U32(style | WS_CHILD | WS_VISIBLE), w.U32(0);
    w.I16(5), w.I16(static_cast<short>(id == 20 ? 5 : 20)), w.I16(150), w.I16(10);
    PutText(w, cls), PutText(w, text);
  };
  ctl(20, SS_LEFT, "static", "");
  ctl(21, BS_AUTOCHECKBOX | WS_TABSTOP, "button", "option");
  return out;
}
std::vector<uint8_t> g_panel = PanelBytes();
// The entry takes the vector's pointer and size during static initialisation, so g_panel has to be
// defined first and must not be resized later.
const res::Entry g_panelEntries[] = {{5, nullptr, 0, "FILE_PANEL", g_panel.data(), static_cast<DWORD>(g_panel.size())}};

// What the hook saw. The test owns it and passes its address through lCustData, then reads it
// after the dialog has returned.
struct PanelSeen {
  int inits = 0;
  std::string selected;  // what CDM_GETFILEPATH gave at the last CDN_SELCHANGE
  std::string spec, folder;
  bool option = false;  // the box's mark at CDN_FILEOK
};

UINT_PTR CALLBACK PanelHook(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
  // Just WM_INITDIALOG brings the OPENFILENAMEA, so the pointer is kept for the later
  // notifications. It points at a local of the test and is good only while that call runs.
  static PanelSeen* seen = nullptr;
  if (msg == WM_INITDIALOG) {
    seen = reinterpret_cast<PanelSeen*>(reinterpret_cast<OPENFILENAMEA*>(lp)->lCustData);
    ++seen->inits;
    EXPECT_NE(GetDlgItem(dlg, 21), nullptr);  // the template's controls exist already
    return TRUE;
  }
  if (msg != WM_NOTIFY || !seen) return 0;
  auto* n = reinterpret_cast<OFNOTIFYA*>(lp);
  char buf[MAX_PATH] = "";
  if (n->hdr.code == static_cast<UINT>(CDN_SELCHANGE)) {
    // The questions go to the file dialog, which is the panel's parent. The answer is the length
    // with its NUL: 15 for C:\図面\表.kmd, which has 14 bytes.
    LRESULT need = SendMessageA(GetParent(dlg), CDM_GETFILEPATH, sizeof buf, reinterpret_cast<LPARAM>(buf));
    EXPECT_EQ(need, static_cast<LRESULT>(std::strlen(buf) + 1));
    seen->selected = buf;
    SendMessageA(GetParent(dlg), CDM_GETSPEC, sizeof buf, reinterpret_cast<LPARAM>(buf));
    seen->spec = buf;
    SendMessageA(GetParent(dlg), CDM_GETFOLDERPATH, sizeof buf, reinterpret_cast<LPARAM>(buf));
    seen->folder = buf;
    // Lets the test see from outside that the hook reached the panel's own control.
    SetDlgItemTextA(dlg, 20, seen->spec.c_str());
  } else if (n->hdr.code == static_cast<UINT>(CDN_FILEOK)) {
    seen->option = IsDlgButtonChecked(dlg, 21) == BST_CHECKED;
  }
  return 0;
}

TEST_F(CommonDialogTest, AChildTemplateShowsInsideTheFileDialogAndItsHookFollowsTheSelection) {
  res::RegisterModule(g_panelEntries, 1);
  HMODULE module = nullptr;
  // Finds the module by the address of its registered entries; hInstance then tells the dialog
  // where to look for the template.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(g_panelEntries), &module);
  PanelSeen seen;
  char file[MAX_PATH] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hInstance = module;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  ofn.lpfnHook = PanelHook;
  ofn.lpTemplateName = "FILE_PANEL";
  ofn.lCustData = reinterpret_cast<LPARAM>(&seen);
  std::string shownName;
  script::OnFileDialog("", [&](script::FileRequest& r) {
    // Gives up instead of using a null panel; the dialog then fails and the ASSERT_TRUE below
    // reports it.
    if (!r.panel || !r.dialog || !r.Select) return false;
    EXPECT_EQ(GetParent(r.panel), r.dialog);
    r.Select("C:\\図面\\表.kmd");  // 0x955C: the trail byte is no separator
    char buf[64] = "";
    // The label can be read at once because Select has already run the hook's CDN_SELCHANGE branch
    // by the time it returns.
    GetDlgItemTextA(r.panel, 20, buf, sizeof buf);
    shownName = buf;
    // Marked before the answer is returned, so the hook finds the mark at CDN_FILEOK.
    CheckDlgButton(r.panel, 21, BST_CHECKED);
    r.path = "C:\\図面\\表.kmd";
    return true;
  });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(seen.inits, 1);
  EXPECT_EQ(seen.selected, "C:\\図面\\表.kmd");
  EXPECT_EQ(seen.spec, "表.kmd");
  EXPECT_EQ(seen.folder, "C:\\図面");
  EXPECT_EQ(shownName, "表.kmd");
  EXPECT_TRUE(seen.option);

  // A template that is not there, or none named: refused with the error.
  ofn.lpTemplateName = "NO_SUCH_PANEL";
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_FINDRESFAILURE));
  ofn.lpTemplateName = nullptr;
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_NOTEMPLATE));
  // The module list outlives the test, so the entries are taken out again.
  res::UnregisterModule(g_panelEntries);
}

// The old style's template: the file dialog's own controls, as a program's
// resources give them.
std::vector<uint8_t> OldStyleBytes() {
  std::vector<uint8_t> out;
  bytes::Writer w(out);
  w.U32(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT), w.U32(0);
  w.I16(0), w.I16(0), w.I16(280), w.I16(150), w.U16(9);
  // The second string is the caption, and OnDialog uses it to find this dialog.
  PutText(w, "ＭＳ Ｐゴシック"), PutText(w, "ディレクトリの変更"), PutText(w, ""), PutText(w, "");
  struct C {
    WORD id;
    DWORD style;
    const char* cls;
  } const ctls[] = {{1152, ES_AUTOHSCROLL | WS_TABSTOP, "edit"},
                    {1120, LBS_NOTIFY | LBS_SORT, "listbox"},
                    {1088, SS_LEFT, "static"},
                    {1121, LBS_NOTIFY, "listbox"},
                    {1136, CBS_DROPDOWNLIST, "combobox"},
                    {1137, CBS_DROPDOWNLIST, "combobox"},
                    {IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, "button"},
                    {IDCANCEL, WS_TABSTOP, "button"}};
  // Derived from the table, so a control added there is counted too.
  w.U16(static_cast<uint16_t>(sizeof ctls / sizeof ctls[0]));
  short y = 5;
  for (const C& c : ctls) {
    w.U16(c.id), w.U32(c.style | WS_CHILD | WS_VISIBLE), w.U32(0);
    w.I16(5), w.I16(y), w.I16(100), w.I16(12);
    // Rows are 16 apart and 12 high, so the controls do not overlap.
    y = static_cast<short>(y + 16);
    PutText(w, c.cls), PutText(w, "");
  }
  return out;
}
std::vector<uint8_t> g_old = OldStyleBytes();
const res::Entry g_oldEntries[] = {{5, nullptr, 0, "OLD_FILE", g_old.data(), static_cast<DWORD>(g_old.size())}};

std::string Item(HWND dlg, int id) {
  char buf[1024] = "";
  GetDlgItemTextA(dlg, id, buf, sizeof buf);
  return buf;
}
// Returns the list box's texts in the order shown, so a comparison covers sorting as well as
// content.
std::vector<std::string> Lines(HWND dlg, int id) {
  std::vector<std::string> out;
  const LRESULT n = SendDlgItemMessageA(dlg, id, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char buf[MAX_PATH] = "";
    SendDlgItemMessageA(dlg, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    out.push_back(buf);
  }
  return out;
}
// Types a name and presses OK. The message is sent, so when this returns the dialog has dealt with
// it and its controls can be read directly.
void Ok(HWND dlg, const char* typed) {
  SetDlgItemTextA(dlg, 1152, typed);
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}
// Counts the OK commands that reached the hook. The comparison uses the value before the
// increment, so the first OK gives true and is swallowed, and later ones give false.
int g_hookOks = 0;
UINT_PTR CALLBACK OldHook(HWND, UINT msg, WPARAM wp, LPARAM) {
  // The first OK is taken; the dialog goes on with the next.
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) return g_hookOks++ == 0;
  return 0;
}

TEST_F(CommonDialogTest, TheOldStyleListsEntersFoldersAndChecksTheNameWithoutMovingTheProcess) {
  // The counter is global; without this a repeated run of the test would have no OK swallowed.
  g_hookOks = 0;
  char tmpl[] = "/tmp/tekuma-olddlg-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  for (const char* f : {"/a.kmd", "/b.txt", "/sub/c.kmd"}) {
    // The folder is made just before the one file that lies in it.
    if (std::strcmp(f, "/sub/c.kmd") == 0) mkdir((dir + "/sub").c_str(), 0755);
    std::FILE* out = std::fopen((dir + f).c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
  }
  res::RegisterModule(g_oldEntries, 1);
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(g_oldEntries), &module);
  // Kept for the comparison at the end: browsing to another folder must not change the process's
  // current directory.
  char cwd[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  const std::string win = winpath::ToWindows(dir);
  char file[MAX_PATH] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hInstance = module;
  // The written NUL and the literal's own closing NUL together form the double NUL that ends the
  // list.
  ofn.lpstrFilter = "図面(*.kmd)\0*.kmd\0文書(*.txt)\0*.txt\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = win.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  ofn.lpfnHook = OldHook;
  ofn.lpTemplateName = "OLD_FILE";
  // Observations are gathered while the dialog is open and checked after it has closed.
  struct Seen {
    std::vector<std::string> start, taken, pattern, entered;
    std::string folder, asked, name;
    bool stayed = false;
  } seen;
  // Answers the warning that "missing.kmd" causes further down.
  script::OnMessageBox("ファイルが見つかりません", IDOK);
  // Here the script drives the real dialog window through its controls instead of supplying a
  // path. A pattern changes the list, a folder name enters the folder, and an existing file ends
  // the dialog.
  script::OnDialog("ディレクトリの変更", [&](HWND dlg) {
    seen.start = Lines(dlg, 1120);
    seen.name = Item(dlg, 1152);
    Ok(dlg, "*.txt");  // taken by the hook
    seen.taken = Lines(dlg, 1120);
    Ok(dlg, "*.txt");
    seen.pattern = Lines(dlg, 1120);
    Ok(dlg, "sub");
    seen.entered = Lines(dlg, 1120);
    seen.folder = Item(dlg, 1088);
    char asked[MAX_PATH] = "";
    SendMessageA(dlg, CDM_GETFOLDERPATH, sizeof asked, reinterpret_cast<LPARAM>(asked));
    seen.asked = asked;
    // OFN_FILEMUSTEXIST refuses this name, and the dialog has to stay open for the next one.
    Ok(dlg, "missing.kmd");
    seen.stayed = IsWindow(dlg) != 0;
    Ok(dlg, "c.kmd");
  });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(seen.name, "*.kmd");  // no file given: the type's pattern
  EXPECT_EQ(seen.start, (std::vector<std::string>{"a.kmd"}));
  EXPECT_EQ(seen.taken, seen.start);
  EXPECT_EQ(seen.pattern, (std::vector<std::string>{"b.txt"}));
  EXPECT_EQ(seen.entered, (std::vector<std::string>{}));  // "*.txt" still lists there
  EXPECT_EQ(seen.folder, win + "\\sub");
  EXPECT_EQ(seen.asked, win + "\\sub");
  EXPECT_TRUE(seen.stayed);
  EXPECT_EQ(std::string(file), win + "\\sub\\c.kmd");
  EXPECT_EQ(std::string(file + ofn.nFileOffset), "c.kmd");
  EXPECT_EQ(std::string(file + ofn.nFileExtension), "kmd");
  char after[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof after, after);
  EXPECT_STREQ(after, cwd);
  res::UnregisterModule(g_oldEntries);
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(CommonDialogTest, FontAndPrintDialogs) {
  LOGFONTA lf{};
  lf.lfHeight = -16;  // 12 points at 96 dpi
  std::strcpy(lf.lfFaceName, "ＭＳ 明朝");
  CHOOSEFONTA cf{};
  cf.lStructSize = sizeof cf;
  cf.lpLogFont = &lf;
  cf.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS | CF_EFFECTS;
  EXPECT_FALSE(ChooseFontA(&cf));  // unscripted: cancelled
  // Points are in tenths: height 16 at 96 dpi is 16 * 72 / 96 = 12 points, so 120. The answer 90
  // is 9 points, and 9 * 96 / 72 gives the height -12 checked below.
  script::OnChooseFont([](LOGFONTA& f, INT& point, COLORREF& color) {
    EXPECT_EQ(point, 120);
    EXPECT_STREQ(f.lfFaceName, "ＭＳ 明朝");
    point = 90;
    f.lfWeight = FW_BOLD;
    color = RGB(255, 0, 0);
    return true;
  });
  ASSERT_TRUE(ChooseFontA(&cf));
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(cf.iPointSize, 90);
  EXPECT_EQ(cf.rgbColors, RGB(255, 0, 0));
  EXPECT_TRUE(cf.nFontType & BOLD_FONTTYPE);
  cf.Flags |= CF_LIMITSIZE;
  // A minimum above the maximum is refused with an error of its own, not treated as a cancel.
  cf.nSizeMin = 10;
  cf.nSizeMax = 8;
  EXPECT_FALSE(ChooseFontA(&cf));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CFERR_MAXLESSTHANMIN));

  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  // Asks for the default printer's data without a dialog, so the history must not grow.
  pd.Flags = PD_RETURNDEFAULT;
  size_t shown = script::History().size();
  ASSERT_TRUE(PrintDlgA(&pd));
  EXPECT_EQ(script::History().size(), shown);  // nothing was shown
  ASSERT_NE(pd.hDevMode, nullptr);
  ASSERT_NE(pd.hDevNames, nullptr);
  auto* dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
  EXPECT_EQ(dm->dmSize, 156);
  EXPECT_EQ(dm->dmPaperSize, DMPAPER_A4);
  // Copied out while the block is locked, since dm is not to be used after the unlock.
  std::string device = reinterpret_cast<const char*>(dm->dmDeviceName);
  GlobalUnlock(pd.hDevMode);
  auto* dn = static_cast<const char*>(GlobalLock(pd.hDevNames));
  DEVNAMES names;
  std::memcpy(&names, dn, sizeof names);
  // The offsets in DEVNAMES count from the start of the block, so the lookup uses dn and not the
  // copy.
  EXPECT_EQ(std::string(dn + names.wDeviceOffset), device);
  EXPECT_EQ(names.wDefault, DN_DEFAULTPRN);
  GlobalUnlock(pd.hDevNames);
  // With handles given, PD_RETURNDEFAULT is refused.
  EXPECT_FALSE(PrintDlgA(&pd));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_RETDEFFAILURE));

  // The print dialog answered by script keeps the caller's mode and returns a DC.
  pd.Flags = PD_RETURNDC;
  script::OnPrintDialog([](DEVMODEA& m, PRINTDLGA&) {
    m.dmOrientation = DMORIENT_LANDSCAPE;
    m.dmCopies = 3;
    return true;
  });
  ASSERT_TRUE(PrintDlgA(&pd));
  EXPECT_NE(pd.hDC, nullptr);
  EXPECT_EQ(pd.nCopies, 3);
  // The handle is locked again from pd, because the old dm pointer ended with its unlock.
  dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
  EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
  GlobalUnlock(pd.hDevMode);
  // The DC and both blocks belong to the caller once PrintDlgA has returned them.
  DeleteDC(pd.hDC);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
}

TEST_F(CommonDialogTest, ClipboardRoundTripOwnsItsBlocks) {
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);  // not open
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // already open
  ASSERT_TRUE(EmptyClipboard());
  const char text[] = "壁\t柱\r\n";
  // Once SetClipboardData accepts a block it belongs to the clipboard, so the test never frees it.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof text);
  std::memcpy(GlobalLock(h), text, sizeof text);
  GlobalUnlock(h);
  EXPECT_EQ(SetClipboardData(CF_TEXT, h), h);
  UINT mine = RegisterClipboardFormatA("Tekuma Prims");
  // Format names are compared without regard to case, so the second registration returns the same
  // number. Registered formats start at 0xC000.
  EXPECT_EQ(RegisterClipboardFormatA("TEKUMA PRIMS"), mine);
  EXPECT_GE(mine, 0xC000u);
  HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 4);
  SetClipboardData(mine, b);
  CloseClipboard();

  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(mine));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // only while open
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Enumeration starts from 0 and continues from the format last returned, in the order the
  // formats were placed.
  EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_TEXT));
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), mine);
  // Still the clipboard's block: it is locked for reading and unlocked, not freed.
  HANDLE got = GetClipboardData(CF_TEXT);
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(got)), text);
  GlobalUnlock(got);
  char name[32];
  // The length is without the NUL: "Tekuma Prims" has 12 characters.
  EXPECT_EQ(GetClipboardFormatNameA(mine, name, sizeof name), 12);
  EXPECT_STREQ(name, "Tekuma Prims");
  size_t live = memfault::LiveBlocks();
  EmptyClipboard();  // frees the blocks it owned
  // Two fewer: the text block and the four-byte block.
  EXPECT_EQ(memfault::LiveBlocks(), live - 2);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  CloseClipboard();
}

TEST_F(CommonDialogTest, DroppedFilesReachTheWindowThatAcceptsThem) {
  // The window procedure is a lambda without captures, so its results go into statics, which have
  // to be cleared for a repeated run.
  static std::vector<std::string> got;
  static POINT where;
  got.clear();
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_DROPFILES) {
      HDROP d = reinterpret_cast<HDROP>(wp);
      // The index 0xFFFFFFFF asks for the number of files.
      UINT n = DragQueryFileA(d, 0xFFFFFFFFu, nullptr, 0);
      for (UINT i = 0; i < n; ++i) {
        char buf[MAX_PATH];
        // With a null buffer the call returns the length needed, which must equal the length
        // copied.
        EXPECT_EQ(DragQueryFileA(d, i, buf, sizeof buf), DragQueryFileA(d, i, nullptr, 0));
        got.push_back(buf);
      }
      EXPECT_TRUE(DragQueryPoint(d, &where));
      // Releases the drop, and the query after it checks that the handle no longer answers.
      DragFinish(d);
      EXPECT_EQ(DragQueryFileA(d, 0xFFFFFFFFu, nullptr, 0), 0u);
      return 0;
    }
    return DefWindowProcA(h, m, wp, lp);
  };
  wc.lpszClassName = "DropTarget";
  RegisterClassA(&wc);
  HWND top = CreateWindowExA(0, "DropTarget", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
  HWND child =
      CreateWindowExA(0, "DropTarget", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, nullptr, nullptr, nullptr);
  EXPECT_FALSE(script::DropFiles(child, {"C:\\a.kmd"}, POINT{1, 2}));  // nobody accepts files yet
  // Just the top window accepts files, so a drop on the child has to climb to its parent. The
  // child sits at (10,10), which turns the point (1,2) into (11,12).
  DragAcceptFiles(top, TRUE);
  ASSERT_TRUE(script::DropFiles(child, {"C:\\図面\\a.kmd", "C:\\b.bmp"}, POINT{1, 2}));
  // The drop arrives as a posted message, so nothing is received until the queue is pumped.
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_EQ(got, (std::vector<std::string>{"C:\\図面\\a.kmd", "C:\\b.bmp"}));
  EXPECT_EQ(where.x, 11);  // moved into the accepting window's client coordinates
  EXPECT_EQ(where.y, 12);
  char small[6];
  HDROP d = script::MakeDrop({"C:\\表示.kmd"}, POINT{0, 0});
  EXPECT_EQ(DragQueryFileA(d, 0, small, sizeof small), 5u);  // cut on a character boundary
  EXPECT_STREQ(small, "C:\\表");
  DragFinish(d);
  DestroyWindow(top);

  // The call is recorded in the history, with the context number as its answer.
  EXPECT_TRUE(WinHelpA(nullptr, "C:\\tekuma\\TEKUMA.HLP", HELP_CONTEXT, 1203));
  EXPECT_EQ(script::History().back().kind, "winhelp");
  EXPECT_EQ(script::History().back().answer, 1203);
}

}  // namespace
