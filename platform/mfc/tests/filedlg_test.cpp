// The framework's file dialog: the filter split between characters, a path
// longer than any fixed buffer taken whole, its parts, and a cancel.
#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/afxdlgs.h"
#include "platform/user/script.h"
#include "platform/windows.h"

namespace {

TEST(FileDialog, SplitsTheFilterBetweenCharactersAndGivesThePathAndItsParts) {
  // "ポ" ends in the byte of '|': it stays one character of its label.
  const char filter[] = "ポ図 (*.dxf)|*.dxf|ZEPLOﾌｧｲﾙ (*.zeplo)|*.zeplo||";
  const std::string longName = "C:\\" + std::string(700, 'd') + "\\表示\\ソフト.Dxf";
  script::FileRequest seen;
  script::OnFileDialog("", [&](script::FileRequest& r) {
    seen = r;
    r.path = longName;
    return true;
  });
  CFileDialog dlg(TRUE, "*.dxf", nullptr, 0, filter);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(seen.filters.size(), 2u);
  EXPECT_EQ(seen.filters[0].first, "ポ図 (*.dxf)");
  EXPECT_EQ(seen.filters[0].second, "*.dxf");
  EXPECT_EQ(seen.filters[1].first, "ZEPLOﾌｧｲﾙ (*.zeplo)");
  EXPECT_EQ(seen.filters[1].second, "*.zeplo");
  EXPECT_FALSE(seen.save);
  EXPECT_EQ(seen.defExt, "*.dxf");
  EXPECT_EQ(dlg.GetPathName(), longName);
  EXPECT_EQ(dlg.GetFileName(), "ソフト.Dxf");  // ソ ends in the byte of '\'
  EXPECT_EQ(dlg.GetFileExt(), "Dxf");
  EXPECT_EQ(dlg.GetFileTitle(), "ソフト");

  script::OnFileDialog("", [](script::FileRequest& r) {
    r.path = "C:\\a\\noext";
    return true;
  });
  CFileDialog bare(TRUE);
  ASSERT_EQ(bare.DoModal(), IDOK);
  EXPECT_EQ(bare.GetFileExt(), "");
  EXPECT_EQ(bare.GetFileTitle(), "noext");

  script::OnFileDialog("", [](script::FileRequest&) { return false; });
  CFileDialog cancelled(TRUE, nullptr, "old.dxf");
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(cancelled.GetPathName(), "");
  script::Reset();
}

}  // namespace
