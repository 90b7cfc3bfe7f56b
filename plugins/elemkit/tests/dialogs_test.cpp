// The plug-in's dialogs driven as a person would: the VRML heights of one
// object, the write options with the settings file's keys, the read
// options' choices and the error list.
#include <unistd.h>

#include "core/api/frame.h"
#include "platform/windows.h"
#include "plugins/elemkit/ifc/dialogs.h"
#include "plugins/elemkit/ifc/export.h"
#include "plugins/elemkit/ifc/import.h"
#include "plugins/elemkit/tests/elemkitfixture.h"

namespace elktest {
namespace {

// Runs the dialogs modally against scripted answers, either a plain button code or a handler that
// gets the window, reads and changes its controls and presses a button. An answer has to be
// registered before the call that opens its dialog. What a handler sees goes into local variables,
// checked once the modal call has returned. The outcome is judged by the return code and by what
// is left behind: the object's VRML text, the filled options or no output file.
class Dialogs : public ElemkitTest {};

std::string ItemText(HWND dlg, int id) {
  char buf[512] = {};
  GetDlgItemTextA(dlg, id, buf, sizeof buf);
  return buf;
}

TEST_F(Dialogs, TheVrmlDialogShowsWholeHeightsRefusesTextAndKeepsColours) {
  LONG girder = Element(elk::kGirder, "GIR:", {Attr("梁巾", "300")}, 0, 0, 3000, 300, 0, 0, 0, -1);
  // Kind -1 makes Element skip its own VRML attribute, so this text is the one source of the
  // heights. The fraction in 2500.9 is there to be lost: OK writes 2500.00 back, while the five
  // integers and 0.75 stay.
  ASSERT_EQ(ELK_WriteVrmlText(girder, "2500.9 -300 0 1 2 3 4 5 0.75"), 0);
  // Reads the attribute afresh at every call, since the dialog rewrites it in between. An empty
  // string means the read failed or the attribute is absent.
  auto vrml = [girder] {
    int n = 0;
    CLI_ObjectTypeAttrTag* a = nullptr;
    std::string v;
    if (CLI_GetObjectUserAttr(girder, &n, &a) == 0)
      for (int k = 0; k < n; ++k)
        if (std::string(a[k].Name) == elk::kVrmlAttr) v = a[k].Value;
    return v;
  };
  // OK as it opens: the whole heights written back.
  script::OnDialog("VRML属性の設定", IDOK);
  ELK_VrmlAttrDialog(girder).DoModal();
  EXPECT_EQ(vrml(), "2500.00 -300.00 0.00 1 2 3 4 5 0.75");
  ASSERT_EQ(ELK_WriteVrmlText(girder, "2500.9 -300 0 1 2 3 4 5 0.75"), 0);
  std::string shownA, shownType;
  bool refused = false;
  script::OnDialog("VRML属性の設定", [&](HWND d) {
    shownA = ItemText(d, 1005);
    shownType = ItemText(d, 1004);
    SetDlgItemTextA(d, 1005, "6x0");
    // The message box opens during the button press, so its answer must be in place first.
    script::OnMessageBox("", IDOK);
    script::PressButton(d, IDOK);
    // Refusal is two facts together: the dialog is still open and the last thing shown was a
    // message box. The history is tested for empty before back() is called.
    refused = IsWindow(d) && !script::History().empty() && script::History().back().kind == "messagebox";
    SetDlgItemTextA(d, 1005, "600");
    SetDlgItemTextA(d, 1003, "3300");
    script::PressButton(d, IDOK);
  });
  ELK_VrmlAttrDialog dialog(girder);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(shownA, "2500");
  EXPECT_EQ(shownType, elk::TypeName(elk::kGirder));
  EXPECT_TRUE(refused);
  EXPECT_EQ(vrml(), "600.00 3300.00 0.00 1 2 3 4 5 0.75");
}

TEST_F(Dialogs, TheWriteOptionsStartFromTheSettingsFileAndCancelWritesNothing) {
  shelltest::WriteText(folder_ + "/Elemkit.ini", "[読み込み]\r\nWriteObject=1\r\nObjOpenDef=1\r\n");
  bool listEnabled = false, specific = false;
  int entries = 0;
  script::OnDialog("IFC 出力の設定", [&](HWND d) {
    HWND list = GetDlgItem(d, 1015);
    listEnabled = IsWindowEnabled(list);
    entries = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    specific = IsDlgButtonChecked(d, 1014) == BST_CHECKED;
    // 壁 (list position 2) checked by a click on its box.
    RECT r{};
    // The click point comes from the row's own rectangle, 4 across and 3 down from its corner, so
    // it does not depend on the row height.
    SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 4, r.top + 3));
    SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(r.left + 4, r.top + 3));
    script::PressButton(d, IDOK);
  });
  ELK_IfcOptions o;
  ASSERT_EQ(ELK_AskWriteOptions(&o), IDOK);
  EXPECT_TRUE(listEnabled);
  EXPECT_TRUE(specific);
  EXPECT_EQ(entries, 11);
  EXPECT_EQ(o.allKinds, 0);
  EXPECT_EQ(o.openingZRotation, 1);
  // List positions and kind numbers differ: the row clicked at position 2 comes back as kind 1.
  EXPECT_TRUE(o.Selected(1));
  EXPECT_FALSE(o.Selected(0));
  EXPECT_FALSE(o.Selected(13));  // ceilings have no entry
  // Cancel: -1 and no file.
  script::OnMessageBox("VRML", IDYES);
  script::OnDialog("IFC 出力の設定", IDCANCEL);
  std::string path = Win(dir_ + "/never.ifc");
  EXPECT_EQ(ELK_WriteIfcFile(&path[0], 0), -1);
  EXPECT_NE(access((dir_ + "/never.ifc").c_str(), F_OK), 0);
  // No to the question about the VRML option: -1 as well.
  script::OnMessageBox("VRML", IDNO);
  EXPECT_EQ(ELK_WriteIfcFile(&path[0], 0), -1);
}

TEST_F(Dialogs, TheReadOptionsStartAnewAndTheErrorListHoldsEveryMessage) {
  int project = -1;
  script::OnDialog("IFC 読み込みの設定", [&](HWND d) {
    project = IsDlgButtonChecked(d, 1011) == BST_CHECKED ? 0 : 1;
    CheckDlgButton(d, 1012, BST_CHECKED);
    script::PressButton(d, IDOK);
  });
  ELK_IfcReadOptions o;
  ASSERT_EQ(ELK_AskReadOptions(&o), IDOK);
  EXPECT_EQ(project, 0);
  EXPECT_EQ(o.logWindow, 1);
  EXPECT_EQ(o.allKinds, 1);
  std::string text;
  script::OnDialog("指定されたIFCﾌｧｲﾙ内の記述に誤りがあります", [&](HWND d) {
    text = ItemText(d, 1002);
    script::PressButton(d, IDCANCEL);
  });
  // A space and a line break follow every message, the last one included.
  EXPECT_EQ(ELK_ShowIfcErrors({"line 3: one", "line 9: two"}), IDCANCEL);
  EXPECT_EQ(text, "line 3: one \r\nline 9: two \r\n");
}

}  // namespace
}  // namespace elktest
