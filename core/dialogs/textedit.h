// The text entry dialog "TEXT_EDIT": the text of a new text (381) or a
// leader line (375) with its alignment, or, when a prim carrying a text is
// selected, the new text of that prim, rewritten in place as one undo step
// without a placement. Its button 文字列ﾊﾞﾝｸ starts the string-bank program
// of the plug-in folder and places its window in the bottom-right corner.
#pragma once

#include <cstdint>

// The flag shared with the commands that a dialog prepares: 1 when the
// calling command is to place what the dialog gave it, 0 after Cancel, a
// close from the title bar, or when the dialog did the work itself.
extern int32_t EDT_PlaceFlag;
// Alignment values of the dialog (kept between openings): horizontal 1, 2,
// 4; vertical 16, 32, 64.
extern int32_t EDT_TextHorizontal;
extern int32_t EDT_TextVertical;
// The text command's buffer after an OK; null after an OK that cleared a
// dimension's text, and before the first OK.
extern char* EDT_TextPointer;

// Runs the dialog for the current command; 1 when it rewrote a selected
// prim.
int EDT_TextEditDialog();
// Its handlers: the opening (the text and alignment shown), OK and Cancel.
int EDT_TextEditInit(unsigned int, unsigned int, long);
int EDT_TextEditOk(unsigned int, unsigned int, long);
int EDT_TextEditCancel(unsigned int, unsigned int, long);

// The string bank: started hidden from "tkmdstrg.exe" in the plug-in folder
// when its window is not there yet, its window (in its own process) waited
// for at most this long (ms), then placed topmost at the desktop's
// bottom-right corner. A program that shows no window within the wait is
// ended again and reported.
extern int EDT_StringBankWaitMs;
// 1 when the window was found and placed; 0 after a reported failure.
int EDT_StartStringBank();
// The same with the program's path (a Windows path).
int EDT_StartStringBankAt(const char* program);
// The window class and title the string bank shows.
constexpr const char* kStringBankClass = "MAIN_CLASS";
constexpr const char* kStringBankTitle = "文字列バンク";
