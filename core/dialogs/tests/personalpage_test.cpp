// The personal box page of the customisation sheet on a started shell: what
// its OK writes to the section "Personal" and what a later start reads of
// it, the slots put, inserted, removed and given icons through the page's
// controls, Cancel leaving everything as it was, and a damaged section
// read and rewritten without harm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/database/custmdata.h"
#include "core/dialogs/personaldlgs.h"
#include "core/dialogs/personalpage.h"
#include "core/shell/custsheet.h"
#include "core/shell/menus.h"
#include "core/shell/personal.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/base/sjis.h"
#include "platform/user/script.h"

namespace {

using shelltest::ShellTest;

// The forty slot buttons are not listed: slot n is control 720 + n, so slot 1 is 721 and slot 40
// is 760.
constexpr int kGroupList = 1000, kCommandList = 1001, kAdd = 1122, kRemove = 1123, kPrompt = 1145,
              kBalloon = 1144, kParams = 1143, kStore = 1146, kIconChange = 1005, kDefaults = 1010;

// The section as the settings object reads it.
struct SettingsSource : APP_PersonalSource {
  int Int(const char* key, int d) override { return CustmData.GetProfileInt("Personal", key, d); }
  // A missing key reads as an empty text, so the reader cannot tell it from a key with no value;
  // Key() in the fixture can.
  const char* Text(const char* key) override { return CustmData.GetProfileString("Personal", key, ""); }
};
// Stands in for the lookup of run-time commands: one name gives 6100, and any other name, or null,
// gives 0.
unsigned PathToId(char* path) { return path && std::strcmp(path, "追加/ﾃｽﾄ") == 0 ? 6100 : 0; }

// Builds an expected slot. The struct is zeroed first, so fields not set here compare equal to
// those of an empty slot, and each text is cut to its field's size.
CAD_UserCommandStruct Slot(int id, int type, const char* name, const char* bmp, const char* prompt,
                           const char* balloon, const char* params) {
  CAD_UserCommandStruct s{};
  s.CommandId = s.IconId = id;
  s.Type = type;
  sjis::CopyBounded(s.Name, sizeof s.Name, name);
  sjis::CopyBounded(s.Bitmap, sizeof s.Bitmap, bmp);
  sjis::CopyBounded(s.Prompt, sizeof s.Prompt, prompt);
  sjis::CopyBounded(s.Balloon, sizeof s.Balloon, balloon);
  sjis::CopyBounded(s.Params, sizeof s.Params, params);
  return s;
}

// Compares field by field instead of by raw memory, so bytes behind a text's terminator cannot
// make equal slots differ.
bool SameSlot(const CAD_UserCommandStruct& a, const CAD_UserCommandStruct& b) {
  return a.CommandId == b.CommandId && a.IconId == b.IconId && a.Type == b.Type && !std::strcmp(a.Name, b.Name) &&
         !std::strcmp(a.Bitmap, b.Bitmap) && !std::strcmp(a.Prompt, b.Prompt) && !std::strcmp(a.Balloon, b.Balloon) &&
         !std::strcmp(a.Params, b.Params);
}

// Tests run in three steps: Started writes the section and starts the shell from it, OnPage works
// the page and leaves the sheet by a button, and the checks then read both the shell's slots and
// the stored section. Slots are numbered from 1 in the keys, the buttons and
// CLI_GetPersonalBoxIcon, but from 0 in the shell's array.
class PersonalPage : public ShellTest {
 protected:
  void Started(const std::string& section) {
    // The section has to be in place before Start, which is when the shell reads its slots.
    Settings("[Personal]\r\n" + section);
    ASSERT_NE(Start(), nullptr);
  }
  // The sheet opened at the page; `act` works the page, then OK or Cancel.
  void OnPage(std::function<void(HWND page)> act, int button = IDOK) {
    // The action and the button are captured by value, so the script holds its own copies.
    script::OnDialog("カスタマイズ", [act, button](HWND sheet) {
      HWND page = DLG_PersonalPage();
      ASSERT_NE(page, nullptr);
      act(page);
      script::PressButton(sheet, button);
    });
    DLG_Customize(6);
  }
  // Sent straight to the page, so the command arrives even when the button is disabled; a test
  // that cares about the enabled state has to ask for it separately.
  static void Click(HWND page, int id) {
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(page, id)));
  }
  static void Group(HWND page, const char* name) {
    HWND c = GetDlgItem(page, kGroupList);
    // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand below;
    // without it the page would not learn of the new group.
    SendMessageA(c, CB_SETCURSEL, WPARAM(SendMessageA(c, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name))), 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(kGroupList, CBN_SELCHANGE), LPARAM(c));
  }
  // Finds the row by the command id kept as its item data, not by its text. An id that is not
  // listed leaves the selection as it was.
  static void Command(HWND page, int id) {
    HWND l = GetDlgItem(page, kCommandList);
    for (LRESULT i = 0, n = SendMessageA(l, LB_GETCOUNT, 0, 0); i < n; ++i)
      if (SendMessageA(l, LB_GETITEMDATA, WPARAM(i), 0) == id) SendMessageA(l, LB_SETCURSEL, WPARAM(i), 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(kCommandList, LBN_SELCHANGE), LPARAM(l));
  }
  // The order matters: the group decides which commands are listed, and both the command and the
  // slot have to be chosen before the add button is pressed. Slot 3, for example, is button 723.
  static void Put(HWND page, const char* group, int command, int slot) {
    Group(page, group);
    Command(page, command);
    Click(page, 720 + slot);
    Click(page, kAdd);
  }
  static std::string Key(const char* key) {
    // The default is a text no test writes, so a missing key can be told from an empty one.
    return CustmData.GetProfileString("Personal", key, "(none)");
  }
};

TEST_F(PersonalPage, TheSectionWrittenIsReadBackAsItWasWritten) {
  Started("");
  // Covers a slot of each type, 0 built in, 1 parts and 2 run-time, along with the last slot; the
  // 35 untouched ones between check that empty slots also come back empty.
  CAD_UserCommandStruct slots[40] = {};
  slots[0] = Slot(311, 0, "", "C:\\icons\\a.ico,3", "", "", "");
  slots[1] = Slot(1404, 1, "", "", "平面系流し台の部品ﾗｲﾌﾞﾗﾘを開きます", "平面流し台", "PNagashi.kmp");
  slots[2] = Slot(6100, 2, "追加/ﾃｽﾄ", "C:\\b.bmp", "追加の案内", "追加", std::string(80, 'x').c_str());
  slots[39] = Slot(801, 0, "", "", "", "", "");
  DLG_WritePersonalSection(slots);
  SettingsSource source;
  for (int n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    CAD_UserCommandStruct back{};
    APP_ReadPersonalSlot(source, n, &back, PathToId);
    EXPECT_TRUE(SameSlot(back, slots[n - 1]));
  }
  EXPECT_EQ(Key("user3_no"), "(none)");  // a run-time command goes by its name
  EXPECT_EQ(Key("user3_name"), "追加/ﾃｽﾄ");
  EXPECT_EQ(Key("user1_prompt"), "(none)");  // a built-in command keeps no texts

  // Slot 3 given a built-in command and slot 2 emptied: nothing of the
  // former slots is read into them again (the icon file of an empty slot
  // alone stays, unread).
  slots[2] = Slot(802, 0, "", "", "", "", "");
  slots[1] = CAD_UserCommandStruct{};
  // Put in by hand, since slot 2 is now empty and the writer is expected to leave this key alone.
  // The read below still has to give an all-empty slot: without a command the file name is not
  // taken up.
  CustmData.WriteProfileString("Personal", "user2_bmp", "C:\\old.bmp");
  DLG_WritePersonalSection(slots);
  for (int n : {2, 3}) {
    CAD_UserCommandStruct back{};
    APP_ReadPersonalSlot(source, n, &back, PathToId);
    EXPECT_TRUE(SameSlot(back, slots[n - 1])) << n;
  }
  // Left behind, these keys would bring the former texts back as soon as the slot held a command
  // of a type that reads them.
  for (const char* k : {"user3_name", "user3_prompt", "user3_params", "user2_no", "user2_type", "user2_prompt"})
    EXPECT_EQ(Key(k), "(none)") << k;
  EXPECT_EQ(Key("user2_bmp"), "C:\\old.bmp");
}

TEST_F(PersonalPage, ACommandPutIntoATakenSlotIsOverwrittenOrInsertedAsAnswered) {
  Started("user1_no=801\r\nuser2_no=802\r\n");
  struct Case {
    int answer;
    // The command ids expected in slots 1 to 3 afterwards. Inserting 311 at slot 1 moves 801 to
    // slot 2 and 802 to slot 3; overwriting loses 801 and moves nothing.
    int first, second, third;
  } cases[] = {{kSlotCancel, 801, 802, 0}, {kSlotOverwrite, 311, 802, 0}, {kSlotInsert, 311, 801, 802}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The slots are set back in the shell's own array on each turn, because the OK of the turn
    // before has changed them.
    CAD_UserCommandStruct* shell = APP_GetUserCommands();
    shell[0] = Slot(801, 0, "", "", "", "", "");
    shell[1] = Slot(802, 0, "", "", "", "", "");
    shell[2] = CAD_UserCommandStruct{};
    bool asked = false;
    script::OnDialog("CUST_OVERWRITE", [&](HWND d) {
      asked = true;
      script::PressButton(d, c.answer == kSlotInsert ? 1130 : c.answer == kSlotOverwrite ? 1 : 2);
    });
    // The sheet is left by OK in all three cases, so the cancelled question is shown to keep the
    // slot by itself, not through a cancelled sheet.
    OnPage([](HWND page) { Put(page, "汎用作図", 311, 1); });
    EXPECT_TRUE(asked);
    EXPECT_EQ(CLI_GetPersonalBoxIcon(1), c.first);
    EXPECT_EQ(CLI_GetPersonalBoxIcon(2), c.second);
    EXPECT_EQ(CLI_GetPersonalBoxIcon(3), c.third);
    EXPECT_EQ(CustmData.GetProfileInt("Personal", "user1_no", 0), c.first);
  }
}

TEST_F(PersonalPage, InsertingIntoAFullBoxAsksBeforeTheLastSlotIsLost) {
  std::string all;
  // Only slot 40 holds 803, so it shows whether the end of the box was pushed out: after an
  // insertion it holds the 801 that was in slot 39.
  for (int n = 1; n <= 40; ++n) all += "user" + std::to_string(n) + "_no=" + std::to_string(n == 40 ? 803 : 801) + "\r\n";
  Started(all);
  // No comes first because it leaves the box as it started, so the second turn needs no new setup.
  for (int yes : {0, 1}) {
    SCOPED_TRACE(yes);
    script::OnDialog("CUST_OVERWRITE", [](HWND d) { script::PressButton(d, 1130); });
    script::OnMessageBox("挿入すると最後尾のｱｲｺﾝが消えてしまいます", yes ? IDYES : IDNO);
    OnPage([](HWND page) { Put(page, "汎用作図", 311, 3); });
    EXPECT_EQ(CLI_GetPersonalBoxIcon(3), yes ? 311 : 801);
    EXPECT_EQ(CLI_GetPersonalBoxIcon(40), yes ? 801 : 803);
  }
}

TEST_F(PersonalPage, RemovingASlotLeavesAGapOrClosesItAsAnswered) {
  Started("user1_no=801\r\nuser2_no=802\r\nuser3_no=805\r\n");
  script::OnMessageBox("前に詰めますか", IDNO);
  OnPage([](HWND page) {
    Click(page, 721);
    Click(page, kRemove);
  });
  EXPECT_EQ(CLI_GetPersonalBoxIcon(1), 0);
  EXPECT_EQ(CLI_GetPersonalBoxIcon(2), 802);
  EXPECT_EQ(Key("user1_no"), "(none)");
  script::OnMessageBox("前に詰めますか", IDYES);
  bool removable = true;
  // This round starts from 0, 802, 805. Removing slot 2 and closing up brings 805 from slot 3 to
  // slot 2, while the gap at slot 1 stays, as only the slots behind the removed one move.
  OnPage([&](HWND page) {
    Click(page, 721);
    // Asked while the empty slot 1 is still the chosen one; the next click chooses slot 2.
    removable = IsWindowEnabled(GetDlgItem(page, kRemove));
    Click(page, 722);
    Click(page, kRemove);
  });
  EXPECT_FALSE(removable) << "an empty slot has nothing to remove";
  EXPECT_EQ(CLI_GetPersonalBoxIcon(1), 0);
  EXPECT_EQ(CLI_GetPersonalBoxIcon(2), 805);
  EXPECT_EQ(CLI_GetPersonalBoxIcon(3), 0);
  // Closing up leaves the last slot empty, with no copy of its former neighbour.
  EXPECT_EQ(CLI_GetPersonalBoxIcon(40), 0);
}

TEST_F(PersonalPage, DefaultsTextsAndIconsReachTheBoxOnOkAndNothingOnCancel) {
  Started("");
  const std::string ico = Win(std::string(TEKUMA_SOURCE_DIR) + "/platform/user/tests/corpus/icons/red32-24bit.ico");
  // Cancel: the defaults and an icon go nowhere.
  script::OnDialog("CUST_ICON_CHANGE", [&](HWND d) {
    SetDlgItemTextA(d, 1131, ico.c_str());
    script::PressButton(d, 1);
    script::PressButton(d, 1);
  });
  OnPage(
      [](HWND page) {
        Click(page, kDefaults);
        Click(page, 721);
        Click(page, kIconChange);
      },
      IDCANCEL);
  // Both places are checked: the slots the shell is using and the section a later start would
  // read.
  EXPECT_EQ(CLI_GetPersonalBoxIcon(1), 0);
  EXPECT_EQ(Key("user1_no"), "(none)");

  // OK: the default slots, the first with the icon and texts of its own.
  script::OnDialog("CUST_ICON_CHANGE", [&](HWND d) {
    SetDlgItemTextA(d, 1131, ico.c_str());
    script::PressButton(d, 1);
    script::PressButton(d, 1);
  });
  bool enabled = false;
  OnPage([&](HWND page) {
    Click(page, kDefaults);
    Click(page, 721);
    enabled = IsWindowEnabled(GetDlgItem(page, kPrompt)) && !IsWindowEnabled(GetDlgItem(page, kParams));
    SetDlgItemTextA(page, kBalloon, "流し台");
    // The typed balloon goes into the slot through this button; the later check of user1_baloon
    // depends on it.
    Click(page, kStore);
    Click(page, 721);
    Click(page, kIconChange);
  });
  EXPECT_TRUE(enabled) << "a parts slot has its prompt and balloon, not its parameter, to edit";
  // Slots 1 to 7 are parts commands, 8 to 10 are a gap, and 11 to 15 are built-in commands, which
  // is why user11 is the slot checked below for having no prompt.
  const int defaults[15] = {1404, 1406, 1405, 1402, 1407, 1400, 1401, 0, 0, 0, 801, 805, 802, 716, 717};
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(CLI_GetPersonalBoxIcon(n), defaults[n - 1]) << n;
  EXPECT_EQ(Key("user1_no"), "1404");
  EXPECT_EQ(Key("user1_type"), "1");
  // The key is spelled with one "l" in the stored section, so the spelling here has to stay the
  // same.
  EXPECT_EQ(Key("user1_baloon"), "流し台");
  EXPECT_EQ(Key("user1_params"), "PNagashi.kmp");
  EXPECT_EQ(Key("user1_bmp"), ico);
  EXPECT_EQ(Key("user11_no"), "801");
  EXPECT_EQ(Key("user11_prompt"), "(none)");
  // The parts slots run as their own commands at once, not only after a start.
  EXPECT_NE(API_FindPluginCommand(1404), nullptr);
  // 1404 and 1401 are the first and the last of the seven parts slots.
  EXPECT_NE(API_FindPluginCommand(1401), nullptr);
}

TEST_F(PersonalPage, TheListsLeaveOutWhatNoSlotMayTake) {
  Started("");
  std::map<std::string, std::vector<int>> shown;
  std::string saveName;
  OnPage([&](HWND page) {
    for (const char* g : {"ﾌｧｲﾙ", "その他"}) {
      Group(page, g);
      HWND l = GetDlgItem(page, kCommandList);
      for (LRESULT i = 0, n = SendMessageA(l, LB_GETCOUNT, 0, 0); i < n; ++i) {
        shown[g].push_back(int(SendMessageA(l, LB_GETITEMDATA, WPARAM(i), 0)));
        char text[64] = "";
        // LB_GETTEXT takes no buffer size, so the text is fetched for row 103 alone and the buffer
        // need only hold that name.
        if (shown[g].back() == 103) SendMessageA(l, LB_GETTEXT, WPARAM(i), LPARAM(text));
        if (text[0]) saveName = text;
      }
    }
  });
  EXPECT_EQ(saveName, "上書き保存") << "each row keeps its name beside its command";
  auto has = [&](const char* g, int id) {
    return std::find(shown[g].begin(), shown[g].end(), id) != shown[g].end();
  };
  EXPECT_TRUE(has("ﾌｧｲﾙ", 103));
  EXPECT_FALSE(has("ﾌｧｲﾙ", 101));  // 新規作成
  EXPECT_FALSE(has("ﾌｧｲﾙ", 102));  // 開く
  for (int id : {1217, 1218, 1219, 1365}) EXPECT_FALSE(has("その他", id)) << id;
  // An empty list would pass the four absence checks above without proving anything.
  EXPECT_FALSE(shown["その他"].empty());
}

// Texts beyond their fields, ids out of range, a type that is no number and
// bytes cut in the middle of a character: read bounded, shown, and written
// back as slots a later start reads alike.
TEST_F(PersonalPage, ADamagedSectionIsReadAndRewrittenWithoutHarm) {
  // 400 bytes is meant to exceed the text fields it is fed to.
  const std::string longText(400, 'A');
  // Slot 1 has a number too large for an int and slot 5 a negative one, and both have to read as
  // empty. Slot 3's prompt ends in a lone lead byte, and its balloon is sixteen two-byte
  // characters, 32 bytes against the 30 allowed below. Slot 4 has a name but no command, so it
  // stays empty too.
  Started("user1_no=99999999999\r\nuser2_no=311\r\nuser2_type=zz\r\nuser2_bmp=" + longText +
          "\r\nuser3_no=1404\r\nuser3_type=1\r\nuser3_prompt=" + longText + "\x82" +
          "\r\nuser3_baloon=\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0"
          "\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\r\nuser4_name=" +
          longText + "\r\nuser5_no=-5\r\n");
  // Nothing is changed on the page; pressing OK is what rewrites the section from the bounded
  // slots in memory.
  OnPage([](HWND) {});
  EXPECT_EQ(CLI_GetPersonalBoxIcon(1), 0);
  EXPECT_EQ(CLI_GetPersonalBoxIcon(2), 311);
  EXPECT_EQ(CLI_GetPersonalBoxIcon(3), 1404);
  EXPECT_EQ(CLI_GetPersonalBoxIcon(4), 0);
  EXPECT_EQ(CLI_GetPersonalBoxIcon(5), 0);
  SettingsSource source;
  const CAD_UserCommandStruct* shell = APP_GetUserCommands();
  for (int n = 1; n <= 5; ++n) {
    CAD_UserCommandStruct back{};
    APP_ReadPersonalSlot(source, n, &back, PathToId);
    // A slot of type 0 need only agree in its command, since its texts are not kept in the
    // section. Slot 3, of type 1, has to match in every field, including the texts that were cut.
    EXPECT_TRUE(SameSlot(back, shell[n - 1]) || (shell[n - 1].Type == 0 && back.CommandId == shell[n - 1].CommandId))
        << n;
  }
  EXPECT_LE(std::strlen(shell[2].Balloon), 30u);
  // The type that was no number was read as 0, and it is 0 that gets written back.
  EXPECT_EQ(Key("user2_type"), "0");
}

}  // namespace

namespace {

// Icon files cut short or claiming more than they hold: the slot's button
// shows its command's own picture, and nothing breaks.
TEST_F(PersonalPage, ADamagedIconFileLeavesTheSlotWithItsCommandsPicture) {
  const std::string good =
      shelltest::ReadText(std::string(TEKUMA_SOURCE_DIR) + "/platform/user/tests/corpus/icons/red32-24bit.ico");
  // Guards the edits below, which write up to byte 21 and keep the first 30 bytes.
  ASSERT_GT(good.size(), 40u);
  std::string huge = good;
  huge[6] = huge[7] = char(0xFF);  // the first entry's width and height
  // Starts right after width and height, so it also covers the entry's colour fields; the size
  // begins at byte 14 and the offset at byte 18.
  for (size_t i = 8; i < 22; ++i) huge[i] = char(0xFF);  // its size and offset
  // The header and its one entry take 22 bytes, so the cut file keeps a whole entry but only 8
  // bytes of the image it points to.
  const std::pair<const char*, std::string> files[] = {
      {"cut.ico", good.substr(0, 30)}, {"huge.ico", huge}, {"empty.bmp", ""}};
  std::string section;
  int n = 0;
  // The counter is both the slot number in the keys and, after the loop, the number of files
  // expected below.
  for (const auto& f : files) {
    shelltest::WriteText(dir_ + "/" + f.first, f.second);
    ++n;
    section += "user" + std::to_string(n) + "_no=801\r\nuser" + std::to_string(n) + "_bmp=" + Win(dir_ + "/" + f.first) +
               "\r\n";
  }
  Started(section);
  int pictures = 0;
  OnPage([&](HWND page) {
    // Here k counts from 0, so slot 1 is button 721. A null image means the button has no picture,
    // and each slot has to have one despite its file.
    for (int k = 0; k < n; ++k)
      if (SendDlgItemMessageA(page, 721 + k, BM_GETIMAGE, IMAGE_BITMAP, 0)) ++pictures;
  });
  EXPECT_EQ(pictures, n);
  // The sheet was left by OK, so this also shows that a bad icon file does not cost the slot its
  // command.
  for (int k = 1; k <= n; ++k) EXPECT_EQ(CLI_GetPersonalBoxIcon(k), 801) << k;
}

}  // namespace
