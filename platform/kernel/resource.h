// Resources: dialog templates, menus, accelerator tables, string tables,
// bitmaps, icons, cursors and raw data, compiled at build time from a
// module's resource text (tools/rc, cmake `tekuma_resources`) into bytes
// that the module registers under its HMODULE when it is loaded and drops
// when it is unloaded. The resource text is described at the top of
// tools/rc/rc.cpp; a module gets its resources with
// `tekuma_resources(<target> <file>.rc)` in its CMakeLists.txt.
//
// Lookup is the Win32 one: FindResourceA(module, name, kind) with the name
// as a text (compared without regard to case; "#12" means id 12) or
// MAKEINTRESOURCE(id); a null module is the main program. LoadResource /
// LockResource give the bytes, valid while the module stays loaded.
//
// Byte layouts of the kinds (little-endian; str = u16 length + CP932 bytes,
// no NUL):
//   RT_DIALOG       u32 style, u32 exStyle, i16 x, y, cx, cy (dialog units),
//                   u16 pointSize, str font, str caption, str menu, str class,
//                   u16 count, then per control: u16 id, u32 style, u32 exStyle,
//                   i16 x, y, cx, cy, str class, str text.
//   RT_MENU         u16 count, then per item: u16 flags (MF_ values; MF_POPUP
//                   items are followed by their own item list), u16 id, str text.
//   RT_ACCELERATOR  8 bytes per entry: u8 fVirt, u8 0, u16 key, u16 cmd, u16 0;
//                   the last entry has 0x80 in fVirt.
//   RT_STRING       block (id / 16 + 1): 16 x str, for ids block*16-16 .. +15.
//   RT_BITMAP       the .bmp file without its 14-byte file header (a DIB).
//   RT_GROUP_ICON   the icon directory: u16 0, u16 1, u16 count, then per image
//                   u8 width, u8 height, u8 colours, u8 0, u16 planes,
//                   u16 bitCount, u32 bytes, u16 id of its RT_ICON resource.
//   RT_ICON         one image of an icon (DIB or PNG bytes), by id.
//   RT_GROUP_CURSOR u16 0, u16 2, u16 count, then per image u16 width,
//                   u16 height (twice the image's), u16 planes, u16 bitCount,
//                   u32 bytes, u16 id of its RT_CURSOR resource.
//   RT_CURSOR       u16 hotspot x, u16 hotspot y, then the image bytes.
//   RT_RCDATA and other kinds: the file's bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"

#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_ACCELERATOR MAKEINTRESOURCEA(9)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)

// Menu item flags as the menu resource keeps them.
#ifndef MF_GRAYED
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_BITMAP 0x0004u
#define MF_CHECKED 0x0008u
#define MF_POPUP 0x0010u
#define MF_MENUBARBREAK 0x0020u
#define MF_MENUBREAK 0x0040u
#define MF_OWNERDRAW 0x0100u
#define MF_SEPARATOR 0x0800u
#define MF_HELP 0x4000u
#endif

// Accelerator flags.
#ifndef FVIRTKEY
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
#endif

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR kind);
// The resource's bytes as a handle; null for a resource that is not registered.
HGLOBAL LoadResource(HMODULE module, HRSRC res);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC res);
// Resources need no freeing; FALSE as Win32 answers.
BOOL FreeResource(HGLOBAL data);
// Copies string id of the module's string table into buf (at most max - 1
// bytes, cut on a character boundary, NUL-terminated). Returns the bytes
// copied; 0 when the module has no such string.
int LoadStringA(HINSTANCE module, UINT id, LPSTR buf, int max);

namespace res {

// One control of a dialog template.
struct DialogControl {
  WORD id = 0;
  std::string className;  // "button", "edit", "static", "listbox", "combobox", "scrollbar", "msctls_progress32", ...
  std::string text;       // CP932; for icon and bitmap statics, the image's resource name
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  DWORD style = 0;                     // includes WS_CHILD | WS_VISIBLE unless the resource text removed them
  DWORD exStyle = 0;
};

// A dialog template: position and size in dialog units, the font (DS_SETFONT
// in style when there is one), and its controls in tab order.
struct DialogTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  WORD pointSize = 0;
  std::string fontName;  // CP932, e.g. "ＭＳ ゴシック"
  std::string caption;
  std::string menu;       // menu resource name, "" for none ("#id" for a numeric one)
  std::string className;  // window class, "" for the standard dialog class
  std::vector<DialogControl> controls;
};

// A menu item: a command, a separator, or a pop-up with its own items.
struct MenuItem {
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_MENUBREAK, MF_MENUBARBREAK, MF_HELP, MF_POPUP, MF_SEPARATOR
  WORD id = 0;     // command id (0 for pop-ups and separators)
  std::string text;             // CP932, with '&' mnemonics and "\t" before a shortcut text
  std::vector<MenuItem> items;  // pop-ups only
  bool IsPopup() const { return (flags & MF_POPUP) != 0; }
  bool IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
};

struct Menu {
  std::vector<MenuItem> items;  // the bar (or the top level of a pop-up menu)
};

// One accelerator, as ACCEL has it.
struct Accel {
  BYTE fVirt = 0;  // FVIRTKEY, FSHIFT, FCONTROL, FALT, FNOINVERT
  WORD key = 0;    // virtual key with FVIRTKEY, else a character code
  WORD cmd = 0;
};

// One image of an icon or cursor.
struct IconImage {
  int width = 0, height = 0;  // pixels (the image's own height, not doubled)
  int bitCount = 0;
  int hotX = 0, hotY = 0;      // cursors only
  const BYTE* data = nullptr;  // DIB (BITMAPINFOHEADER, colours, XOR and AND masks) or PNG
  DWORD size = 0;
};

// Parsers of the compiled bytes; false on damaged or short data.
bool ParseDialog(const void* data, size_t size, DialogTemplate& out);
bool ParseMenu(const void* data, size_t size, Menu& out);
bool ParseAccelerators(const void* data, size_t size, std::vector<Accel>& out);

// Finders that combine FindResourceA with the parsers; false when the
// module does not hold the resource (or it is damaged).
bool FindDialog(HMODULE module, LPCSTR name, DialogTemplate& out);
bool FindMenu(HMODULE module, LPCSTR name, Menu& out);
bool FindAccelerators(HMODULE module, LPCSTR name, std::vector<Accel>& out);
// The images of a named icon or cursor (kind RT_GROUP_ICON or RT_GROUP_CURSOR),
// pointing into the module's bytes.
bool FindIconImages(HMODULE module, LPCSTR name, bool cursor, std::vector<IconImage>& out);
// The bytes of a bitmap resource (a DIB: BITMAPINFOHEADER or BITMAPCOREHEADER, colours, pixels).
bool FindBitmapBits(HMODULE module, LPCSTR name, const BYTE*& data, DWORD& size);

// ---- What the generated resource code calls -----------------------------

// One compiled resource: kind and name each either an id (text null) or a text.
struct Entry {
  WORD kindId;
  const char* kindName;
  WORD nameId;
  const char* name;
  const unsigned char* data;
  DWORD size;
};

// Registers count entries under the module that holds them (found from
// their address); the entries must stay valid until UnregisterModule.
void RegisterModule(const Entry* entries, size_t count);
void UnregisterModule(const Entry* entries);

}  // namespace res
