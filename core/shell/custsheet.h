// The customisation sheet (712): a property sheet "カスタマイズ" of eight
// pages over the main window, each a class-library dialog on its own
// template: "動作" (CUST_DOUSA), "ｳｨﾝﾄﾞｳ" (CUST_WINDOW), "印刷" (CUST_PRINT),
// "ｺﾏﾝﾄﾞ毎のﾃﾞﾌｫﾙﾄ" (CMND_DEFAULT_SET), "ｼｮｰﾄｶｯﾄｷｰ" (CUST_SHORTCUTKEY),
// "通り芯・寸法線" (CUST_SUNPO), "ﾊﾟｰｿﾅﾙﾎﾞｯｸｽ" (CUST_PERSONALBOX, the page of
// personalpage.h) and "ｲﾝﾃﾘﾏｳｽ" (CUST_ZMOUSE).
//
// Nothing is written while it is open. Pages 0 to 2 are made at once, so
// that OK always stores them; pages 3 to 7 only when chosen. A page whose
// values do not pass keeps itself shown and OK waiting. OK stores the made
// pages (the later ones from page 0's turn, Ctrl held first opening the
// advanced settings), gives the open windows the display settings, writes
// the settings file with its command section in one replacement and
// repaints the project; Cancel puts the auto-save switch of entry back.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

class C_DIALOGBOX;

// 1 while the sheet is open (the shell's modal-dialog flag: no auto-save).
extern int32_t APP_Customizing;
constexpr int kCustomizePages = 8;

// Runs the sheet over the main window, shown at a page (0 "動作" ... 7
// "ｲﾝﾃﾘﾏｳｽ"; another number shows page 0); 1 after OK, 0 after Cancel.
int DLG_Customize(int page);
// Commands 721 to 760: the personal box page's slot selection (slot
// id - 720), the sheet opened at that page first when it is not open.
int DLG_CustomizeSlot(int slot);
// The page's dialog object, and its window while the sheet shows it (null
// for a page not made during this showing).
C_DIALOGBOX& CustomizePage(int page);
HWND DLG_CustomizePageWindow(int page);

// The explanatory picture of page "通り芯・寸法線" drawn into a device
// context of the given client size.
void DLG_DrawSunpoPicture(HDC dc, int width, int height);
