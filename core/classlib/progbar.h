// The progress dialog: a modeless dialog with a bar that always runs from 0
// to 10,000 and the line "position/total unit" (numbers with thousands
// separators). The library keeps one instance, Progbar.
#pragma once

#include <cstdint>

#include "core/classlib/dialog.h"

#define CLIB_PROGBAR_NUMBER 110
#define CLIB_PROGBAR_BAR 110
#define CLIB_PROGBAR_TEXT 111

class C_PROGBAR : public C_DIALOG {
 public:
  C_PROGBAR(unsigned int number, DLGPROC proc, const char* templateName);

  int Create(const char* title) { return Create(nullptr, title); }
  // Opens the dialog (or brings the open one to the front) with the title;
  // total, position and unit start empty. 1 when it is open.
  int Create(C_WINDOW* parent, const char* title);
  // Shows the unit alone until the next SetPos, SetRange or Update.
  void SetUnit(const char* text);
  // The total, taken as an unsigned 32-bit number; the bar's range is reset
  // to 0..10,000. A total of 0 keeps the bar at 0.
  void SetRange(unsigned long total);
  void SetPos(unsigned long position);
  // The status line from the current position, total and unit.
  void Update();
  int DefWndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam);

  uint32_t Total() const { return m_total; }
  uint32_t Position() const { return m_position; }
  double Scale() const { return m_scale; }
  const char* Unit() const { return m_unit; }

  uint32_t m_total = 0;
  uint32_t m_position = 0;
  double m_scale = 1.0;
  char m_unit[20] = {};
  char m_totalText[30] = {};
  char m_positionText[30] = {};
};

extern C_PROGBAR Progbar;

int CLI_ProgbarCreate(char* title);
int CLI_ProgbarCreate(C_WINDOW* parent, char* title);
void CLI_ProgbarClose();
void CLI_ProgbarSetUnit(char* text);
void CLI_ProgbarSetRange(unsigned long total);
void CLI_ProgbarSetPos(unsigned long position);
void CLI_ProgbarUpdate();
