// Saving a drawing for other CAD systems as a person does it: a line drawn
// through the menus, File → Save As with a DXF name typed, the converter's
// export dialog confirmed and its warning answered by real input; the file
// is then judged by ezdxf.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "host/tests/x11/session.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"

namespace {

using namespace x11app;

const char kExportTitle[] = "ＤＸＦファイル保存";

// The export dialog (the progress window of the same caption has no OK).
BOOL CALLBACK IsExportDialog(HWND h, LPARAM param) {
  char title[64] = {};
  GetWindowTextA(h, title, sizeof title);
  if (std::string(title) != kExportTitle || !IsWindowVisible(h) || !GetDlgItem(h, 11)) return TRUE;
  *reinterpret_cast<HWND*>(param) = h;
  return FALSE;
}
HWND ExportDialog() {
  HWND found = nullptr;
  EnumWindows(IsExportDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// A click at a control of the export dialog.
std::string ClickControl(int id) { return ControlClick(ExportDialog(), kExportTitle, id, 8, 6); }

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

void SaveAsDxf(Session& s) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}));
  const std::string dxf = s.Dir() + "/plan.dxf";
  const std::string winDxf = winpath::ToWindows(dxf);
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "名前を付けて保存");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  std::string plan, saveTitle;
  const bool ran = s.Run({
      SaveAsStep(clicks, &saveTitle),
      Step{"the DXF name", [&saveTitle, winDxf] { return TypeAndReturn(saveTitle, winDxf); },
           [] { return ExportDialog() != nullptr; }},
      Step{"OK",
           [&] {
             char text[100] = {};
             GetDlgItemTextA(ExportDialog(), 1000, text, sizeof text);
             plan = text;
             return ClickControl(11);
           },
           [] { return !ExportDialog() && FindWindowA(nullptr, "Warning"); }},
      // The project's own line styles and fonts have Japanese names: go on.
      Step{"the warning's OK", [] { return ShownWindow("Warning", "D", true) + "xdotool key Return"; },
           [dxf] { return !FindWindowA(nullptr, "Warning") && Exists(dxf); }},
  });
  std::string shown;
  for (const script::Shown& p : script::History()) shown += p.kind + ":" + p.caption + ":" + p.text + "\n";
  ASSERT_TRUE(ran) << shown;
  EXPECT_FALSE(plan.empty());
  const std::string checked = CommandOutput(
      "/usr/bin/python3 -c \"import ezdxf,sys\ndoc=ezdxf.readfile(sys.argv[1],encoding='cp932')\n"
      "a=doc.audit()\nprint(doc.dxfversion,len(a.errors),' '.join(e.dxftype() for e in doc.modelspace()))\" '" +
      dxf + "' 2>&1");
  EXPECT_EQ(checked, "AC1009 0 LINE\n");
}

TEST(X11DxfSave, SaveAsWritesADrawnPlanAsDxfThroughTheExportDialog) { InChild("dxfsave", true, SaveAsDxf); }

}  // namespace
