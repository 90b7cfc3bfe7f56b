// What the drawing context and the font object need of the printer: the
// shared printer object, its context and the print-job calls. Kept in one
// place so that the rest of the drawing code does not depend on how the
// printer is reached.
#pragma once

#include "platform/windows.h"

class C_PRINTER;

namespace clib_print {

C_PRINTER* SharedPrinter();
// The context the printer object gives (made anew at every call); null
// without a printer.
HDC PrinterContext(C_PRINTER* printer);
// Each answers the system call's result; <= 0 is a failure.
int StartDocument(HDC dc, const char* name);
int EndDocument(HDC dc);
int StartPrinterPage(HDC dc);
int EndPrinterPage(HDC dc);

}  // namespace clib_print
