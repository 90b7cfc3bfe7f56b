// Printing and metafile mode of the drawing window: the mode switches, the
// printer values taken from the device, 0.1 mm device units and printer dots.
#include <gtest/gtest.h>

#include "core/classlib/gdi.h"
#include "core/database/filelist.h"
#include "core/database/tests/fixture.h"
#include "core/database/windowdata.h"
#include "platform/gdi/gdifuncs.h"

namespace {

// The shared project with layer B (1:50, origin 10, 20) as work layer.
class Print : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    CAD_LayerRec b;
    ASSERT_EQ(w->GetLayer(&b, 1), 0);
    b.Scale = 50.0;
    b.OriginX = 10.0;
    b.OriginY = 20.0;
    b.Width = 420.0;
    b.Length = 297.0;
    w->SetLayer(&b, 1);
    ASSERT_EQ(w->SetWorkLayer(1), 0);
    w->SetDrawSize(860, 614);
  }
  void TearDown() override {
    FileWindowList.SetCurGdi(nullptr);
    fixture::Project::TearDown();
  }
  // A 300 dpi A3 printer of the platform with its 50-dot margin.
  HDC Printer() {
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PAPERSIZE | DM_PRINTQUALITY;
    dm.dmPaperSize = DMPAPER_A3;
    dm.dmPrintQuality = 300;
    return CreateDCA("winspool", "Tekuma Printer", nullptr, &dm);
  }
};

TEST_F(Print, ModesSwitchAndBothEndsLeaveThemAll) {
  EXPECT_EQ(w->IsPrinting(), 0);
  w->StartMetaFile();
  EXPECT_EQ(w->IsPrinting(), 1);  // every printing rule holds for metafiles
  EXPECT_EQ(w->IsMetaFile(), 1);
  EXPECT_EQ(w->IsMetaFileYDown(), 0);
  w->SetMetaFileYDown(1);
  w->EndPrint();
  EXPECT_EQ(w->IsPrinting() | w->IsMetaFile() | w->IsMetaFileYDown(), 0);
  w->StartPrint();
  EXPECT_EQ(w->IsPrinting(), 1);
  EXPECT_EQ(w->IsMetaFile(), 0);
  w->EndMetaFile();  // leaves printing too
  EXPECT_EQ(w->IsPrinting(), 0);
  w->StartMetaFile();
  w->SetMetaFileYDown(1);
  w->StartPrint();  // a print start clears the metafile flags
  EXPECT_EQ(w->IsMetaFile(), 0);
  EXPECT_EQ(w->IsMetaFileYDown(), 0);
  w->EndPrint();
}

TEST_F(Print, DeviceUnitsAreTenthsOfAMillimetreFromTheSheetCentre) {
  struct Case {
    int metafile, yDown;
    double x, y;
    int sx, sy;
  } cases[] = {
      {0, 0, -500, -1000, 0, 0},  // the work layer's origin negated: paper centre
      {0, 0, 1000, 500, 300, 300},     {1, 0, 1000, 500, 300, 300},
      {1, 1, 1000, 500, 300, -300},                                 // y down: above the origin is negative
      {1, 1, -1000, -2000, -100, 200}, {0, 0, 0.5, 0.5, 100, 200},  // zoom, offset and centre play no part
  };
  w->m_zoom = 7.0;
  w->m_offsetX = 33.0;
  for (const Case& c : cases) {
    if (c.metafile) {
      w->StartMetaFile();
      w->SetMetaFileYDown(c.yDown);
    } else {
      w->StartPrint();
    }
    int sx = 0, sy = 0;
    w->WorldToScreen(c.x, c.y, &sx, &sy, 1);
    EXPECT_EQ(sx, c.sx) << c.x << "," << c.y << " metafile " << c.metafile << c.yDown;
    EXPECT_EQ(sy, c.sy) << c.x << "," << c.y << " metafile " << c.metafile << c.yDown;
    w->EndPrint();
  }
  // Printing lengths and the device-to-world branch.
  w->StartPrint();
  EXPECT_EQ(w->LengthToDevice(500), 100);  // 10 mm on the 1:50 work layer
  EXPECT_EQ(w->PaperLengthToDevice(1.25), 12);
  double wx, wy;
  w->ScreenToWorld(w->m_centerX + 30, w->m_centerY - 40, &wx, &wy);
  EXPECT_DOUBLE_EQ(wx, 3000.0);  // (30 - 0) * 100 on the 1:100 drawing layer
  EXPECT_DOUBLE_EQ(wy, 4000.0);
  w->EndPrint();
  int sx, sy;
  w->WorldToScreen(-500, -1000, &sx, &sy, 1);  // back on the screen
  EXPECT_EQ(sx, 430 + 33 * 2);                 // u was set before the zoom changed
  EXPECT_EQ(sy, 307);
}

TEST_F(Print, StartPrintReadsResolutionAndOffsetOfTheDevice) {
  HDC dc = Printer();
  ASSERT_NE(dc, nullptr);
  C_GDI gdi;
  gdi.DC(dc);
  FileWindowList.SetCurGdi(&gdi);
  w->StartPrint();
  EXPECT_DOUBLE_EQ(w->m_printerDpiX, 300.0);
  EXPECT_DOUBLE_EQ(w->m_printerDpiY, 300.0);
  EXPECT_DOUBLE_EQ(w->m_printerOffsetX, 50.0);
  EXPECT_DOUBLE_EQ(w->m_printerOffsetY, 50.0);

  // The paper centre: half the sheet in dots less the unprintable margin.
  int px = 0, py = 0;
  w->WorldToPrinter(-500, -1000, &px, &py);
  EXPECT_EQ(px, 2430);  // 210 mm = 2480.3 dots, less 50
  EXPECT_EQ(py, 1703);  // 148.5 mm = 1753.9 dots, less 50
  // The sheet's top-left corner, y downwards: paper (-210, 148.5).
  w->WorldToPrinter((-210 - 10) * 50.0, (148.5 - 20) * 50.0, &px, &py);
  EXPECT_EQ(px, -50);
  EXPECT_EQ(py, -50);
  // Lengths: 20 mm is 236.2 dots; truncated toward zero.
  int lx = 0, ly = 0;
  w->LengthToPrinter(1000, -1000, &lx, &ly);
  EXPECT_EQ(lx, 236);
  EXPECT_EQ(ly, -236);
  w->EndPrint();

  // Without a device the values of the last start stay.
  FileWindowList.SetCurGdi(nullptr);
  w->StartPrint();
  EXPECT_EQ(w->IsPrinting(), 1);
  EXPECT_DOUBLE_EQ(w->m_printerDpiX, 300.0);
  w->EndPrint();
  gdi.DC(nullptr);
  DeleteDC(dc);
}

TEST_F(Print, ADeviceWithoutTheOffsetEscapeHasNoMargin) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  C_GDI gdi;
  gdi.DC(dc);
  FileWindowList.SetCurGdi(&gdi);
  w->m_printerOffsetX = 99.0;
  w->StartPrint();
  EXPECT_DOUBLE_EQ(w->m_printerOffsetX, 0.0);
  EXPECT_DOUBLE_EQ(w->m_printerOffsetY, 0.0);
  EXPECT_GT(w->m_printerDpiX, 0.0);
  w->EndPrint();
  gdi.DC(nullptr);
  DeleteDC(dc);
}

}  // namespace
