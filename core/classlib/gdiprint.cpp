// The printer as the drawing context and the font object reach it.
#include "core/classlib/gdiprint.h"

#if __has_include("core/classlib/printer.h")
#include "core/classlib/printer.h"
#define CLIB_HAVE_PRINTER 1
#endif

namespace clib_print {

#ifdef CLIB_HAVE_PRINTER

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

#else

// No printer in this build: nothing prints, previews still work.
C_PRINTER* SharedPrinter() { return nullptr; }
HDC PrinterContext(C_PRINTER*) { return nullptr; }
int StartDocument(HDC, const char*) { return 0; }
int EndDocument(HDC) { return 0; }
int StartPrinterPage(HDC) { return 0; }
int EndPrinterPage(HDC) { return 0; }

#endif

}  // namespace clib_print
