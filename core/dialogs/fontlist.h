// The font list "dxf.fnt" in the plug-in folder: a profile file whose
// section "Font-List" maps each registered font name to the values drawing
// exchange needs of it,
//     NAME=size width height widthFactor italic weight "face name"
// The font registration writes a font's line when the font is updated and
// keeps the height and width factor a user may have edited; the drawing
// converter reads the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CAD_FontStruct;

// The file in the plug-in folder (a Windows path), or the path set with
// DLG_SetFontListPath while one is set (tests keep their own apart from the
// build's plug-in folder, which other programs' runs share).
std::string DLG_FontListPath();
// Null or "": the plug-in folder's file again.
void DLG_SetFontListPath(const char* path);

// Whether a font name can be a key of the file: no '=', '[' or ']', no
// leading ';', no control character and no blank at either end (the
// profile functions would drop it). Double-byte characters are stepped
// over, so their trail bytes are never taken for '[' or ']'.
bool DLG_FontNameFitsList(const char* name);

// Writes the font's line into the file at path: size, width, italic, weight
// and face from the font; height and width factor kept from the line there
// when it has at least four fields whose third and fourth are finite
// numbers, else the size and width / size. False when the file could not be
// written (errno tells why) or the name cannot be a key; the old file is
// then left whole.
bool DLG_WriteFontListLine(const CAD_FontStruct& font, const char* path);

// One valid line of the file.
struct DLG_FontListLine {
  std::string Name;
  double Size = 0, Width = 0, Height = 0, WidthFactor = 0;
  int Italic = 0, Weight = 0;
  std::string FaceName;
};

// Every valid line of the file in order, as every reader of the format
// takes them: empty values and values beginning with '#' or a line feed
// skipped, and values without the seven fields or without a double quote;
// the face name is the text after the first double quote less its last
// character; of a name given twice the first counts. A missing file reads
// as no lines.
std::vector<DLG_FontListLine> DLG_ReadFontList(const char* path);

// Fuzz entry point: the bytes as a font list, read whole and then given one
// font's line.
namespace fontlist_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}
