// The personal box page's two questions answered as a person would: the
// overwrite question's three answers and its close box, and the icon
// chooser started from a slot's icon text, reloading for a typed file,
// refusing a file without icons, browsing, and handing its result back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/classlib/app.h"
#include "core/dialogs/personaldlgs.h"
#include "platform/kernel/module.h"
#include "platform/kernel/paths.h"
#include "platform/user/commdlg.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"
#include "platform/user/user.h"

namespace {

// The adjacent literals are joined at compile time, so TEKUMA_SOURCE_DIR has to expand to a string
// literal.
const std::string kIcons = TEKUMA_SOURCE_DIR "/platform/user/tests/corpus/icons/";
// The tests compare the field's text and the slot's result with this exact string, so both sides
// have to be in the Windows form.
std::string Win(const std::string& name) { return winpath::ToWindows(kIcons + name); }

// The registered scripts and App's instance outlive a single test, so the fixture clears the one
// and saves and restores the other around each. Each test registers its answer first and then
// calls the dialog function, which runs that answer while the dialog is open.
class PersonalDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    script::Reset();
    // Taken before the next line replaces it; TearDown would otherwise put the library's own
    // handle back.
    savedInstance_ = App.Instance();
    App.Instance(GetModuleHandleA("libtekcore.so"));
  }
  void TearDown() override {
    App.Instance(savedInstance_);
    script::Reset();
  }
  HINSTANCE savedInstance_ = nullptr;
};

// The zeroed buffer gives an empty string when the control has no text; a text over 299 bytes
// comes back cut.
std::string Text(HWND dialog, int id) {
  char text[300] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}
int Items(HWND dialog) { return int(SendDlgItemMessageA(dialog, 1132, LB_GETCOUNT, 0, 0)); }

TEST_F(PersonalDialogs, TheOverwriteQuestionAnswersByItsButtons) {
  struct Case {
    const char* what;
    script::DialogAction act;
    int answer;
  } cases[] = {
      {"OK", [](HWND d) { script::PressButton(d, 1); }, kSlotOverwrite},
      {"挿入する", [](HWND d) { script::PressButton(d, 1130); }, kSlotInsert},
      {"ｷｬﾝｾﾙ", [](HWND d) { script::PressButton(d, 2); }, kSlotCancel},
      {"the close box", [](HWND d) { SendMessageA(d, WM_CLOSE, 0, 0); }, kSlotCancel},
  };
  // The script is registered anew on each turn, because it refers to this turn's case and this
  // turn's flag.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool shown = false;
    script::OnDialog("CUST_OVERWRITE", [&](HWND d) {
      // Read before the action, since the action closes the dialog and its controls go with it.
      shown = Text(d, 100) == "指定された場所には既にアイコンが登録されています。上書きしますか？";
      c.act(d);
    });
    EXPECT_EQ(DLG_AskSlotOverwrite(nullptr), c.answer);
    EXPECT_TRUE(shown);
  }
}

TEST_F(PersonalDialogs, TheChooserStartsFromTheSlotsTextAndHandsBackItsChoice) {
  const std::string red = Win("red32-24bit.ico"), three = Win("three-sizes.ico");
  // One buffer is both the starting text and the result, and it is carried through all four rounds
  // below, each starting from what the last one left.
  char slot[kSlotIconFileSize] = {};
  // Started from "file,3" of a file with one icon: the field shows the file
  // alone, and OK hands back the file alone (index 0).
  std::snprintf(slot, sizeof slot, "%s,3", red.c_str());
  std::string field;
  int items = -1;
  // What the dialog shows is copied into locals here, because its window is gone once the chooser
  // returns.
  script::OnDialog("CUST_ICON_CHANGE", [&](HWND d) {
    field = Text(d, 1131);
    items = Items(d);
    script::PressButton(d, 1);
  });
  EXPECT_EQ(DLG_ChooseSlotIcon(nullptr, slot), 1);
  EXPECT_EQ(field, red);
  EXPECT_EQ(items, 1);
  EXPECT_EQ(std::string(slot), red);

  // Another file typed: the first OK loads its icons and stays, the second closes.
  bool stayed = false;
  script::OnDialog("CUST_ICON_CHANGE", [&](HWND d) {
    SetDlgItemTextA(d, 1131, three.c_str());
    script::PressButton(d, 1);
    // Both files give one row, so the count alone could not tell the reload from the old list; the
    // window still being there shows that the first OK did not close it.
    stayed = IsWindow(d) && Items(d) == 1;
    script::PressButton(d, 1);
  });
  EXPECT_EQ(DLG_ChooseSlotIcon(nullptr, slot), 1);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(std::string(slot), three);

  // Cancel keeps the slot's text; an empty text closes with an empty result.
  script::OnDialog("CUST_ICON_CHANGE", [](HWND d) {
    SetDlgItemTextA(d, 1131, "");
    script::PressButton(d, 2);
  });
  // The field was emptied before Cancel, so a slot still naming the three-size file shows that the
  // edit was dropped.
  EXPECT_EQ(DLG_ChooseSlotIcon(nullptr, slot), 0);
  EXPECT_EQ(std::string(slot), three);
  script::OnDialog("CUST_ICON_CHANGE", [](HWND d) {
    SetDlgItemTextA(d, 1131, "");
    script::PressButton(d, 1);
  });
  // An empty result still returns 1; only the return value tells it from a cancelled chooser.
  EXPECT_EQ(DLG_ChooseSlotIcon(nullptr, slot), 1);
  EXPECT_EQ(std::string(slot), "");
}

TEST_F(PersonalDialogs, AFileWithoutIconsIsRefusedAndTheChooserStaysOpen) {
  const std::string notIcon = winpath::ToWindows(TEKUMA_SOURCE_DIR "/README.md");
  char slot[kSlotIconFileSize] = "";
  bool open = false;
  std::string said;
  script::OnMessageBox("", [&](const std::string& text, const std::string&, UINT) {
    said = text;
    return IDOK;
  });
  script::OnDialog("CUST_ICON_CHANGE", [&](HWND d) {
    SetDlgItemTextA(d, 1131, notIcon.c_str());
    script::PressButton(d, 1);
    open = IsWindow(d) && Items(d) == 0;
    // The refused OK leaves the chooser open, so the script has to cancel it for the call below to
    // return.
    script::PressButton(d, 2);
  });
  EXPECT_EQ(DLG_ChooseSlotIcon(nullptr, slot), 0);
  EXPECT_TRUE(open);
  EXPECT_EQ(said, "指定されたﾌｧｲﾙが存在しないか、ﾌｧｲﾙ内にｱｲｺﾝがありません");
  EXPECT_EQ(std::string(slot), "");
}

TEST_F(PersonalDialogs, BrowsingTakesTheChosenFileAndSaysWhenItHoldsNoIcon) {
  const std::string red = Win("red32-24bit.ico");
  char slot[kSlotIconFileSize] = "";
  // Registered before the chooser opens, because pressing 1002 inside its script brings up the
  // file dialog at once.
  script::OnFileDialog("ｱｲｺﾝの変更", red);
  std::string field;
  int selected = -1;
  script::OnDialog("CUST_ICON_CHANGE", [&](HWND d) {
    script::PressButton(d, 1002);
    field = Text(d, 1131);
    selected = int(SendDlgItemMessageA(d, 1132, LB_GETCURSEL, 0, 0));
    // One OK is enough here: browsing has already loaded the file's icons and selected the first,
    // whereas a typed file needs one OK to load and another to close.
    script::PressButton(d, 1);
  });
  EXPECT_EQ(DLG_ChooseSlotIcon(nullptr, slot), 1);
  EXPECT_EQ(field, red);
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(std::string(slot), red);

  std::string said;
  script::OnFileDialog("ｱｲｺﾝの変更", winpath::ToWindows(TEKUMA_SOURCE_DIR "/README.md"));
  script::OnMessageBox("", [&](const std::string& text, const std::string&, UINT) {
    said = text;
    return IDOK;
  });
  script::OnDialog("CUST_ICON_CHANGE", [](HWND d) {
    script::PressButton(d, 1002);
    script::PressButton(d, 2);
  });
  EXPECT_EQ(DLG_ChooseSlotIcon(nullptr, slot), 0);
  EXPECT_EQ(said, "指定されたﾌｧｲﾙにはｱｲｺﾝがありません");
}

}  // namespace
