// Kitplace: a drawing of another format placed into the current drawing as
// a part. The one export EtcCadPartsPlace (g++ name _Z16EtcCadPartsPlacev)
// asks for a file, imports it through the converter of its extension into a
// quiet project that is never shown, copies all of it, closes that project
// and starts the paste command (217), with which the user places the copy.
//
// The converters are found at run time in the modules beside Kitplace
// ("Convix.dll", and "Zeplo.dll" when it is installed) by their entries'
// names; a module or entry that is absent leaves its formats out of the file
// dialog and out of the dispatch. A conversion that fails, is cancelled or
// brings nothing leaves the current drawing, the copy buffer's use and the
// earlier window as they were: nothing is pasted and the answer is 0.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

// The converter signature shared by every import entry: path, project
// (file) number, window number, mode (3: into that project, asking nothing).
using KPL_Converter = int (*)(char* path, LONG project, LONG window, int mode);

// One row of the dispatch: the extension (without '.', upper case), the
// module that holds its converter and the entry's name.
struct KPL_Format {
  const char* Extension;
  const char* Module;
  const char* Entry;
};

// The row of the path's extension (the text after the file name's last '.',
// compared without regard to case), or null: no extension, or one no
// converter takes.
const KPL_Format* KPL_FormatOf(const std::string& path);

// The name under which the module layer finds a converter entry: the
// decorated name of the original build ("?DXF_main@@YAHPADJJH@Z"), which
// GetProcAddress looks up as the g++ name of the same signature.
std::string KPL_DecoratedEntry(const char* entry);

// How the entries are found; null restores the modules beside Kitplace.
using KPL_EntryFinder = KPL_Converter (*)(const KPL_Format& format);
void KPL_SetEntryFinder(KPL_EntryFinder finder);
KPL_Converter KPL_FindEntry(const KPL_Format& format);

// The file dialog's filter: the formats whose converters are present, in
// the dialog's order, joined with '|' and ended with "||".
std::string KPL_Filter();

// Steps after the dialog: the file imported into a quiet project, copied
// and pasted. 1 when the paste command started, else 0.
int KPL_PlaceFile(const std::string& path);

int EtcCadPartsPlace();
