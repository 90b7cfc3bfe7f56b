// The object attribute editor "EDIT_ATT2" through its controls: values and
// flags in the five-column list, the user attribute names of the type
// (added, refused, renamed, deleted and renumbered for every object of the
// type), the two scopes, the type change and a group's system object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/api/attrtypes.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/objects.h"
#include "core/api/primdata.h"
#include "core/api/selection.h"
#include "core/classlib/dialog.h"
#include "core/commands/selection.h"
#include "core/commands/tests/viewfixture.h"
#include "core/database/hooks.h"
#include "core/dialogs/objattrdlg.h"
#include "core/dialogs/tests/dlgitems.h"
#include "core/shell/defaultparams.h"
#include "core/shell/folders.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/listview.h"
#include "platform/user/script.h"

namespace {

struct Attr {
  const char* name;
  const char* value;
  int mask;
};

class ObjectAttr : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    // The tests make the types they need, in a project without the
    // building elements' catalogue.
    elementTypes_ = CAD_Hooks().registerElementTypes;
    CAD_Hooks().registerElementTypes = nullptr;
    cmdtest::ViewTest::SetUp();
    // The frame where a program's first one is: each frame placed by
    // default comes down and right of the one before, and after a few
    // tests the topmost frame lay over the dialog's list, taking its clicks.
    if (HWND frame = AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr)
      SetWindowPos(frame, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Current();
    script::Reset();
  }
  void TearDown() override {
    cmdtest::ViewTest::TearDown();
    CAD_Hooks().registerElementTypes = elementTypes_;
  }
  short Type(const char* name, std::initializer_list<const char*> system, std::initializer_list<const char*> user,
             const char* definition = "TKMD:") {
    short t = CLI_SetObjectType(const_cast<char*>(name), const_cast<char*>(definition));
    EXPECT_GT(t, 0);
    for (const char* a : system) CLI_SetSystemAttType(t, const_cast<char*>(a));
    for (const char* a : user) CLI_SetUserAttType(t, const_cast<char*>(a));
    return t;
  }
  // A line as an object of the type with those values (copy flags 1 for
  // system, 0 for user values; nullptr: no value).
  LONG Object(short type, std::initializer_list<Attr> system, std::initializer_list<const char*> user, double y = 0) {
    CAD_FileData& f = Current();
    f.SetCurLayerIdx(CurWindow->FindDrawLayer());
    LONG o = CLI_InsertObject(type);
    CLI_SetCurObject(o);
    CLI_SetCurPrim(CLI_InsertPrim());
    CLI_DrawLine(0, y, 10, y);
    CLI_SetCurObject(o);
    short n = 1;
    for (const Attr& a : system) CLI_SetSystemAttribute(n++, const_cast<char*>(a.value), 1, a.mask, 0);
    n = 1;
    for (const char* v : user) {
      if (v) CLI_SetUserAttribute(n, const_cast<char*>(v), 0, 0, 0);
      ++n;
    }
    CLI_SetCurObject(0);
    return o;
  }
  void Select(LONG o) {
    Current();
    CLI_ResetSelect();
    CLI_SelectObject(o);
  }
  std::string Value(LONG o, int kind, short n, int* copy = nullptr) {
    Current();
    CLI_SetCurObject(o);
    char out[256] = {};
    int c = 0, m = 0, q = 0;
    if (kind == 1)
      CLI_GetSystemAttribute(n, out, &c, &m, &q);
    else
      CLI_GetUserAttribute(n, out, &c, &m, &q);
    if (copy) *copy = c;
    return out;
  }
  std::vector<std::string> UserNames(short type) {
    Current();
    std::vector<std::string> out;
    char name[256] = {};
    for (short n = 1; CLI_GetUserAttTypeName(type, n, name) == 0; ++n) out.push_back(name);
    return out;
  }
  static HWND List(HWND dlg) { return GetDlgItem(dlg, 102); }
  // A row of the list: its five texts joined by "|".
  static std::string Line(HWND dlg, int row) {
    std::string out;
    for (int c = 0; c < 5; ++c) {
      char buf[300] = {};
      ListView_GetItemText(List(dlg), row, c, buf, sizeof buf);
      out += (c ? "|" : "") + std::string(buf);
    }
    return out;
  }
  static std::vector<std::string> Lines(HWND dlg) {
    std::vector<std::string> out;
    for (int r = 0; r < ListView_GetItemCount(List(dlg)); ++r) out.push_back(Line(dlg, r));
    return out;
  }
  static void Show(HWND dlg, int list) {
    CheckRadioButton(dlg, 201, 202, list == 2 ? 202 : 201);
    script::PressButton(dlg, list == 2 ? 202 : 201);
  }
  static void Pick(HWND dlg, int row) { EXPECT_TRUE(script::ClickListViewItem(List(dlg), row)); }
  static void SetValue(HWND dlg, const char* value) {
    SetDlgItemTextA(dlg, 104, value);
    script::PressButton(dlg, 105);
  }
  static bool On(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }
  static bool Said(const char* text) {
    for (const script::Shown& h : script::History())
      if (h.kind == "messagebox" && h.text == text) return true;
    return false;
  }
  void (*elementTypes_)() = nullptr;
};

TEST_F(ObjectAttr, ValuesAndCopyFlagsInFiveColumnsWrittenOnOkAndKeptOnCancel) {
  short t = Type("TKMD:柱（平面）", {"TKMD:", "TKMD:階", "TKMD:固定"}, {"TKMD:メモ"});
  LONG o = Object(t, {{"", "隠れ", 0}, {"", "1F", 0}, {"", "不変", 1}}, {"旧"});
  Select(o);
  std::vector<std::string> heads, lines;
  std::vector<int> widths;
  bool lockedOpen = true, copyOpenForSystem = true, addOpenForSystem = true;
  std::string label;
  script::OnDialog("EDIT_ATT2", [&](HWND dlg) {
    for (int c = 0; c < 5; ++c) {
      char head[32] = {};
      LVCOLUMNA col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH;
      col.pszText = head;
      col.cchTextMax = sizeof head;
      ListView_GetColumn(List(dlg), c, &col);
      heads.push_back(head);
      widths.push_back(col.cx);
    }
    Show(dlg, 1);
    lines = Lines(dlg);  // the attribute without a plain name is not listed
    Pick(dlg, 1);
    lockedOpen = On(dlg, 104);
    Pick(dlg, 0);
    copyOpenForSystem = On(dlg, 300);
    addOpenForSystem = On(dlg, 401);
    SetValue(dlg, "2F");
    Show(dlg, 2);
    Pick(dlg, 0);
    label = dlgtest::Item(dlg, 103);
    SetValue(dlg, "新");
    Pick(dlg, 0);
    script::PressButton(dlg, 300);
    script::PressButton(dlg, 11);
  });
  Menu(714);
  EXPECT_EQ(heads, (std::vector<std::string>{"属性名", "属性", "属性ｺﾋﾟｰ", "編集不可", "番号付加"}));
  EXPECT_EQ(widths, (std::vector<int>{150, 250, 60, 60, 60}));
  EXPECT_EQ(lines, (std::vector<std::string>{"階|1F|TRUE|FALSE|FALSE", "固定|不変|TRUE|TRUE|FALSE"}));
  EXPECT_FALSE(lockedOpen);
  EXPECT_FALSE(copyOpenForSystem);
  EXPECT_FALSE(addOpenForSystem);
  EXPECT_EQ(label, "メモ:");
  int copy = 0;
  EXPECT_EQ(Value(o, 1, 2), "2F");
  EXPECT_EQ(Value(o, 1, 3), "不変");
  EXPECT_EQ(Value(o, 2, 1, &copy), "新");
  EXPECT_EQ(copy, 1);
  int edited = 0;
  CLI_GetEditFlag(&edited);
  EXPECT_EQ(edited, 1);

  // Cancel without a change closes at once; after one it asks, and No keeps
  // the dialog open.
  script::Reset();
  script::OnDialog("EDIT_ATT2", IDCANCEL);
  Menu(714);
  EXPECT_FALSE(Said("編集データを破棄して終了しますか。"));
  script::Reset();
  script::OnMessageBox("編集データを破棄して終了しますか。", IDNO);
  script::OnMessageBox("編集データを破棄して終了しますか。", IDYES);
  bool openAfterNo = false;
  script::OnDialog("EDIT_ATT2", [&](HWND dlg) {
    Show(dlg, 1);
    Pick(dlg, 0);
    SetValue(dlg, "3F");
    script::PressButton(dlg, IDCANCEL);
    openAfterNo = IsWindow(dlg) && ObjectAttrDialog().Hwnd() == dlg;
    script::PressButton(dlg, IDCANCEL);
  });
  Menu(714);
  EXPECT_TRUE(openAfterNo);
  EXPECT_EQ(Value(o, 1, 2), "2F");
}

TEST_F(ObjectAttr, NamesAreAddedRefusedRenamedAndDeletedForEveryObjectOfTheType) {
  short t = Type("TKMD:壁（平面）", {"TKMD:階"}, {"TKMD:番号", "TKMD:仕様", "TKMD:備考"});
  LONG a = Object(t, {{"", "1F", 0}}, {"a1", "b1", "c1"}, 0);
  LONG b = Object(t, {{"", "2F", 0}}, {"a2", "b2", "c2"}, 100);
  LONG c = Object(t, {{"", "3F", 0}}, {"a3", nullptr, "c3"}, 200);
  Select(a);
  script::OnMessageBox(
      "属性名［仕様］を削除すると［壁（平面）］オブジェクト全ての［仕様］属性が削除されます。\n削除してよろしいですか"
      "？",
      IDYES);
  std::string started, afterEmpty, afterDuplicate;
  bool firstRenamable = true, firstDeletable = true, scopesBefore = true, scopesAfter = false;
  std::vector<std::string> lines;
  script::OnDialog("EDIT_ATT2", [&](HWND dlg) {
    Show(dlg, 2);
    scopesBefore = On(dlg, 410) || On(dlg, 411);
    Pick(dlg, 0);
    firstRenamable = On(dlg, 403);
    firstDeletable = On(dlg, 402);
    // 追加: a new item being named; an empty name and the name of another
    // row are refused and the item is named again.
    script::PressButton(dlg, 401);
    HWND edit = ListView_GetEditControl(List(dlg));
    ASSERT_NE(edit, nullptr);
    char shown[64] = {};
    GetWindowTextA(edit, shown, sizeof shown);
    started = shown;
    SetWindowTextA(edit, "");
    script::Key(VK_RETURN);
    edit = ListView_GetEditControl(List(dlg));
    ASSERT_NE(edit, nullptr);
    afterEmpty = "again";
    SetWindowTextA(edit, "備考");
    script::Key(VK_RETURN);
    edit = ListView_GetEditControl(List(dlg));
    ASSERT_NE(edit, nullptr);
    afterDuplicate = "again";
    // Cut to what the record holds; the system list's name is no duplicate.
    SetWindowTextA(edit, "");
    script::Type("階階階階階階階階階階階階階階階階");
    script::Key(VK_RETURN);
    EXPECT_EQ(ListView_GetEditControl(List(dlg)), nullptr);
    scopesAfter = On(dlg, 410) && On(dlg, 411);
    // 変更 on 備考: Escape still takes the typed text.
    Pick(dlg, 2);
    script::PressButton(dlg, 403);
    edit = ListView_GetEditControl(List(dlg));
    ASSERT_NE(edit, nullptr);
    SetWindowTextA(edit, "仕上");
    script::Key(VK_ESCAPE);
    // 削除 on 仕様.
    Pick(dlg, 1);
    script::PressButton(dlg, 402);
    lines = Lines(dlg);
    script::PressButton(dlg, 11);
  });
  Menu(714);
  EXPECT_EQ(started, "新しい属性名");
  EXPECT_TRUE(Said("属性名を入力して下さい"));
  EXPECT_TRUE(Said("入力された属性名は既に存在します。違う属性名を入力して下さい。"));
  EXPECT_EQ(afterEmpty, "again");
  EXPECT_EQ(afterDuplicate, "again");
  EXPECT_FALSE(firstRenamable);
  EXPECT_FALSE(firstDeletable);
  EXPECT_FALSE(scopesBefore);
  EXPECT_TRUE(scopesAfter);
  // The name fits the type record of 28 bytes with its prefix "TKMD:".
  const std::string eleven = "階階階階階階階階階階階";
  EXPECT_EQ(lines, (std::vector<std::string>{"番号|a1|FALSE|FALSE|FALSE", "仕上|c1|FALSE|FALSE|FALSE",
                                             eleven + "||TRUE|FALSE|FALSE"}));
  // The type's names are renumbered 1, 2, 3 in list order, and so are the
  // values of every object of the type; the deleted name's values went.
  EXPECT_EQ(UserNames(t), (std::vector<std::string>{"TKMD:番号", "TKMD:仕上", "TKMD:" + eleven}));
  const struct {
    LONG object;
    const char* values[3];
  } expected[] = {{a, {"a1", "c1", ""}}, {b, {"a2", "c2", ""}}, {c, {"a3", "c3", ""}}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.object);
    for (short n = 1; n <= 3; ++n) EXPECT_EQ(Value(e.object, 2, n), e.values[n - 1]) << n;
  }
  EXPECT_EQ(Value(b, 1, 1), "2F");
}

TEST_F(ObjectAttr, ScopesCarryTheCopyFlagToEveryObjectAndReplaceTheDefaultsOfTheType) {
  short t = Type("TKMD:壁（平面）", {"TKMD:階"}, {"TKMD:仕上", "TKMD:備考"});
  LONG a = Object(t, {{"", "1F", 0}}, {"", "x"}, 0);
  LONG b = Object(t, {{"", "2F", 0}}, {"タイル", "y"}, 100);
  // Both carry the flag 1 before.
  for (LONG o : {a, b}) {
    CLI_SetCurObject(o);
    CLI_SetUserAttribute(1, const_cast<char*>(o == a ? "" : "タイル"), 1, 0, 0);
  }
  const std::string sys = APP_UserPluginFolder() + "\\tkmd.sys";
  DeleteFileA(sys.c_str());
  Select(a);
  // The progress of carrying the flags, as the frame's bar is told it.
  static std::vector<std::string> shown;
  shown.clear();
  auto frameBefore = API_Hooks().frameProgress;
  API_Hooks().frameProgress = [](int op, const char* text, uint32_t) {
    if ((op == 0 || op == 1) && text) shown.push_back(text);
    return 1;
  };
  script::OnDialog("EDIT_ATT2", [&](HWND dlg) {
    Show(dlg, 2);
    Pick(dlg, 0);
    SetValue(dlg, "モルタル");
    Pick(dlg, 0);
    script::PressButton(dlg, 300);  // ｺﾋﾟｰする cleared
    CheckDlgButton(dlg, 410, BST_CHECKED);
    CheckDlgButton(dlg, 411, BST_CHECKED);
    script::PressButton(dlg, 11);
  });
  Menu(714);
  API_Hooks().frameProgress = frameBefore;
  EXPECT_EQ(shown, (std::vector<std::string>{"ｼｽﾃﾑ属性を更新しています...", "ｵﾌﾞｼﾞｪｸﾄ", "ﾕｰｻﾞ属性を更新しています...",
                                             "ｵﾌﾞｼﾞｪｸﾄ"}));
  int copyA = -1, copyB = -1, copyNote = -1;
  EXPECT_EQ(Value(a, 2, 1, &copyA), "モルタル");
  EXPECT_EQ(Value(b, 2, 1, &copyB), "タイル") << "its own value kept";
  EXPECT_EQ(copyA, 0);
  EXPECT_EQ(copyB, 0);
  EXPECT_EQ(Value(b, 2, 2, &copyNote), "y");
  EXPECT_EQ(copyNote, 0) << "a row whose flag did not change is not carried";
  // The type's user defaults replaced whole, unchanged rows included, and
  // written to the file.
  const std::vector<APP_AttTypeDefault>* defaults = API_UserAttTypeDefaults();
  ASSERT_NE(defaults, nullptr);
  std::vector<std::string> rows;
  for (const APP_AttTypeDefault& d : *defaults)
    if (std::strncmp(d.Type, "TKMD:壁（平面）", sizeof d.Type) == 0)
      rows.push_back(std::string(d.Attr, strnlen(d.Attr, sizeof d.Attr)) + "=" + std::to_string(d.Copy));
  EXPECT_EQ(rows, (std::vector<std::string>{"TKMD:仕上=0", "TKMD:備考=0"}));
  EXPECT_NE(GetFileAttributesA(sys.c_str()), INVALID_FILE_ATTRIBUTES) << sys;
}

TEST_F(ObjectAttr, AnotherTypeTakesTheObjectsPrimsAndAGroupGetsItsSystemObject) {
  short from = Type("TKMD:開口（平面）", {"TKMD:オブジェクト名"}, {});
  short to = Type("TKMD:引違い（平面）", {"TKMD:オブジェクト名"}, {}, "引違い戸:");
  LONG o = Object(from, {{"", "開口", 0}}, {});
  Select(o);
  script::OnDialog("EDIT_ATT2", [&](HWND dlg) {
    const int n = int(SendDlgItemMessageA(dlg, 101, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if (SendDlgItemMessageA(dlg, 101, CB_GETITEMDATA, WPARAM(i), 0) == to) {
        SendDlgItemMessageA(dlg, 101, CB_SETCURSEL, WPARAM(i), 0);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(101, CBN_SELCHANGE), LPARAM(GetDlgItem(dlg, 101)));
      }
    script::PressButton(dlg, 11);
  });
  Menu(714);
  Current();
  EXPECT_FALSE(CLI_IsValidObject(o)) << "the old object went";
  LONG made = -1;
  for (LONG i = 1; i < CLI_CountObject(); ++i)
    if (CLI_IsValidObject(i) && CLI_SetCurObject(i) == 0 && CLI_GetCurObjectType() == to) made = i;
  ASSERT_GT(made, 0);
  ASSERT_EQ(CLI_StartObjectPrim(made), 0);
  EXPECT_GE(CLI_GetObjectPrim(), 0) << "the prim moved to the new object";
  int copy = 0, mask = 0, seq = 0;
  char name[256] = {};
  CLI_SetCurObject(made);
  CLI_GetSystemAttribute(1, name, &copy, &mask, &seq);
  EXPECT_EQ(std::string(name).rfind("引違い戸:", 0), 0u) << "numbered: the serial follows the text";
  EXPECT_EQ(copy + mask + seq, 3);

  // A group without a system object: one is made with the twelve parts
  // attributes, listed at once.
  Current();
  CLI_ResetSelect();
  LONG group = CLI_CreateGroup(const_cast<char*>("G1"));
  ASSERT_GE(group, 0);
  CLI_SetCurObject(made);
  CLI_SetGroupObject(group);
  CLI_SelectGroup(group);
  ASSERT_EQ(CLI_CountSelectGroup(), 1);
  ASSERT_LT(CLI_GetGroupSystemObject(group), 0);
  int listed = 0;
  script::Reset();
  script::OnDialog("EDIT_ATT2", [&](HWND dlg) {
    Show(dlg, 1);
    listed = ListView_GetItemCount(List(dlg));
    script::PressButton(dlg, IDCANCEL);
  });
  ASSERT_NE(EDT_ObjectAttrDialog, nullptr) << "a double click in the group selection opens the editor";
  EDT_ObjectAttrDialog(group, 1);
  Current();
  const LONG system = CLI_GetGroupSystemObject(group);
  EXPECT_GT(system, 0);
  EXPECT_EQ(listed, 12);

  // Another type chosen on the group's system object changes nothing: only
  // selected objects are given another type.
  CLI_SetCurObject(system);
  const short systemType = CLI_GetCurObjectType();
  script::Reset();
  script::OnDialog("EDIT_ATT2", [&](HWND dlg) {
    const int n = int(SendDlgItemMessageA(dlg, 101, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if (SendDlgItemMessageA(dlg, 101, CB_GETITEMDATA, WPARAM(i), 0) == to) {
        SendDlgItemMessageA(dlg, 101, CB_SETCURSEL, WPARAM(i), 0);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(101, CBN_SELCHANGE), LPARAM(GetDlgItem(dlg, 101)));
      }
    script::PressButton(dlg, 11);
  });
  EDT_ObjectAttrDialog(group, 1);
  Current();
  EXPECT_EQ(CLI_GetGroupSystemObject(group), system);
  CLI_SetCurObject(system);
  EXPECT_EQ(CLI_GetCurObjectType(), systemType);
}

TEST_F(ObjectAttr, TwoSelectedObjectsAreSaidAndNothingOpens) {
  short t = Type("TKMD:柱（平面）", {"TKMD:階"}, {});
  LONG a = Object(t, {{"", "1F", 0}}, {}), b = Object(t, {{"", "2F", 0}}, {}, 100);
  Select(a);
  CLI_SelectObject(b);
  bool opened = false;
  script::OnDialog("EDIT_ATT2", [&](HWND dlg) {
    opened = true;
    script::PressButton(dlg, IDCANCEL);
  });
  Menu(714);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(Said("複数のオブジェクトが選択されています"));
}

}  // namespace
