// Icons taken from files and drawn: ExtractIconA on icon files (".ico":
// the header, the directory of images and each image's device-independent
// bitmap with its AND mask), DrawIconEx and DrawIcon for the icons it
// makes. Executables hold their icons in resource sections that are not
// read here: such a file answers as a file that is no icon file.
//
// An image is taken only when its directory entry, its bitmap header, its
// colours, its colour rows and its mask all lie inside the file; PNG images
// and images above 256 pixels are skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/wintypes.h"

// index (UINT)-1: the number of icons in the file; otherwise the icon of
// that index (the image nearest 32 x 32 of the file's one icon group), 0
// when there is none and 1 when the file is no icon file. The caller
// destroys the icon (DestroyIcon).
HICON ExtractIconA(HINSTANCE instance, LPCSTR file, UINT index);
// Draws an icon from ExtractIconA at x, y scaled to cx by cy (0: its own
// size): the mask with SRCAND, then the colours with SRCINVERT.
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

namespace userimpl {
// Frees an icon ExtractIconA made; false for any other handle.
bool DestroyFileIcon(HICON icon);
}  // namespace userimpl

// Fuzz entry point of the icon-file reader: the bytes as an icon file, every
// image decoded and drawn.
namespace icon_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace icon_fuzz
