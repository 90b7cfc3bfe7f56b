#include "core/api/messages.h"

#include "core/api/hooks.h"
#include "core/database/filedata.h"
#include "core/database/msgbank.h"

void (*CLI_MessageHook)(DWORD) = nullptr;

void CLI_OutputMessage(DWORD number) {
  if (CLI_MessageHook) CLI_MessageHook(number);
  char line[APP_MESSAGE_LINE_MAX + 1];
  switch (APP_FormatMessage(number, line)) {
    case MESSAGE_PROMPT: CLI_OutputPrompt(line, 0); break;
    case MESSAGE_ERROR: CLI_OutputError(line, 0); break;
    case MESSAGE_HIDDEN: break;
  }
}

void CLI_OutputPrompt(char* text, int) { API_OutputPrompt(text); }
void CLI_OutputError(char* text, int) { API_SetErrorText(text); }

int CLI_ResetSelectItem() { return CAD_ResetSelectItemHook ? CAD_ResetSelectItemHook() : 0; }
