// The settings dialogs of the shell's own commands: the customisation sheet
// (712, and 721 to 760 opening it at a page), the tool-bar settings dialog
// (908) and the about dialog (1003).
//
// The sheet shows its page titles on a tab strip and holds the page "動作"
// with the auto-save switch, interval and folder, the distances of
// "通り芯・寸法線" and, as a child dialog of its own, "ﾊﾟｰｿﾅﾙﾎﾞｯｸｽ"
// (personalpage.h), whose slots OK stores before the settings file. While it is open the
// settings object's auto-save is off and the emergency trap armed; OK stores
// the page into the settings object, follows the switch with the timer and
// the trap, gives the open windows the settings, writes the settings file and
// its command section and repaints the project; Cancel puts the auto-save
// state of entry back.
#pragma once

#include <cstdint>

class C_DIALOGBOX;

// 1 while the customisation sheet is open.
extern int32_t APP_Customizing;

// Runs the sheet over the class library's main window, opened at a page
// (0 "動作" ... 7 "ｲﾝﾃﾘﾏｳｽ"; a page it does not have opens the first);
// 1 after OK, 0 after Cancel.
int DLG_Customize(int page);
C_DIALOGBOX& CustomizeDialog();
// The page shown on the tab strip.
int DLG_CustomizePage();
constexpr int kCustomizePages = 8;

// Runs the tool-bar settings dialog; 1 when closed with "閉じる" (the two
// tool-tip switches stored), 0 after Esc.
int DLG_ToolBarSettings();
C_DIALOGBOX& ToolBarDialog();

// Runs the about dialog.
int DLG_About();
C_DIALOGBOX& AboutDialog();
