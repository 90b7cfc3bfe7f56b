// DWG and FLX drawings through the exchange library: the drawing's layers
// for the import dialog, the import driver, the project layers, the line
// types, and the look-ups by which entity conversions turn a drawing's
// layer and line-type numbers into the project's.
//
// Layer and line-type numbers are table positions: every record keeps its
// position, so a nameless layer or a line type the library cannot deliver
// moves no other record's number.
#pragma once

#include <cstring>
#include <string>

struct DWGlayerDef {
  char Name[40];
  char NewName[40];
  char LineType[40];
  long LayerIndex;  // the project layer's index; -1 until made
  int Color;
  int LineTypeIndex;
  DWGlayerDef* Next;
};

// Opens a drawing through the library: its handle, or a negative result
// (-404 for the releases other than R11/R12, which it does not read, -123 when it
// cannot be read).
short DWGopenDrawing(const char* path);
// The release DWGopenDrawing last refused ("R2004, AC1018"), "" when it
// refused none or the library did.
const std::string& DWGrefusedRelease();
// A text of the drawing being imported in Shift-JIS: from the code page its
// header names, "\U+XXXX" escapes decoded; what Shift-JIS lacks is '?',
// counted for the end message.
std::string DWGrecode(const char* text);

// The named layers of the drawing in table order, null when it cannot be
// read or names none. The process's current directory stays as it was.
DWGlayerDef* DWGreadLayers(const char* path);
// What the last DWGreadLayers met: 0 the drawing was read (null then means
// it names no layer), else DWGopenDrawing's negative result.
short DWGreadLayersResult();
DWGlayerDef* DWGgetLayers();
void DWGfreeLayers();
// A layer record at its table position (those without a name make none).
void DWGappendLayer(int position, const char* name, int color, int lineType);

// The import into the plan of the conversion state: 0 when the drawing was
// read, -1 when it could not be (its layers are made all the same).
int DWGimport(const char* path);
void DWGmakeLayers();
void DWGreadLineTypes(short drawing);
// The project line style of one line type of n pattern lengths, made or
// reused (the line-type map first); its style id.
short DWGimportLineType(const char* name, int n, const double* lengths);
// Look-ups by table position; a negative one means the first.
long DWGlayerIndexOf(short layer);
short DWGlayerColorOf(short layer);
int DWGlayerLineTypeOf(short layer);
short DWGlineStyleOf(short lineType);
// Whether the drawing's line-type table has a record at the position.
bool DWGhasLineTypeAt(short position);
double DWGgetLineTypeScale();
void DWGsetLineTypeScale(double scale);
// The line styles of the import by position, released with it.
void DWGreleaseLineStyles();
void DWGappendLineStyle(int position, short styleId);

// Each record of one of a drawing's tables (CDBLineTypeTableCount with
// CDBLineTypeTableGet, ...), by position, read into a cleared record:
// each(position, what the library answered, record). The caller decides
// what an unreadable record leaves at its position.
template <class Rec, class Each>
void DWGeachTableRecord(short drawing, short (*count)(short), short (*get)(short, short, Rec*), Each each) {
  const short n = count(drawing);
  for (short i = 0; i < n; ++i) {
    Rec rec;
    std::memset(&rec, 0, sizeof rec);
    each(i, get(drawing, i, &rec), rec);
  }
}
