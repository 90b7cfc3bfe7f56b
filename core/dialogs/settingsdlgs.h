// The settings dialogs of the shell's own commands: the advanced settings
// (template 146, opened from the customisation sheet's OK with Ctrl held),
// the tool-bar settings dialog (908) and the about dialog (1003).
#pragma once

#include <cstdint>

class C_DIALOGBOX;

// Runs the advanced settings dialog: the start-up switches and sizes of
// "Tkmd.ini", written when closed with OK.
int DLG_AdvancedSettings();
C_DIALOGBOX& AdvancedDialog();

// Runs the tool-bar settings dialog; 1 when closed with "閉じる" (the two
// tool-tip switches stored), 0 after Esc.
int DLG_ToolBarSettings();
C_DIALOGBOX& ToolBarDialog();

// Runs the about dialog.
int DLG_About();
C_DIALOGBOX& AboutDialog();
