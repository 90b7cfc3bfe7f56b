// A PDF where the person wants it: with no print folder named, the print
// sheet's OK asks for the file in the save dialog, the PDF is written there
// and the status line names the whole path; printing again to that name
// asks before the file is replaced, and No leaves it as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/statusbar.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

const char* const kSave = "PDFファイルの保存";

bool SheetShown() {
  HWND sheet = FindWindowA(nullptr, "印刷");
  return sheet && IsWindowVisible(sheet);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// A message box since `from` in the script's history whose text holds `part`.
bool BoxSince(size_t from, const char* part) {
  for (size_t i = from; i < script::History().size(); ++i)
    if (script::History()[i].kind == "messagebox" && script::History()[i].text.find(part) != std::string::npos)
      return true;
  return false;
}

// What the program showed since `from`, for a failure's message.
std::string Told(size_t from) {
  std::string out;
  for (size_t i = from; i < script::History().size(); ++i)
    out += script::History()[i].kind + ": " + enc::Cp932ToUtf8(script::History()[i].caption) + " / " +
           enc::Cp932ToUtf8(script::History()[i].text) + "; ";
  return out;
}

void PrintsWhereThePersonSays(Session& s) {
  TekumaSetPrintFolder(nullptr);
  unsetenv("TEKUMA_PRINT_DIR");
  ASSERT_FALSE(TekumaPrintFolderNamed());
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}));
  EscapeCommand(s);
  const std::string pdf = s.Dir() + "/plan.pdf";
  const std::string typed = winpath::ToWindows(pdf);
  // The proposed name replaced by the whole path typed.
  auto name = [typed] {
    return ShownWindow(kSave, "D", true) + "xdotool key ctrl+a BackSpace; xdotool type --delay 30 '" + typed +
           "'; sleep 0.3; xdotool key Return";
  };
  const size_t asked = script::History().size();
  ASSERT_TRUE(s.Run({
      {"Ctrl+P", [] { return std::string("xdotool key ctrl+p"); }, SheetShown},
      ButtonStep(s, "印刷", "OK", [] { return TopShows(kSave); }),
      {"the file's name", name, [pdf] { return Exists(pdf) && !TopShows(kSave) && !SheetShown(); }},
  })) << "printed "
      << TekumaLastPrintedFile() << ", " << enc::Cp932ToUtf8(TekumaLastPrintError()) << ", told " << Told(asked);
  EXPECT_FALSE(BoxSince(asked, "既に存在します")) << "a new name is not asked about";
  const std::string status = APP_GetStatusBar()->GetPaneText(0);
  EXPECT_NE(status.find(enc::Utf8ToCp932(pdf)), std::string::npos)
      << "the status line names the whole path: " << enc::Cp932ToUtf8(status);
  std::string why;
  EXPECT_TRUE(StatusPaneFits(0, &why)) << "and shows it whole: " << why;
  // Another program shows the drawing on the page.
  const std::string png = s.Dir() + "/page";
  ASSERT_EQ(std::system(("pdftoppm -r 40 -png -singlefile '" + pdf + "' '" + png + "'").c_str()), 0);
  Picture page;
  ASSERT_TRUE(ReadPng(png + ".png", &page));
  EXPECT_GT(InkIn(page, RECT{0, 0, page.w, page.h}, 0xFFFFFF), 20) << "the line on the printed page";

  // The same name again: the question comes, and No keeps the file.
  struct stat was {
  }, now{};
  ASSERT_EQ(stat(pdf.c_str(), &was), 0);
  const size_t again = script::History().size();
  EXPECT_TRUE(s.Run({
      {"Ctrl+P again", [] { return std::string("xdotool key ctrl+p"); }, SheetShown},
      ButtonStep(s, "印刷", "OK", [] { return TopShows(kSave); }),
      // The question's box, under the dialog's caption, with its No button.
      {"the same name", name, [] { return ShownWithControl(kSave, IDNO) != nullptr; }},
      {"No", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key n"; },
       [again] { return !TopShows(kSave) && !SheetShown() && BoxSince(again, "既に存在します"); }},
  })) << "told "
      << Told(again);
  ASSERT_EQ(stat(pdf.c_str(), &now), 0);
  EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
  EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
}

TEST(X11Pdf, ThePrintGoesToTheFileThePersonNames) { InChild("pdf", false, PrintsWhereThePersonSays); }

}  // namespace
