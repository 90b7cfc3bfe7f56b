// The colour palette window of the started application: the grid the
// window's shape chooses, picking, adding and changing colours through the
// (scripted) colour chooser, deletion, rearranging by dragging, the table
// kept in the project and the window's place kept in the registry.
#include <cstring>
#include <string>

#include "core/api/styles.h"
#include "core/classlib/registry.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/shell/palette.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/user/commdlg.h"

namespace {

using shelltest::ShellTest;

TEST(PaletteGrid, TheRatioChoosesTheGridAndTheCellSize) {
  struct Case {
    const char* name;
    int w, h, columns, rows, size;
  } cases[] = {
      {"ratio 4", 400, 100, 32, 8, 12},          {"exactly 0.625", 625, 1000, 16, 16, 39},
      {"just below 0.625", 624, 1000, 8, 32, 31}, {"square", 320, 320, 16, 16, 20},
      {"tall", 40, 640, 4, 64, 10},              {"wide", 1280, 40, 64, 4, 10},
      {"ratio 10", 1000, 100, 64, 4, 15},        {"no height", 100, 0, 16, 16, 1},
      {"too small for a pixel", 3, 3, 16, 16, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int columns = 0, rows = 0, size = 0;
    APP_PaletteGrid(c.w, c.h, &columns, &rows, &size);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(size, c.size);
  }
}

class PaletteTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_NE(Start(), nullptr);
  }
  void TearDown() override {
    CLI_ColorPalette(0);
    // A test's own standing answers must not answer the close's question:
    // a "yes" there saves instead of closing, and the document outlives the frame.
    script::Reset();
    ShellTest::TearDown();
  }
  static HWND Open() {
    CLI_ColorPalette(1);
    return APP_Palette().Window;
  }
  // The client point in the middle of a cell.
  static LPARAM At(int cell) {
    const APP_PaletteWindow& p = APP_Palette();
    int i = cell - 1;
    return MAKELPARAM((i % p.Columns) * p.CellSize + p.CellSize / 2, (i / p.Columns) * p.CellSize + p.CellSize / 2);
  }
  static void Click(int cell) {
    SendMessageA(APP_Palette().Window, WM_LBUTTONDOWN, MK_LBUTTON, At(cell));
    SendMessageA(APP_Palette().Window, WM_LBUTTONUP, 0, At(cell));
  }
  static int16_t Cell(int cell) { return APP_Palette().Table[cell - 1]; }
  static void AddColours(int from, int to) {
    for (int id = from; id <= to; ++id) {
      CAD_ColorStruct c{};
      std::snprintf(c.Name, sizeof c.Name, "c%d", id);
      c.Id = static_cast<int16_t>(id);
      c.Red = static_cast<int16_t>(id);
      CLI_SetColor(&c, -1);
    }
  }
};

TEST_F(PaletteTest, A400By100ClientAreaGives32By8CellsOf12Pixels) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(CLI_ColorPalette(), 1);
  const APP_PaletteWindow& p = APP_Palette();
  RECT c;
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 16 * 20);  // the defaults: 16 x 16 cells of 20 pixels
  EXPECT_EQ(c.bottom, 16 * 20);
  RECT outer;
  GetWindowRect(w, &outer);
  int fw = (outer.right - outer.left) - c.right, fh = (outer.bottom - outer.top) - c.bottom;
  SetWindowPos(w, nullptr, 0, 0, 400 + fw, 100 + fh, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(p.Columns, 32);
  EXPECT_EQ(p.Rows, 8);
  EXPECT_EQ(p.CellSize, 12);
  UpdateWindow(w);  // the paint fits the window to the grid
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 384);
  EXPECT_EQ(c.bottom, 96);
  // The place and grid go to the registry on closing and come back.
  CLI_ColorPalette(0);
  EXPECT_EQ(CLI_ColorPalette(), 0);
  ASSERT_EQ(Registry.Open("Setting"), 0);
  LONG x = 0, y = 0, size = 0, left = -1;
  EXPECT_EQ(Registry.GetLong("PaletteX", &x), 0);
  Registry.GetLong("PaletteY", &y);
  Registry.GetLong("PaletteSize", &size);
  EXPECT_EQ(Registry.GetLong("PaletteLeft", &left), 0);
  Registry.Close();
  EXPECT_EQ(x, 32);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(size, 12);
  w = Open();
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 384);
  EXPECT_EQ(c.bottom, 96);
  // A grid no window could have is not taken from the registry.
  CLI_ColorPalette(0);
  ASSERT_EQ(Registry.Create("Setting"), 0);
  Registry.SetLong("PaletteX", 0);
  Registry.SetLong("PaletteY", 0);
  Registry.SetLong("PaletteSize", -5);
  Registry.Close();
  w = Open();
  EXPECT_EQ(p.Columns, 16);
  EXPECT_EQ(p.Rows, 16);
  EXPECT_EQ(p.CellSize, 20);
  Click(300);  // outside the grid of 256 cells: nothing selected, nothing divided by zero
  EXPECT_EQ(p.Selected, 0);
}

TEST_F(PaletteTest, TheCellsHoldTheTableAndADoubleClickPicksTheCurrentColour) {
  AddColours(17, 20);
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(Cell(n), n) << n;
  EXPECT_EQ(Cell(21), 0);
  EXPECT_EQ(APP_Palette().Colours[2], RGB(255, 0, 0));  // colour 3 is red
  EXPECT_EQ(APP_Palette().Colours[20], 0xFFFFFFu);
  // The table is the project's while its window is open.
  int16_t kept[255];
  ASSERT_NE(CurFile, nullptr);
  CurFile->GetPaletteTable(kept);
  EXPECT_EQ(std::memcmp(kept, APP_Palette().Table, sizeof kept), 0);
  // A fixed cell is selected but neither dragged nor deleted.
  Click(5);
  EXPECT_EQ(APP_Palette().Selected, 5);
  EXPECT_EQ(APP_Palette().Dragged, 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, 101)));
  script::OnMessageBox("", IDYES, false);
  SendMessageA(w, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Cell(5), 5);
  CAD_ColorStruct c;
  EXPECT_EQ(CLI_GetColor(static_cast<short>(5), &c), 0);
  // Double-click: the colour becomes current.
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(3));
  SendMessageA(w, WM_LBUTTONUP, 0, At(3));
  SendMessageA(w, WM_LBUTTONDBLCLK, MK_LBUTTON, At(3));
  EXPECT_EQ(CLI_GetCurColor(), 3);
  // The mail word 7 closes the window.
  SendMessageA(w, 0x1404, 7, 0);
  EXPECT_EQ(CLI_ColorPalette(), 0);
}

TEST_F(PaletteTest, ChooserAddsAndChangesColours) {
  AddColours(17, 25);
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  short highest = CLI_GetColorMaxId();
  // An empty cell always adds; the chooser's colour names it.
  Click(26);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, 101)));
  script::OnChooseColor([](COLORREF& c) {
    c = RGB(255, 128, 0);
    return true;
  });
  SendMessageA(w, WM_LBUTTONDBLCLK, MK_LBUTTON, At(26));
  ASSERT_EQ(Cell(26), highest + 1);
  CAD_ColorStruct c;
  ASSERT_EQ(CLI_GetColor(static_cast<short>(highest + 1), &c), 0);
  EXPECT_STREQ(c.Name, "255128000");
  EXPECT_EQ(APP_Palette().Colours[25], RGB(255, 128, 0));
  // A cell with a colour, the question answered no: a new colour in that
  // cell, the later ones one cell on.
  Click(21);
  script::OnChooseColor([](COLORREF& c) {
    c = RGB(5, 0, 12);
    return true;
  });
  script::OnMessageBox("", IDNO);
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(101, BN_CLICKED), 0);
  EXPECT_EQ(Cell(21), highest + 2);
  ASSERT_EQ(CLI_GetColor(static_cast<short>(highest + 2), &c), 0);
  EXPECT_STREQ(c.Name, "005000012");
  EXPECT_EQ(Cell(22), 21);
  EXPECT_EQ(Cell(27), highest + 1);
  // Answered yes: the cell's colour itself changes.
  script::OnChooseColor([](COLORREF& c) {
    c = RGB(1, 2, 3);
    return true;
  });
  script::OnMessageBox("", IDYES);
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(101, BN_CLICKED), 0);
  EXPECT_EQ(Cell(21), highest + 2);
  ASSERT_EQ(CLI_GetColor(static_cast<short>(highest + 2), &c), 0);
  EXPECT_EQ(c.Red, 1);
  EXPECT_EQ(c.Blue, 3);
  // A cancelled chooser changes nothing.
  script::OnChooseColor([](COLORREF&) { return false; });
  short before = CLI_GetColorMaxId();
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(101, BN_CLICKED), 0);
  EXPECT_EQ(CLI_GetColorMaxId(), before);
}

TEST_F(PaletteTest, DeletionAndDraggingRearrangeTheCells) {
  AddColours(17, 27);
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  // Delete cell 26: its colour leaves the table.
  Click(26);
  script::OnMessageBox("", IDYES);
  SendMessageA(w, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Cell(26), 0);
  CAD_ColorStruct c;
  EXPECT_NE(CLI_GetColor(static_cast<short>(26), &c), 0);
  // Drag 27 onto the occupied cell 20 (20 to 25 full, 26 empty): those six
  // move one cell on.
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(27));
  EXPECT_EQ(APP_Palette().Dragged, 27);
  SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, At(22));
  EXPECT_TRUE(APP_Palette().SquareShown);
  SendMessageA(w, WM_LBUTTONUP, 0, At(20));
  EXPECT_EQ(APP_Palette().Dragged, 0);
  EXPECT_EQ(Cell(20), 27);
  for (int n = 21; n <= 26; ++n) EXPECT_EQ(Cell(n), n - 1) << n;
  EXPECT_EQ(Cell(27), 0);
  // Onto a fixed cell: nothing moves.
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(20));
  SendMessageA(w, WM_LBUTTONUP, 0, At(3));
  EXPECT_EQ(Cell(20), 27);
  EXPECT_EQ(Cell(3), 3);
  // The same colour in two cells: deleting one keeps the colour.
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(20));
  SendMessageA(w, WM_LBUTTONUP, 0, At(30));
  EXPECT_EQ(Cell(30), 27);
  int16_t table[255];
  CurFile->GetPaletteTable(table);
  table[40] = 27;  // cell 41
  CurFile->SetPaletteTable(table);
  SendMessageA(w, 0x1404, 6, 0);  // rebuild from the project
  EXPECT_EQ(Cell(41), 27);
  Click(41);
  script::OnMessageBox("", IDYES);
  SendMessageA(w, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Cell(41), 0);
  EXPECT_EQ(CLI_GetColor(static_cast<short>(27), &c), 0);
}

TEST_F(PaletteTest, CommandOneTwentyThreeOpensThePaletteOnce) {
  ShellControl.ExecCommand(123);
  HWND w = APP_Palette().Window;
  ASSERT_NE(w, nullptr);
  ShellControl.ExecCommand(123);
  EXPECT_EQ(APP_Palette().Window, w);
  // Closing the last project window closes the palette.
  theApp.CloseAllDocuments(FALSE);
  Drain();
  EXPECT_EQ(FileWindowList.CountWindow(), 0);
  EXPECT_EQ(CLI_ColorPalette(), 0);
  // Without a project window the table is the registry's.
  w = Open();
  ASSERT_NE(w, nullptr);
  Click(17);
  script::OnChooseColor([](COLORREF& c) {
    c = RGB(10, 20, 30);
    return true;
  });
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(101, BN_CLICKED), 0);
  int16_t id = Cell(17);
  EXPECT_GT(id, 16);
  int16_t stored[255] = {};
  ASSERT_EQ(Registry.Open("Setting"), 0);
  EXPECT_EQ(Registry.GetBinary("PaletteTable", stored, sizeof stored), 0);
  Registry.Close();
  EXPECT_EQ(stored[16], id);
  EXPECT_EQ(stored[0], 1);
}

}  // namespace
