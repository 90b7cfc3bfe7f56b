// Find and replace through its dialog, answered by scripts: the find box
// filled from the selection, replace-all over the visible texts, the
// not-found box and the double-byte boundaries of a match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/api/planlayer.h"
#include "core/commands/findreplace.h"
#include "core/commands/tests/elementfixture.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

class FindReplace : public cmdtest::ElementTest {
 protected:
  LONG AddText(double y, const char* text) {
    return AddPrim([&](CAD_FileData& f) { f.DrawText(0, y, 0, text, 0); });
  }
  // The texts of the live prims, sorted.
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    CAD_FileData& f = Current();
    for (LONG p : LivePrims()) {
      f.StartPrimData(p);
      double v[10];
      for (char k; (k = f.GetPrimData(v)) != 0;)
        if (k == 7) out.push_back(f.GetPrimText());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  // Types into a box of the dialog as a person does: the text and the
  // notice of the change.
  static void Type(HWND dlg, int id, const char* text) {
    SetDlgItemTextA(dlg, id, text);
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), LPARAM(GetDlgItem(dlg, id)));
  }
  // Runs the dialog with the action, then closes it.
  void Run(std::function<void(HWND)> action) {
    script::OnDialog("EDIT_REPLACE", [action](HWND dlg) {
      action(dlg);
      script::PressButton(dlg, 2);
    });
    Menu(238);
  }
  int BoxesWith(const std::string& text) {
    int n = 0;
    for (const script::Shown& s : script::History())
      if (s.kind == "messagebox" && s.text.find(text) != std::string::npos) ++n;
    return n;
  }
};

TEST_F(FindReplace, ReplaceAllChangesTheFirstOccurrenceInEachVisibleTextOneUndoStepAPrim) {
  const std::vector<std::string> kept = EDT_FindHistory();  // what earlier searches of the program left
  AddText(0, "居間居間");
  AddText(100, "居間A");
  AddText(200, "寝室");
  AddText(300, "和室居間");
  // A fourth match on a layer in display mode 5 stays.
  const LONG drawLayer = CurWindow->FindDrawLayer();
  const LONG other = AddOtherLayer("H");
  ASSERT_GE(other, 0);
  CurWindow->SetDrawLayer(other);
  AddText(400, "居間H");
  CurWindow->SetDrawLayer(drawLayer);
  CAD_LayerRec rec;
  CurWindow->GetLayer(&rec, other);
  rec.Mode = 5;
  CurWindow->SetLayer(&rec, other);

  Run([](HWND dlg) {
    Type(dlg, 102, "居間");
    Type(dlg, 103, "LDK");
    EXPECT_TRUE(script::PressButton(dlg, 106));
  });
  EXPECT_EQ(Texts(), Sorted({"LDKA", "LDK居間", "和室LDK", "寝室", "居間H"}));
  Menu(311);  // undo is taken while a command runs
  Undo();     // the last prim replaced comes back alone
  EXPECT_EQ(Texts(), Sorted({"LDKA", "LDK居間", "和室居間", "寝室", "居間H"}));
  // Each find text is kept once, oldest first.
  std::vector<std::string> want = kept;
  if (std::find(want.begin(), want.end(), "居間") == want.end()) want.push_back("居間");
  EXPECT_EQ(EDT_FindHistory(), want);
}

TEST_F(FindReplace, ASelectedTextFillsTheFindBoxAndFindNextShowsEachHitThenAsks) {
  const LONG a = AddText(0, "台所");
  AddText(100, "台所2");
  Current().AddSelectPrim(a);
  std::string shown;
  int marked = 0;
  script::OnMessageBox("もう一度", IDNO);
  Run([&](HWND dlg) {
    char text[256] = {};
    GetDlgItemTextA(dlg, 102, text, sizeof text);
    shown = text;
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 105)));
    EXPECT_TRUE(script::PressButton(dlg, 104));
    marked = Current().CountMarker() > 0;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 105)));
    EXPECT_TRUE(script::PressButton(dlg, 104));
    EXPECT_TRUE(script::PressButton(dlg, 104));  // past the last: the question, answered No
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 105)));
  });
  EXPECT_EQ(shown, "台所");
  EXPECT_TRUE(marked);
  EXPECT_EQ(BoxesWith("もう一度最初から"), 1);
}

TEST_F(FindReplace, AReplaceWritesTheShownHitsPrimOnceAndTheNextFindGoesOn) {
  AddPrim([](CAD_FileData& f) {
    f.DrawText(0, 0, 0, "浴室1", 0);
    f.DrawText(0, 50, 0, "浴室2", 0);
  });
  AddText(100, "浴室3");
  Run([](HWND dlg) {
    Type(dlg, 102, "浴室");
    Type(dlg, 103, "UB");
    EXPECT_TRUE(script::PressButton(dlg, 104));
    EXPECT_TRUE(script::PressButton(dlg, 105));  // both texts of the first prim
    EXPECT_TRUE(script::PressButton(dlg, 104));  // the other prim's text
    EXPECT_TRUE(script::PressButton(dlg, 105));
  });
  EXPECT_EQ(Texts(), Sorted({"UB1", "UB2", "UB3"}));
}

TEST_F(FindReplace, AMatchStartsOnACharacterBoundaryAndAMissShowsTheNotFoundBox) {
  // "表" and "ソ" end in the byte of "\".
  EXPECT_EQ(EDT_FindOnBoundary("表ソ", "\\"), std::string::npos);
  EXPECT_EQ(EDT_FindOnBoundary("表\\", "\\"), 2u);
  EXPECT_EQ(EDT_FindOnBoundary("ab", "abc"), std::string::npos);
  AddText(0, "表示");
  script::OnMessageBox("見つかりません", IDOK);
  Run([](HWND dlg) {
    Type(dlg, 102, "\\");
    Type(dlg, 103, "x");
    EXPECT_TRUE(script::PressButton(dlg, 106));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 104)));
    Type(dlg, 102, "   ");  // spaces alone are searched, not kept
    EXPECT_TRUE(script::PressButton(dlg, 104));
  });
  EXPECT_EQ(BoxesWith("指定された文字列は見つかりませんでした"), 2);
  EXPECT_EQ(Texts(), std::vector<std::string>{"表示"});
  for (const std::string& h : EDT_FindHistory()) EXPECT_NE(h, "   ");
}

TEST_F(FindReplace, AReplacedTextKeepsItsPlaceAndAngle) {
  const LONG p = AddPrim([](CAD_FileData& f) { f.DrawText(120, 340, 0.5, "玄関", 0x12); });
  const std::vector<Element> before = Elements(p);
  Run([](HWND dlg) {
    Type(dlg, 102, "玄関");
    Type(dlg, 103, "ホール");
    EXPECT_TRUE(script::PressButton(dlg, 106));
  });
  const std::vector<Element> after = Elements(LivePrims().back());
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[i].v[k], before[i].v[k], 1e-9) << i << " " << k;
}

TEST_F(FindReplace, ATextGrowsPastFiveHundredAndTwelveBytes) {
  AddText(0, "a");
  const std::string longer(253, 'b');  // as much as a box takes
  Run([&](HWND dlg) {
    Type(dlg, 102, "a");
    Type(dlg, 103, longer.c_str());
    EXPECT_TRUE(script::PressButton(dlg, 106));
    Type(dlg, 102, "b");
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(script::PressButton(dlg, 106));
  });
  EXPECT_EQ(Texts(), std::vector<std::string>{std::string(253 + 2 * 252, 'b')});
}

}  // namespace
