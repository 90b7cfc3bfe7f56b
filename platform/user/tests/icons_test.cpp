// Icons taken from icon files: the count, the image nearest 32 x 32, files
// that are no icon files, drawing through the mask, and the reader fed its
// corpus and mutants.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/kernel/paths.h"
#include "platform/user/icons.h"
#include "platform/user/user.h"
#include "tools/fuzz/fuzz.h"

namespace {

const std::string kCorpus = TEKUMA_SOURCE_DIR "/platform/user/tests/corpus/icons/";

std::string Win(const std::string& name) { return winpath::ToWindows(kCorpus + name); }
UINT Count(const std::string& winPath) {
  return static_cast<UINT>(reinterpret_cast<uintptr_t>(ExtractIconA(nullptr, winPath.c_str(), UINT(-1))));
}

TEST(FileIcons, CountsAndExtractsTheIconOfAnIconFile) {
  EXPECT_EQ(Count(Win("red32-24bit.ico")), 1u);
  EXPECT_EQ(Count(Win("png-entry.ico")), 1u);  // its other image still counts
  HICON icon = ExtractIconA(nullptr, Win("red32-24bit.ico").c_str(), 0);
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(reinterpret_cast<uintptr_t>(icon), 1u);
  EXPECT_EQ(ExtractIconA(nullptr, Win("red32-24bit.ico").c_str(), 1), nullptr);  // one icon only
  // The mask keeps the face where it is set; the colours show inside.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP b = CreateCompatibleBitmap(screen, 32, 32);
  HGDIOBJ old = SelectObject(dc, b);
  RECT all{0, 0, 32, 32};
  HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
  FillRect(dc, &all, grey);
  DeleteObject(grey);
  EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(192, 192, 192));
  EXPECT_EQ(GetPixel(dc, 16, 16), RGB(255, 0, 0));
  SelectObject(dc, old);
  DeleteObject(b);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DrawIconEx(nullptr, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
}

TEST(FileIcons, FilesWithoutIcons) {
  std::string text = std::string(TEKUMA_SOURCE_DIR) + "/platform/user/icons.h";
  EXPECT_EQ(Count(winpath::ToWindows(text)), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(ExtractIconA(nullptr, winpath::ToWindows(text).c_str(), 0)), 1u);
  EXPECT_EQ(ExtractIconA(nullptr, "C:\\no\\such\\file.ico", 0), nullptr);
  EXPECT_EQ(ExtractIconA(nullptr, nullptr, 0), nullptr);
}

TEST(FileIcons, ReaderTakesItsCorpusAndMutants) {
  EXPECT_EQ(fuzz::CheckCorpus(kCorpus, icon_fuzz::FuzzOne, 3000, 4), "");
}

}  // namespace
