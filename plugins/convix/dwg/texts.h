// Texts of a DWG drawing into text primitives: the drawing's text styles
// as the fonts they stand for, TEXT and MTEXT records with their codes
// turned into plain text, and the project fonts found by name or size, or
// made when none fits.
#pragma once

#include <string>

#include "exchange/interface/cdbrecords.h"
#include "plugins/convix/dwg/entities.h"

struct DWGstyleEntry {
  char FontName[256];   // the project font the style stands for
  char StyleName[256];  // the style's name in the drawing
  DWGstyleEntry* next;
};

// The style list of one import, in the drawing's table order: a style
// stands for the font of its own name until the font map names another.
void DWGappendTextStyle(const char* styleName);
// A style record the drawing could not deliver: its place stays, without an entry.
void DWGskipTextStyle();
// The list from the drawing's STYLE table, the font map applied.
void DWGreadTextStyles(short drawing);
// The first entry of each external name of the loaded font map takes its font.
void DWGapplyFontNames();
DWGstyleEntry* DWGstyleEntryAt(short index);
void DWGreleaseTextStyles();

// A text with the replacement table's codes replaced, "^ " as "^", and the
// full-width option applied; at most 255 bytes, cut on a character boundary.
std::string DWGtextCodes(const std::string& text);
// The plain text of an MTEXT: paragraph breaks as CR LF, formatting codes
// and braces dropped.
std::string DWGmtextPlain(const char* text);

void DWGreadText(CDB_ENTITY* record, const DWGentityOwner& owner);
// One text of a block definition drawn through an INSERT into the current
// primitive: textData is the text's drawing data in the block (x, y, angle,
// ..., the flags as its sixth value), blockBase the block's base point. An
// insert scaled other than 1 takes a font of the scaled sizes, found or made
// as "BlockFont<n>".
void DWGreadBlockText(double* textData, double* blockBase, CDB_ENTITY* insert, char* text, short fontId);
// The font of an insert's scales: fontId itself unscaled, else one of the
// scaled sizes, found or made as "BlockFont<n>".
short DWGscaledFont(short fontId, double sx, double sy);
void DWGreadMText(CDB_ENTITY* record, const DWGentityOwner& owner);
