// The copy buffer: the one holding area between copy (or cut) and paste,
// inside the core and for the plug-ins. It keeps copies of the copied
// groups, objects and prims of a project with everything a paste into any
// other project needs to rebuild them: the prims' point records (already in
// drawing coordinates), their extensions, the styles they use (each kept
// once, by name), and the source project's object types, attribute types
// and attribute-value blocks.
//
// Object 0 is a blank placeholder that Clear adds; real objects start at 1.
// Every prim is chained to the prims of the same owner: an object's chain
// holds its own prims only, and the prims without an object (group prims
// and loose prims) form the chain of the blank object 0.
#pragma once

#include <cstdint>
#include <vector>

#include "core/classlib/containers.h"
#include "core/database/records.h"
#include "platform/base/wintypes.h"

// The values of one decoded drawing element: e0..e6 as the element kinds
// lay them out (2 segment, 3 wide segment, 4 circle, 5 arc, 7 text,
// 8 dimension line, 9 point, 10 ellipse, 11 elliptic arc, 12..14 spline end,
// start and point, 15 ray).
constexpr int CAD_COPY_ELEMENT_VALUES = 7;
// The text buffer of a decoded text prim (characters and a NUL).
constexpr int CAD_COPY_TEXT_SIZE = 32000;

class CAD_CopyBuffer {
 public:
  CAD_CopyBuffer();
  ~CAD_CopyBuffer();
  CAD_CopyBuffer(const CAD_CopyBuffer&) = delete;
  CAD_CopyBuffer& operator=(const CAD_CopyBuffer&) = delete;

  // Makes every array afresh with the growth sizes of the table capacities
  // in force (start-up calls it again once they are known); empties it.
  void Init();
  void Term();

  // ----- Filling --------------------------------------------------------
  LONG Clear(LONG fileId);
  LONG Begin() { return 0; }
  void SetAngle(double angle) { m_angle = angle; }
  double GetAngle() const { return m_angle; }
  void SetPlanId(LONG id) { m_planId = id; }
  LONG GetPlanId() const { return m_planId; }
  LONG AddGroup(const CAD_GroupRec* group);
  LONG AddObject(LONG groupId, const CAD_ObjectRec* object, LONG sourceIndex);
  LONG AddAttribute(LONG objectIndex, int kind, const CAD_AttrRec* value);
  LONG CopyAttrBlock(int kind, LONG block, C_DIMEXT* source);
  LONG AddPrim(LONG groupId, LONG objectIndex, const CAD_PrimRec* prim, const CAD_PrimExtRec* ext);
  LONG AddPoint(const CAD_PointRec* point);
  LONG AddObjectType(const CAD_ObjectTypeRec* type);
  LONG AddAttType(int kind, const CAD_AttTypeRec* type);
  int16_t AddLStyle(const CAD_LStyleStruct* style);
  int16_t AddFont(const CAD_FontStruct* font);
  int16_t AddColor(const CAD_ColorStruct* color);
  int16_t AddPattern(const CAD_PatternStruct* pattern);

  // ----- Reading --------------------------------------------------------
  LONG GetFileId() const { return m_fileId; }
  LONG GetObject(CAD_ObjectRec* out, LONG index);
  LONG GetObjectIndex(LONG index);
  LONG GetAttribute(LONG sourceIndex, int kind, CAD_AttrRec* out, LONG position);
  LONG CountAttribute(LONG sourceIndex, int kind);
  LONG GetPrim(CAD_PrimRec* out, LONG index);
  LONG GetPrimExt(CAD_PrimExtRec* out, LONG index);
  LONG GetGroupAt(CAD_GroupRec* out, LONG index);
  LONG GetObjectType(int16_t id, CAD_ObjectTypeRec* out);
  LONG GetAttType(int kind, int16_t typeId, int16_t number, CAD_AttTypeRec* out);
  LONG GetLStyle(int16_t id, CAD_LStyleStruct* out);
  LONG GetFont(int16_t id, CAD_FontStruct* out);
  LONG GetColor(int16_t id, CAD_ColorStruct* out);
  LONG GetPattern(int16_t id, CAD_PatternStruct* out);
  // The point record at a buffer index (0 or -1).
  LONG GetPoint(CAD_PointRec* out, LONG index);
  LONG CountGroup() const { return m_groups.Count(); }
  LONG CountObject() const;
  LONG CountPrim() const;
  LONG CountAttType(int kind) const;

  // ----- Iterators ------------------------------------------------------
  LONG StartGroup();
  LONG NextGroup();
  LONG StartGroupObject(LONG groupId);
  LONG NextGroupObject();
  LONG StartGroupPrim(LONG groupId);
  LONG NextGroupPrim();
  LONG StartObject();
  LONG NextObject();
  LONG StartObjectPrim(LONG objectIndex);
  LONG NextObjectPrim();
  LONG StartPrim();
  LONG NextPrim();
  // out receives CAD_COPY_ELEMENT_VALUES doubles; the result is the kind of
  // the element completed, 0 when the prim's run ends.
  LONG StartPrimData(LONG primIndex);
  LONG NextPrimData(double* out);
  const char* GetPrimText() const;

  // ----- Extents --------------------------------------------------------
  LONG GetCenterRect(double* cx, double* cy, double* x1, double* y1, double* x2, double* y2);
  LONG GetObjectCenterRect(LONG objectIndex, double* cx, double* cy, double* x1, double* y1, double* x2, double* y2);

  // ----- Painting -----
  // Paints one buffered prim into the current window with the buffer's own
  // styles. scale1 is the scale of the prim's layer, scale2 that of the
  // drawing layer; textArg goes to the text painter. mode 0 draws it all,
  // 1 answers -1 (drawing nothing) for a prim that would be filled, 2
  // answers -1 for a prim without fill colour. Otherwise 1 when anything
  // reached the device, else 0 (also for an index out of range or a prim
  // without points).
  LONG PaintPrim(LONG index, double scale1, double scale2, LONG textArg, int mode);

  // ======================================================================
  // Data.
  LONG m_fileId = 0;
  LONG m_planId = 0;
  C_DIM m_sourceIndex;                     // LONG, one per buffered object (0 for the blank one)
  C_DIMEXT m_objects;                      // CAD_ObjectRec
  std::vector<C_DIMEXT> m_valueBlocks[2];  // CAD_AttrRec, by source index / 100
  C_DIMEXT m_prims;                        // CAD_PrimRec
  C_DIMEXT m_primExts;                     // CAD_PrimExtRec
  C_DIMEXT m_points;                       // CAD_PointRec
  C_DIM m_objectTypes;                     // CAD_ObjectTypeRec
  C_DIM m_attTypes[2];                     // CAD_AttTypeRec, system and user
  C_DIM m_groups;                          // CAD_GroupRec
  C_DIM m_lstyles;                         // CAD_LStyleStruct
  C_DIM m_colors;                          // CAD_ColorStruct
  C_DIM m_fonts;                           // CAD_FontStruct
  C_DIM m_patterns;                        // CAD_PatternStruct
  // Ids of styles whose name was already kept under another id: line
  // styles, fonts, colours, patterns.
  struct Alias {
    int16_t id;
    LONG index;
  };
  std::vector<Alias> m_aliases[4];
  double m_angle = 0.0;
  LONG m_curGroup = -1;
  LONG m_curObject = -1;
  LONG m_curPrim = -1;
  LONG m_curPoint = -1;
  LONG m_objectPrims = 0;         // prims of the current object
  LONG m_primPoints = 0;          // points of the current prim
  std::vector<LONG> m_chainTail;  // last prim of each object's chain (-1 none)

  // Iteration state.
  LONG m_groupPos = 0;
  LONG m_groupObjectPos = 0;
  LONG m_groupObjectId = 0;
  LONG m_groupPrimPos = 0;
  LONG m_groupPrimId = 0;
  LONG m_objectPos = 0;
  LONG m_primPos = 0;        // shared by StartPrim and StartObjectPrim
  bool m_primChain = false;  // the shared position follows an object's chain
  LONG m_dataPos = 0;
  LONG m_dataEnd = 0;

  // Decoder state, reset before each pass.
  struct Decoder {
    double pen[2] = {0, 0};
    double e[CAD_COPY_ELEMENT_VALUES] = {0, 0, 0, 0, 0, 0, 0};
    LONG textLength = 0;
    void Reset() { *this = Decoder(); }
  };
  Decoder m_decoder;

 private:
  bool Ensure(int kind, LONG block);
  void Chain(LONG owner, LONG index);
  template <class Fn>
  void WalkElements(LONG primIndex, Fn fn);
};

// The points of a spline being decoded.
struct CAD_CopySpline {
  std::vector<double> xs, ys;
};

// One decoding step of a point record into an element; the kind completed
// or 0. spline, when given, collects the points of a spline. text receives
// the characters of a text (at most CAD_COPY_TEXT_SIZE - 1, then a NUL).
LONG CAD_CopyDecode(CAD_CopyBuffer::Decoder& state, const CAD_PointRec& rec, double* out, char* text,
                    CAD_CopySpline* spline);

// The copy buffer of the program.
extern CAD_CopyBuffer CopyBuffer;
