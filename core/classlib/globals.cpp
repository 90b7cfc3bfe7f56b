// Global objects of the class library. They are defined in this one file so
// that they are constructed in this order when the core is loaded, and those
// with a destructor are destroyed in the reverse order at unload.
//
// Order: App, Color, Brush, Pen, Display, SystemFont, Font, PenStyle, Mouse,
// Gdi, Print, DrawMode, MapMode, BackMode, Error, Message, File, Ime,
// Printer, Clipboard, Help, Time, Memory, Registry.
// Each object is added at its place as its class is written.

#include "core/classlib/app.h"
#include "core/classlib/clipboard.h"
#include "core/classlib/clocktime.h"
#include "core/classlib/file.h"
#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/classlib/help.h"
#include "core/classlib/registry.h"

C_APP App;
C_COLOR Color;
C_BRUSH Brush;
C_PEN Pen;
C_DISPLAY Display;
C_SYSTEMFONT SystemFont;
C_FONT Font;
C_PENSTYLE PenStyle;
C_MOUSE Mouse;
C_KEY Key;  // no constructor: all zero from the start
C_GDI Gdi;
C_GDI Print;
C_DRAWMODE DrawMode;
C_MAPMODE MapMode;
C_BACKMODE BackMode;
C_ERROR Error;
C_MESSAGE Message;
C_FILE File;
C_IME Ime;
// Printer
C_CLIPBOARD Clipboard;
C_HELP Help;
C_TIME Time;
C_MEMORY Memory;
C_REGISTRY Registry;
