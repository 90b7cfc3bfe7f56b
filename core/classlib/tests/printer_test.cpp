// The printer object: names from win.ini, field queries and changes, paper
// data, the print-setup dialog, saved settings, and printing a page range on
// the virtual printer.
#include "core/classlib/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/tests/shell.h"
#include "platform/user/script.h"

namespace {

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-printer-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) oldConfig_ = old, hadConfig_ = true;
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    mkdir((dir_ + "/config").c_str(), 0700);
    mkdir((dir_ + "/print").c_str(), 0700);
    TekumaSetPrintFolder((dir_ + "/print").c_str());
    script::Reset();
  }
  void TearDown() override {
    script::Reset();
    TekumaSetPrintFolder(nullptr);
    TekumaSetPrintPictures(0);
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    Shell("rm -rf '" + dir_ + "'");
  }
  std::string dir_, oldConfig_;
  bool hadConfig_ = false;
};

TEST_F(PrinterTest, DefaultPrinterEntrySplitsIntoNames) {
  struct Case {
    const char* entry;
    const char* device;
    const char* driver;
    const char* port;
  } cases[] = {
      {"Office Laser, winspool, Ne00:", "Office Laser", "winspool", "Ne00:"},
      {"Office Laser,winspool,Ne00:,extra", "Office Laser", "winspool", "Ne00:"},
      {"A", "A", "", ""},
      {"", "", "", ""},
      {"事務所のレーザー,  winspool,LPT1:", "事務所のレーザー", "winspool", "LPT1:"},
      {"0123456789012345678901234567890123456789TOOLONG,d,p", "0123456789012345678901234567890123456789", "d", "p"},
  };
  C_PRINTER p;
  for (const Case& c : cases) {
    std::vector<char> text(c.entry, c.entry + std::strlen(c.entry) + 1);
    p.SetInfo(text.data());
    EXPECT_STREQ(p.DeviceName(), c.device) << c.entry;
    EXPECT_STREQ(p.m_driver, c.driver) << c.entry;
    EXPECT_STREQ(p.PortName(), c.port) << c.entry;
  }
}

// The shared printer is made in this form: nothing is looked up at the
// program's start, and whichever operation comes first starts it on the
// default printer as a printer made at once would be.
TEST_F(PrinterTest, TheDeferredFormStartsAtTheFirstOperation) {
  {
    C_PRINTER later{C_PRINTER::Deferred{}};
    EXPECT_EQ(later.m_hdc, nullptr);
    EXPECT_EQ(later.m_devMode, nullptr);
    EXPECT_STREQ(later.m_device, "");
  }
  C_PRINTER now;
  char block[4096];
  const std::vector<std::pair<const char*, void (*)(C_PRINTER&)>> firsts = {
      {"DeviceName", [](C_PRINTER& p) { p.DeviceName(); }},
      {"PortName", [](C_PRINTER& p) { p.PortName(); }},
      {"Query", [](C_PRINTER& p) { p.Query(DM_ORIENTATION); }},
      {"Modify", [](C_PRINTER& p) { p.Modify(DM_COPIES, 1); }},
      {"PaperSize", [](C_PRINTER& p) { p.PaperSize(); }},
      {"PaperWidth", [](C_PRINTER& p) { p.PaperWidth(); }},
      {"PaperLength", [](C_PRINTER& p) { p.PaperLength(); }},
      {"PaperName", [](C_PRINTER& p) { p.PaperName(); }},
      {"PaperOrientation", [](C_PRINTER& p) { p.PaperOrientation(); }},
      {"DrawWidth", [](C_PRINTER& p) { p.DrawWidth(); }},
      {"DrawLength", [](C_PRINTER& p) { p.DrawLength(); }},
      {"DC", [](C_PRINTER& p) { p.DC(); }},
  };
  for (const auto& first : firsts) {
    C_PRINTER later{C_PRINTER::Deferred{}};
    first.second(later);
    EXPECT_STREQ(later.m_device, now.m_device) << first.first;
    EXPECT_NE(later.m_devMode, nullptr) << first.first;
    EXPECT_NE(later.m_hdc, nullptr) << first.first;
  }
  C_PRINTER later{C_PRINTER::Deferred{}};
  EXPECT_EQ(later.GetDevData(block, sizeof block), now.GetDevData(block, sizeof block));
  EXPECT_EQ(later.PaperWidth(), now.PaperWidth());
  EXPECT_STREQ(later.PaperName(), now.PaperName());
}

TEST_F(PrinterTest, StartsOnTheVirtualPrinter) {
  C_PRINTER p;
  EXPECT_STREQ(p.DeviceName(), TEKUMA_PRINTER_NAME);
  EXPECT_STREQ(p.PortName(), TEKUMA_PRINTER_PORT);
  ASSERT_NE(p.m_devMode, nullptr);
  ASSERT_NE(p.m_hdc, nullptr);
  EXPECT_EQ(GetDeviceCaps(p.m_hdc, LOGPIXELSX), 600);
  EXPECT_EQ(p.Query(DM_ORIENTATION), DMORIENT_PORTRAIT);
  EXPECT_EQ(p.Query(DM_ORIENTATION | DM_PAPERSIZE), DMPAPER_A4);  // the highest flag read wins
  EXPECT_EQ(p.Query(DM_COPIES), 1);
  EXPECT_EQ(p.Query(DM_PAPERLENGTH), 0);  // not a queried field
  EXPECT_EQ(p.PaperSize(), DMPAPER_A4);
  EXPECT_STREQ(p.PaperName(), "A4");
  EXPECT_STREQ(p.PaperOrientation(), "縦");
  EXPECT_EQ(p.PaperWidth(), 2100);
  EXPECT_EQ(p.PaperLength(), 2970);
  EXPECT_EQ(p.DrawWidth(), 202);  // 210 mm less a sixth of an inch each side
  EXPECT_EQ(p.DrawLength(), 289);
  // Every DC after the first is a new context.
  HDC first = p.DC();
  ASSERT_NE(first, nullptr);
  HDC second = p.DC();
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(GetObjectType(first), 0u);  // the one handed out before is gone
}

TEST_F(PrinterTest, SettingsChangeThePaperData) {
  C_PRINTER p;
  char landscape[] = "横", portrait[] = "縦", other[] = "よこ";
  p.PaperOrientation(landscape);
  EXPECT_EQ(p.Orientation(), DMORIENT_LANDSCAPE);
  EXPECT_EQ(p.PaperWidth(), 2970);
  EXPECT_EQ(p.PaperLength(), 2100);
  EXPECT_STREQ(p.PaperOrientation(), "横");
  p.PaperOrientation(portrait);
  EXPECT_EQ(p.Orientation(), DMORIENT_PORTRAIT);
  p.PaperOrientation(other);
  EXPECT_EQ(p.Orientation(), DMORIENT_LANDSCAPE);
  p.PaperOrientation(portrait);

  char a3[] = "A3", none[] = "No such paper";
  p.PaperName(a3);
  EXPECT_EQ(p.Query(DM_PAPERSIZE), DMPAPER_A3);
  EXPECT_EQ(p.PaperWidth(), 2970);
  EXPECT_EQ(p.PaperLength(), 4200);
  EXPECT_STREQ(p.PaperName(), "A3");
  p.PaperName(none);
  EXPECT_EQ(p.Query(DM_PAPERSIZE), DMPAPER_A3);
  // The context keeps its old settings until it is made again.
  EXPECT_EQ(GetDeviceCaps(p.m_hdc, PHYSICALHEIGHT), 7016);
  HDC dc = p.DC();
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 9921);

  // A paper id that the printer's list lacks gives A4, and the name stays.
  p.Modify(DM_PAPERSIZE, 4242);
  EXPECT_EQ(p.PaperSize(), 4242);
  EXPECT_EQ(p.PaperWidth(), 2100);
  EXPECT_EQ(p.PaperLength(), 2970);
  EXPECT_STREQ(p.PaperName(), "A3");

  p.Modify(DM_COPIES | DM_SCALE, 7);
  EXPECT_EQ(p.Query(DM_COPIES), 7);
  EXPECT_EQ(p.Query(DM_SCALE), 7);
}

TEST_F(PrinterTest, UnknownPrinterHasNoContextAndFallsBackToA4) {
  ASSERT_TRUE(WriteProfileStringA("windows", "device", "Office Laser, winspool, Ne00:"));
  C_PRINTER p;
  EXPECT_STREQ(p.DeviceName(), "Office Laser");
  EXPECT_STREQ(p.m_driver, "winspool");
  EXPECT_STREQ(p.PortName(), "Ne00:");
  EXPECT_EQ(p.m_devMode, nullptr);
  EXPECT_EQ(p.DC(), nullptr);
  EXPECT_EQ(p.Query(DM_ORIENTATION), 0);
  EXPECT_EQ(p.DrawWidth(), 0);
  // Without a device mode the orientation is 0, which reads as landscape.
  EXPECT_EQ(p.PaperWidth(), 2970);
  EXPECT_EQ(p.PaperLength(), 2100);
  std::vector<char> block(400, 'x');
  EXPECT_EQ(p.GetDevData(block.data(), (int)block.size()), 0);

  // After the dialog the driver name reads "WINSPOOL".
  script::OnPrintDialog([](DEVMODEA&, PRINTDLGA& pd) { return (pd.Flags & PD_PRINTSETUP) != 0; });
  EXPECT_EQ(p.PrinterDialog(nullptr), 1);
  EXPECT_STREQ(p.m_driver, "WINSPOOL");
  EXPECT_STREQ(p.DeviceName(), "Office Laser");
}

TEST_F(PrinterTest, DialogTakesTheChosenSettings) {
  C_PRINTER p;
  script::OnPrintDialog([](DEVMODEA& m, PRINTDLGA&) {
    m.dmOrientation = DMORIENT_LANDSCAPE;
    m.dmPaperSize = DMPAPER_A3;
    return true;
  });
  ASSERT_EQ(p.PrinterDialog(nullptr), 1);
  EXPECT_EQ(p.Error(), 0u);
  EXPECT_STREQ(p.m_driver, "WINSPOOL");
  EXPECT_EQ(p.Query(DM_ORIENTATION), DMORIENT_LANDSCAPE);
  EXPECT_EQ(p.PaperWidth(), 4200);
  EXPECT_EQ(GetDeviceCaps(p.m_hdc, PHYSICALWIDTH), 9921);
  // The dialog's mode keeps the driver's own bytes.
  auto* dm = static_cast<DEVMODEA*>(GlobalLock(p.m_devMode));
  EXPECT_EQ(dm->dmDriverExtra, TEKUMA_PRINTER_EXTRA);
  EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(dm) + 156, "TKVP", 4), 0);
  GlobalUnlock(p.m_devMode);

  // A cancelled dialog changes nothing.
  HGLOBAL mode = p.m_devMode;
  script::OnPrintDialog([](DEVMODEA& m, PRINTDLGA&) {
    m.dmOrientation = DMORIENT_PORTRAIT;
    return false;
  });
  EXPECT_EQ(p.PrinterDialog(nullptr), 0);
  EXPECT_EQ(p.m_devMode, mode);
  EXPECT_EQ(p.Query(DM_ORIENTATION), DMORIENT_LANDSCAPE);
}

TEST_F(PrinterTest, SavedDeviceDataRoundTrips) {
  C_PRINTER p;
  char landscape[] = "横";
  p.PaperOrientation(landscape);
  const int L = 156 + TEKUMA_PRINTER_EXTRA;

  // Room for the whole mode: the driver's bytes are kept.
  std::vector<char> big((size_t)L + 80, 'x');
  ASSERT_EQ(p.GetDevData(big.data(), (int)big.size()), 1);
  EXPECT_EQ(std::memcmp(&big[156], "TKVP", 4), 0);
  DEVNAMES dn;
  std::memcpy(&dn, &big[(size_t)L], sizeof dn);
  EXPECT_EQ(dn.wDriverOffset, 8);
  EXPECT_STREQ(&big[(size_t)L + dn.wDeviceOffset], TEKUMA_PRINTER_NAME);
  EXPECT_EQ(big.back(), 0);  // never filled to the last byte
  {
    C_PRINTER q;
    ASSERT_EQ(q.SetDevData(big.data(), (int)big.size()), 1);
    EXPECT_EQ(q.Orientation(), DMORIENT_LANDSCAPE);
    EXPECT_STREQ(q.DeviceName(), TEKUMA_PRINTER_NAME);
    EXPECT_EQ(GetDeviceCaps(q.m_hdc, PHYSICALWIDTH), 7016);
  }
  // A smaller block keeps the fixed part only; restoring takes the driver's bytes from the spooler.
  std::vector<char> small(156 + 60, 'x');
  ASSERT_EQ(p.GetDevData(small.data(), (int)small.size()), 1);
  std::memcpy(&dn, &small[156], sizeof dn);
  EXPECT_EQ(dn.wDriverOffset, 8);
  {
    C_PRINTER q;
    ASSERT_EQ(q.SetDevData(small.data(), (int)small.size()), 1);
    EXPECT_EQ(q.Orientation(), DMORIENT_LANDSCAPE);
    auto* dm = static_cast<const char*>(GlobalLock(q.m_devMode));
    EXPECT_EQ(std::memcmp(dm + 156, "TKVP", 4), 0);
    GlobalUnlock(q.m_devMode);
  }
  // A block of zeros stands for no saved printer: back to the default.
  std::vector<char> zeros(400, 0);
  C_PRINTER q;
  q.PaperOrientation(landscape);
  EXPECT_EQ(q.SetDevData(zeros.data(), (int)zeros.size()), 0);
  EXPECT_EQ(q.Orientation(), DMORIENT_PORTRAIT);
  EXPECT_STREQ(q.DeviceName(), TEKUMA_PRINTER_NAME);
}

TEST_F(PrinterTest, DamagedSavedDataIsRefused) {
  C_PRINTER p;
  std::vector<char> good(400, 0);
  ASSERT_EQ(p.GetDevData(good.data(), (int)good.size()), 1);
  struct Case {
    const char* what;
    int dmSize, dmExtra, size;
  } cases[] = {
      {"mode larger than the block", 60000, 0, 400},
      {"mode size too small", 10, 0, 400},
      {"extra bytes beyond the block", 156, 60000, 400},  // the names then start inside the mode
      {"no room for the names", 156, 0, 160},
  };
  for (const Case& c : cases) {
    std::vector<char> b = good;
    b.resize((size_t)std::max(c.size, 160));
    b[36] = (char)(c.dmSize & 0xFF);
    b[37] = (char)(c.dmSize >> 8);
    b[38] = (char)(c.dmExtra & 0xFF);
    b[39] = (char)(c.dmExtra >> 8);
    C_PRINTER q;
    EXPECT_EQ(q.SetDevData(b.data(), c.size), 0) << c.what;
    // Whatever the block, the object still names a printer and answers.
    EXPECT_STREQ(q.DeviceName(), TEKUMA_PRINTER_NAME) << c.what;
    EXPECT_EQ(q.Query(DM_PAPERSIZE), DMPAPER_A4) << c.what;
  }
  // Device names whose offsets point outside their block are read as empty.
  std::vector<char> b = good;
  const int L = 156 + TEKUMA_PRINTER_EXTRA;
  DEVNAMES dn{8, 30000, 30001, 0};
  std::memcpy(&b[(size_t)L], &dn, sizeof dn);
  C_PRINTER q;
  EXPECT_EQ(q.SetDevData(b.data(), (int)b.size()), 1);
  EXPECT_STREQ(q.DeviceName(), "");
}

TEST_F(PrinterTest, PrintsAPageRangeAsPdf) {
  TekumaSetPrintPictures(40);
  HDC dc = Printer.DC();
  ASSERT_NE(dc, nullptr);
  DOCINFOA di{sizeof(DOCINFOA), "範囲", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &di), 0) << TekumaLastPrintError();
  // Pages 2 and 3 of four, as a page filter passes them to the printer.
  const int first = 2, last = 3;
  for (int page = 1; page <= 4; page++) {
    if (page < first || page > last) continue;
    ASSERT_GT(StartPage(dc), 0);
    POINT off{};
    ASSERT_EQ(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &off), 1);
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, -off.x, -off.y, nullptr);
    HFONT f = CreateFontA(-200, 0, 0, 0, 400, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, 0, 0, 0, "ＭＳ 明朝");
    HGDIOBJ old = SelectObject(dc, f);
    std::string text = "Page " + std::to_string(page);
    TextOutA(dc, 600, 600, text.c_str(), (int)text.size());
    Rectangle(dc, 600, 1200, 4000, 3000);
    SelectObject(dc, old);
    DeleteObject(f);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0) << TekumaLastPrintError();
  std::string pdf = dir_ + "/print/" + u8"範囲.pdf";
  ASSERT_TRUE(Exists(pdf));
  ASSERT_TRUE(Exists(dir_ + "/print/" + u8"範囲-1.png"));
  ASSERT_TRUE(Exists(dir_ + "/print/" + u8"範囲-2.png"));
  EXPECT_FALSE(Exists(dir_ + "/print/" + u8"範囲-3.png"));
  Shell("pdftoppm -r 30 -png '" + pdf + "' '" + dir_ + "/print/p'");
  EXPECT_TRUE(Exists(dir_ + "/print/p-1.png"));
  EXPECT_TRUE(Exists(dir_ + "/print/p-2.png"));
  EXPECT_FALSE(Exists(dir_ + "/print/p-3.png"));
  std::string text = Shell("pdftotext '" + pdf + "' - 2>&1");
  EXPECT_NE(text.find("Page 2"), std::string::npos) << text;
  EXPECT_NE(text.find("Page 3"), std::string::npos) << text;
  EXPECT_EQ(text.find("Page 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("Page 4"), std::string::npos) << text;
}

}  // namespace
