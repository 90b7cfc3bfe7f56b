// The DWG and FLX export: the run that writes the current project through
// the exchange library into a new drawing made from "TEMPLATE.DWG" of the
// plug-in folder, its tables (LTYPE, LAYER, STYLE), the walk over the core's
// output iteration that turns drawing elements into entity records, objects
// and parts as attributed blocks (FLX: grouped objects gathered into unit
// blocks) and texts one TEXT a line.
//
// The file is written beside its target and renamed over it only when every
// step succeeded: a cancelled or failed export leaves the old file whole.
#pragma once

#include <cstdint>
#include <vector>

#include "core/database/records.h"
#include "exchange/interface/cdbrecords.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/extent.h"

// Answers kept by a 16-bit id (layer, colour, style, font) in a table over
// every id: an export asks them once an entity, and a hash look-up each time
// was a part of its own time worth saving. The table is made at the first
// answer kept and stays put until Clear.
template <class T>
class DWGbyId {
 public:
  const T* Find(short id) const {
    const size_t k = static_cast<uint16_t>(id);
    return k < known_.size() && known_[k] ? &values_[k] : nullptr;
  }
  T& Put(short id, const T& value) {
    const size_t k = static_cast<uint16_t>(id);
    if (known_.empty()) {
      known_.assign(size_t{1} << 16, 0);
      values_.assign(size_t{1} << 16, T{});
    }
    known_[k] = 1;
    return values_[k] = value;
  }
  void Clear() {
    known_.clear();
    values_.clear();
  }

 private:
  std::vector<unsigned char> known_;
  std::vector<T> values_;
};

// 0 while an export goes on or after it succeeded; 1 after Cancel at the
// warning, a template that cannot be used or a save that failed.
extern int DWGexportFailed;

struct DWGnameCheck {
  int LayerNamesPlain = 1;
  int LineTypeNamesPlain = 1;
  int FontNamesPlain = 1;
};

// True when the name holds a double-byte character of code page 932 or a
// single-byte katakana or Japanese punctuation (0xA1 to 0xDF).
bool DWGhasJapanese(const char* name);
// A lead byte followed by a valid trail byte at p.
bool DWGisDoubleByte(const char* p);
void DWGcheckNames(DWGnameCheck* check);
// The warning text for a check, "" when every name is plain.
std::string DWGnameWarning(const DWGnameCheck& check);

// The export run: writes the current project to path (a Windows text; the
// content is DWG R12 whatever the extension). The outcome is DWGexportFailed.
void DWGwriteDrawing(const char* path);

// The tables, and the indices of their records that entities refer to.
void DWGwriteTables(short drawing);
// The three tables one by one: the LTYPE records (with the list the line
// styles are found in), the LAYER records, the STYLE records.
void DWGwriteLineTypes(short drawing);
void DWGwriteLayers(short drawing);
void DWGwriteTextStyles(short drawing);
// The DWG name the line-type map gives the style, null when it has none.
const char* DWGfindMappedLineType(const CAD_LStyleStruct* style);
short DWGlineTypeIndex(short lineStyleId);
short DWGtextStyleIndex(short fontId);
// The LAYER index of a layer of the project (the id the output iteration
// gives): the export list's name for it, or, for a layer outside the list,
// a record of its own name; 0 (the layer "0") when neither can be had.
short DWGlayerIndex(short layerId);
// Whether the layer is in mode 5 (neither shown nor searched) in the plan.
bool DWGlayerHidden(short layerId);
void DWGreleaseTables();

// The entity walk and its writers (block -1: the entities section).
struct DWGvertex {
  double X, Y, Bulge;
};
int DWGwritePrims(short drawing);
// The box round what the last walk wrote, in the drawing's coordinates.
const CVX_Extent& DWGwrittenExtent();
void DWGaddPolyline(short drawing, short layerId, short colour, const DWGvertex* vertices, int count, short block,
                    short lineStyle);
// The VERTEX records of the polyline added last, with its layer, colour and
// line type, and its SEQEND.
void DWGaddVertices(short drawing, const DWGvertex* vertices, int count, short block);
// One entity each: a POINT at values[0], values[1]; a LINE of ends (x1, y1,
// x2, y2); a CIRCLE of centre and radius; an ARC of centre, radius, start,
// end and signed sweep (radians; a clockwise one written from its end).
void DWGaddPoint(short drawing, short layerId, short colour, const double* values, short block);
void DWGaddLine(short drawing, short layerId, short colour, const double* ends, short block, short lineStyle);
void DWGaddCircle(short drawing, short layerId, short colour, const double* values, short block, short lineStyle);
void DWGaddArc(short drawing, short layerId, short colour, const double* values, short block, short lineStyle);
// An ellipse (values: centre, major-axis vector, eccentricity; angles: start
// and sweep, null for the whole) and a spline through the points, each as a
// polyline of as many pieces as the options ask.
void DWGaddEllipse(short drawing, short layerId, short colour, const double* values, short block, const double* angles,
                   short lineStyle);
void DWGaddSpline(short drawing, short layerId, short colour, const DWGvertex* vertices, int count, short block,
                  short lineStyle);

// Blocks for objects, dimensions, separate segments and hatchings.
void DWGobjectBlockName(const char* typeName, char* blockName);  // blockName: 256 bytes
void DWGresetBlockCounters();
int DWGnextDimensionNumber();
int DWGnextHatchingNumber();
// objectIndex: the project's object index, -1 for none.
short DWGopenBlock(short drawing, const char* blockName, short layerId, long objectIndex);
void DWGsetUnitCounter(int value);
void DWGwriteUnits(short drawing);
// The ATTDEF records of an object's attribute set (led by "OBJECT_NAME" with
// the block being written) into the block; its ATTRIB records and a SEQEND
// into the block (-1: the entities).
void DWGaddAttdefs(short drawing, long object, short block);
void DWGaddAttribs(short drawing, long object, short block);
// A grouped object's block as a member of its group's unit, the unit made
// when the group is new.
void DWGaddUnitMember(const char* blockName, short layer, long block, long object, long group);
void DWGreleaseUnits();
// Adds a record, giving back to the caller what the library hands it.
int32_t DWGadd(short drawing, short block, CDB_ENTITY& e);

// One text element (values: x, y, angle in radians, alignment flags).
void DWGaddText(short drawing, short layerId, short colour, const char* text, const double* values, short fontId,
                short block);
// Forgets the fonts and layer scales the texts of a run looked up.
void DWGresetTextCache();
