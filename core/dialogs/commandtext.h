// The command texts: for each built-in command its one-line description
// (what the status bar shows while its menu item or button is pointed at)
// and its short name (the tool tip of its buttons, its name in the command
// log).
//
// One constant table holds the built-in commands' texts; an id it does not
// hold falls back to the personal box's user commands and then to the
// commands that plug-ins registered.
#pragma once

#include <cstdint>

struct CAD_CommandTextStruct {
  int32_t Id;               // 0 ends the table
  const char* Description;  // the one-line description
  const char* ShortName;    // the tool tip and log name
};

// The table, in its own order (not sorted by id), ended by an entry with id 0.
const CAD_CommandTextStruct* APP_CommandTexts();
constexpr int APP_COMMAND_TEXT_COUNT = 293;

// The description's and the short name's most bytes (a NUL follows); longer
// texts are cut on a character boundary.
constexpr int APP_COMMAND_PROMPT_MAX = 80;
constexpr int APP_COMMAND_TIP_MAX = 30;

// Copies both texts of a table entry (either buffer may be null) and answers
// 0; -1 when the table does not hold the id, the buffers untouched.
// description holds APP_COMMAND_PROMPT_MAX + 1 bytes, shortName
// APP_COMMAND_TIP_MAX + 1.
int APP_GetBuiltinCommandText(long id, char* description, char* shortName);
// The short name and the description of any command ("" when none is known),
// never null. A table text is constant; a fallback's text sits in a buffer
// of the function's own that its next call overwrites.
const char* APP_GetCommandTip(long id);
const char* APP_GetCommandHelp(long id);
