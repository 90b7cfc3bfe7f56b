// Messages, prompts and errors of the programming interface: a numbered
// message of the message files, and the texts of the main frame's prompt
// line and error line.
#pragma once

#include "platform/base/wintypes.h"

// Shows the message: a prompt on the prompt line, a warning or error on the
// error line; an unknown number shows "未定義のメッセージ番号です。(n)".
void CLI_OutputMessage(DWORD number);
// The text becomes the prompt line's when it differs from the one shown.
void CLI_OutputPrompt(char* text, int);
// A non-null text that differs from the present one becomes the error line.
void CLI_OutputError(char* text, int);

// Clears the selection of embedded items in the current project's views; 1
// when one was selected.
int CLI_ResetSelectItem();
