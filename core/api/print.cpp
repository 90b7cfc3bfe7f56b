// The interface's printing calls, over the print command's settings and the
// printer object.
#include "core/api/print.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/api/hooks.h"
#include "core/api/grid.h"
#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/classlib/printer.h"
#include "core/classlib/window.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "platform/gdi/gdifuncs.h"

// The sheet mode is stored first because command 131 is then run without arguments. A mode other
// than 1 or 2 returns before anything is stored.
void CLI_PrintDialog(int mode) {
  if (mode != 1 && mode != 2) return;
  API_SetPrintSheetMode(mode);
  API_ExecCommand(131);
}

// Range and mode are both checked before the settings are stored, so a refused call changes
// nothing. The mode must be 1 or 2 even with direct set, where it is not used further.
void CLI_PrintExec(int mode, int range, int keepScale, int printRefer, double x1, double y1, double x2, double y2,
                   int direct) {
  if (range < 1 || range > 5 || (mode != 1 && mode != 2)) return;
  API_SetPrintRange(range, keepScale, printRefer, x1, y1, x2, y2);
  if (direct) {
    // Mode 0 replaces a sheet mode left by an earlier call before the print starts.
    API_SetPrintSheetMode(0);
    API_PrintNow();
  } else {
    API_SetPrintSheetMode(mode);
    API_ExecCommand(131);
  }
}

// Without a current window there is nothing to switch.
void CLI_StartPrint() {
  if (CurWindow) CurWindow->StartPrint();
}
void CLI_EndPrint() {
  if (CurWindow) CurWindow->EndPrint();
}

int CLI_SetPrinterOrientation(int orientation) {
  if (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE) return 0;
  Printer.Modify(DM_ORIENTATION, orientation);
  // The answer comes from reading the value back, so an orientation that did not take effect gives
  // 0.
  return Printer.Query(DM_ORIENTATION) == orientation ? 1 : 0;
}

int CLI_PrinterSelectDialog(HWND owner) {
  C_WINDOW over;
  over.Hwnd(owner ? owner : GetFocus());
  const int result = Printer.PrinterDialog(&over);
  // The window handle is only borrowed, so it is taken out of the wrapper before that goes out of
  // scope.
  over.Hwnd(nullptr);
  return result;
}

// With either pointer null, SetDevData gets a null block of size 0. Otherwise mode, names header
// and the three texts are packed into one block.
int CLI_SettingPrinterMode(DEVMODEA* mode, DEVNAMES* names) {
  if (!mode || !names) return Printer.SetDevData(nullptr, 0);
  const char* base = reinterpret_cast<const char*>(names);
  const std::string texts[3] = {base + names->wDriverOffset, base + names->wDeviceOffset, base + names->wOutputOffset};
  const size_t fixed = sizeof(DEVMODEA);
  // The extra 3 bytes hold the terminators. Texts of 8, 5 and 4 characters behind the 8-byte
  // header get offsets 8, 17 and 23, and end at 28.
  std::vector<char> block(fixed + sizeof(DEVNAMES) + texts[0].size() + texts[1].size() + texts[2].size() + 3, 0);
  // Only the fixed part is handed on: a shorter mode is copied as far as it
  // goes, and no driver bytes are claimed behind it.
  const size_t given = mode->dmSize ? std::min<size_t>(mode->dmSize, fixed) : fixed;
  std::memcpy(block.data(), mode, given);
  DEVMODEA* copy = reinterpret_cast<DEVMODEA*>(block.data());
  copy->dmSize = static_cast<WORD>(fixed);
  copy->dmDriverExtra = 0;
  // The names follow their header in order, whatever offsets they had.
  DEVNAMES header{};
  size_t at = sizeof(DEVNAMES);
  WORD* offsets[3] = {&header.wDriverOffset, &header.wDeviceOffset, &header.wOutputOffset};
  for (int i = 0; i < 3; ++i) {
    *offsets[i] = static_cast<WORD>(at);
    std::memcpy(block.data() + fixed + at, texts[i].c_str(), texts[i].size() + 1);
    at += texts[i].size() + 1;
  }
  header.wDefault = names->wDefault;
  // The header goes in last, since its offsets are known only after the loop.
  std::memcpy(block.data() + fixed, &header, sizeof header);
  return Printer.SetDevData(block.data(), static_cast<int>(block.size()));
}

namespace {

C_FONT& InfoFont() {
  static C_FONT font;
  return font;
}

}  // namespace

void API_DrawPrintInfo(int pageWidth, int pageLength) {
  HDC dc = Print.DC();
  if (!dc) return;
  const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  if (dpiX <= 0 || dpiY <= 0) return;
  const int halfW = Printer.DrawWidth() * 10 / 2, halfL = Printer.DrawLength() * 10 / 2;
  const int saved = SaveDC(dc);
  // Tenths of a millimetre from the page's middle, y up.
  SetMapMode(dc, MM_ANISOTROPIC);
  // 254 tenths of a millimetre are one inch, so this extent maps to dpiX pixels across and dpiY
  // up.
  SetWindowExtEx(dc, 254, 254, nullptr);
  SetViewportExtEx(dc, dpiX, -dpiY, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  // The device origin is the printable area's corner, not the paper's, hence the subtracted
  // offsets. A width of 2100 at 600 dpi gives 2480, less an offset of 100 is 2380. The product is
  // widened to avoid overflow.
  SetViewportOrgEx(
      dc, static_cast<int>(static_cast<long long>(pageWidth) * dpiX / 254 / 2) - GetDeviceCaps(dc, PHYSICALOFFSETX),
      static_cast<int>(static_cast<long long>(pageLength) * dpiY / 254 / 2) - GetDeviceCaps(dc, PHYSICALOFFSETY),
      nullptr);
  const char* face = "";
  int size = 0;
  unsigned long colour = 0;
  API_GetPrintInfoFont(&face, &size, &colour);
  // A print size: millimetres on the paper, in the page's tenths.
  HFONT font = InfoFont().Font(face, size * 10, FW_NORMAL, 0, 0);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SetTextColor(dc, static_cast<COLORREF>(colour));
  SetBkMode(dc, TRANSPARENT);
  struct Corner {
    int x, y;
    UINT align;
  } const corners[4] = {{-halfW, halfL, TA_LEFT | TA_TOP},
                        {-halfW, -halfL, TA_LEFT | TA_BOTTOM},
                        {halfW, halfL, TA_RIGHT | TA_TOP},
                        {halfW, -halfL, TA_RIGHT | TA_BOTTOM}};
  // Text i belongs to corner i: left top, left bottom, right top, right bottom. The alignment
  // makes each text grow inwards from its corner.
  for (int i = 0; i < 4; ++i) {
    const char* text = API_GetPrintInfo(i);
    if (!*text) continue;
    SetTextAlign(dc, corners[i].align);
    TextOutA(dc, corners[i].x, corners[i].y, text, static_cast<int>(std::strlen(text)));
  }
  // A font still selected into a device context cannot be deleted properly, so the old one goes
  // back first.
  if (old) SelectObject(dc, old);
  InfoFont().Delete();
  RestoreDC(dc, saved);
}
