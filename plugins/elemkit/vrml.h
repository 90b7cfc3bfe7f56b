// The VRML conversion attribute: the text of nine values that carries an
// element's heights, colour and specular exponent, the defaults of each
// kind read from "Tkmd_vr.ini" beside the plug-in, and the pick command
// that edits one object's heights.
#pragma once

#include <string>

#include "core/api/drawcom.h"
#include "platform/base/wintypes.h"

struct ELK_VrmlDefaultsEntry {
  int32_t red = 0, green = 0, blue = 0;
  double specular = 0, storeyHeight = 0, openingHeight = 0, sillHeight = 0, girderDepth = 0;
};

// The folder of the plug-in's settings files (a Windows text ending in '\'):
// the folder of the module itself unless one was set (tests; null resets).
std::string ELK_SettingsFolder();
void ELK_SetSettingsFolder(const char* windowsFolder);
// The path of a settings file beside the module; "" when it cannot be read.
std::string ELK_SettingsFile(const char* baseName);

int ELK_LoadVrmlDefaults();
const ELK_VrmlDefaultsEntry& ELK_GetVrmlDefaults(int kind);
void ELK_GetVrmlDefaults(int kind, int* red, int* green, int* blue, double* specular);
std::string ELK_FormatVrmlText(double a, double b, double c, int i4, int i5, int kind);
// Fills the outputs of the values present (reals 1 to 3 and 9, integers 4 to 8).
void ELK_ParseVrmlText(const char* text, double* a, double* b, double* c, int ints[5], double* specular);
// Replaces the object's VRML attribute, or appends it; every other user
// attribute stays (an object without any gets "属性" first). 0, or -1 when
// the object's attributes cannot be read or written.
int ELK_WriteVrmlAttr(LONG object, double a, double b, double c, int i4, int i5, int kind);
int ELK_WriteVrmlText(LONG object, const std::string& text);
// The first three values of the attribute, else the kind's heights; -1 when
// neither is there.
int ELK_ReadVrmlHeights(LONG object, double* a, double* b, double* c);
int ELK_GetVrmlKindHeights(LONG object, double* h1, double* h2, double* h3);
// The code prefix of an object's type ("WAL:"); "" when it has none.
std::string ELK_ObjectPrefix(LONG object);

class ELK_VrmlPickComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int LButtonUp(double x, double y) override;
};
extern ELK_VrmlPickComClass ELK_VrmlPick;
// What the pick command opens for an object: set by the dialog's module.
extern int (*ELK_ShowVrmlAttrDialog)(LONG object);
