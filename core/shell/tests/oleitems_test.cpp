// Embedded items of the drawing view's document: placing, selecting, moving
// and resizing them through the interface, their picture, the activation
// notifications, and their stored form in the document's compound file.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/api/frame.h"
#include "core/api/selection.h"
#include "core/api/drawcom.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/quietproject.h"
#include "core/database/records.h"
#include "core/database/windowdata.h"
#include "core/api/primcreate.h"
#include "core/io/print.h"
#include "core/shell/autosave.h"
#include "platform/gdi/printer.h"
#include "core/shell/oleitems.h"
#include "core/shell/projects.h"
#include "core/api/planlayer.h"
#include "core/database/hooks.h"
#include "core/shell/urldrop.h"
#include "platform/ole/dataobject.h"
#include "platform/user/script.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/ole/storage.h"
#include "tools/fuzz/fuzz.h"

namespace {

using shelltest::ShellTest;

// A 4 x 2 bitmap of one colour, 24 bits, bottom-up.
std::string Bitmap(uint8_t r, uint8_t g, uint8_t b) {
  // Pixels are stored blue, green, red. A row is 4 * 3 = 12 bytes, already a multiple of four, so
  // no padding is written; another width could need some.
  std::string px;
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 4; ++i) px += std::string{char(b), char(g), char(r)};
  }
  // The bytes are written lowest first, as the bitmap headers want them whatever the machine.
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string info =
      u32(40) + u32(4) + u32(2) + u16(1) + u16(24) + u32(0) + u32(px.size()) + u32(0) + u32(0) + u32(0) + u32(0);
  // The file header is 14 bytes and the info header 40, so the pixels start at 54 and the whole
  // file is 54 + 24 = 78 bytes. The resolution fields in the info header stay 0.
  return "BM" + u32(14 + 40 + px.size()) + u32(0) + u32(54) + info + px;
}

// One host window with one view and its document, plus a small text file that most tests insert.
// The view and the document are borrowed from the shell; of the windows, just the host is
// destroyed here.
class OleItems : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_NE(Start(), nullptr);
    host_ = MakeHostWithView("OleItemsHost");
    ASSERT_NE(host_, nullptr);
    view_ = APP_GetView();
    ASSERT_NE(view_, nullptr);
    Drain();
    doc_ = view_->GetDocument();
    ASSERT_NE(doc_, nullptr);
    file_ = dir_ + "/note.txt";
    shelltest::WriteText(file_, "a note");
    // The interface calls and the globals CurWindow and CurFile work on the current project. Tests
    // make this call again before they use those globals after other work.
    ASSERT_EQ(CLI_SetCurProject(static_cast<LONG>(view_->m_windowId)), 0);
  }
  // The command pointer is cleared first, because a test points it at an object on its own stack
  // and may leave early through a failed assertion.
  void TearDown() override {
    CommandState.Command = nullptr;
    ShellTest::TearDown();
    if (IsWindow(host_)) DestroyWindow(host_);
  }
  // In pixels of the view: x and y are the centre, cx and cy the size. The answer is the new
  // item's id, or 0 when nothing was made. The path is copied into a local string because the call
  // takes a buffer it could write to.
  int Insert(int x, int y, int cx, int cy, const std::string& path = "") {
    std::string w = Win(path.empty() ? file_ : path);
    return CLI_InsertOleObject(&w[0], x, y, cx, cy);
  }
  // Finds an item by the id stored in it, not by its position in the list; a test may change that
  // id by hand. Null means there is no such item, which tests use to see that one has gone.
  CTkmdCntrItem* Item(int id) {
    for (COleClientItem* c : doc_->ClientItems())
      if (auto* t = dynamic_cast<CTkmdCntrItem*>(c); t && t->m_objectId == id) return t;
    return nullptr;
  }
  // The rectangle of the selected item in pixels. With nothing selected the test is marked as
  // failed and the rectangle stays all zero.
  RECT Rect() {
    RECT r{};
    EXPECT_EQ(CLI_GetOleObjectRect(&r), 1);
    return r;
  }
  HWND host_ = nullptr;
  CTkmdView* view_ = nullptr;
  CTkmdDoc* doc_ = nullptr;
  std::string file_;
};

TEST_F(OleItems, InsertPlacesTheItemOnTheDrawingLayerAndSelectsIt) {
  // A rectangle given: exactly that rectangle, halves rounded towards zero.
  int id = Insert(200, 150, 101, 61);
  // The first item of a fresh document gets id 1.
  ASSERT_EQ(id, 1);
  EXPECT_EQ(CLI_GetSelectedOleObject(), 1);
  RECT r = Rect();
  // 101 / 2 = 50 and 61 / 2 = 30, so the corner is at 200 - 50 = 150 and 150 - 30 = 120. The full
  // odd size is kept here, unlike in a later move by the centre.
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 120);
  EXPECT_EQ(r.right - r.left, 101);
  EXPECT_EQ(r.bottom - r.top, 61);
  ASSERT_EQ(CLI_SetCurProject(static_cast<LONG>(view_->m_windowId)), 0);
  EXPECT_EQ(CLI_GetOleObjectLayer(), CurWindow->GetDrawLayer());
  // Inserting counts as an edit of the project, so it would be asked about on closing.
  EXPECT_EQ(CurFile->GetEditFlag(), 1);
  EXPECT_STREQ(CLI_GetOleObjectUserType(), "パッケージ");
  EXPECT_STREQ(CLI_GetOleObjectUserType(1), "パッケージ");
  // The drawing corners are (x, y) and (x + width, y - height).
  double x1, y1, x2, y2;
  ASSERT_EQ(CLI_GetOleObjectRect(&x1, &y1, &x2, &y2), 1);
  CTkmdCntrItem* item = Item(1);
  // Drawing units have y growing upwards: m_y is the upper edge, and the lower one is found by
  // subtracting the height.
  EXPECT_DOUBLE_EQ(x1, item->m_x);
  EXPECT_DOUBLE_EQ(y2, item->m_y - item->m_height);
  EXPECT_GT(x2, x1);
  EXPECT_LT(y2, y1);

  // One side 0: the natural size (no extent: 2 mm at the layer's scale), centred.
  int natural = Insert(100, 80, 0, 40);
  // One zero side is enough to drop the other as well: the 40 given here is not used.
  ASSERT_EQ(natural, 2);
  CTkmdCntrItem* n = Item(2);
  double scale = CurWindow->GetWorkLayerScale();
  EXPECT_DOUBLE_EQ(n->m_width, 2.0 * scale);
  EXPECT_DOUBLE_EQ(n->m_height, 2.0 * scale);
  r = Rect();
  // The natural size goes from drawing units to pixels, so the middle may be off by one from
  // rounding.
  EXPECT_LE(std::abs((r.left + r.right) / 2 - 100), 1);
  EXPECT_LE(std::abs((r.top + r.bottom) / 2 - 80), 1);

  // A bitmap gives its extent (4 x 2 pixels at 96 to the inch).
  std::string bmp = dir_ + "/red.bmp";
  shelltest::WriteText(bmp, Bitmap(255, 0, 0));
  ASSERT_EQ(Insert(300, 200, 0, 0, bmp), 3);
  // The extent is in whole hundredths of a millimetre: 4 * 2540 / 96 is cut to 105, which is 1.05
  // mm before the layer's scale is applied.
  EXPECT_DOUBLE_EQ(Item(3)->m_width, 4 * 2540 / 96 / 100.0 * scale);
  EXPECT_STREQ(CLI_GetOleObjectUserType(), "ビットマップ");

  // A file that is not there makes nothing.
  EXPECT_EQ(Insert(10, 10, 20, 20, dir_ + "/missing.txt"), 0);
  // The failed insert neither adds an item nor uses up a place in the walk below.
  EXPECT_EQ(CLI_CountOleObject(), 3);
  // The walk keeps its position between calls, so it has to be started first. It ends with -1,
  // which is no valid id.
  CLI_StartOleObjectID();
  EXPECT_EQ(CLI_NextOleObjectID(), 1);
  EXPECT_EQ(CLI_NextOleObjectID(), 2);
  EXPECT_EQ(CLI_NextOleObjectID(), 3);
  EXPECT_EQ(CLI_NextOleObjectID(), -1);
}

TEST_F(OleItems, AFileDraggedOntoTheViewBecomesAnItemAtTheDropPoint) {
  const CLIPFORMAT fileName = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("FileName"));
  // The drop effect decides the kind of item: a link effect makes a linked item, a copy an
  // embedded one. The last case checks that a missing file is refused and the count stays.
  struct Case {
    const char* name;
    std::string path;
    DROPEFFECT effect;
    BOOL dropped;
    OLE_OBJTYPE type;
  } cases[] = {
      {"copied: embedded", Win(file_), DROPEFFECT_COPY, TRUE, OT_EMBEDDED},
      {"linked", Win(file_), DROPEFFECT_LINK, TRUE, OT_LINK},
      {"a file that is not there", Win(dir_ + "/missing.txt"), DROPEFFECT_MOVE, FALSE, OT_UNKNOWN},
  };
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COleDataObject data;
    // The terminating zero belongs to the data, hence the size plus one.
    data.SetData(fileName, c.path.c_str(), c.path.size() + 1);
    script::Reset();
    // Cleared for each case, so the 1 expected below comes from this drop and not from the one
    // before.
    APP_DropHandled = 0;
    EXPECT_EQ(APP_DropOnView(view_, &data, c.effect, CPoint(120, 90)), c.dropped);
    EXPECT_EQ(CLI_CountOleObject(), id + (c.dropped ? 1 : 0));
    if (!c.dropped) {
      ASSERT_FALSE(script::History().empty());  // the user is told
      EXPECT_EQ(script::History().back().kind, "messagebox");
      // The id is not advanced, as a refused drop makes no item.
      continue;
    }
    ++id;
    EXPECT_EQ(APP_DropHandled, 1);
    EXPECT_EQ(CLI_GetSelectedOleObject(), id);
    ASSERT_NE(Item(id), nullptr);
    EXPECT_EQ(Item(id)->GetType(), c.type);
    EXPECT_TRUE(doc_->IsModified());
    RECT r = Rect();
    // A drop gives a point and no size, so the item takes its natural size with its centre there,
    // give or take a pixel of rounding.
    EXPECT_LE(std::abs((r.left + r.right) / 2 - 120), 1);
    EXPECT_LE(std::abs((r.top + r.bottom) / 2 - 90), 1);
  }
}

TEST_F(OleItems, InsertInDrawingUnitsBelowOneIsTheNaturalSize) {
  ASSERT_EQ(CLI_SetCurProject(static_cast<LONG>(view_->m_windowId)), 0);
  double x = 0, y = 0;
  // Gives the overload for drawing units a point that is inside the view.
  CurWindow->ScreenToWorld(150, 100, &x, &y);
  std::string w = Win(file_);
  // The width of 0.5 is below one unit, which makes the height of 500 void too. Both sides come
  // out as 2 mm times the layer's scale, as for a zero side in pixels.
  ASSERT_EQ(CLI_InsertOleObject(&w[0], x, y, 0.5, 500.0), 1);
  double scale = CurWindow->GetWorkLayerScale();
  EXPECT_DOUBLE_EQ(Item(1)->m_width, 2.0 * scale);
  EXPECT_DOUBLE_EQ(Item(1)->m_height, 2.0 * scale);
}

TEST_F(OleItems, MovingByCentreKeepsEvenHalvesOfTheSize) {
  ASSERT_EQ(Insert(200, 150, 101, 61), 1);
  // The half size is subtracted on one side and added on the other, so the item spans 250 to 350
  // and 170 to 230. An odd size loses one pixel with the first such move.
  ASSERT_EQ(CLI_MoveOleObject(300, 200), 1);
  RECT r = Rect();
  EXPECT_EQ(r.right - r.left, 100);  // 101 / 2 = 50 on either side
  EXPECT_EQ(r.bottom - r.top, 60);
  EXPECT_EQ(r.left, 250);
  EXPECT_EQ(r.top, 170);

  // A rectangle with no width or no height fails and moves nothing.
  struct Case {
    const char* name;
    RECT r;
    int result;
  } cases[] = {
      {"left equals right", {10, 10, 10, 50}, 0},
      {"top below bottom", {10, 60, 50, 20}, 0},
      {"proper", {10, 20, 110, 70}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read anew for each case, because the proper rectangle of the last case does move the item.
    RECT before = Rect();
    EXPECT_EQ(CLI_MoveOleObject(c.r), c.result);
    RECT after = Rect();
    if (c.result == 0) {
      // Compared as a whole: a refused rectangle must not leave even one edge changed.
      EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    } else {
      EXPECT_EQ(after.left, c.r.left);
      EXPECT_EQ(after.right, c.r.right);
      EXPECT_EQ(after.bottom, c.r.bottom);
    }
  }
  // Nothing selected: nothing to move.
  EXPECT_EQ(CLI_ResetSelectItem(), 1);
  // With no selection the calls without an id have nothing to work on. Each has its own failure
  // value: 0 for the selection and the move, -1 for the layer, since 0 is a valid layer index.
  EXPECT_EQ(CLI_GetSelectedOleObject(), 0);
  EXPECT_EQ(CLI_MoveOleObject(50, 50), 0);
  EXPECT_EQ(CLI_GetOleObjectLayer(), -1);
}

// The same point (200, 150), the middle of the item, is tried in each state, so a result of 0 is
// due to the state and not to the place.
TEST_F(OleItems, SelectionAtAPointNeedsAnIdleViewAndAShownLayer) {
  ASSERT_EQ(Insert(200, 150, 60, 40), 1);
  ASSERT_EQ(CLI_ResetSelectItem(), 1);
  EXPECT_EQ(CLI_SelectOleObject(20, 20), 0);  // nothing there
  // A running command: no selection.
  CAD_DrawComClass command;
  // A command object is enough to make the view busy; it never has to run. The pointer is cleared
  // again before the object goes out of scope.
  CommandState.Command = &command;
  EXPECT_EQ(CLI_SelectOleObject(200, 150), 0);
  EXPECT_EQ(CLI_GetSelectedOleObject(), 0);
  CommandState.Command = nullptr;
  EXPECT_EQ(CLI_SelectOleObject(200, 150), 1);
  // An item picked by point also counts in the drawing's ordinary selection.
  EXPECT_EQ(CLI_CountSelectItem(), 1);
  // A hidden layer hides the item from the point selection.
  CLI_ResetSelectItem();
  CTkmdCntrItem* item = Item(1);
  ASSERT_EQ(CLI_SetCurProject(static_cast<LONG>(view_->m_windowId)), 0);
  CAD_LayerRec layer;
  // The record is read first and written back with just the mode changed, so the layer's other
  // fields stay as they are.
  ASSERT_GE(CurWindow->GetLayer(&layer, item->m_layer), 0);
  layer.Mode = CAD_LAYER_HIDDEN;
  ASSERT_GE(CurWindow->SetLayer(&layer, item->m_layer), 0);
  EXPECT_EQ(item->IsLayerShown(view_), 0);
  EXPECT_EQ(CLI_SelectOleObject(200, 150), 0);
  // The document's own hit test leaves out hidden layers too, not just the interface call.
  EXPECT_EQ(doc_->HitTest(200, 150), nullptr);
  // By id the item is still found.
  EXPECT_EQ(CLI_SelectOleObject(1), 1);
  EXPECT_EQ(CLI_SelectOleObject(9), 0);
}

TEST_F(OleItems, VerbsAndDeletesFindItemsByIdOnly) {
  ASSERT_EQ(Insert(200, 150, 60, 40), 1);
  ASSERT_EQ(Insert(100, 100, 30, 30), 2);
  // No server runs: the verb is tried, the item stays loaded.
  EXPECT_EQ(CLI_VerbOleObject(OLEIVERB_PRIMARY), 1);
  // Item 2 was inserted last and is therefore the selected one, which a verb without an id is
  // meant for.
  EXPECT_EQ(Item(2)->GetItemState(), COleClientItem::loadedState);
  // Id 5 was never given out. The failure values differ with what each call returns: 0 for
  // actions, -1 for the layer, an empty string for the type.
  EXPECT_EQ(CLI_VerbOleObject(5, 0), 0);
  EXPECT_EQ(CLI_DeleteOleObject(5), 0);
  EXPECT_EQ(CLI_GetOleObjectLayer(5), -1);
  EXPECT_STREQ(CLI_GetOleObjectUserType(5), "");
  // Deleting the selected item leaves no selection behind.
  EXPECT_EQ(CLI_DeleteOleObject(2), 1);
  // The selection must be dropped with the item, or it would point to one that is no longer there.
  EXPECT_EQ(CLI_GetSelectedOleObject(), 0);
  EXPECT_EQ(CLI_CountOleObject(), 1);
  // The model's delete of the selection.
  EXPECT_EQ(CLI_SelectOleObject(1), 1);
  // The ordinary delete of the drawing's selection reaches items as well, so they need no separate
  // delete command.
  EXPECT_EQ(CLI_DeleteSelectItem(), 1);
  EXPECT_EQ(CLI_CountOleObject(), 0);
  // Ids are not given again while the document is open.
  EXPECT_EQ(Insert(100, 100, 30, 30), 3);
}

// The clipboard holding exactly these formats and bytes.
void PutOnClipboard(const std::vector<std::pair<UINT, std::string>>& formats) {
  // The assertion leaves just this helper when it fails. EmptyClipboard drops whatever an earlier
  // case put there, so an empty list of formats simply clears the clipboard.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  for (const auto& f : formats) {
    // Clipboard memory has to be movable. After SetClipboardData the block belongs to the system,
    // which is why it is not freed here.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, f.second.size());
    std::memcpy(GlobalLock(g), f.second.data(), f.second.size());
    GlobalUnlock(g);
    SetClipboardData(f.first, g);
  }
  CloseClipboard();
}

// Registering the same name again gives the same number, so it can be asked for at each use.
UINT FileNameFormat() { return RegisterClipboardFormatA("FileName"); }

// The last message box shown since the history was reset ("" when none).
std::string LastBox() {
  // Goes backwards and skips entries of other kinds, such as dialogs, so the latest message box is
  // found even when something else was shown after it.
  for (auto it = script::History().rbegin(); it != script::History().rend(); ++it)
    if (it->kind == "messagebox") return it->text;
  return "";
}

TEST_F(OleItems, InsertObjectMakesAnItemFromAFileAndSaysWhyANewObjectCannotBeMade) {
  // One row is one run of the dialog: what is filled in, which button ends it, and what must come
  // of it. A cancelled dialog makes no item and says nothing, while a failed one makes no item and
  // says why.
  struct Case {
    const char* name;
    bool fromFile, link;
    std::string path;
    int button;
    OLE_OBJTYPE type;  // OT_UNKNOWN: no item
    const char* told;  // "" nothing
  } cases[] = {
      {"from a file", true, false, Win(file_), IDOK, OT_EMBEDDED, ""},
      {"linked to a file", true, true, Win(file_), IDOK, OT_LINK, ""},
      {"a new object: no server is registered", false, false, "", IDOK, OT_UNKNOWN, kItemCreateFailed},
      {"a file that is not there", true, false, Win(dir_ + "/missing.txt"), IDOK, OT_UNKNOWN, kItemCreateFailed},
      {"cancelled", true, false, Win(file_), IDCANCEL, OT_UNKNOWN, ""},
  };
  int count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script::Reset();
    // The answer has to be in place before the command is sent: the dialog is modal, so
    // SendMessage returns after it has been closed. The handler fills in the controls and presses
    // the button of the case.
    script::OnDialog("オブジェクトの挿入", [&c](HWND dlg) {
      // No kind of object to create is offered.
      EXPECT_EQ(SendDlgItemMessageA(dlg, COleInsertDialog::kInsertKinds, LB_GETCOUNT, 0, 0), 0);
      CheckRadioButton(dlg, COleInsertDialog::kInsertNew, COleInsertDialog::kInsertFromFile,
                       c.fromFile ? COleInsertDialog::kInsertFromFile : COleInsertDialog::kInsertNew);
      SetDlgItemTextA(dlg, COleInsertDialog::kInsertPath, c.path.c_str());
      CheckDlgButton(dlg, COleInsertDialog::kInsertLink, c.link ? BST_CHECKED : BST_UNCHECKED);
      script::PressButton(dlg, c.button);
    });
    // The command as the framework routes it to the view.
    SendMessageA(view_->m_hWnd, WM_COMMAND, ID_OLE_INSERT_NEW, 0);
    // Lets messages that the command posted be handled before the results are read.
    Drain();
    EXPECT_EQ(LastBox(), c.told);
    if (c.type == OT_UNKNOWN) {
      // Neither a refusal nor a cancel may leave a half-made item in the document.
      EXPECT_EQ(CLI_CountOleObject(), count);
      continue;
    }
    ++count;
    EXPECT_EQ(CLI_CountOleObject(), count);
    // The new item is the view's selection, so it can be checked without knowing its id.
    CTkmdCntrItem* item = view_->GetSelection();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetType(), c.type);
    EXPECT_EQ(item->m_hostApp, "Tekuma Plugin");
    // Placed at its default place: centred in the view.
    RECT client{}, r = Rect();
    // The dialog gives no place, so the middle of the client area is compared, with a pixel
    // allowed for rounding.
    GetClientRect(view_->m_hWnd, &client);
    EXPECT_LE(std::abs((r.left + r.right) / 2 - client.right / 2), 1);
    EXPECT_LE(std::abs((r.top + r.bottom) / 2 - client.bottom / 2), 1);
  }
}

TEST_F(OleItems, PasteSpecialPastesOrLinksAFileNameAndSaysWhatItCannotPaste) {
  // The zero is part of the string itself, because PutOnClipboard copies exactly size() bytes.
  const std::string named = Win(file_) + std::string(1, '\0');
  const std::string missing = Win(dir_ + "/missing.txt") + std::string(1, '\0');
  // The choice in the list and the link button decide together. Asking for a link helps just where
  // a file name is chosen: with a picture the request falls back to a normal paste, which is then
  // refused with the same message as without it.
  struct Case {
    const char* name;
    std::vector<std::pair<UINT, std::string>> clipboard;
    // The order counts as well: in the second case the bitmap is put on the clipboard first, yet
    // the file must be listed first.
    std::vector<std::string> offered;
    int pick;   // list entry chosen, -1 none
    bool link;  // "paste link" chosen
    OLE_OBJTYPE type;
    const char* told;
  } cases[] = {
      {"a file's name pasted", {{FileNameFormat(), named}}, {"ファイル"}, 0, false, OT_EMBEDDED, ""},
      {"a file's name linked", {{CF_DIB, "dib"}, {FileNameFormat(), named}}, {"ファイル", "デバイス非依存ビットマップ"},
       0, true, OT_LINK, ""},
      {"a picture", {{CF_DIB, "dib"}}, {"デバイス非依存ビットマップ"}, 0, false, OT_UNKNOWN,
       "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ形式がｻﾎﾟｰﾄされていません"},
      {"a picture asked to link pastes it as a picture", {{CF_DIB, "dib"}}, {"デバイス非依存ビットマップ"}, 0, true,
       OT_UNKNOWN, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ形式がｻﾎﾟｰﾄされていません"},
      {"nothing that can be pasted", {{CF_TEXT, std::string("text", 5)}}, {}, -1, false, OT_UNKNOWN,
       "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ形式が不明です"},
      {"a file that is not there", {{FileNameFormat(), missing}}, {"ファイル"}, 0, false, OT_UNKNOWN,
       "ｱｲﾃﾑの作成に失敗しました"},
  };
  int count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutOnClipboard(c.clipboard);
    script::Reset();
    // Filled by the dialog handler while the command runs and compared afterwards. It stays empty
    // if the dialog never opens, which fails the cases that expect entries.
    std::vector<std::string> offered;
    script::OnDialog("形式を選択して貼り付け", [&](HWND dlg) {
      const int n = int(SendDlgItemMessageA(dlg, COlePasteSpecialDialog::kPasteList, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char text[128] = "";
        SendDlgItemMessageA(dlg, COlePasteSpecialDialog::kPasteList, LB_GETTEXT, WPARAM(i), LPARAM(text));
        offered.push_back(text);
      }
      // Paste is chosen at the start.
      EXPECT_EQ(IsDlgButtonChecked(dlg, COlePasteSpecialDialog::kPasteNormal), UINT(BST_CHECKED));
      // A pick of -1 takes the selection away, for the case whose list is empty.
      SendDlgItemMessageA(dlg, COlePasteSpecialDialog::kPasteList, LB_SETCURSEL, WPARAM(c.pick), 0);
      if (c.link)
        CheckRadioButton(dlg, COlePasteSpecialDialog::kPasteNormal, COlePasteSpecialDialog::kPasteLink,
                         COlePasteSpecialDialog::kPasteLink);
      script::PressButton(dlg, IDOK);
    });
    // Cleared so that the modified flag found after a paste was set by that paste.
    doc_->SetModifiedFlag(FALSE);
    SendMessageA(view_->m_hWnd, WM_COMMAND, ID_EDIT_PASTE_SPECIAL, 0);
    Drain();
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(LastBox(), c.told);
    // When something is said, it must be the last thing shown, under the application's caption and
    // with the exclamation icon.
    if (*c.told) {
      EXPECT_EQ(script::History().back().caption, "Tekuma Plugin");
      EXPECT_EQ(script::History().back().type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
    }
    if (c.type == OT_UNKNOWN) {
      EXPECT_EQ(CLI_CountOleObject(), count);
      continue;
    }
    ++count;
    EXPECT_EQ(CLI_CountOleObject(), count);
    ASSERT_NE(view_->GetSelection(), nullptr);
    EXPECT_EQ(view_->GetSelection()->GetType(), c.type);
    EXPECT_TRUE(doc_->IsModified());
  }
  // The clipboard is shared by the whole process, so it is left empty for the tests that follow.
  PutOnClipboard({});
}

TEST_F(OleItems, PasteSpecialIsOfferedOnlyWhileTheClipboardNamesAFile) {
  // Takes the place of a menu entry in the update call. Because enabled starts as FALSE and most
  // cases expect FALSE, asked is needed to tell a handler that disabled the entry from one that
  // did nothing.
  struct Recorder : CCmdUI {
    void Enable(BOOL on) override { enabled = on, asked = true; }
    BOOL enabled = FALSE;
    bool asked = false;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<UINT, std::string>> clipboard;
    bool open;  // someone else has the clipboard open
    BOOL enabled;
  } cases[] = {
      {"empty", {}, false, FALSE},
      {"a picture alone", {{CF_DIB, "dib"}}, false, FALSE},
      {"a file's name", {{FileNameFormat(), Win(file_) + std::string(1, '\0')}}, false, TRUE},
      {"a file's name on a clipboard held open", {{FileNameFormat(), Win(file_) + std::string(1, '\0')}}, true, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutOnClipboard(c.clipboard);
    if (c.open) {
      // The clipboard can be open for one user at a time. While the test holds it the command
      // cannot look inside, and the entry is expected to be disabled even though a file name is
      // there.
      ASSERT_TRUE(OpenClipboard(nullptr));
    }
    Recorder ui;
    ui.m_nID = ID_EDIT_PASTE_SPECIAL;
    // The same route the framework takes before it shows a menu: the view answers through the
    // CCmdUI it is handed.
    EXPECT_TRUE(view_->OnCmdMsg(ID_EDIT_PASTE_SPECIAL, CN_UPDATE_COMMAND_UI, &ui));
    EXPECT_TRUE(ui.asked);
    EXPECT_EQ(ui.enabled, c.enabled);
    // It must be closed again before the next case, whose PutOnClipboard asserts that it can open
    // it.
    if (c.open) CloseClipboard();
  }
  PutOnClipboard({});
}

TEST_F(OleItems, TheRightPressMenuOfAnItemDeletesItAndRunsItsVerbs) {
  // An item that notes the verbs it is asked to run.
  struct Noting : CTkmdCntrItem {
    using CTkmdCntrItem::CTkmdCntrItem;
    // Notes the call and runs nothing, so the test sees exactly which verb number and which view
    // the menu passes on. No server is needed for that.
    BOOL DoVerb(LONG verb, CView* view, LPMSG) override {
      verbs.push_back(verb);
      views.push_back(view);
      return FALSE;
    }
    std::vector<LONG> verbs;
    std::vector<CView*> views;
  };
  const std::string bmp = Bitmap(0, 0, 255);
  // Made on the document, which lists it among its client items. The test does not delete it: the
  // menu's delete at the end does, and the pointer is not used after that.
  Noting* item = new Noting(doc_);
  ASSERT_TRUE(item->CreateFromBytes(bmp.data(), bmp.size(), "ビットマップ"));
  CPoint at(200, 150);
  item->Place(view_, &at);
  // A rectangle of 40 by 40 around (200, 150), so the right presses below land on the item.
  item->SetDeviceRect(view_, CRect(180, 130, 220, 170));
  struct Entry {
    UINT id;
    std::string text;
    std::vector<std::pair<UINT, std::string>> sub;
  };
  std::vector<Entry> menu;
  // Answers the next popup menu with one chosen command and copies the menu's contents on the way.
  // The copy is needed because the menu is gone once the press has returned.
  auto rightPress = [&](UINT choose) {
    script::OnPopupMenu("", [&menu, choose](HMENU m) {
      menu.clear();
      for (int i = 0; i < GetMenuItemCount(m); ++i) {
        char text[128] = "";
        GetMenuStringA(m, UINT(i), text, sizeof text, MF_BYPOSITION);
        // GetMenuItemID gives 0 for a separator and no usable id for an entry that opens a
        // submenu, so the third entry is checked by its text.
        Entry e{GetMenuItemID(m, i), text, {}};
        if (HMENU sub = GetSubMenu(m, i))
          for (int k = 0; k < GetMenuItemCount(sub); ++k) {
            char verb[128] = "";
            GetMenuStringA(sub, UINT(k), verb, sizeof verb, MF_BYPOSITION);
            e.sub.push_back({GetMenuItemID(sub, k), verb});
          }
        menu.push_back(e);
      }
      return choose;
    });
    // The press selects the item under the pointer, and press and release are sent as a pair as a
    // real click would be.
    SendMessageA(view_->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(200, 150));
    SendMessageA(view_->m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(200, 150));
    Drain();
  };
  // The second verb.
  rightPress(ID_OLE_VERB_FIRST + 1);
  // The delete, a separator and the submenu of verbs. The type's name appears in the delete entry.
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[0].id, 219u);
  EXPECT_EQ(menu[0].text, "ビットマップ ｵﾌﾞｼﾞｪｸﾄの削除");
  EXPECT_EQ(menu[1].id, 0u);  // the separator
  EXPECT_EQ(menu[2].text, "ｵﾌﾞｼﾞｪｸﾄ");
  EXPECT_EQ(menu[2].sub, (std::vector<std::pair<UINT, std::string>>{{ID_OLE_VERB_FIRST, "編集(&E)"},
                                                                     {ID_OLE_VERB_FIRST + 1, "開く(&O)"}}));
  // The verb number is the command id minus ID_OLE_VERB_FIRST: the second entry gives 1, the first
  // gives 0.
  EXPECT_EQ(item->verbs, std::vector<LONG>{1});
  EXPECT_EQ(item->views, std::vector<CView*>{view_});
  // The first: the primary verb.
  rightPress(ID_OLE_VERB_FIRST);
  EXPECT_EQ(item->verbs, (std::vector<LONG>{1, 0}));
  // The delete.
  rightPress(219);
  // The delete takes the item from the document and from the view's selection, so the view does
  // not keep a pointer to it.
  EXPECT_EQ(CLI_CountOleObject(), 0);
  EXPECT_EQ(view_->GetSelection(), nullptr);
}

TEST_F(OleItems, TrackerStyleAndPrintRectangleFollowTheItem) {
  ASSERT_EQ(Insert(200, 150, 60, 40), 1);
  CTkmdCntrItem* item = Item(1);
  // The styles add up from separate conditions: a selected item gets the handles, a link a dotted
  // border instead of a solid one, and an open or active item the hatching.
  struct Case {
    const char* name;
    OLE_OBJTYPE type;
    UINT state;
    int selected;
    UINT style;
  } cases[] = {
      {"embedded, loaded, selected", OT_EMBEDDED, COleClientItem::loadedState, 1,
       CRectTracker::resizeInside | CRectTracker::solidLine},
      {"linked", OT_LINK, COleClientItem::loadedState, 0, CRectTracker::dottedLine},
      {"open", OT_EMBEDDED, COleClientItem::openState, 0, CRectTracker::solidLine | CRectTracker::hatchInside},
      {"in place with its interface", OT_EMBEDDED, COleClientItem::activeUIState, 1,
       CRectTracker::resizeInside | CRectTracker::solidLine | CRectTracker::hatchInside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes the same item anew with the type of the case. Its place in the drawing stays, so the
    // tracker's rectangle is the same in each case.
    item->CreateFromBytes("x", 1, "パッケージ", c.type);
    // No server runs here, so the state it would bring about is set by hand.
    item->SetItemState(c.state);
    CRectTracker t;
    item->SetupTracker(view_, &t, c.selected);
    EXPECT_EQ(t.m_nStyle, c.style);
    EXPECT_EQ(t.m_sizeMin.cx, 16);
    // From the insert: 200 - 30 = 170 for the left edge and 150 + 20 = 170 for the bottom.
    EXPECT_EQ(t.m_rect.left, 170);
    EXPECT_EQ(t.m_rect.bottom, 170);
  }
  // Printing: the same place, the height downwards negative.
  ASSERT_EQ(CLI_SetCurProject(static_cast<LONG>(view_->m_windowId)), 0);
  CRect out;
  item->GetOutputRect(&out);
  EXPECT_EQ(out.left, 170);
  // The width keeps its sign while the height of 40 turns negative, so code that uses this
  // rectangle must not take the height for a plain size.
  EXPECT_EQ(out.Height(), -40);
  // Clearing the selections closes the open one.
  EXPECT_EQ(CLI_SelectOleObject(1), 1);
  item->SetItemState(COleClientItem::openState);
  // Answers 1 when there was something to clear and 0 when there was not, as the second call
  // shows.
  EXPECT_EQ(doc_->ClearItemSelections(), 1);
  EXPECT_EQ(item->GetItemState(), COleClientItem::loadedState);
  EXPECT_EQ(doc_->ClearItemSelections(), 0);
}

TEST_F(OleItems, ALeftPressDragsTheItemAndARightPressOnlySelects) {
  ASSERT_EQ(Insert(200, 150, 60, 40), 1);
  RECT before = Rect();
  // Cleared so that the selection found below can only come from the right press.
  CLI_ResetSelectItem();
  SendMessageA(view_->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(200, 150));
  SendMessageA(view_->m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(200, 150));
  EXPECT_EQ(CLI_GetSelectedOleObject(), 1);
  RECT same = Rect();
  EXPECT_EQ(std::memcmp(&before, &same, sizeof before), 0);
  // The drag: a press in the middle, a move of (30, -20), the release.
  PostMessageA(view_->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(215, 140));
  PostMessageA(view_->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(230, 130));
  SendMessageA(view_->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 150));
  Drain();
  RECT after = Rect();
  // The shift is the release point minus the press point: 230 - 200 = 30 and 130 - 150 = -20. The
  // point on the way, (215, 140), leaves no trace in the result.
  EXPECT_EQ(after.left, before.left + 30);
  EXPECT_EQ(after.top, before.top - 20);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_TRUE(doc_->IsModified());
}

TEST_F(OleItems, TheViewDrawsTheItemsPicture) {
  std::string bmp = dir_ + "/green.bmp";
  shelltest::WriteText(bmp, Bitmap(0, 200, 0));
  ASSERT_EQ(Insert(100, 60, 40, 20, bmp), 1);
  ASSERT_EQ(Insert(300, 60, 40, 20), 2);
  HDC screen = GetDC(view_->m_hWnd);
  HDC mem = CreateCompatibleDC(screen);
  // Made from the screen's device context. A bitmap made from a fresh memory context would be
  // monochrome and the colours could not be checked.
  HBITMAP canvas = CreateCompatibleBitmap(screen, 400, 300);
  HGDIOBJ old = SelectObject(mem, canvas);
  RECT all{0, 0, 400, 300};
  // Black is the sign for not drawn, as neither item paints black at the places read below.
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  CDC dc(mem);
  view_->DrawItems(&dc, false);
  EXPECT_EQ(GetPixel(mem, 100, 60), RGB(0, 200, 0));      // the bitmap
  // The note has no picture of its own and is drawn as a white box. Its rectangle runs from y 50
  // to 70, so the pixel at 55 lies inside, clear of the frame.
  EXPECT_EQ(GetPixel(mem, 300, 55), RGB(255, 255, 255));  // the framed box
  EXPECT_EQ(GetPixel(mem, 10, 10), RGB(0, 0, 0));
  // A hidden layer is not drawn.
  ASSERT_EQ(CLI_SetCurProject(static_cast<LONG>(view_->m_windowId)), 0);
  CAD_LayerRec layer;
  ASSERT_GE(CurWindow->GetLayer(&layer, Item(1)->m_layer), 0);
  layer.Mode = CAD_LAYER_HIDDEN;
  ASSERT_GE(CurWindow->SetLayer(&layer, Item(1)->m_layer), 0);
  // Painted black again, since the picture of the first pass would otherwise still be there and
  // hide the difference.
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  view_->DrawItems(&dc, false);
  EXPECT_EQ(GetPixel(mem, 100, 60), RGB(0, 0, 0));
  // The canvas has to be taken out of the context before it can be deleted, and the context goes
  // before the screen's one is released.
  SelectObject(mem, old);
  DeleteObject(canvas);
  DeleteDC(mem);
  ReleaseDC(view_->m_hWnd, screen);
}

TEST_F(OleItems, EndingInPlaceEditingFollowsTheObjectsSizeOnlyWhenAsked) {
  std::string bmp = dir_ + "/red.bmp";
  shelltest::WriteText(bmp, Bitmap(255, 0, 0));
  ASSERT_EQ(Insert(200, 150, 0, 0, bmp), 1);
  CTkmdCntrItem* item = Item(1);
  CMainFrame* frame = Frame();
  ASSERT_NE(frame, nullptr);
  // The bar must be visible at the start, or its hiding on activation would prove nothing.
  frame->ShowControlBar(&frame->m_mainBar, TRUE, FALSE);
  ASSERT_TRUE(frame->m_mainBar.IsBarVisible());
  // Kept because the loop doubles the extent; each round puts it back before measuring the width.
  const SIZE natural = item->m_extent;
  for (int autoResize : {0, 1}) {
    SCOPED_TRACE(autoResize);
    // A global switch, read when the editing ends. With 0 the place in the drawing keeps its width
    // although the object grew, with 1 the width doubles with the extent.
    APP_OleAutoResize = autoResize;
    item->m_extent = natural;
    item->UpdateExtent(view_);
    double width = item->m_width;
    item->SetItemState(COleClientItem::activeUIState);
    // Entering in-place editing hides the frame's own tool bar to make room for the server's, and
    // leaving it must bring the bar back in both rounds.
    item->OnActivateUI();
    EXPECT_FALSE(frame->m_mainBar.IsBarVisible());
    item->m_extent.cx = natural.cx * 2;  // the server changed the object's size
    item->OnDeactivateUI(FALSE);
    EXPECT_TRUE(frame->m_mainBar.IsBarVisible());
    EXPECT_DOUBLE_EQ(item->m_width, autoResize ? width * 2 : width);
  }
  EXPECT_EQ(APP_SavedOleMenu(), frame->GetMenu());
  // Put back to 1 for the tests that run later in the same process.
  APP_OleAutoResize = 1;
}

TEST_F(OleItems, SavedAndReopenedItemsContinueAboveTheHighestId) {
  ASSERT_EQ(Insert(200, 150, 60, 40), 1);
  ASSERT_EQ(Insert(100, 100, 30, 30), 2);
  // Ids with a gap, set by hand. If the next id came from the count it would be 3 after reopening;
  // from the highest id it is 8.
  Item(1)->m_objectId = 3;
  Item(2)->m_objectId = 7;
  std::vector<double> place = {Item(3)->m_x, Item(3)->m_y, Item(3)->m_width, Item(3)->m_height};
  // The project and its compound file.
  std::string kmd = Win(dir_ + "/p.KMD"), kmc = Win(dir_ + "/p.KMC");
  // The project file has to be on disk and known as the project path before the document is saved,
  // because the compound file packs it together with the items.
  ASSERT_EQ(QPR_SaveProject(kmd.c_str()), 0);
  doc_->SetProjectPath(kmd.c_str());
  ASSERT_EQ(doc_->OnSaveDocument(kmc.c_str()), TRUE);
  // A fresh document opens it, as the open command does.
  doc_->DeleteItems();
  // Set to 0 so that the 7 found after opening was read from the file and is not left over.
  doc_->m_lastItemId = 0;
  ASSERT_EQ(CLI_SetCurProject(static_cast<LONG>(view_->m_windowId)), 0);
  CurFile->SetFileName(kmc.c_str());
  ASSERT_EQ(doc_->OnOpenDocument(kmc.c_str()), TRUE);
  // Filled when the items could not be read, so the text explains a failure here.
  EXPECT_TRUE(doc_->m_itemProblem.empty()) << doc_->m_itemProblem;
  ASSERT_EQ(CLI_CountOleObject(), 2);
  ASSERT_NE(Item(3), nullptr);
  ASSERT_NE(Item(7), nullptr);
  // Compared exactly: the four values are stored as doubles and go through the file without
  // rounding.
  EXPECT_EQ(std::vector<double>({Item(3)->m_x, Item(3)->m_y, Item(3)->m_width, Item(3)->m_height}), place);
  EXPECT_STREQ(CLI_GetOleObjectUserType(7), "パッケージ");
  EXPECT_EQ(doc_->m_lastItemId, 7);
  EXPECT_EQ(Insert(50, 50, 20, 20), 8);
}

// Reading the items and reading the drawing fail separately. A bad item record costs the items of
// the file, not the drawing, and the user is told.
TEST_F(OleItems, ADamagedItemRecordIsSaidAndTheProjectStillOpens) {
  ASSERT_EQ(Insert(200, 150, 60, 40), 1);
  std::string kmd = Win(dir_ + "/p.KMD"), kmc = Win(dir_ + "/p.KMC"), bad = Win(dir_ + "/bad.KMC");
  ASSERT_EQ(QPR_SaveProject(kmd.c_str()), 0);
  doc_->SetProjectPath(kmd.c_str());
  ASSERT_EQ(doc_->OnSaveDocument(kmc.c_str()), TRUE);
  // The stream with its last item's object id set to 0.
  std::vector<uint8_t> bytes;
  {
    // The block closes the source storage before the changed copy is written and opened.
    auto in = ole::OpenStorageFile(kmc.c_str());
    ASSERT_NE(in, nullptr);
    auto s = in->OpenStream("Contents");
    ASSERT_NE(s, nullptr);
    bytes.resize(s->Size());
    ASSERT_EQ(s->Read(bytes.data(), bytes.size()), bytes.size());
  }
  // Counted from the end, as the last item is the last thing in the stream: after its id come four
  // values of 8 bytes and one of 4. That puts the id at the size minus 40, so at 960 in a stream
  // of 1000 bytes. This has to change together with the stored form of an item.
  const size_t idAt = bytes.size() - 4 - 4 * 8 - 4;
  std::memset(&bytes[idAt], 0, 4);
  {
    auto out = ole::CreateStorageFile(bad.c_str());
    auto s = out->CreateStream("Contents");
    ASSERT_TRUE(s->Write(bytes.data(), bytes.size()));
    ASSERT_TRUE(s->Close());
    // The stream is closed and released before the storage is committed, which makes the contents
    // final.
    s.reset();
    ASSERT_TRUE(out->Commit());
  }
  ASSERT_EQ(CLI_SetCurProject(static_cast<LONG>(view_->m_windowId)), 0);
  CurFile->SetFileName(bad.c_str());
  script::Reset();
  // The open still succeeds, since the drawing itself was read.
  EXPECT_EQ(doc_->OnOpenDocument(bad.c_str()), TRUE);
  EXPECT_NE(doc_->m_itemProblem.find("object id 0"), std::string::npos) << doc_->m_itemProblem;
  // Said in Japanese, with the file: the note above is the developer's.
  bool said = false;
  // The whole history is searched, because the open may show other things as well. The path is
  // expected in its native form although the file was opened under its Windows one.
  for (const script::Shown& s : script::History())
    said = said || s.text == "埋め込みオブジェクトを読み込めません。\n" + dir_ +
                                 "/bad.KMC\n埋め込みオブジェクトのデータが壊れています。図面だけを読み込みました。";
  EXPECT_TRUE(said) << (script::History().empty() ? "" : script::History().back().text);
  // The items the document had stay.
  EXPECT_EQ(CLI_CountOleObject(), 1);
}

// A compound file that cannot be read, opened over a project with an
// item: the project keeps its item, the very one, with its place and the
// highest id given out. One file unpacks and holds items but no project
// that reads: its items were in the document when the read failed.
TEST_F(OleItems, AnUnreadableCompoundFileOpenedOverAProjectKeepsItsItems) {
  ASSERT_EQ(Insert(200, 150, 60, 40), 1);
  ASSERT_EQ(Insert(100, 100, 30, 30), 2);
  // Kept to show that the very same project is current after each failed open, not one loaded
  // again.
  CAD_FileData* shown = CurFile;
  shown->SetEditFlag(1);
  const std::string cut = dir_ + "/cut.kmc", photo = dir_ + "/photo.kmc", junk = dir_ + "/junk.kmc";
  {
    std::string kmd = Win(dir_ + "/p.KMD"), kmc = Win(dir_ + "/whole.KMC");
    ASSERT_EQ(QPR_SaveProject(kmd.c_str()), 0);
    doc_->SetProjectPath(kmd.c_str());
    ASSERT_EQ(doc_->OnSaveDocument(kmc.c_str()), TRUE);
    const std::string bytes = shelltest::ReadText(dir_ + "/whole.KMC");
    // Half a file still begins like a compound file, so the failure comes from the missing rest
    // and not from the first bytes.
    shelltest::WriteText(cut, bytes.substr(0, bytes.size() / 2));
    // Packed whole, with the items (the second under a higher id), around
    // a project file that is none.
    shelltest::WriteText(dir_ + "/junk.KMD", "no project at all, but packed as one");
    // The id of 9 goes into the junk file and is higher than the one the open document has given
    // out. If a failed open took over the file's ids, the last insert would give 10.
    Item(2)->m_objectId = 9;
    doc_->SetProjectPath(Win(dir_ + "/junk.KMD").c_str());
    ASSERT_EQ(doc_->OnSaveDocument(Win(junk).c_str()), TRUE);
  }
  // Back to one item, so an item that slipped in from a bad file shows in the count.
  ASSERT_EQ(CLI_DeleteOleObject(9), 1);
  shelltest::WriteText(photo, "\xFF\xD8\xFF\xE0 a picture named as a project");
  // A path that is in none of the files, so finding it afterwards shows that the failed open did
  // not replace it.
  doc_->SetProjectPath("C:\\kept\\project.KMD");
  CTkmdCntrItem* item = Item(1);
  ASSERT_NE(item, nullptr);
  const std::vector<double> place = {item->m_x, item->m_y, item->m_width, item->m_height};
  const long lastId = doc_->m_lastItemId;
  // Three ways to fail: no compound file at all, one cut short, and one that unpacks but holds no
  // project. They run one after the other on the same document, so damage done by one would also
  // show in the next.
  for (const std::string& bad : {photo, cut, junk}) {
    SCOPED_TRACE(bad);
    script::Reset();
    script::OnMessageBox("", IDNO, false);
    EXPECT_EQ(APP_OpenFilePath(Win(bad).c_str()), -1);
    ASSERT_EQ(CLI_SetCurProject(static_cast<LONG>(view_->m_windowId)), 0);
    EXPECT_EQ(CurFile, shown);
    EXPECT_EQ(CLI_CountOleObject(), 1);
    ASSERT_EQ(doc_->ClientItems().size(), 1u);
    // The same pointer is asked for. An equal copy made from a backup would not do, as others may
    // hold the item.
    EXPECT_EQ(Item(1), item) << "the item is not the one the project had";
    EXPECT_EQ(item->GetDocument(), doc_);
    EXPECT_EQ(std::vector<double>({item->m_x, item->m_y, item->m_width, item->m_height}), place);
    EXPECT_EQ(doc_->m_lastItemId, lastId) << "the failed file's ids count as given out";
    EXPECT_STREQ(doc_->GetProjectPath(), "C:\\kept\\project.KMD");
    // And the file is named with why.
    bool said = false;
    // The comparison with position 0 means the text starts with this message; what follows it is
    // left open.
    for (const script::Shown& s : script::History())
      said = said || s.text.rfind("読み込めません。\n" + bad + "\nプロジェクトファイルではないか、壊れています。", 0) == 0;
    EXPECT_TRUE(said);
  }
  // The id goes on from the value before the failed opens.
  EXPECT_EQ(Insert(50, 50, 20, 20), static_cast<int>(lastId) + 1);
}

// A compound file that reads, opened over a project with an item: its own
// items take the place of the old ones, which go.
TEST_F(OleItems, AReadableCompoundFileOpenedOverAProjectBringsItsOwnItems) {
  ASSERT_EQ(Insert(100, 100, 30, 30), 1);
  ASSERT_EQ(Insert(120, 80, 20, 20), 2);
  // Set by hand so that these ids belong to the file alone; the document's own counter stays at 2
  // and gives the next item the id 3.
  Item(1)->m_objectId = 5;
  Item(2)->m_objectId = 7;
  const std::string kmc = Win(dir_ + "/other.KMC");
  {
    std::string kmd = Win(dir_ + "/other.KMD");
    ASSERT_EQ(QPR_SaveProject(kmd.c_str()), 0);
    doc_->SetProjectPath(kmd.c_str());
    ASSERT_EQ(doc_->OnSaveDocument(kmc.c_str()), TRUE);
  }
  const std::vector<double> place = {Item(7)->m_x, Item(7)->m_y, Item(7)->m_width, Item(7)->m_height};
  // Both go, so the items 5 and 7 found later can only have come from the file.
  ASSERT_EQ(CLI_DeleteOleObject(5), 1);
  ASSERT_EQ(CLI_DeleteOleObject(7), 1);
  // The project shown has an item of its own.
  ASSERT_EQ(Insert(200, 150, 60, 40), 3);
  ASSERT_EQ(CLI_SetCurProject(static_cast<LONG>(view_->m_windowId)), 0);
  const LONG before = CurFile->GetFileId();
  // Both marks of a change are cleared, so the open has no reason to ask about saving the old
  // project. The last loop checks that nothing was said at all.
  CurFile->SetEditFlag(0);
  doc_->SetModifiedFlag(FALSE);
  script::Reset();
  ASSERT_EQ(APP_OpenFilePath(kmc.c_str()), 0);
  ASSERT_EQ(CLI_SetCurProject(static_cast<LONG>(view_->m_windowId)), 0);
  EXPECT_NE(CurFile->GetFileId(), before);
  // The old project is closed and not merely hidden behind the new one.
  EXPECT_EQ(FileWindowList.FindFile(before), nullptr) << "the project given up is still open";
  ASSERT_EQ(CLI_CountOleObject(), 2);
  EXPECT_EQ(Item(3), nullptr) << "the old project's item stayed";
  ASSERT_NE(Item(5), nullptr);
  ASSERT_NE(Item(7), nullptr);
  EXPECT_EQ(std::vector<double>({Item(7)->m_x, Item(7)->m_y, Item(7)->m_width, Item(7)->m_height}), place);
  // The counter is the file's highest id, 7, and no longer the 3 of the project that was replaced.
  EXPECT_EQ(Insert(50, 50, 20, 20), 8);
  for (const script::Shown& s : script::History()) ADD_FAILURE() << "said: " << s.text;
}

TEST_F(OleItems, TheServerItemDrawsTheProjectAtItsFixedExtent) {
  // The caller owns the server item, hence the unique_ptr.
  std::unique_ptr<COleServerItem> server(doc_->OnGetEmbeddedItem());
  CSize size;
  EXPECT_TRUE(server->OnGetExtent(DVASPECT_CONTENT, size));
  // The extent is in hundredths of a millimetre, so 3000 is 30 mm on either side, whatever the
  // drawing holds. Just the content aspect has one.
  EXPECT_EQ(size.cx, 3000);
  EXPECT_EQ(size.cy, 3000);
  EXPECT_FALSE(server->OnGetExtent(DVASPECT_ICON, size));
  HDC screen = GetDC(view_->m_hWnd);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 200, 200);
  HGDIOBJ old = SelectObject(mem, canvas);
  CDC dc(mem);
  EXPECT_TRUE(server->OnDraw(&dc, size));
  // The drawing is made in the units of the extent, and the anisotropic mode lets the container
  // stretch it to the rectangle it has.
  SIZE ext{};
  GetWindowExtEx(mem, &ext);
  EXPECT_EQ(ext.cx, 3000);
  EXPECT_EQ(GetMapMode(mem), MM_ANISOTROPIC);
  // A document without a view draws nothing.
  CTkmdDoc lone;
  CTkmdSrvrItem loneItem(&lone);
  EXPECT_FALSE(loneItem.OnDraw(&dc, size));
  SelectObject(mem, old);
  DeleteObject(canvas);
  DeleteDC(mem);
  ReleaseDC(view_->m_hWnd, screen);
}

TEST_F(OleItems, TheInPlaceFrameDocksItsToolBarAtTheTop) {
  // Frames delete themselves when their window goes.
  CFrameWnd* container = new CFrameWnd;
  ASSERT_TRUE(container->CreateEx(0, nullptr, "container", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
  CInPlaceFrame* frame = new CInPlaceFrame;
  ASSERT_TRUE(frame->CreateEx(0, nullptr, "in place", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
  ASSERT_NE(frame->m_wndResizeBar.m_hWnd, nullptr);
  EXPECT_EQ(GetDlgCtrlID(frame->m_wndResizeBar.m_hWnd), static_cast<int>(AFX_IDW_RESIZE_BAR));
  // The frame takes drops as soon as it is created, before it has any tool bar.
  EXPECT_EQ(frame->m_dropTarget.m_hWnd, frame->m_hWnd);
  ASSERT_TRUE(frame->OnCreateControlBars(container, container));
  CToolBar& bar = frame->m_wndToolBar;
  // Tool-bar resource 4: cut, copy, paste, a separator, about; each button
  // with a picture of its own.
  ASSERT_EQ(bar.GetCount(), 5);
  // The 0 stands for the separator, which has no command.
  const int ids[5] = {57635, 57634, 57637, 0, 57664};
  std::vector<int> pictures;
  for (int i = 0; i < 5; ++i) {
    TBBUTTON b{};
    ASSERT_TRUE(bar.Ctl(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b)));
    EXPECT_EQ(b.idCommand, ids[i]);
    EXPECT_EQ((b.fsStyle & TBSTYLE_SEP) != 0, ids[i] == 0);
    // The separator is left out and takes no picture number either, so the button after it has
    // picture 3 and not 4.
    if (ids[i]) pictures.push_back(b.iBitmap);
  }
  EXPECT_EQ(pictures, std::vector<int>({0, 1, 2, 3}));
  // A resource that is not there adds nothing.
  EXPECT_FALSE(bar.LoadToolBar(9999));
  // The failed load must leave the buttons already there alone.
  EXPECT_EQ(bar.GetCount(), 5);
  EXPECT_EQ(bar.m_dockSide, CBRS_ALIGN_TOP);
  EXPECT_TRUE(bar.GetBarStyle() & CBRS_TOOLTIPS);
  // The bar is a member of the in-place frame, but its window is a child of the container's frame,
  // where it is docked.
  EXPECT_EQ(GetParent(bar.m_hWnd), container->m_hWnd);
  // The bar leaves the container's list first and is destroyed before the frame, since the frame
  // object holds it and goes with its own window.
  container->RemoveControlBar(&bar);
  bar.DestroyWindow();
  frame->DestroyWindow();
  container->DestroyWindow();
}

// Red pixels of a 24-bit .bmp file (-1 when it is no such file).
int RedInBmp(const std::string& path) {
  std::string b = shelltest::ReadText(path);
  // 54 bytes are the two headers, so the fixed offsets read below lie inside the string.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return -1;
  // Lowest byte first. The step through uint8_t keeps a byte above 127 from being extended with
  // its sign.
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
  };
  const uint32_t bits = u32(10), w = u32(18), h = u32(22) & 0x7fffffff;
  // Rows are filled up to a multiple of four bytes: a width of 5 needs 15 bytes and takes (15 + 3)
  // / 4 * 4 = 16.
  const size_t row = (w * 3 + 3) / 4 * 4;
  int red = 0;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      size_t at = bits + y * row + x * 3;
      // The third byte of a pixel is the red one. The thresholds leave room for colours changed a
      // little by scaling, and the check against the size keeps a short file from being read past
      // its end.
      if (at + 2 < b.size() && uint8_t(b[at + 2]) > 200 && uint8_t(b[at + 1]) < 60 && uint8_t(b[at]) < 60) ++red;
    }
  return red;
}

CLI_LayerStruct NamedLayer(const char* name) {
  // Starts from all zeros, so the fields not named here are 0, and a name too long for its field
  // is cut.
  CLI_LayerStruct l{};
  std::snprintf(l.Name, sizeof l.Name, "%s", name);
  l.Mode = 2;
  l.Scale = 100;
  return l;
}

// An item refers to its layer by index, so taking out a layer's record has to shift the items of
// the layers behind it. Taking a layer out of one plan while another still has it must not shift
// anything.
TEST_F(OleItems, DeletingALayerDeletesItsItemsAndMovesThoseOfLaterLayersDown) {
  // Layers A (the first), B, C and D; C is shared with a second plan.
  const short plan = CLI_GetCurPlan();
  for (const char* name : {"B", "C", "D"}) {
    CLI_LayerStruct l = NamedLayer(name);
    ASSERT_GE(CLI_InsertLayer(plan, &l), 0);
  }
  CLI_PlanStruct second{};
  std::snprintf(second.Name, sizeof second.Name, "%s", "2F");
  const short plan2 = CLI_InsertPlan(&second, -1);
  CLI_LayerStruct c = NamedLayer("C");
  // Puts the existing C into the second plan as well. The count of 4 that follows shows that the
  // shared layer has one record and not two.
  ASSERT_GT(CLI_CommonLayer(plan2, plan, &c), 0);
  ASSERT_EQ(CLI_SetCurProject(static_cast<LONG>(view_->m_windowId)), 0);
  ASSERT_EQ(CurFile->CountLayer(), 4);
  // One item on each layer: item n on layer n - 1; B's item selected.
  for (int i = 0; i < 4; ++i) {
    // The items sit side by side, at x 60, 120, 180 and 240. Their layer is then set by hand, as
    // an insert uses the drawing layer.
    ASSERT_EQ(Insert(60 + 60 * i, 100, 40, 30), i + 1);
    Item(i + 1)->m_layer = i;
  }
  ASSERT_EQ(CLI_SelectOleObject(2), 1);
  // The layer of each item by id, with -1 for one that is gone, so one comparison shows both
  // deletes and shifts.
  auto layers = [&] {
    std::vector<int> out;
    for (int id = 1; id <= 4; ++id) out.push_back(Item(id) ? Item(id)->m_layer : -1);
    return out;
  };
  // A position the plan does not have deletes nothing.
  EXPECT_EQ(CLI_DeleteLayer(plan, 9), -1);
  EXPECT_EQ(layers(), std::vector<int>({0, 1, 2, 3}));
  // B is only in this plan: its record goes, C and D move down.
  ASSERT_EQ(CLI_DeleteLayer(plan, 1), 0);
  // Item 2 goes with B. Item 3 moves from 2 to 1 and item 4 from 3 to 2.
  EXPECT_EQ(layers(), std::vector<int>({0, -1, 1, 2}));
  // The selected item was the one on B, so the selection has to go with it.
  EXPECT_EQ(CLI_GetSelectedOleObject(), 0);
  EXPECT_EQ(CLI_CountOleObject(), 3);
  // C leaves this plan but stays for the second one: its item goes, D's
  // item keeps its index, which is still D's.
  ASSERT_EQ(CurFile->CountLayer(), 3);
  // Position 1 of the plan is C now. The file still counts 3 layers afterwards, since the record
  // stays for the second plan.
  ASSERT_EQ(CLI_DeleteLayer(plan, 1), 0);
  EXPECT_EQ(CurFile->CountLayer(), 3);
  EXPECT_EQ(layers(), std::vector<int>({0, -1, -1, 2}));
  CAD_LayerRec d{};
  ASSERT_GE(CurFile->GetLayerAt(&d, 2), 0);
  EXPECT_STREQ(d.Name, "D");
  // Deleting the second plan takes its layers, C among them.
  ASSERT_EQ(CLI_DeletePlan(plan2), 0);
  // Now no plan holds C any more, so its record goes and D moves from 2 to 1, and its item with
  // it.
  EXPECT_EQ(layers(), std::vector<int>({0, -1, -1, 1}));
}

TEST_F(OleItems, ClosingTheProjectTakesItsItemsFromTheDocument) {
  ASSERT_EQ(Insert(200, 150, 60, 40), 1);
  ASSERT_EQ(Insert(100, 100, 30, 30), 2);
  ASSERT_EQ(CLI_SelectOleObject(2), 1);
  // With both marks of a change cleared, closing has nothing to ask about.
  CurFile->SetEditFlag(0);
  doc_->SetModifiedFlag(FALSE);
  script::Reset();
  ASSERT_EQ(APP_CloseProject(105), 0);
  // The document outlives its project here, so the items have to be taken out of it; they and the
  // selection would otherwise turn up in the next project.
  EXPECT_TRUE(doc_->ClientItems().empty());
  EXPECT_EQ(CLI_CountOleObject(), 0);
  EXPECT_EQ(CLI_GetSelectedOleObject(), 0);
}

TEST_F(OleItems, TheThumbnailShowsTheItems) {
  std::string bmp = dir_ + "/red.bmp";
  shelltest::WriteText(bmp, Bitmap(255, 0, 0));
  const std::string thumb = dir_ + "/thumb.bmp";
  // The picture without an item comes first, and its count of 0 shows that the red found later is
  // the item's.
  ASSERT_EQ(CAD_SaveThumbnail(Win(thumb).c_str()), 0);
  EXPECT_EQ(RedInBmp(thumb), 0);
  // A red item in the middle of the view: red at the thumbnail's scale, in
  // its middle.
  ASSERT_EQ(Insert(200, 150, 120, 80, bmp), 1);
  ASSERT_EQ(CLI_SetCurProject(static_cast<LONG>(view_->m_windowId)), 0);
  ASSERT_EQ(CAD_SaveThumbnail(Win(thumb).c_str()), 0);
  // The item covers 120 by 80 pixels of the view. The bound is low because the thumbnail is
  // smaller and its edges may blend.
  EXPECT_GT(RedInBmp(thumb), 100);
  // The view's own size comes back with its next paint; the item's place
  // in the drawing is what it was.
  RECT r = Rect();
  EXPECT_EQ(r.right - r.left, 120);
}

TEST_F(OleItems, AServerPictureShowsTheProjectWithItsFirstItem) {
  std::string bmp = dir_ + "/red.bmp";
  shelltest::WriteText(bmp, Bitmap(255, 0, 0));
  ASSERT_EQ(Insert(200, 150, 120, 80, bmp), 1);
  std::unique_ptr<COleServerItem> server(doc_->OnGetEmbeddedItem());
  HDC screen = GetDC(view_->m_hWnd);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 200, 200);
  HGDIOBJ old = SelectObject(mem, canvas);
  CDC dc(mem);
  CSize size;
  ASSERT_TRUE(server->OnDraw(&dc, size));
  // OnDraw leaves the context in its own units. GetPixel has to count in pixels of the canvas, so
  // the mode is set back first.
  SetMapMode(mem, MM_TEXT);
  int red = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      COLORREF c = GetPixel(mem, x, y);
      if (GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60) ++red;
    }
  EXPECT_GT(red, 50);
  // The view keeps its own size for its own picture.
  RECT client;
  GetClientRect(view_->m_hWnd, &client);
  ASSERT_EQ(CLI_SetCurProject(static_cast<LONG>(view_->m_windowId)), 0);
  // The picture was drawn for a canvas of 200 pixels. If that size stayed in the window, its
  // conversions between screen and drawing would be wrong until the next paint.
  EXPECT_EQ(CurWindow->m_clientWidth, client.right);
  SelectObject(mem, old);
  DeleteObject(canvas);
  DeleteDC(mem);
  ReleaseDC(view_->m_hWnd, screen);
}

TEST_F(OleItems, AnAutoSavedCopyBringsTheItemsBackWhenRecovered) {
  ASSERT_EQ(Insert(200, 150, 60, 40), 1);
  ASSERT_EQ(Insert(100, 100, 30, 30), 2);
  // Raised by hand, so the highest id of 5 differs from the number of items and must come from the
  // copy.
  Item(2)->m_objectId = 5;
  std::vector<double> place = {Item(1)->m_x, Item(1)->m_y, Item(1)->m_width, Item(1)->m_height};
  ASSERT_EQ(CLI_SetCurProject(static_cast<LONG>(view_->m_windowId)), 0);
  const LONG fileId = CurFile->GetFileId();
  ASSERT_EQ(CurFile->GetEditFlag(), 1);
  ASSERT_EQ(APP_SaveAll(8), 0);
  ASSERT_GE(APP_FindRecoveryEntry(fileId), 0);
  // Copied into a string of its own, because the entry may go when the project is closed.
  const std::string copy = APP_RecoveryEntries()[size_t(APP_FindRecoveryEntry(fileId))].CopyPath;
  ASSERT_FALSE(copy.empty());
  // The auto-save is no save of the user's.
  EXPECT_EQ(CurFile->GetEditFlag(), 1);
  EXPECT_EQ(CLI_CountOleObject(), 2);
  // After the crash: the copy left behind (closing the project deletes
  // its own), the project gone, the copy opened by the recovery.
  const std::string left = winpath::LinuxOf(copy.c_str()), kept = left.substr(0, left.rfind('/')) + "/KDTLEFT.KMC";
  ASSERT_EQ(std::system(("cp '" + left + "' '" + kept + "'").c_str()), 0);
  // Cleared so that closing does not ask. Just the edit flag is reset, not the copy that was made
  // before.
  CurFile->SetEditFlag(0);
  ASSERT_EQ(APP_CloseProject(105), 0);
  // The host's view stays, showing no project until the next one comes.
  ASSERT_EQ(APP_GetView(), view_);
  EXPECT_LE(view_->m_windowId, 0);
  ASSERT_EQ(APP_OpenRecovered("0", Win(kept).c_str()), 0);
  ASSERT_NE(CurFile, nullptr);
  // Looked up by the id of the file now current, as the recovered project may be in another
  // document than doc_.
  CTkmdDoc* recovered = APP_FindDocByFile(CurFile->GetFileId());
  ASSERT_NE(recovered, nullptr);
  // The same search as the fixture's Item, but in the recovered document.
  auto found = [&](int id) -> CTkmdCntrItem* {
    for (COleClientItem* c : recovered->ClientItems())
      if (auto* t = dynamic_cast<CTkmdCntrItem*>(c); t && t->m_objectId == id) return t;
    return nullptr;
  };
  ASSERT_EQ(recovered->ClientItems().size(), 2u);
  ASSERT_NE(found(1), nullptr);
  ASSERT_NE(found(5), nullptr);
  EXPECT_EQ(std::vector<double>({found(1)->m_x, found(1)->m_y, found(1)->m_width, found(1)->m_height}), place);
  EXPECT_EQ(found(5)->GetUserType(USERCLASSTYPE_SHORT), "パッケージ");
  // The next insert into the recovered project would thus get 6, above both of its items.
  EXPECT_EQ(recovered->m_lastItemId, 5);
}

// Red pixels of a picture file, read by Pillow (-1 when it cannot be read).
int RedInPicture(const std::string& path) {
  // The picture is a compressed one, so the counting is left to a script that prints a single
  // number.
  std::string cmd = "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + path +
                    "').convert('RGB'); print(sum(1 for r, g, b in im.getdata() if r > 200 and g < 80 and b < 80))\"";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  int red = -1;
  // Anything but a number, such as an error of the script, gives -1, which fails both kinds of
  // check below.
  if (std::fscanf(p, "%d", &red) != 1) red = -1;
  pclose(p);
  return red;
}

TEST_F(OleItems, PrintingTheWindowPrintsItsItemsAndWorksOutHiddenLines) {
  // A writable array, because mkdtemp puts the real name in place of the X's.
  char tmpl[] = "/tmp/tekuma-oleprint-XXXXXX";
  const std::string out = mkdtemp(tmpl);
  TekumaSetPrintFolder(out.c_str());
  TekumaSetPrintPictures(30);
  PRN_ResetSettings();
  std::string bmp = dir_ + "/red.bmp";
  shelltest::WriteText(bmp, Bitmap(255, 0, 0));
  // Gives the project a primitive, which PrimAt(0) needs below.
  ASSERT_GE(CLI_CreatePrimLine(-50.0, -50.0, 50.0, 50.0, 0, 0), 0);
  const LONG id = static_cast<LONG>(view_->m_windowId);
  // The page's picture lies beside the PDF: the last four characters, the extension, are replaced,
  // so a.pdf leads to a-1.png.
  auto page = [] {
    std::string pdf = TekumaLastPrintedFile();
    return pdf.substr(0, pdf.size() - 4) + "-1.png";
  };
  struct Case {
    const char* name;
    bool item, hidden;
  };
  // The order matters: the first case needs a project without items, the second inserts the item,
  // and the third uses it again.
  for (const Case& c : {Case{"the drawing alone", false, false}, Case{"with a red item", true, false},
                        Case{"with a red item in hidden-line mode", true, true}}) {
    SCOPED_TRACE(c.name);
    if (c.item && CLI_CountOleObject() == 0) {
      ASSERT_EQ(Insert(200, 150, 200, 150, bmp), 1);
    }
    // Printing is followed by the same call before CurWindow or CurFile is read, so the checks are
    // sure to look at this view's project.
    ASSERT_EQ(CLI_SetCurProject(id), 0);
    CurWindow->SetHiddenMode(c.hidden ? 1 : 0);
    // A mark the hidden-line processing replaces.
    CurFile->PrimAt(0)->EnvCount = 77;
    ASSERT_EQ(PRN_PrintCurrentWindow(id, id), 0);
    const int red = RedInPicture(page());
    if (c.item)
      EXPECT_GT(red, 20);
    else
      EXPECT_EQ(red, 0);
    ASSERT_EQ(CLI_SetCurProject(id), 0);
    // The mark of 77 must be gone exactly when the window was in hidden-line mode: a plain print
    // leaves the primitive's value alone.
    EXPECT_EQ(CurFile->PrimAt(0)->EnvCount != 77, c.hidden);
    // Printing must not change the mode the window is shown in.
    EXPECT_EQ(CurWindow->GetHiddenMode(), c.hidden ? 1 : 0);
  }
  // An item whose layer is hidden is not printed.
  ASSERT_EQ(CLI_SetCurProject(id), 0);
  // Back to plain mode, so the missing red is due to the hidden layer alone.
  CurWindow->SetHiddenMode(0);
  CAD_LayerRec layer{};
  const LONG at = Item(1)->m_layer;
  ASSERT_GE(CurWindow->GetLayer(&layer, at), 0);
  layer.Mode = CAD_LAYER_HIDDEN;
  ASSERT_GE(CurWindow->SetLayer(&layer, at), 0);
  ASSERT_EQ(PRN_PrintCurrentWindow(id, id), 0);
  EXPECT_EQ(RedInPicture(page()), 0);
  // The print folder and the pictures are settings of the whole process. They are reset before the
  // folder is removed, so later prints do not go into it.
  TekumaSetPrintPictures(0);
  TekumaSetPrintFolder(nullptr);
  std::system(("rm -rf '" + out + "'").c_str());
}

// Without a drawing view every call answers its failure value.
class OleItemsWithoutView : public ShellTest {};

TEST_F(OleItemsWithoutView, CallsAnswerTheirFailureValues) {
  // Written before Start, since the switch is read while the shell starts.
  Settings("OleObjectAutoResize=0\r\n");
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(APP_OleAutoResize, 0);  // read at the start
  // Put back by hand, as the switch is global and later tests count on 1.
  APP_OleAutoResize = 1;
  // The condition the rest of the test stands on: the shell runs, but there is no view to hold
  // items.
  ASSERT_EQ(APP_GetView(), nullptr);
  EXPECT_EQ(CLI_CountOleObject(), 0);
  CLI_StartOleObjectID();
  EXPECT_EQ(CLI_NextOleObjectID(), -1);
  EXPECT_STREQ(CLI_GetOleObjectUserType(1), "");
  EXPECT_STREQ(CLI_GetOleObjectUserType(), "");
  EXPECT_EQ(CLI_SelectOleObject(10, 10), 0);
  EXPECT_EQ(CLI_MoveOleObject(10, 10), 0);
  EXPECT_EQ(CLI_GetOleObjectLayer(), -1);
  // An array and not a literal, because the call takes a path it could write to.
  char path[] = "C:\\nothing.txt";
  EXPECT_EQ(CLI_InsertOleObject(path, 10, 10, 5, 5), 0);
}

TEST_F(OleItemsWithoutView, AProjectInItsOwnFrameKeepsItsItemsThroughAutoSaveAndRecovery) {
  ASSERT_NE(Start(), nullptr);
  Drain();
  // The first document's window, in its own child frame.
  CTkmdView* view = nullptr;
  // Takes the first window that has a view; a window without one gives null and the search goes
  // on.
  for (LONG i = 0; i < FileWindowList.CountWindow() && !view; ++i) view = APP_FindViewByWindow(FileWindowList.GetWindowId(i));
  ASSERT_NE(view, nullptr);
  const LONG window = static_cast<LONG>(view->m_windowId);
  CTkmdDoc* doc = view->GetDocument();
  ASSERT_NE(doc, nullptr);
  std::string note = dir_ + "/note.txt";
  shelltest::WriteText(note, "a note");
  ASSERT_EQ(CLI_SetCurProject(window), 0);
  // A rectangle without a size asks for the natural size, and the item gets id 1 as the document's
  // first.
  ASSERT_EQ(view->InsertObjectFromFile(Win(note).c_str(), RECT{100, 80, 0, 0}), 1);
  // The frame was never shown: the place is given in drawing units.
  auto* placed = dynamic_cast<CTkmdCntrItem*>(doc->ClientItems().at(0));
  // Whole numbers, which doubles hold exactly, so they can be compared for equality after the
  // recovery.
  placed->m_x = 10, placed->m_y = 20, placed->m_width = 30, placed->m_height = 40;
  const LONG fileId = CurFile->GetFileId();
  ASSERT_EQ(APP_SaveAll(8), 0);
  ASSERT_GE(APP_FindRecoveryEntry(fileId), 0);
  const std::string copy = APP_RecoveryEntries()[size_t(APP_FindRecoveryEntry(fileId))].CopyPath;
  ASSERT_EQ(APP_OpenRecovered("0", copy.c_str()), 0);
  ASSERT_NE(CurFile, nullptr);
  // The original stays open here, so the recovered project has to be a second file with a document
  // of its own.
  ASSERT_NE(CurFile->GetFileId(), fileId);
  CTkmdDoc* recovered = APP_FindDocByFile(CurFile->GetFileId());
  ASSERT_NE(recovered, nullptr);
  ASSERT_NE(recovered, doc);
  std::vector<COleClientItem*> items = recovered->ClientItems();
  // One item, so the recovery neither lost it nor added the original's to it.
  ASSERT_EQ(items.size(), 1u);
  auto* item = dynamic_cast<CTkmdCntrItem*>(items[0]);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->m_objectId, 1);
  EXPECT_EQ(std::vector<double>({item->m_x, item->m_y, item->m_width, item->m_height}),
            std::vector<double>({10, 20, 30, 40}));
  EXPECT_EQ(item->GetUserType(USERCLASSTYPE_SHORT), "パッケージ");
  EXPECT_TRUE(recovered->m_itemProblem.empty()) << recovered->m_itemProblem;
}

TEST(OleItemReader, CorpusAndMutations) {
  std::string dir = std::string(TEKUMA_SOURCE_DIR) + "/core/shell/tests/corpus/oleitems";
  // The check returns a description of what went wrong, so an empty string means the corpus
  // passed.
  EXPECT_EQ(fuzz::CheckCorpus(dir, oleitems_fuzz::FuzzOne, 3000), "");
  // The seeds say what they are: the whole one reads, the damaged ones do not.
  auto feed = [&](const char* name) {
    std::vector<uint8_t> b = fuzz::ReadAll(dir + "/" + name);
    return oleitems_fuzz::FuzzOne(b.data(), b.size());
  };
  EXPECT_EQ(feed("two-items.bin"), 0);
  // No bytes at all count as no items and are not an error.
  EXPECT_EQ(feed("empty.bin"), 0);
  for (const char* damaged : {"truncated.bin", "bad-class.bin", "bad-schema.bin", "twice.bin", "nan-place.bin",
                              "huge-length.bin", "count-lies.bin"}) {
    SCOPED_TRACE(damaged);
    EXPECT_EQ(feed(damaged), -1);
  }
}

TEST(OleItemReader, ItemsBehindAPackedProjectCorpusAndMutations) {
  std::string dir = std::string(TEKUMA_SOURCE_DIR) + "/core/shell/tests/corpus/olecontents";
  // The same kind of check, with the items placed behind a packed project, so the reader first has
  // to find where they begin.
  EXPECT_EQ(fuzz::CheckCorpus(dir, oleitems_fuzz::FuzzContents, 3000), "");
  auto feed = [&](const char* name) {
    std::vector<uint8_t> b = fuzz::ReadAll(dir + "/" + name);
    return oleitems_fuzz::FuzzContents(b.data(), b.size());
  };
  EXPECT_EQ(feed("two-items.bin"), 0);
  // A project without items is answered with -1 here, like a damaged one, whereas an empty item
  // stream in the test above is accepted.
  for (const char* none : {"no-items.bin", "count-lies.bin", "member-past-end.bin", "cut-in-items.bin"}) {
    SCOPED_TRACE(none);
    EXPECT_EQ(feed(none), -1);
  }
}

}  // namespace
