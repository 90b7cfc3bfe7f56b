// The two small dialogs of the personal box page of the customisation
// sheet: the question asked when a command is put into a slot that is
// already used (template CUST_OVERWRITE), and the icon chooser of a slot
// (template CUST_ICON_CHANGE, "ｱｲｺﾝの変更"), which picks an icon of a
// bitmap, icon, program or library file. Both run modally with the page as
// owner and answer through one value: 0 cancelled, 1 OK or overwrite, 2
// insert.
#pragma once

#include <cstddef>

class C_WINDOW;

constexpr int kSlotCancel = 0, kSlotOverwrite = 1, kSlotInsert = 2;
// The icon-file text a slot keeps: the file name, or the file name, a comma
// and the icon index; at most 255 bytes and the terminator.
constexpr size_t kSlotIconFileSize = 256;

// The overwrite question: 0 cancel (also the close box), 1 overwrite, 2 insert.
int DLG_AskSlotOverwrite(C_WINDOW* owner);
// The icon chooser, started from the text in iconFile (kSlotIconFileSize
// bytes): 1 when it ended with OK, iconFile then holding the result ("%s"
// for index 0, "%s,%d" otherwise, empty for no file); else 0 and iconFile
// unchanged.
int DLG_ChooseSlotIcon(C_WINDOW* owner, char* iconFile);
