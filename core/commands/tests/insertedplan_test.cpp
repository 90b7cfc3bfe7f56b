// A plan edited and furnished only by scripted commands: a corner
// chamfered, an opening cut into a wall, a wing mirrored, a column copied
// in a row, then a table read from a text file and a picture placed from
// the edit menu's insertions; saved, loaded again and painted. An outside
// checker reads the PNG: ink at each of them, none in the opening.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/api/extobj.h"
#include "core/commands/dtp.h"
#include "core/commands/tests/elementfixture.h"
#include "core/commands/tests/paintcheck.h"
#include "core/database/filedata.h"
#include "platform/user/commdlg.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

class InsertedPlan : public cmdtest::ElementTest {
 protected:
  void Choose(const std::string& linux) {
    const std::string win = Win(linux);
    script::OnFileDialog("", [win](script::FileRequest& r) {
      r.path = win;
      return true;
    });
  }
};

TEST_F(InsertedPlan, ChamferOpeningMirrorArrayTableAndPictureSurviveSaveLoadAndPaint) {
  cmdtest::LightColourAndFont(Current());
  // The table's characters given on paper, 5 mm on the sheet.
  CAD_FontStruct font{};
  ASSERT_GE(Current().m_fonts.Get(&font, 5), 0);
  font.SizeType = 2;
  ASSERT_GE(Current().m_fonts.Modify(&font), 0);
  // Two walls meeting at the origin, the top wall, a wing line beside a
  // mirror axis, and a column.
  AddLine(0, 0, 4000, 0);
  AddLine(0, 0, 0, 3000);
  AddLine(0, 3000, 4000, 3000);
  const LONG wing = AddLine(4500, 500, 5500, 500);
  AddLine(4000, 1500, 6000, 1500);
  const LONG column = AddCircle(500, -1000, 100);

  Menu(226);  // the corner at the origin cut back by 500
  Type(0, 0, {{0, 500}}, false);
  Click(2000, 0);
  Click(0, 1500);
  Click(-3000, 5000);

  Menu(229);  // an opening in the top wall from 1500 to 2500
  Click(1500, 3000);
  Step(2500, 3000);
  Click(2500, 3000);
  Click(2500, 3000);

  // The selection for the next command is made with none running (the
  // running one's end clears it).
  CLI_CancelCommand(0);
  Current().AddSelectPrim(wing);  // the wing mirrored about the axis
  Menu(232);
  Click(5000, 1500);
  Click(-3000, 5000);
  CLI_CancelCommand(0);
  Current().ResetSelectPrim();
  Current().AddSelectPrim(column);  // three more columns at a pitch of 1000
  Menu(222);
  Type(0, 0, {{0, 1}, {1, 1}, {2, 0}, {4, 3}, {5, 1}}, false);  // every field, whatever ran before
  Click(500, -1000);
  Click(1500, -1000);
  CLI_CancelCommand(0);
  Current().ResetSelectPrim();

  // The table from its file, and the picture.
  const std::string table = dir_ + "/rooms.txt", picture = dir_ + "/photo.bmp";
  shelltest::WriteText(table, "LDK\t20\nBED\t12\n");
  shelltest::WriteBitmap(picture, 120, 60);
  script::OnDialog("DTP_TEXT_EDIT", [](HWND d) {
    script::PressButton(d, 13);
    script::PressButton(d, 1);
  });
  Choose(table);
  ASSERT_TRUE(Starts(234, &DtpTextCom));
  Click(2000, 1500);
  Choose(picture);
  ASSERT_TRUE(Starts(106, &DtpImageCom));
  Click(2000, -2500);
  CLI_CancelCommand(0);

  const std::string path = Win(dir_ + "/furnished.kmd");
  ASSERT_EQ(Current().SaveProjectFile(path.c_str()), 0);
  ASSERT_EQ(Current().LoadProjectFile(path.c_str(), 0), 0);
  Current();
  std::vector<LONG> tables, pictures;
  for (LONG i = 0; i < CLI_CountExternal(); ++i) {
    const LONG id = CLI_GetExternalId(int(i));
    if (id < 0) continue;
    if (CLI_GetExternalType(id) == EXTERNAL_TABLE) tables.push_back(id);
    if (CLI_GetExternalType(id) == EXTERNAL_BITMAP) pictures.push_back(id);
  }
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_EQ(pictures.size(), 1u);
  int16_t columns = 0, rows = 0;
  CLI_GetTableClmRow(tables[0], &columns, &rows);
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(rows, 2);
  double tx1 = 0, ty1 = 0, tx2 = 0, ty2 = 0, px1 = 0, py1 = 0, px2 = 0, py2 = 0;
  ASSERT_EQ(CLI_SizeExternalObject(tables[0], &tx1, &ty1, &tx2, &ty2), 0);
  ASSERT_EQ(CLI_SizeExternalObject(pictures[0], &px1, &py1, &px2, &py2), 0);

  CurWindow->ZoomRect(-1000, -4000, 7000, 4000);
  const std::vector<cmdtest::InkSpot> ink = {
      {"the chamfer", 250, 250, 1},
      {"the top wall left of the opening", 1000, 3000, 1},
      {"the mirrored wing", 5000, 2500, 1},
      {"the last column copy", 3600, -1000, 1},
      {"the table's frame", tx1, (ty1 + ty2) / 2, 1},
      {"the picture", (px1 + px2) / 2, (py1 + py2) / 2, 2},
      {"the opening", 2000, 3000, 2},
      {"the corner cut away", 0, 0, 2},
  };
  const std::vector<int> inked = cmdtest::InkAround(view_, host_, dir_ + "/furnished.png", 6500, -3800, ink);
  ASSERT_EQ(inked.size(), ink.size()) << "python3 with Pillow reads the picture";
  for (size_t i = 0; i < inked.size(); ++i) {
    if (i < 6)
      EXPECT_GT(inked[i], 0) << ink[i].name;
    else
      EXPECT_EQ(inked[i], 0) << ink[i].name;
  }
}

}  // namespace
