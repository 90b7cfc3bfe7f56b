// The printer the system prints on: its names, device mode and device
// names, a printer context made from them, and the paper data worked out
// from the printer's capabilities. One shared instance, `Printer`.
#pragma once

#include <cstdint>

#include "platform/windows.h"
#include "platform/user/commdlg.h"

class C_WINDOW;

class C_PRINTER {
 public:
  C_PRINTER();  // starts on the system's default printer
  // Starts on it at the first call of any of the operations below Init.
  struct Deferred {};
  explicit C_PRINTER(Deferred);
  ~C_PRINTER();
  C_PRINTER(const C_PRINTER&) = delete;
  C_PRINTER& operator=(const C_PRINTER&) = delete;

  void Init();
  void GetPrinter();
  void SetInfo(char* text);
  void SetDevNames();
  void GetDevNames();
  void LoadDriver();
  void GetDevMode();
  void CreateDCA();
  HDC DC();
  int PrinterDialog(C_WINDOW* owner, unsigned int unused = 0);
  int Query(LONG flags);
  void Modify(int flags, int value);
  DWORD Error();
  int PaperSize();
  int PaperWidth();
  int PaperLength();
  int Orientation();
  char* PaperName();
  char* PaperOrientation();
  int DrawWidth();
  int DrawLength();
  int GetDevData(char* block, int size);
  int SetDevData(char* block, int size);
  char* DeviceName();
  char* PortName();
  void DeviceName(char* name);
  void PaperName(char* name);
  void PaperOrientation(char* text);

  HDC m_hdc = nullptr;
  int m_saved = 0;
  char m_device[41] = {0};
  char m_driver[21] = {0};
  char m_port[22] = {0};
  PRINTDLGA m_pd{};
  HGLOBAL m_devMode = nullptr;
  HGLOBAL m_devNames = nullptr;
  unsigned int m_paperMarker = 0;
  int m_paperWidth = 0, m_paperLength = 0;
  int m_drawWidth = 0, m_drawLength = 0;
  char m_paperName[65] = {0};
  char m_orientName[5] = {0};
  DWORD m_error = 0;

 private:
  void Ready() {
    if (!m_ready) Init();
  }
  bool m_ready = true;
};

extern C_PRINTER Printer;
