// Blocks, inserts and dimensions. A named block is remembered by where its
// records start in the file and by its base point; every INSERT of it
// replays those records through the entity dispatcher, transformed by the
// insert and put into one part ("TKMD:部品"). Anonymous blocks (those of
// dimensions and the like) are read once into records; a DIMENSION draws
// its block as one primitive.
//
// Replays are bounded: a block is not replayed inside its own replay (a
// block that inserts itself, directly or through others, is drawn once),
// an insert's array and the replays of one import are capped, and so is
// the nesting depth.
#pragma once

#include <cstdio>
#include <vector>

#include "plugins/convix/dxf/bulge.h"
#include "plugins/convix/dxf/entities.h"

struct DXF_InsertRec {
  double X, Y;            // the insertion point
  double DX, DY;          // X less the block's BaseX, Y less its BaseY
  double ScaleX, ScaleY;  // negative values mirror
  double Angle;           // radians
  char Layer[40];
  DXF_InsertRec* Outer;  // the enclosing insert, null at top level
};

struct DXF_NamedBlock {
  char Name[40];
  long FilePos;  // just after the block's name pair
  double BaseX, BaseY;
  DXF_NamedBlock* next;
};

struct DXF_AnonLine {
  char LineType[40];
  int Color;
  double X1, Y1, X2, Y2;
  DXF_AnonLine* next;
};
struct DXF_AnonArc {
  char LineType[40];
  double CX, CY;
  int Color;
  double Radius, Start, End;
  DXF_AnonArc* next;
};
struct DXF_AnonCircle {
  char LineType[40];
  double CX, CY;
  int Color;
  double Radius;
  DXF_AnonCircle* next;
};
struct DXF_AnonSolid {
  char LineType[40];
  double X1, Y1, X2, Y2, X3, Y3, X4, Y4;
  int Count;
  DXF_AnonSolid* next;
};
struct DXF_AnonText {
  int FontId;
  char Text[256];
  double X, Y;
  double Angle;
  unsigned short Flags;
  DXF_AnonText* next;
};
struct DXF_AnonPolyline {
  int Count;
  DXF_Vertex* Vertices;
  double Width;
  DXF_AnonPolyline* next;
};

struct DXF_AnonBlock {
  char Name[40];
  DXF_AnonText* Texts;
  DXF_AnonLine* Lines;
  DXF_AnonSolid* Solids;
  DXF_AnonArc* Arcs;
  DXF_AnonCircle* Circles;
  DXF_InsertRec* Insert;  // in force while a named block is replayed inside
  DXF_AnonPolyline* Polylines;
  DXF_AnonBlock* next;
};

// The record last appended to the list whose head is at `list`, null when
// none is noted; anonymous blocks' lists grow at their end in constant time.
void* DXF_AnonTail(void* list);
void DXF_NoteAnonTail(void* list, void* last);
template <class T>
void DXF_AppendAnon(T*& head, T* r) {
  T* last = static_cast<T*>(DXF_AnonTail(&head));
  if (!last || last->next) {
    last = head;
    while (last && last->next) last = last->next;
  }
  (last ? last->next : head) = r;
  DXF_NoteAnonTail(&head, r);
}

void DXF_ReadBlocks(FILE* file);
void DXF_ReadBlock(FILE* file);
void DXF_ReadAnonBlock(FILE* file, char* name);
// ACAD_TABLE: the block of its picture, inserted.
void DXF_ReadTable(int mode, FILE* file, void* parent, long object);
void DXF_ReadInsert(int mode, FILE* file, void* parent, long object);
// An INSERT in two halves, as the members a replay draws from their parsed
// form (entities.h): its pairs, and what the reader does after them.
struct DXF_InsertParsed {
  char Name[40] = {}, Layer[40] = {};
  double X = 0, Y = 0, ScaleX = 1, ScaleY = 1, Angle = 0, ColumnSpace = 0, RowSpace = 0;
  long Columns = 1, Rows = 1;
};
void DXF_ParseInsert(FILE* file, DXF_InsertParsed& r);
// The forms of records parsed once, by kind, each kind in its order: a
// block's for its replays, a batch of the records parsed ahead.
struct DXF_ParsedForms {
  std::vector<DXF_LineRec> lines;
  std::vector<DXF_PointRec> points;
  std::vector<DXF_CircleRec> circles;
  std::vector<DXF_ArcRec> arcs;
  std::vector<DXF_TextRec> texts;  // texts and attributes
  std::vector<DXF_InsertParsed> inserts;
};
// The name of the block whose BLOCK_RECORD has the handle (as the BLOCKS
// section gave it), or null.
const char* DXF_BlockOfRecord(const char* handle);
void DXF_DrawInsert(int mode, FILE* file, void* parent, long object, DXF_InsertParsed& r);
// Whether replays draw a block from its records parsed once (on unless a
// test compares them with reading the records again), and how many did.
void DXF_UseParsedBlocks(bool on);
long DXF_CountParsedReplays();
void DXF_ReadDimension(FILE* file);
void DXF_DrawAnonBlock(short layer, DXF_AnonBlock* block, int layerColor);
// A circle (kind 3: CX, CY, Radius) or arc (kind 2: CX, CY, Radius, Start,
// End) under an insert of unequal scales, drawn as a polygon of the ellipse.
void DXF_DrawScaledCircle(int kind, double* shape, DXF_InsertRec* insert, long object, char* layer, char* lineType,
                          char* color, DXF_InsertRec* layerInsert);

// Stores of one import.
DXF_NamedBlock* DXF_NewNamedBlock();
void DXF_AppendNamedBlock(DXF_NamedBlock* block);
DXF_NamedBlock* DXF_GetNamedBlocks();
DXF_NamedBlock* DXF_FindNamedBlock(const char* name);
void DXF_ReleaseNamedBlocks();
DXF_AnonBlock* DXF_NewAnonBlock();  // appended at once
DXF_AnonBlock* DXF_GetAnonBlocks();
DXF_AnonBlock* DXF_FindAnonBlock(const char* name);
void DXF_ReleaseAnonBlocks();
DXF_InsertRec* DXF_GetLastInsert();
// Block replays made since the plug-in was loaded.
long DXF_CountReplays();

// The caps on replays.
constexpr long kDxfMaxArrayCopies = 10000;  // columns times rows of one insert
constexpr long kDxfMaxReplays = 2000000;    // block replays of one import
constexpr int kDxfMaxReplayDepth = 64;      // inserts inside inserts
