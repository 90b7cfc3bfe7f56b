// The structure dump: how it decodes flag words, point codes and the code
// tables, what a typed position comes to, where its links and 検索 lead, and
// the record windows browsed as a person does, answered by scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primcreate.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/classlib/dialog.h"
#include "core/commands/tests/viewfixture.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/dialogs/structdump.h"
#include "core/dialogs/structdumpfields.h"
#include "core/dialogs/tests/dlgitems.h"
#include "platform/base/crtfmt.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"
#include "platform/user/updown.h"

// The project's object records, not the GDI's.
#undef GetObject

namespace {

using dlgtest::Item;
using dlgtest::ListLine;
using dlgtest::Rows;

using Names = std::vector<std::string>;

// FlagNames walks the given table and returns the names of the bits set in the word, in the
// table's order, not the order the caller combined them. 0x0421 is 0x400 + 0x20 + 0x1 and gives
// three names. Bits without a table entry are dropped: 0x3 against a table of one gives
// GROUP_DELETE alone, and 0xFA against four entries gives two names.
TEST(StructDumpFields, FlagWordsAsTheirNamesInTableOrder) {
  struct Case {
    uint32_t word;
    const dump::FlagName* table;
    size_t n;
    Names names;
  } cases[] = {
      {0x0421, dump::kPrimFlags, 16, {"PRIM_DELETE", "PRIM_OBJECT", "PRIM_GROUP"}},
      {0x8000, dump::kPrimFlags, 16, {"PRIM_DOT_HIDE"}},
      {0, dump::kPrimFlags, 16, {}},
      // The point codes list the data kinds first, RAY_START (bit 3) last but one.
      {POINT_DATA | POINT_LINE | RAY_START, dump::kPointCodes, 31, {"POINT_DATA", "POINT_LINE", "RAY_START"}},
      {LENGTH2_DATA | LENGTH1_DATA, dump::kPointCodes, 31, {"LENGTH1_DATA", "LENGTH2_DATA"}},
      {0x0F, dump::kObjectFlags, 4, {"OBJECT_DELETE", "OBJECT_SELECT", "OBJECT_ORIGIN", "OBJECT_LINK"}},
      {0x3, dump::kGroupFlags, 1, {"GROUP_DELETE"}},
      {0xFA, dump::kAttrFlags, 4, {"ATTRIBUTE_COPY", "ATTRIBUTE_SEQNO"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(dump::FlagNames(c.word, c.table, c.n), c.names);
  }
  // Hex8 pads with zeros to eight digits and adds no prefix.
  EXPECT_EQ(dump::Hex8(0x421), "00000421");
}

// PointFields turns a point code into a mask of the values worth showing. Each data kind adds its
// own part: ANGLE1_DATA gives X, ANGLE2_DATA gives Y, and both together give X and Y. LENGTH1_DATA
// gives nothing by itself, yet with CIRCLE_RADIUS the X value shows.
TEST(StructDumpFields, APointCodeShowsTheValuesOfItsBits) {
  using dump::kShowText;
  using dump::kShowX;
  using dump::kShowY;
  struct Case {
    uint32_t code;
    unsigned shows;
  } cases[] = {
      {LENGTH1_DATA, 0},
      {LENGTH1_DATA | HATCHING_DATA | LENGTH2_DATA, 0},
      {TEXT_DATA, kShowText},
      {STRING_DATA | TEXT_END, kShowX | kShowY | kShowText},
      {ANGLE1_DATA, kShowX},
      {ANGLE2_DATA, kShowY},
      {ANGLE1_DATA | ANGLE2_DATA, kShowX | kShowY},
      {LENGTH1_DATA | CIRCLE_RADIUS, kShowX},
      {POINT_DATA | POINT_LINE, kShowX | kShowY},
      {RAY_END, kShowX | kShowY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dump::Hex8(c.code));
    EXPECT_EQ(dump::PointFields(c.code), c.shows);
  }
}

// PointText reads a fixed field of sixteen bytes that need not end in a zero, so it must stop at
// the first zero or at byte 16, whichever comes first. The bytes 0x83 0x41 make one character; in
// the third case 0x83 is byte 16 and its second half is lost, so fifteen letters remain.
TEST(StructDumpFields, TheTextOfAPointRecord) {
  struct Case {
    const char bytes[16];
    std::string shown;
  } cases[] = {
      {{'a', 'b', 0, 'c'}, "ab"},
      // Sixteen bytes and no terminator: all of them.
      {{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'}, "0123456789abcdef"},
      // A double-byte character cut by the record's end is left out.
      {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', char(0x83)}, "abcdefghijklmno"},
      {{char(0x83), char(0x41), 0}, "ア"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump::PointText(c.bytes), c.shown);
}

// Codes outside a table do not all end alike. Layer modes give "Unknown", format kinds give the
// number in brackets, the origins give 設定なし, and the other tables tried here give an empty text. A
// display order carries its meaning in the sign, so -3 shows as 後で表示 with the plain 3. The X
// origin is read from the low four bits and the Y origin from the high four, which is why 0xF0 and
// 0x0F count as unset.
TEST(StructDumpFields, TheCodeTables) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {dump::LayerModeText(1), "作図"},
      {dump::LayerModeText(6), "未使用"},
      {dump::LayerModeText(7), "Unknown"},
      {dump::LayerModeText(0), "Unknown"},
      {dump::LayerPaperText(0), "Ａ０"},
      {dump::LayerPaperText(11), "Ｂ５"},
      {dump::LayerPaperText(12), ""},
      {dump::OrientationText(2), "横"},
      {dump::OrientationText(3), ""},
      {dump::DisplayOrderText(0), "指定なし"},
      {dump::DisplayOrderText(2), "先に表示 (2)"},
      {dump::DisplayOrderText(-3), "後で表示 (3)"},
      {dump::EditFlagText(5), "編集"},
      {dump::FillOrderText(3), "ﾚｲﾔ単位で塗りが先"},
      {dump::FillOrderText(4), ""},
      {dump::SizeTypeText(2), "印刷ｻｲｽﾞ"},
      {dump::SizeTypeText(0), "実寸ｻｲｽﾞ"},
      {dump::LineTypeText(3), ""},
      {dump::LineTypeText(6), "透明線"},
      {dump::LineEndText(15), "LPAT_TEXT"},
      {dump::LineEndText(16), ""},
      {dump::FontOptionText(3), "建具記号"},
      {dump::OriginXText(0x3), "座標指定"},
      {dump::OriginXText(0x0C), "中央"},
      {dump::OriginXText(0xF0), "設定なし"},
      // 0x20 is the lower edge and 0x80 the upper one.
      {dump::OriginYText(0x20), "下端"},
      {dump::OriginYText(0x80), "上端"},
      {dump::OriginYText(0x60), "下端"},
      {dump::OriginYText(0x0F), "設定なし"},
      {dump::FormatKindText(2), "ARC"},
      {dump::FormatKindText(4), "不明 (4)"},
      {dump::ConstFlagText(3), "DX/2"},
      {dump::ConstFlagText(6), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // The fraction is cut towards zero on both sides, so -2.9 gives -2 and not -3.
  EXPECT_EQ(dump::RepeatCount(2.9), 2);
  EXPECT_EQ(dump::RepeatCount(-2.9), -2);
  // Converting a double that does not fit an int32_t is undefined in C++, so the count has to be
  // limited before the cast.
  EXPECT_EQ(dump::RepeatCount(1e300), INT32_MAX);
}

// TypedPosition reads the number, then raises it to first if it is lower, and lowers it to last
// only when clampTop is set. Text that is no number counts as 0 and is then limited in the same
// way, so "0" in a range from 1 gives 1. Eleven nines stop at INT32_MAX instead of wrapping, then
// come down to 9 if the top is limited.
TEST(StructDumpFields, ATypedPosition) {
  struct Case {
    const char* text;
    int32_t first, last;
    bool clampTop;
    int32_t pos;
  } cases[] = {
      {"4", 0, 9, true, 4},
      {"10", 0, 9, true, 9},
      {"99999999999", 0, 9, true, 9},
      {"-3", 0, 9, true, 0},
      {"", 0, 9, true, 0},
      {"x", 0, 9, true, 0},
      {"0", 1, 5, true, 1},
      {"5", 1, 5, true, 5},
      {"12", 0, 3, false, 12},
      {"99999999999", 0, 3, false, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dump::TypedPosition(c.text, c.first, c.last, c.clampTop), c.pos);
  }
}

// ---- With a drawing -----------------------------------------------------------------

class StructDump : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    cmdtest::ViewTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be looked
    // for here before the drawing is used.
    if (HasFatalFailure()) return;
    Current();
    // Three separate lines, (0,0)-(5,5), (10,0)-(15,5) and (20,0)-(25,5). The results are kept
    // unchecked; the first test on this fixture checks them.
    for (int i = 0; i < 3; ++i) lines_.push_back(CLI_CreatePrimLine(10.0 * i, 0, 10.0 * i + 5, 5, 0, 0));
    script::Reset();
  }
  void TearDown() override {
    // The main window stays open after DLG_StructDump returns, since the tests go on pressing its
    // buttons. It must be closed before the base fixture takes down what it was opened on.
    if (StructDumpDialog().Hwnd()) StructDumpDialog().Close();
    cmdtest::ViewTest::TearDown();
  }
  // Returns a copy of the record, so a change reaches the drawing only through PutPrim. A failed
  // read is an EXPECT because ASSERT cannot be used in a function that returns a value; the test
  // then goes on with the zeroed record.
  CAD_PrimRec Prim(LONG i) {
    CAD_PrimRec p{};
    EXPECT_EQ(CurFile->GetPrim(i, &p), 0);
    return p;
  }
  // Positions in the prim table in order of creation, not the Id values stored in the records.
  std::vector<LONG> lines_;
};

// A prim owns the run of points from PointStart to PointStart + PointCount - 1, and the search
// must find it from either end of that run. With PointStart 2 and PointCount 2, points 2 and 3
// both lead to it.
TEST_F(StructDump, APointLeadsToThePrimHoldingIt) {
  ASSERT_EQ(lines_.size(), 3u);
  for (LONG prim : lines_) {
    ASSERT_GE(prim, 0);
    const CAD_PrimRec p = Prim(prim);
    ASSERT_GT(p.PointCount, 0);
    EXPECT_EQ(DumpFindPrimOfPoint(0, p.PointStart), prim);
    EXPECT_EQ(DumpFindPrimOfPoint(0, p.PointStart + p.PointCount - 1), prim);
  }
  // The count is one past the last point, so it is the smallest position that must fail.
  EXPECT_EQ(DumpFindPrimOfPoint(0, CurFile->CountPoint(0)), -1);
  EXPECT_EQ(DumpFindPrimOfPoint(0, -1), -1);
  // A deleted prim holds no point any more.
  CAD_PrimRec gone = Prim(lines_[1]);
  // The flag is set in the copy only. PointStart and PointCount stay as they were, so it is the
  // flag alone that makes the search miss the prim.
  gone.Flags |= PRIM_DELETE;
  CurFile->PutPrim(lines_[1], &gone);
  EXPECT_EQ(DumpFindPrimOfPoint(0, gone.PointStart), -1);
  EXPECT_EQ(DumpLocatePrim(lines_[1]), 0);
  EXPECT_EQ(DumpLocatePoint(0, gone.PointStart), 0);
}

// The locate calls return 1 when they could show the record and 0 when they could not. The valid
// prim at the end proves that the zeros before it come from the positions and not from a call that
// fails in any case.
TEST_F(StructDump, LocatingOutsideTheTablesFails) {
  EXPECT_EQ(DumpLocatePrim(-1), 0);
  EXPECT_EQ(DumpLocatePrim(CLI_CountPrim()), 0);
  EXPECT_EQ(DumpLocateObject(0), 0);  // the sentinel
  EXPECT_EQ(DumpLocateObject(CLI_CountObject()), 0);
  EXPECT_EQ(DumpLocateGroup(12345), 0);
  EXPECT_EQ(DumpLocatePoint(0, CurFile->CountPoint(0)), 0);
  EXPECT_EQ(DumpLocatePoint(1, -1), 0);
  EXPECT_EQ(DumpLocatePrim(lines_[2]), 1);
}

// DumpCheckPrimEdit returns an empty text for an edit it accepts and the message to show for one
// it refuses. Next may be -1 or any position from 0 to count - 1 except the prim's own. A line
// style of 0 means none and passes, while 250 passes only if a record has it.
TEST_F(StructDump, AnEditedPrimMustNameRecordsThatExist) {
  const LONG at = lines_[0];
  const CAD_PrimRec stored = Prim(at);
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to plain function pointers; the prim's own
    // position and the table size are passed in because they are known only at run time.
    void (*edit)(CAD_PrimRec&, LONG self, LONG count);
    bool refused;
  } cases[] = {
      {"unchanged", [](CAD_PrimRec&, LONG, LONG) {}, false},
      {"next -1", [](CAD_PrimRec& p, LONG, LONG) { p.Next = -1; }, false},
      {"next another prim", [](CAD_PrimRec& p, LONG, LONG count) { p.Next = count - 1; }, false},
      {"next itself", [](CAD_PrimRec& p, LONG self, LONG) { p.Next = self; }, true},
      {"next past the table", [](CAD_PrimRec& p, LONG, LONG count) { p.Next = count; }, true},
      {"next below -1", [](CAD_PrimRec& p, LONG, LONG) { p.Next = -2; }, true},
      {"layer past the layers", [](CAD_PrimRec& p, LONG, LONG) { p.Layer = int16_t(CurFile->CountLayer()); }, true},
      {"layer below 0", [](CAD_PrimRec& p, LONG, LONG) { p.Layer = -1; }, true},
      {"no line style", [](CAD_PrimRec& p, LONG, LONG) { p.LStyle = 0; }, false},
      {"a line style no record has", [](CAD_PrimRec& p, LONG, LONG) { p.LStyle = 250; }, true},
      {"a colour no record has", [](CAD_PrimRec& p, LONG, LONG) { p.Color = 251; }, true},
      {"a pattern no record has", [](CAD_PrimRec& p, LONG, LONG) { p.Pattern = 9999; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again from the stored record, so the one field it changes is the only
    // difference the check can see.
    CAD_PrimRec edited = stored;
    c.edit(edited, at, CLI_CountPrim());
    EXPECT_EQ(!DumpCheckPrimEdit(at, stored, edited).empty(), c.refused);
  }
  // A next prim whose own chain comes back here would loop for ever.
  CAD_PrimRec second = Prim(lines_[1]);
  // The second prim now points back to the first. The edit below would make the first point to the
  // second, giving first, second, first and so on, though each link alone names an existing prim.
  second.Next = at;
  CurFile->PutPrim(lines_[1], &second);
  CAD_PrimRec edited = stored;
  edited.Next = lines_[1];
  EXPECT_EQ(DumpCheckPrimEdit(at, stored, edited), "次のﾌﾟﾘﾐﾃｨﾌﾞが不正です。");
  // A stored value that is already wrong is no reason to refuse another edit.
  CAD_PrimRec bad = stored;
  bad.LStyle = 250;
  // Both records carry 250, a value refused in the cases above when it was new. The check compares
  // edited with stored, so only the changed Next is judged.
  edited = bad;
  edited.Next = -1;
  EXPECT_EQ(DumpCheckPrimEdit(at, bad, edited), "");
}

// Presses a button of a dialog as its click does.
void Press(HWND d, int id) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(d, id))); }
// Steps the spin by delta as its arrows do.
void Spin(HWND d, int delta) {
  // An up-down control sends UDN_DELTAPOS to its parent before it moves, with the present position
  // and the proposed step. Only that notice is sent here, so the control itself does not move: at
  // position 0 with delta -1 the window is asked about -1 and has to decide what to show.
  NMUPDOWN nm{};
  nm.hdr.hwndFrom = GetDlgItem(d, 1044);
  nm.hdr.idFrom = 1044;
  nm.hdr.code = UINT(UDN_DELTAPOS);
  nm.iPos = int(SendDlgItemMessageA(d, 1044, UDM_GETPOS32, 0, 0));
  nm.iDelta = delta;
  SendMessageA(d, WM_NOTIFY, 1044, LPARAM(&nm));
}
// Types into the position box and leaves it.
void TypePosition(HWND d, int box, const char* text) {
  SetDlgItemTextA(d, box, text);
  // Setting the text alone is not enough; the window takes up the typed number when the box loses
  // the focus. The box id is a parameter because the record windows use different ones, such as
  // 1043 for prims and 1192 for layers.
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(box, EN_KILLFOCUS), LPARAM(GetDlgItem(d, box)));
}
// The record scripts all end with this. Without it the window would stay open and the Press that
// opened it would not return.
void CloseRecord(HWND d) { script::PressButton(d, IDCANCEL); }

// The windows nest. Press on the main window opens the prim window, whose script opens the point
// and the layer window in turn, and each is answered and closed by its own script before the press
// returns. The scripts must therefore be in place before that press, and what they saw is kept in
// strings and checked afterwards.
TEST_F(StructDump, BrowsingThePrimsAndFollowingTheirLinks) {
  DLG_StructDump();
  HWND main = StructDumpDialog().Hwnd();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main, 1166)));   // ﾌﾟﾘﾐﾃｨﾌﾞ
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main, 1167)));  // no groups
  // The values shown after typing 99 are compared with this record, so the third line has to be
  // the last prim of the drawing.
  const CAD_PrimRec last = Prim(lines_[2]);
  CAD_LayerRec layer{};
  CurFile->GetLayerAt(&layer, last.Layer);
  CAD_PointRec point{};
  CurFile->GetPointAt(0, last.PointStart, &point);
  std::string count, firstId, afterSpinPast, typedPast, typedBelow, layerName, pointRange, update, locate;
  std::string pointCode, pointX, layerShown, enterShown;
  script::OnDialog("ﾌﾟﾘﾐﾃｨﾌﾞ構造", [&](HWND d) {
    count = Item(d, 1167);
    firstId = Item(d, 1045);
    // Without Shift and Control held, the window is for reading only and its update button is off.
    update = IsWindowEnabled(GetDlgItem(d, 6)) ? "on" : "off";
    Spin(d, -1);  // past the first: the record stays
    afterSpinPast = Item(d, 1043);
    TypePosition(d, 1043, "99");
    typedPast = Item(d, 1043);
    layerName = Item(d, 1060);
    pointRange = Item(d, 1061) + "-" + Item(d, 1062);
    locate = IsWindowEnabled(GetDlgItem(d, 3)) ? "on" : "off";
    Press(d, 1076);  // its points
    Press(d, 1075);  // its layer
    TypePosition(d, 1043, "-4");
    typedBelow = Item(d, 1043);
    // Enter in the position box shows the typed record and keeps the window.
    SetFocus(GetDlgItem(d, 1043));
    // No EN_KILLFOCUS is sent this time, so only the Enter key can bring up the record.
    SetDlgItemTextA(d, 1043, "1");
    // IsDialogMessage normally turns Enter into a press of the default button, which could close
    // the window. The key goes through it here to prove that the window takes Enter for itself
    // while the position box has the focus.
    MSG key{GetDlgItem(d, 1043), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    IsDialogMessageA(d, &key);
    enterShown = Item(d, 1045) + (IsWindowVisible(d) ? " open" : " closed");
    CloseRecord(d);
  });
  script::OnDialog("ﾎﾟｲﾝﾄ構造", [&](HWND d) {
    // The link opens on the first point of the prim's run, so this is compared with the point at
    // PointStart.
    pointCode = ListLine(d, 1264, 0);
    pointX = Item(d, 1265);
    CloseRecord(d);
  });
  script::OnDialog("ﾚｲﾔ構造", [&](HWND d) {
    layerShown = Item(d, 1166);
    CloseRecord(d);
  });
  Press(main, 1166);
  EXPECT_EQ(count, std::to_string(CLI_CountPrim()));
  EXPECT_EQ(firstId, std::to_string(Prim(0).Id));
  EXPECT_EQ(update, "off");
  EXPECT_EQ(afterSpinPast, "0");
  EXPECT_EQ(typedPast, std::to_string(CLI_CountPrim() - 1));
  EXPECT_EQ(typedBelow, "0");
  EXPECT_EQ(enterShown, std::to_string(Prim(1).Id) + " open");
  EXPECT_EQ(layerName, std::string(layer.Name));
  EXPECT_EQ(pointRange, std::to_string(last.PointStart) + "-" + std::to_string(last.PointStart + last.PointCount - 1));
  EXPECT_EQ(locate, "on");
  EXPECT_EQ(pointCode, "POINT_DATA");
  // The box shows the coordinate with the six decimals of %f, so the expected text is made with
  // the same format.
  EXPECT_EQ(pointX, crt_format("%f", double(point.X)));
  EXPECT_EQ(layerShown, std::string(layer.Name));
}

// Two updates are tried in one window: the prim as its own next, which must be refused, then the
// third prim, which must be stored. The second shows that a refusal leaves the window usable.
TEST_F(StructDump, TheEditModeRefusesANextPrimThatLoops) {
  DLG_StructDump();
  HWND main = StructDumpDialog().Hwnd();
  ASSERT_NE(main, nullptr);
  const CAD_PrimRec before = Prim(lines_[0]);
  std::string refused;
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  // The high bit, 0x80, marks a key as held. Both keys must be down before the record window
  // opens, since that is what turns on its update button; the main window is already open by then.
  keys[VK_SHIFT] = keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  script::OnMessageBox("変更しますか", IDYES, false);
  // A script is matched on a part of the message, so 不正 answers the full sentence about the next
  // prim.
  script::OnMessageBox("不正", IDOK, false);
  script::OnDialog("ﾌﾟﾘﾐﾃｨﾌﾞ構造", [&](HWND d) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 6)));
    TypePosition(d, 1043, std::to_string(lines_[0]).c_str());
    SetDlgItemTextA(d, 1080, std::to_string(lines_[0]).c_str());  // itself
    Press(d, 6);
    // Read straight after the refusal, before the next value is typed over it.
    refused = Item(d, 1080);
    SetDlgItemTextA(d, 1080, std::to_string(lines_[2]).c_str());
    Press(d, 6);
    CloseRecord(d);
  });
  Press(main, 1166);
  // The key state belongs to the thread and outlives the windows, so keys left down would open the
  // record windows of later tests in edit mode.
  keys[VK_SHIFT] = keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(refused, std::to_string(lines_[0]));  // left as typed, not written
  // The script that answers the refusal records nothing itself, so the history of shown windows is
  // searched for the message.
  bool sawRefusal = false;
  for (const script::Shown& s : script::History())
    if (s.kind == "messagebox" && s.text.find("次のﾌﾟﾘﾐﾃｨﾌﾞが不正です") != std::string::npos) sawRefusal = true;
  EXPECT_TRUE(sawRefusal);
  const CAD_PrimRec after = Prim(lines_[0]);
  EXPECT_EQ(after.Next, lines_[2]);
  // Only Next was typed, so the other fields must come back from the update with their old values.
  EXPECT_EQ(after.Layer, before.Layer);
  EXPECT_EQ(after.LStyle, before.LStyle);
}

}  // namespace

namespace {

// The sheets: the project, a plan on its own paper and one on the project's,
// a layer in both plans and one in none.
class StructDumpSheets : public StructDump {
 protected:
  // The plans are made first, because a layer is put into a plan by the plan's id. The shared
  // layer is created in the base plan and then entered into the second one; the other goes into
  // the layer table alone.
  void SetUp() override {
    StructDump::SetUp();
    if (HasFatalFailure()) return;
    // The project's paper: Ａ３ (the project counts from Ａ０ = 0) landscape, 1/50.
    CLI_SetDrawing(6, 420, 297, 2, 50);
    basePlan_ = CLI_GetCurPlan();
    CLI_PlanStruct p{};
    std::strcpy(p.Name, "2F");
    p.PaperNo = 1;  // plans count from Ａ０ = 1
    p.Orientation = 1;
    p.Width = 841;
    p.Length = 1189;
    ownPlan_ = CLI_InsertPlan(&p, -1);
    ASSERT_GT(ownPlan_, 0);
    CLI_LayerStruct l{};
    std::strcpy(l.Name, "shared");
    l.Mode = 2;
    l.Scale = 100;
    ASSERT_GE(CLI_InsertLayer(basePlan_, &l), 0);
    // Turns the last position in the plan into the layer's index in the project's table, the
    // number that GetLayerAt and the Layer field of a prim use.
    shared_ = CLI_GetLayerIdx(basePlan_, CLI_CountLayer(basePlan_) - 1);
    CAD_LayerRec r{};
    ASSERT_EQ(CurFile->GetLayerAt(&r, shared_), 0);
    r.FillOrder = -3;
    r.LineOrder = 0;
    // Paper 0 makes the layer follow the project, so its own scale of 100 is not what the window
    // shows; the test expects the project's 50.
    r.PaperNo = 0;
    ASSERT_EQ(CurFile->SetLayerAt(&r, shared_), 0);
    CAD_PlanLayer entry{};
    entry.PlanId = ownPlan_;
    // A plan's entry names the layer by its Id, not by its index in the table.
    entry.LayerId = r.Id;
    entry.Mode = 2;
    ASSERT_GE(CurFile->InsertPlanLayer(ownPlan_, &entry, -1), 0);
    CAD_LayerRec alone{};
    std::strcpy(alone.Name, "alone");
    alone.Mode = 7;
    alone.PaperNo = 3;  // Ａ１
    alone.FillOrder = 2;
    ASSERT_GE(CurFile->InsertLayer(&alone), 0);
    alone_ = CurFile->CountLayer() - 1;
    ASSERT_EQ(CurFile->GetLayerAt(&alone, alone_), 0);
    // The record is read back after the insert to get the fields as stored, then the three values
    // under test are set again, so that they hold whatever the insert made of them.
    alone.Mode = 7;
    alone.PaperNo = 3;
    alone.FillOrder = 2;
    ASSERT_EQ(CurFile->SetLayerAt(&alone, alone_), 0);
  }
  // Plans are named by id in the records, but the plan window's box takes a position, so the id
  // has to be looked up. Returns -1 if no plan has it.
  LONG PlanPosition(short id) {
    for (LONG i = 0; i < CLI_CountPlan(); ++i)
      if (CLI_GetPlanId(i) == id) return i;
    return -1;
  }
  // Two plan ids, followed by two indexes into the layer table.
  short basePlan_ = 0, ownPlan_ = 0;
  LONG shared_ = -1, alone_ = -1;
};

// What the plan and the layer windows show, in one type for both. It is filled by position, so the
// order of the members must match the lists in the two tests; the plan window leaves scale, fill,
// line and mode empty.
struct Fields {
  std::string paper, width, length, orientation, scale, fill, line, mode, name, id;
  std::vector<std::string> list;
};

TEST_F(StructDumpSheets, PlansShowTheirPaperOrTheProjects) {
  DLG_StructDump();
  HWND main = StructDumpDialog().Hwnd();
  ASSERT_NE(main, nullptr);
  const LONG own = PlanPosition(ownPlan_), base = PlanPosition(basePlan_);
  ASSERT_GE(own, 0);
  Fields a, b, past;
  script::OnDialog("図面構造", [&](HWND d) {
    auto take = [d](Fields& s) {
      // Control ids are unique only within one window: 1207 is the position box here but the fill
      // order in the layer window, and 1209 is the plan's id here but the line order there.
      s = Fields{
          Item(d, 1197), Item(d, 1203), Item(d, 1204), Item(d, 1198), "", "", "", "", Item(d, 1210), Item(d, 1209), {}};
      for (int i = 0; i < Rows(d, 1212); ++i) s.list.push_back(ListLine(d, 1212, i));
    };
    TypePosition(d, 1207, std::to_string(own).c_str());
    take(a);
    TypePosition(d, 1207, std::to_string(base).c_str());
    take(b);
    // Past the last plan nothing shows: the plan window clamps only below.
    TypePosition(d, 1207, std::to_string(CLI_CountPlan() + 3).c_str());
    take(past);
    // Adds what the position box holds, so one text proves both that no id is shown and that the
    // typed number was left as it was.
    past.id += "|" + Item(d, 1207);
    CloseRecord(d);
  });
  Press(main, 1174);
  EXPECT_EQ(a.name, "2F");
  // Plan and layer papers count from 1 and the project's from 0, so number 1 here is the same
  // sheet as LayerPaperText(0).
  EXPECT_EQ(a.paper, "Ａ０ (no=1)");
  EXPECT_EQ(a.width + " " + a.length + " " + a.orientation, "841.00 1189.00 縦");
  EXPECT_EQ(a.list, (Names{"shared"}));
  EXPECT_EQ(b.paper, "Ａ３ (no=6)");
  EXPECT_EQ(b.width + " " + b.length + " " + b.orientation, "420.00 297.00 横");
  // The base plan may hold other layers before the shared one, so only its last row is compared.
  EXPECT_FALSE(b.list.empty());
  EXPECT_EQ(b.list.back(), "shared");
  EXPECT_EQ(past.id, "|" + std::to_string(CLI_CountPlan() + 3));
  EXPECT_EQ(past.name, "");
  EXPECT_TRUE(past.list.empty());
}

TEST_F(StructDumpSheets, LayersShowTheirPlansOrdersAndModes) {
  DLG_StructDump();
  HWND main = StructDumpDialog().Hwnd();
  ASSERT_NE(main, nullptr);
  Fields shared, alone;
  std::string count;
  script::OnDialog("ﾚｲﾔ構造", [&](HWND d) {
    auto take = [d](Fields& s) {
      s = Fields{Item(d, 1197),
                 Item(d, 1203),
                 Item(d, 1204),
                 Item(d, 1198),
                 Item(d, 1202),
                 Item(d, 1207),
                 Item(d, 1209),
                 Item(d, 1196),
                 Item(d, 1166),
                 Item(d, 1194),
                 {}};
      for (int i = 0; i < Rows(d, 1206); ++i) s.list.push_back(ListLine(d, 1206, i));
    };
    count = Item(d, 1193);
    // The layer window's box takes the index in the project's table, not the position within a
    // plan.
    TypePosition(d, 1192, std::to_string(shared_).c_str());
    take(shared);
    // Lands on alone_ because that layer was the last one inserted and this window, unlike the
    // plan window, limits the top as well.
    TypePosition(d, 1192, std::to_string(alone_ + 10).c_str());  // the last
    take(alone);
    CloseRecord(d);
  });
  Press(main, 1175);
  EXPECT_EQ(count, std::to_string(CurFile->CountLayer()));
  EXPECT_EQ(shared.name, "shared");
  // Paper 0: the project's paper, sizes and scale.
  EXPECT_EQ(shared.paper, "Ａ３ (no=6)");
  EXPECT_EQ(shared.width + " " + shared.length + " " + shared.scale, "420.00 297.00 50.00");
  EXPECT_EQ(shared.fill, "後で表示 (3)");
  EXPECT_EQ(shared.line, "指定なし");
  EXPECT_EQ(shared.mode, "編集");
  const LONG base = PlanPosition(basePlan_), own = PlanPosition(ownPlan_);
  char plan1[64], plan2[64];
  // A row is the plan's id, the layer's position within that plan and the plan's name, with tabs
  // between. Plan 2 with the layer at position 0 reads 002, 000, 2F.
  std::snprintf(plan1, sizeof plan1, "%03hd\t%03ld\t", basePlan_, long(CLI_CountLayer(basePlan_) - 1));
  std::snprintf(plan2, sizeof plan2, "%03hd\t%03ld\t2F", ownPlan_, long(CLI_CountLayer(ownPlan_) - 1));
  ASSERT_EQ(shared.list.size(), 3u);
  EXPECT_EQ(shared.list[0], "識別番号\tﾚｲﾔ位置\t図面名");
  // The rows follow the order of the plan table, so the positions decide which of the two comes
  // first. The base plan's name is not known here, hence only the start of its row is compared.
  EXPECT_EQ(shared.list[base < own ? 1 : 2].substr(0, std::strlen(plan1)), plan1);
  EXPECT_EQ(shared.list[base < own ? 2 : 1], plan2);
  // Its own paper, counted from Ａ０ = 1; a mode of 7; in no plan.
  EXPECT_EQ(alone.name, "alone");
  EXPECT_EQ(alone.paper, "Ａ１ (no=3)");
  EXPECT_EQ(alone.mode, "Unknown");
  EXPECT_EQ(alone.fill, "先に表示 (2)");
  EXPECT_EQ(alone.list, (Names{"識別番号\tﾚｲﾔ位置\t図面名"}));
}

// The link depends only on whether a saved plan is set: 0 turns it off, while an id that no plan
// has still leaves it on and opens an empty plan window.
TEST_F(StructDumpSheets, TheProjectsSavedPlanLeadsToThatPlan) {
  DLG_StructDump();
  HWND main = StructDumpDialog().Hwnd();
  ASSERT_NE(main, nullptr);
  CAD_ProjectInfo info{};
  CurFile->GetInfo(&info);
  struct Case {
    int16_t saved;
    std::string link, planShown;
  } cases[] = {{0, "off", ""}, {ownPlan_, "on", "2F"}, {int16_t(ownPlan_ + 50), "on", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    info.SavedPlan = c.saved;
    CurFile->SetInfo(&info);
    // Starts as a text no plan would show, so that a window that never opened is not taken for one
    // with an empty name.
    std::string link, paper, planShown = "not opened";
    // The scripts hold references to strings of one round of the loop. A script not used in that
    // round would otherwise remain and write to strings that no longer exist.
    script::Reset();
    script::OnDialog("ﾌﾟﾛｼﾞｪｸﾄ構造", [&](HWND d) {
      link = IsWindowEnabled(GetDlgItem(d, 1231)) ? "on" : "off";
      paper = Item(d, 1197);
      // Press sends the command even if the button is disabled, so in the round with the link off
      // the result is not compared.
      Press(d, 1231);
      CloseRecord(d);
    });
    script::OnDialog("図面構造", [&](HWND d) {
      planShown = Item(d, 1210);
      CloseRecord(d);
    });
    Press(main, 1173);
    EXPECT_EQ(link, c.link);
    EXPECT_EQ(paper, "Ａ３ (no=6)");
    // A saved plan that no longer exists opens on no plan, not the first.
    if (c.link == "on") {
      EXPECT_EQ(planShown, c.planShown);
    }
  }
}

}  // namespace

namespace {

// An object of a type of its own with a name, a user value and two prims,
// and a group holding it.
class StructDumpObjects : public StructDump {
 protected:
  // The order matters: the type must exist before its attribute types and the object, and the
  // object must be current before prims and values are added to it.
  void SetUp() override {
    StructDump::SetUp();
    if (HasFatalFailure()) return;
    type_ = CLI_SetObjectType(const_cast<char*>("TEST:扉"), const_cast<char*>("TEST:"));
    ASSERT_GT(type_, 0);
    nameNo_ = CLI_SetSystemAttType(type_, const_cast<char*>("TEST:オブジェクト名"));
    userNo_ = CLI_SetUserAttType(type_, const_cast<char*>("U:メモ"));
    ASSERT_GT(nameNo_, 0);
    ASSERT_GT(userNo_, 0);
    object_ = CLI_InsertObject(type_);
    ASSERT_GT(object_, 0);
    ASSERT_EQ(CLI_SetCurObject(object_), 0);
    for (int i = 0; i < 2; ++i) {
      const LONG prim = CLI_InsertPrim();
      ASSERT_GE(prim, 0);
      // CLI_DrawLine names no prim and draws into the current one, so each new prim is made
      // current first to get a line of its own.
      CLI_SetCurPrim(prim);
      CLI_DrawLine(100.0 * i, 50, 100.0 * i + 40, 90);
      prims_.push_back(prim);
    }
    // The attribute calls name no object either; they write to the current one, so it is chosen
    // again after the drawing.
    ASSERT_EQ(CLI_SetCurObject(object_), 0);
    ASSERT_GE(CLI_SetSystemAttribute(nameNo_, const_cast<char*>("D1"), 0, 0, 0), 0);
    ASSERT_GE(CLI_SetUserAttribute(userNo_, const_cast<char*>("ABCDEFGHIJKLMN"), 0, 0, 0), 0);  // 14 bytes
    // Checks that the prims really went to the object. Owner holds the object's position in the
    // table.
    ASSERT_EQ(Prim(prims_[0]).Owner, object_);
    CAD_ObjectRec o{};
    ASSERT_EQ(CurFile->GetObject(object_, &o), 0);
    // The Id is kept beside the position because the windows use both: the prim window shows the
    // owner's position, the object and attribute windows the Id.
    objectId_ = o.Id;
  }
  short type_ = 0, nameNo_ = 0, userNo_ = 0;
  LONG object_ = 0, objectId_ = 0;
  std::vector<LONG> prims_;
};

// The links run in a circle: prim window, object window, its type window and then a second prim
// window, each opened from within the script of the one before it. They close in the reverse
// order.
TEST_F(StructDumpObjects, APrimLeadsToItsObjectAndTheObjectToItsTypeAndFirstPrim) {
  DLG_StructDump();
  HWND main = StructDumpDialog().Hwnd();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main, 1176)));  // ｵﾌﾞｼﾞｪｸﾄ
  std::string owner, ownerName, group, objectId, typeName, firstPrim, typeShown, typeDefault, primShown, flags;
  int primWindows = 0;
  script::OnDialog(
      "ﾌﾟﾘﾐﾃｨﾌﾞ構造",
      [&](HWND d) {
        // The same script answers both prim windows, so a count tells them apart. The false given
        // with the script lets it serve more than one window.
        ++primWindows;
        // The second window must close at once. If it followed the link to the object again, that
        // window would open another prim window, without end.
        if (primWindows == 2) {  // the one opened from the object's first prim
          primShown = Item(d, 1043);
          return CloseRecord(d);
        }
        // Starts from the second prim, so that arriving at the first one later can only come from
        // the object's own link.
        TypePosition(d, 1043, std::to_string(prims_[1]).c_str());
        owner = Item(d, 1079);
        ownerName = Item(d, 1081);
        group = Item(d, 1082) + " " + Item(d, 1083);
        Press(d, 1084);
        CloseRecord(d);
      },
      false);
  script::OnDialog("ｵﾌﾞｼﾞｪｸﾄ構造", [&](HWND d) {
    objectId = Item(d, 1155);
    typeName = Item(d, 1158);
    firstPrim = Item(d, 1161);
    // The number of rows in the flag list; 0 means that no flag is set.
    flags = std::to_string(Rows(d, 1156));
    Press(d, 1159);
    Press(d, 1162);
    CloseRecord(d);
  });
  script::OnDialog("ｵﾌﾞｼﾞｪｸﾄﾀｲﾌﾟ構造", [&](HWND d) {
    typeShown = Item(d, 1158);
    typeDefault = Item(d, 1218);
    CloseRecord(d);
  });
  Press(main, 1166);
  EXPECT_EQ(owner, std::to_string(object_));
  EXPECT_EQ(ownerName, "D1");
  EXPECT_EQ(group, "0 無し");
  EXPECT_EQ(objectId, std::to_string(objectId_));
  EXPECT_EQ(typeName, "TEST:扉");
  EXPECT_EQ(flags, "0");
  EXPECT_EQ(typeShown, "TEST:扉");
  EXPECT_EQ(typeDefault, "TEST:");
  // The object's first prim, opened from its "..".
  EXPECT_EQ(firstPrim, std::to_string(prims_[0]));  // the first drawn into it
  EXPECT_EQ(primShown, firstPrim);
  EXPECT_EQ(primWindows, 2);
}

// The value window is searched for the object's record, followed to the attribute type, and then
// made to export twice, once to a good path and once to a folder that does not exist.
TEST_F(StructDumpObjects, TheAttributeValuesTheirTypesAndTheirExport) {
  DLG_StructDump();
  HWND main = StructDumpDialog().Hwnd();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(main, 1180)));  // ﾕｰｻﾞ values
  std::string caption, objectShown, number, value, attType, attCaption;
  char captionText[128] = "", attCaptionText[128] = "";
  const std::string out = Config("values.txt");
  script::OnDialog("ｵﾌﾞｼﾞｪｸﾄ属性構造", [&](HWND d) {
    GetWindowTextA(d, captionText, sizeof captionText);
    // The place of the value in the table is not known, so positions are typed one by one until
    // the object's Id appears. If none matches, the last record stays and the check on objectShown
    // fails.
    for (LONG pos = 0; pos < std::stol(Item(d, 1225)); ++pos) {
      TypePosition(d, 1224, std::to_string(pos).c_str());
      if (Item(d, 1155) == std::to_string(objectId_)) break;
    }
    objectShown = Item(d, 1155);
    number = Item(d, 1161);
    value = Item(d, 1228);
    Press(d, 1163);
    // In this window button 3 is the export, while in the prim window the same id is 検索.
    Press(d, 3);
    Press(d, 3);  // the second into a folder that is not there
    CloseRecord(d);
  });
  script::OnDialog("ｵﾌﾞｼﾞｪｸﾄ属性ﾀｲﾌﾟ構造", [&](HWND d) {
    GetWindowTextA(d, attCaptionText, sizeof attCaptionText);
    attType = Item(d, 1217) + " " + Item(d, 1222);
    CloseRecord(d);
  });
  // The two answers are used in the order given here, so the good path must come first.
  script::OnFileDialog("", Win(out));
  script::OnFileDialog("", Win(Config("gone/values.txt")));
  script::OnMessageBox("", IDOK);
  Press(main, 1180);
  bool told = false;
  for (const script::Shown& s : script::History())
    if (s.kind == "messagebox" && s.text.find("gone") != std::string::npos &&
        s.text.find("書き込めませんでした") != std::string::npos)
      told = true;
  EXPECT_TRUE(told) << "a failed export is told, with the file";
  EXPECT_EQ(std::string(captionText), "ｵﾌﾞｼﾞｪｸﾄ属性構造 (ﾕｰｻﾞ)");
  EXPECT_EQ(objectShown, std::to_string(objectId_));
  EXPECT_EQ(number, std::to_string(userNo_));
  EXPECT_EQ(value, "ABCDEFGHIJKLMN");  // fourteen bytes, in full
  EXPECT_EQ(std::string(attCaptionText), "ｵﾌﾞｼﾞｪｸﾄ属性ﾀｲﾌﾟ構造 (ﾕｰｻﾞ)");
  EXPECT_EQ(attType, std::to_string(type_) + " U:メモ");
  // The export: both kinds, each with its heading, CR LF line ends.
  std::string text;
  {
    // Binary mode keeps the CR before each LF; in text mode Windows would drop it and the headings
    // below would not match.
    FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  const std::string sys = "[ｼｽﾃﾑ属性]\r\nNo\tId\tType\tFlg\tAtt\r\n", user = "[ﾕｰｻﾞ属性]\r\nNo\tId\tType\tFlg\tAtt\r\n";
  ASSERT_EQ(text.compare(0, sys.size(), sys), 0) << text;
  const size_t userAt = text.find(user);
  ASSERT_NE(userAt, std::string::npos);
  // The number in the first column depends on the table, so the search text begins at the tab
  // behind it and covers the object's Id, the type number, the flag and the value.
  const std::string nameLine = "\t" + std::to_string(objectId_) + "\t" + std::to_string(nameNo_) + "\t0\tD1\r\n";
  const std::string memoLine =
      "\t" + std::to_string(objectId_) + "\t" + std::to_string(userNo_) + "\t0\tABCDEFGHIJKLMN\r\n";
  const size_t nameAt = text.find(nameLine), memoAt = text.find(memoLine);
  // Also fails if the line is missing, since npos is larger than any position. The check the other
  // way round would pass on npos, so the memo line needs its own test for it.
  EXPECT_LT(nameAt, userAt);
  EXPECT_NE(memoAt, std::string::npos);
  EXPECT_GT(memoAt, userAt);
}

// The style is changed before the main window opens, and the line style window then opens on its
// first record, the one changed here, so no position has to be typed.
TEST_F(StructDumpObjects, TheStyleWindowsAndTheirLinks) {
  // A line style naming a font and a colour; a pattern naming that line style.
  CAD_LStyleStruct ls{};
  ASSERT_EQ(CLI_GetLStyle(LONG(0), &ls), 0);
  CAD_FontStruct font{};
  ASSERT_EQ(CLI_GetFont(LONG(0), &font), 0);
  CAD_ColorStruct colour{};
  ASSERT_EQ(CLI_GetColor(LONG(0), &colour), 0);
  ls.StartPattern = 15;  // LPAT_TEXT
  std::strcpy(ls.StartText, "ab");
  ls.EndPattern = 3;
  // A text is stored for an end that is not LPAT_TEXT, to prove that the window hides it and does
  // not merely find it empty.
  std::strcpy(ls.EndText, "zz");
  ls.Font = font.Id;
  ls.Color = char(colour.Id);
  ASSERT_EQ(CLI_ModifyLStyle(&ls), 0);
  DLG_StructDump();
  HWND main = StructDumpDialog().Hwnd();
  ASSERT_NE(main, nullptr);
  std::string start, startText, end, endText, fontName, fontShown, colourShown, italic;
  script::OnDialog("線種構造", [&](HWND d) {
    start = Item(d, 1092);
    startText = Item(d, 1093);
    end = Item(d, 1096);
    endText = Item(d, 1097);
    fontName = Item(d, 1099);
    Press(d, 1100);
    Press(d, 1087);
    CloseRecord(d);
  });
  script::OnDialog("ﾌｫﾝﾄ構造", [&](HWND d) {
    fontShown = Item(d, 1104);
    // Both boxes are read into one text, so having both checked would give "onoff" and fail too.
    italic = std::string(IsDlgButtonChecked(d, 1117) ? "on" : "") + (IsDlgButtonChecked(d, 1118) ? "off" : "");
    CloseRecord(d);
  });
  script::OnDialog("色構造", [&](HWND d) {
    colourShown = Item(d, 1140) + " " + Item(d, 1141) + " " + Item(d, 1142) + " " + Item(d, 1143);
    CloseRecord(d);
  });
  Press(main, 1168);
  EXPECT_EQ(start, "LPAT_TEXT");
  EXPECT_EQ(startText, "ab");
  EXPECT_EQ(end, "LPAT_I_ARROW");
  EXPECT_EQ(endText, "");  // only a text end shows its text
  EXPECT_EQ(fontName, std::string(font.Name));
  EXPECT_EQ(fontShown, std::string(font.Name));
  // A value other than 0 or 1 is expected to leave both boxes unchecked.
  EXPECT_EQ(italic, font.Italic == 1 ? "on" : font.Italic == 0 ? "off" : "");
  EXPECT_EQ(colourShown, std::string(colour.Name) + " " + std::to_string(colour.Red) + " " +
                             std::to_string(colour.Green) + " " + std::to_string(colour.Blue));
}

}  // namespace

namespace {

// Sets up three prims in different states while the main window is already open, then visits them
// all in one prim window and compares the texts with the state of the link buttons beside them.
TEST_F(StructDump, WhatARecordShowsAtItsEdges) {
  DLG_StructDump();
  HWND main = StructDumpDialog().Hwnd();
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main, 1167)));
  // Prim 0 without a line style, prim 1 in a group, prim 2 deleted.
  CAD_PrimRec p0 = Prim(lines_[0]), p2 = Prim(lines_[2]);
  p0.LStyle = 0;
  CurFile->PutPrim(lines_[0], &p0);
  const LONG group = CurFile->InsertGroup("G1");
  ASSERT_GT(group, 0);
  // SetGroupPrim takes no prim and works on the current one.
  CurFile->SetCurPrim(lines_[1]);
  CAD_PrimRec p1 = Prim(lines_[1]);
  p1.Owner = 0;
  // The owner must be cleared before the prim joins the group. p1 was read earlier, so writing it
  // back afterwards would undo what SetGroupPrim stores in the record.
  CurFile->PutPrim(lines_[1], &p1);
  ASSERT_EQ(CurFile->SetGroupPrim(group), 0);
  p2.Flags |= PRIM_DELETE;
  CurFile->PutPrim(lines_[2], &p2);
  // 最新表示 sees the group.
  Press(main, 1223);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main, 1167)));
  struct Seen {
    std::string lstyle, lstyleLink, object, objectName, objectLink, groupId, groupName, groupLink, locate;
    std::vector<std::string> flags;
  } seen[3];
  script::OnDialog("ﾌﾟﾘﾐﾃｨﾌﾞ構造", [&](HWND d) {
    auto on = [d](int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? "on" : "off"; };
    for (int i = 0; i < 3; ++i) {
      TypePosition(d, 1043, std::to_string(lines_[size_t(i)]).c_str());
      // Filled by position, so the order has to match the members of Seen; the flags start empty
      // and are added from the list below.
      seen[i] = Seen{Item(d, 1055), on(1070),      Item(d, 1079), Item(d, 1081), on(1084),
                     Item(d, 1082), Item(d, 1083), on(1085),      on(3),         {}};
      for (int r = 0; r < Rows(d, 1046); ++r) seen[i].flags.push_back(ListLine(d, 1046, r));
    }
    CloseRecord(d);
  });
  Press(main, 1166);
  EXPECT_EQ(seen[0].lstyle + " " + seen[0].lstyleLink, "未設定 off");
  EXPECT_EQ(seen[0].groupId + " " + seen[0].groupName + " " + seen[0].groupLink, "0 無し off");
  EXPECT_EQ(seen[1].object + " " + seen[1].objectName + " " + seen[1].objectLink, "0 無し off");
  EXPECT_EQ(seen[1].groupId + " " + seen[1].groupName + " " + seen[1].groupLink, std::to_string(group) + " G1 on");
  ASSERT_FALSE(seen[1].flags.empty());
  EXPECT_EQ(seen[1].flags.back(), "PRIM_GROUP");  // the last of its bits in table order
  EXPECT_EQ(seen[2].locate, "off");
  ASSERT_FALSE(seen[2].flags.empty());
  EXPECT_EQ(seen[2].flags[0], "PRIM_DELETE");
  EXPECT_EQ(seen[1].locate, "on");
}

// Covers both outcomes of a search for a live prim: its layer is hidden but belongs to a plan and
// can be shown, or it belongs to no plan and the user has to be told.
TEST_F(StructDumpSheets, LocatingAPrimShowsItsHiddenLayerOrSaysItCannot) {
  // A prim on the shared layer, hidden in the project's first plan.
  CAD_PrimRec p = Prim(lines_[0]);
  p.Layer = int16_t(shared_);
  CurFile->PutPrim(lines_[0], &p);
  const LONG pos = CLI_CountLayer(basePlan_) - 1;
  // These two checks secure what the rest relies on: the last position is the shared layer, and
  // the base plan is the first in the table.
  ASSERT_EQ(CLI_GetLayerIdx(basePlan_, pos), shared_);
  ASSERT_EQ(PlanPosition(basePlan_), 0);
  ASSERT_EQ(CLI_SetLayerMode(basePlan_, pos, char(5)), 0);
  EXPECT_EQ(DumpLocatePrim(lines_[0]), 1);
  EXPECT_EQ(CLI_GetCurPlan(), basePlan_);
  // Mode 5 was set above and 4 is expected now, so the search itself has changed the layer's mode
  // in the plan.
  EXPECT_EQ(CLI_GetLayerMode(basePlan_, pos), 4);
  // A live prim on a layer that no plan holds: 検索 tells it cannot show it.
  CAD_PrimRec q = Prim(lines_[1]);
  q.Layer = int16_t(alone_);
  CurFile->PutPrim(lines_[1], &q);
  DLG_StructDump();
  HWND main = StructDumpDialog().Hwnd();
  ASSERT_NE(main, nullptr);
  std::string locate;
  script::OnMessageBox("", IDOK);
  script::OnDialog("ﾌﾟﾘﾐﾃｨﾌﾞ構造", [&](HWND d) {
    TypePosition(d, 1043, std::to_string(lines_[1]).c_str());
    // The button goes off for a deleted prim but not for this one, so the missing plan comes to
    // light only when the search is pressed.
    locate = IsWindowEnabled(GetDlgItem(d, 3)) ? "on" : "off";
    Press(d, 3);
    CloseRecord(d);
  });
  Press(main, 1166);
  EXPECT_EQ(locate, "on");
  bool told = false;
  for (const script::Shown& s : script::History())
    if (s.kind == "messagebox" && s.text == "削除されているか存在しないため、表示できません") told = true;
  EXPECT_TRUE(told);
}

}  // namespace
