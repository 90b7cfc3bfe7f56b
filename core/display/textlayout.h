// Layout of texts in frames: the text of an external text object broken
// into the rows of its rectangle (aligned, indented, flowing round other
// external objects), and the measures the text dialogs and plug-ins take of
// a text (rows, columns, block size) and its tab expansion. The interface's
// CLI_Dtp calls (core/api/dtptext.h) are thin wrappers over these.
//
// Texts are Shift-JIS; a double-byte character takes two columns and is
// never split. Lines end at CR or LF; an LF directly after the byte that
// ended a line belongs to the same line end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/wintypes.h"

// The frame a text is laid out in: two opposite corners in any order, in
// drawing coordinates of the current window.
struct ExternalRectStruct {
  double x1, y1, x2, y2;
};

// Bits of the layout format of a text object.
constexpr uint32_t DTP_LEFT = 0x0001;          // left-aligned rows
constexpr uint32_t DTP_CENTER = 0x0002;        // centred rows (without DTP_LEFT)
constexpr uint32_t DTP_RIGHT = 0x0004;         // right-aligned rows (without the two above)
constexpr uint32_t DTP_INDENT_FIRST = 0x0200;  // with DTP_LEFT: a paragraph's first row indented
constexpr uint32_t DTP_INDENT_NEXT = 0x0400;   // with DTP_LEFT, without the above: its later rows
constexpr uint32_t DTP_FLOW_ROWS = 0x1000;     // rows another object touches are left out whole
constexpr uint32_t DTP_FLOW_CELLS = 0x2000;    // only the columns it covers are left out

// Texts are measured over their first 31,998 bytes; a tab-expanded line
// keeps at most DTP_LINE_MAX bytes; the laid-out text is below 32,000 bytes.
constexpr size_t DTP_TEXT_WALK = 31999;
constexpr size_t DTP_LINE_MAX = 32000;
constexpr size_t DTP_RESULT_MAX = 32000;
// The buffer ExpandTabs writes into holds this many bytes.
constexpr size_t DTP_TAB_OUT_MAX = 1024;

namespace dtp {

// The text laid out in the frame with the format, font and tab stop: one
// row per frame row used, each followed by "\r\n". A null or empty text is
// returned as it is. The result is a buffer of its own that the next call
// overwrites; without a current project and window, or with a frame or font
// too small for one cell, it is empty. The text is not changed.
char* LayoutText(LONG externalId, char* text, uint32_t format, int16_t font, int16_t tab,
                 const ExternalRectStruct* frame);

// The number of lines of the text and the widest tab-expanded line. A text
// longer than 31,998 bytes is measured over its first 31,998 bytes, its
// unfinished last line left out; the text is not changed.
void CountRowsColumns(const char* text, int16_t tab, int* rows, int* columns);

// The size in paper millimetres of the text's block in the font: columns x
// character width by rows x line spacing; a font that is not of print size
// is divided by the scale of the window's drawing layer.
void TextBlockSize(const char* text, int16_t font, int16_t tab, double* width, double* height);
// The same for given counts.
void BlockSizeOf(int16_t font, int16_t columns, int16_t rows, double* width, double* height);

// Copies in to out with each tab replaced by the spaces up to the next tab
// stop (a stop of 0 or below counts as 1). out holds DTP_TAB_OUT_MAX bytes:
// a longer result is cut on a character boundary. Returns the length of out.
int ExpandTabs(int16_t tab, const char* in, char* out);

}  // namespace dtp
