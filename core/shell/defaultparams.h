// The default-parameter file "tkmd.sys" in the plug-in folder: it keeps from
// one run to the next the system's own attribute tables (line styles, fonts,
// colours, hatch patterns and their format lines) and the lists that dialogs
// edit: the named sets of default command parameters, the three name lists
// of the partial-area dialog and the attribute-type defaults.
//
// The file is a record file of the class library: a 256-byte header block
// (tag 1), then arrays of stored records by tag: 2 line styles (124 bytes),
// 3 fonts (120), 4 colours (18), 5 patterns (100), 6 format lines (48), 10
// parameter sets (10142), 11, 12, 13 name lists (31), 15 attribute-type
// defaults of system attributes and 16 of the others (59).
//
// A damaged file changes nothing: the built-in tables stay, the lists stay
// empty, the user is told, and the file is kept beside under "<name>.bad"
// so that the next save does not destroy it. Saves go to a temporary file
// renamed over the old one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/api/attrtypes.h"
#include "core/api/defaultlists.h"

// The sets and lists it keeps (APP_DefaultParamLists): core/api/defaultlists.h.

// Reads "<application>\qzPlugins\<fileName>": 0, or -1 when the file could
// not be read through (missing or damaged; the tables keep what they had).
int APP_LoadDefaultParams(const char* fileName);
// Writes it: 0, or -1 when it could not be written (the old file stays).
int APP_SaveDefaultParams(const char* fileName);
// The same on a full path.
int APP_LoadDefaultParamsAt(const char* path);
int APP_SaveDefaultParamsAt(const char* path);
// Packs the current parameters of the commands into the current set; a
// packing above 10000 bytes is refused with the warning and the set keeps
// its old blocks. Always 1.
int APP_CheckDefaultParamSize();

// The attribute-type defaults: kind 1 the system list, others the user list.
// Names are compared over their 28 bytes.
int APP_GetAttTypeDefault(int kind, const char* type, const char* attr, int* copy, int* mask, int* seq);
int APP_SetAttTypeDefault(int kind, const char* type, const char* attr, int copy, int mask, int seq);
void APP_DeleteAttTypeDefault(int kind, const char* type);

// Fuzz entry point of the file's reader.
namespace defaultparams_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}
