#include "platform/user/msgbox.h"

#include <cstdio>
#include <string>

#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"

int DefaultMessageBoxAnswer(UINT type) {
  static const int kButtons[6][3] = {
      {IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL},  {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},      {IDYES, IDNO, IDNO},         {IDRETRY, IDCANCEL, IDCANCEL},
  };
  UINT kind = type & MB_TYPEMASK;
  if (kind > 5) kind = 0;
  UINT def = (type & MB_DEFMASK) >> 8;
  if (def > 2) def = 0;
  return kButtons[kind][def];
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  script::Shown shown;
  shown.kind = "messagebox";
  shown.text = text ? text : "";
  shown.caption = caption ? caption : "Error";
  shown.type = type;
  int answer = 0;
  shown.scripted = script::AnswerMessageBox(shown.text, shown.caption, type, answer);
  shown.answer = shown.scripted ? answer : DefaultMessageBoxAnswer(type);
  script::Record(shown);
  if (script::Echo())
    std::fprintf(stderr, "[%s] %s -> %d\n", enc::Cp932ToUtf8(shown.caption).c_str(),
                 winpath::ForTerminal(shown.text).c_str(), shown.answer);
  return shown.answer;
}
