// The printer as the drawing context and the font object reach it.
#include "core/classlib/gdiprint.h"

#include "core/classlib/printer.h"

namespace clib_print {

C_PRINTER* SharedPrinter() { return &::Printer; }

HDC PrinterContext(C_PRINTER* printer) { return printer ? printer->DC() : nullptr; }

int StartDocument(HDC dc, const char* name) {
  DOCINFOA info{};
  info.cbSize = sizeof info;
  info.lpszDocName = name;
  info.lpszOutput = nullptr;
  return ::StartDocA(dc, &info);
}

int EndDocument(HDC dc) { return ::EndDoc(dc); }
int StartPrinterPage(HDC dc) { return ::StartPage(dc); }
int EndPrinterPage(HDC dc) { return ::EndPage(dc); }

}  // namespace clib_print
