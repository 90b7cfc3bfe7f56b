// The command texts: for each built-in command its one-line description
// (the prompt that the status bar shows for a menu item or a button) and its
// short text (the tool tip, the name in the command log).
//
// The built-in command-text table holds the texts the system gives its
// commands; a built-in command that the table does not name takes the name
// of its customisable-command entry as its short text, without description.
// The personal box's user commands and the plug-in commands come after the
// built-in texts when their tables exist.
#pragma once

#include <cstdint>

struct APP_CommandTextRec {
  int32_t Id;
  const char* Prompt;  // the one-line description
  const char* Tip;     // the short text
};

// The prompt's and the tip's most bytes (a NUL follows); longer texts are
// cut on a character boundary.
constexpr int APP_COMMAND_PROMPT_MAX = 80;
constexpr int APP_COMMAND_TIP_MAX = 30;

// Copies the two texts of a built-in command (each may be null): 0 when the
// table knows the id, else -1 with the buffers untouched. prompt holds
// APP_COMMAND_PROMPT_MAX + 1 bytes, tip APP_COMMAND_TIP_MAX + 1.
int APP_FindCommandText(long id, char* prompt, char* tip);
// The short text and the description of a command ("" when none is known),
// in static buffers that the next call of the same function overwrites.
char* APP_GetCommandTip(long id);
char* APP_GetCommandHelp(long id);
