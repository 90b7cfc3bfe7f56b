// The fixed-size records of a project's tables.
//
// In memory each record keeps its fields in the stored order with their
// stored widths, naturally aligned (the style records are packed, see
// there). What leaves the process (the project
// file, the setting file, packed projects, the copy buffer's streams) goes
// through each record's one field list (Fields, below), field by field,
// little-endian and packed to the stored size given beside it (k...Size);
// the bytes that carry no meaning are kept as read and written as zero in a
// new record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/base/wintypes.h"

class CAD_FileData;

// ---------------------------------------------------------------------------
// Flag words and codes

enum CAD_PrimFlag : uint16_t {
  PRIM_DELETE = 0x1,
  PRIM_SELECT = 0x2,
  PRIM_HIGHLIGHT = 0x4,
  PRIM_HIDE_MYSELF = 0x8,
  PRIM_HIDE_PARTNER = 0x10,
  PRIM_OBJECT = 0x20,
  PRIM_ORIGIN = 0x40,
  PRIM_LINK = 0x80,
  PRIM_SET_SIZE = 0x100,
  PRIM_HIDE = 0x200,
  PRIM_GROUP = 0x400,
  PRIM_HATCHING = 0x800,
  PRIM_HIDE_LOW = 0x1000,
  PRIM_HIDE_LOW2 = 0x2000,
  PRIM_HIDE_LOW3 = 0x4000,
  PRIM_DOT_HIDE = 0x8000,
};

enum CAD_ObjectFlag : uint16_t {
  OBJECT_DELETE = 0x1,
  OBJECT_SELECT = 0x2,
  OBJECT_ORIGIN = 0x4,
  OBJECT_LINK = 0x8,
};

enum CAD_AttrFlag : uint8_t {
  ATTRIBUTE_DELETE = 0x1,
  ATTRIBUTE_COPY = 0x2,
  ATTRIBUTE_MASK = 0x4,
  ATTRIBUTE_SEQNO = 0x8,
};

constexpr uint16_t GROUP_DELETE = 0x1;

// A point record's code: one data kind ORed with one role.
enum CAD_PointCode : uint32_t {
  POINT_DATA = 0x1000000,
  LENGTH1_DATA = 0x2000000,
  ANGLE1_DATA = 0x4000000,
  ANGLE2_DATA = 0x8000000,
  STRING_DATA = 0x10000000,
  LENGTH2_DATA = 0x20000000,
  HATCHING_DATA = 0x40000000,

  POINT_MOVE = 0x1,
  POINT_LINE = 0x2,
  POINT_WLINE = 0x4,
  RAY_START = 0x8,
  CENTER_POINT = 0x10,
  CIRCLE_RADIUS = 0x20,
  RADIUS_DATA = 0x40,
  ARC_ANGLE = 0x80,
  TEXT_ORIGIN = 0x100,
  TEXT_ROTATION = 0x200,
  TEXT_RECT_SIZE = 0x400,
  TEXT_DATA = 0x800,
  TEXT_END = 0x1000,
  SUNPO_START = 0x2000,
  SUNPO_END = 0x4000,
  POINT_POINT = 0x8000,
  ELLIPSE_VECTOR = 0x10000,
  ELLIPSE_ECCENT = 0x20000,
  ELLARC_ANGLE = 0x40000,
  ELLARC_ECCENT = 0x80000,
  POINT_SPLINE_S = 0x100000,
  POINT_SPLINE_C = 0x200000,
  POINT_SPLINE_E = 0x400000,
  RAY_END = 0x800000,
};

// Mask of the data-kind bits of a point code.
constexpr uint32_t POINT_KIND_MASK = 0x7F000000;

// An empty extent of a prim, in whole drawing units.
constexpr LONG PRIM_EXTENT_EMPTY_MIN = 1000000000;
constexpr LONG PRIM_EXTENT_EMPTY_MAX = -1000000000;

// ---------------------------------------------------------------------------
// Project file records

// Block 1 of the project file.
constexpr size_t kHeaderBlockSize = 256;
extern const char kHeaderRelease[];     // "Rel. 5.0"
extern const char kHeaderLayerOrder[];  // "ﾚｲﾔ表示順序"
// Fills a header block with the release text and the layer-order marker.
void CAD_MakeHeaderBlock(char header[kHeaderBlockSize]);
// 1 when the header carries the layer-order marker.
int CAD_HeaderHasLayerOrder(const char header[kHeaderBlockSize]);

struct CAD_ProjectInfo {
  char Name[61];
  char Date[11];
  char Comment[102];
  int16_t EditFlag;
  double Scale;
  double Width;
  double Length;
  int16_t PaperNo;
  int16_t Orientation;
  int16_t SavedPlan;
  int16_t FillOrder;
  uint8_t Reserved[4];
};
constexpr size_t kProjectInfoSize = 212;

struct CAD_ObjectTypeRec {
  int16_t Id;
  LONG MaxSerial;
  char Name[28];
  char DefaultName[12];
};
constexpr size_t kObjectTypeRecSize = 46;

struct CAD_AttTypeRec {
  int16_t TypeId;  // 0 marks a dropped record
  int16_t No;
  char Name[28];
};
constexpr size_t kAttTypeRecSize = 32;

struct CAD_PlanRec {
  int16_t Id;
  char Name[61];
  char Comment[101];
  char Date[11];
  uint8_t PaperNo;
  uint8_t Orientation;
  uint8_t Pad;
  double Width;
  double Length;
  uint8_t Reserved[4];
};
constexpr size_t kPlanRecSize = 198;

struct CAD_PlanLayer {
  LONG PlanId;
  LONG LayerId;
  uint8_t Mode;
  uint8_t PaperNo;  // the layer's paper and orientation on this plan
  uint8_t Orientation;
  uint8_t Unit;
  double OriginX;
  double OriginY;
  double Scale;
  double Width;
  double Length;
  uint8_t Reserved2[20];
};
constexpr size_t kPlanLayerSize = 72;

struct CAD_LayerRec {
  LONG Id;
  LONG UserNo;
  char Name[61];
  char Comment[97];
  int16_t FillOrder;
  int16_t LineOrder;
  uint8_t Mode;
  uint8_t PaperNo;
  uint8_t Orientation;
  uint8_t Unit;
  double OriginX;
  double OriginY;
  double Scale;
  double Width;
  double Length;
  double DisplayRatio;
};
constexpr size_t kLayerRecSize = 222;

// Modes of a window's layer and of a plan-layer entry: how the layer takes
// part in the window. At most one layer of a window is the drawing layer.
constexpr uint8_t CAD_LAYER_DRAW = 1;     // the drawing layer: shown, searched, takes input
constexpr uint8_t CAD_LAYER_EDIT = 2;     // shown and searched
constexpr uint8_t CAD_LAYER_REFER = 3;    // a reference: shown and searched
constexpr uint8_t CAD_LAYER_DISPLAY = 4;  // shown only
constexpr uint8_t CAD_LAYER_HIDDEN = 5;   // not shown
constexpr uint8_t CAD_LAYER_UNUSED = 6;

struct CAD_ObjectRec {
  LONG Id;
  LONG Serial;
  int16_t Type;
  uint16_t Flags;
  LONG GroupId;
  LONG Link;
  LONG FirstPrim;
};
constexpr size_t kObjectRecSize = 24;

struct CAD_AttrRec {
  LONG ObjectId;
  int16_t No;
  uint8_t Flags;
  char Text[14];
  uint8_t Reserved;
};
constexpr size_t kAttrRecSize = 22;

struct CAD_PrimRec {
  LONG Id;
  uint16_t Flags;
  uint16_t Reserved;
  uint8_t Color;
  uint8_t LStyle;
  uint8_t Back;
  uint8_t Font;
  int16_t Layer;
  int16_t Pattern;
  LONG Owner;
  LONG Next;
  LONG PointStart;
  LONG PointCount;
  LONG EnvStart;
  LONG EnvCount;
  LONG MinX;
  LONG MinY;
  LONG MaxX;
  LONG MaxY;
};
constexpr size_t kPrimRecSize = 56;

struct CAD_PrimExtRec {
  uint8_t GradKind;
  uint8_t GradPattern;
  uint8_t GradColor1;
  uint8_t GradColor2;
  int16_t GradOutline;
  uint16_t HideBits;
  uint32_t GradRgb;
  uint8_t Reserved1[4];
  double GradParam;
  uint8_t Reserved2[16];
};
constexpr size_t kPrimExtRecSize = 40;

// A text piece (STRING_DATA) holds 16 bytes of text where the two values lie.
struct CAD_PointRec {
  uint32_t Code;
  union {
    struct {
      double X;
      double Y;
    };
    char Text[16];
  };
};
constexpr size_t kPointRecSize = 20;

struct CAD_LinkRec {
  uint8_t InUse;
  uint8_t Reserved1;
  LONG Object;
  LONG Origin;  // -1 for the origin's own record
  double Reserved2;
  double Reserved3;
  double X;
  double Y;
  double Angle;
  uint8_t Reserved4[16];
};
constexpr size_t kLinkRecSize = 66;

struct CAD_GroupRec {
  LONG Id;
  uint16_t Flags;
  char Name[20];
};
constexpr size_t kGroupRecSize = 26;

struct CAD_ExternalRec {
  LONG Id;        // 0 marks a dropped record
  int16_t Kind;   // CAD_ExternalKind
  int16_t Layer;  // window layer index
  uint16_t Flag;  // EXTERNAL_DELETE, EXTERNAL_SELECT, EXTERNAL_NOT_FOUND, table style
  int16_t Tab;    // tab width of a text object, in characters
  uint32_t Dtp;   // layout flags of a text object
  int16_t Font;
  double X1;
  double Y1;
  double X2;
  double Y2;
  LONG Color;
  LONG Line;  // line style of the table lines
  uint8_t Reserved[8];
  // Last-write time of the object's file when it was loaded.
  int16_t Year;
  int16_t Month;
  int16_t Day;
  int16_t Hour;
  int16_t Minute;
  int16_t Second;
};
constexpr size_t kExternalRecSize = 78;

struct CAD_TableCellRec {
  LONG ExtId;  // 0: a cell of a deleted table
  double W;    // fraction of the table width
  double H;    // fraction of the table height
  int16_t Clm;
  int16_t Row;
  uint16_t Flag;  // alignment bits 0x007F, line bits 0x0300
};
constexpr size_t kTableCellRecSize = 26;

// Setting file, block 4, and the colour tables.
struct CAD_ColorStruct {
  char Name[10];
  int16_t Id;
  int16_t Red;
  int16_t Green;
  int16_t Blue;
};
constexpr size_t kColorStructSize = 18;

// ---------------------------------------------------------------------------
// Style records (setting file)
//
// These three are handed to plug-ins by pointer, so in memory too they have
// their stored layout: 2-byte packing, the doubles at their stored offsets.
// Read a member by value; never bind a pointer or non-const reference to one
// of their doubles (it may be misaligned).

#pragma pack(push, 2)
struct CAD_FontStruct {
  char Name[22];
  int16_t Id;
  char SizeType;
  char FaceName[27];
  int16_t FillColor;
  int16_t Reserved1;
  double Size;
  int16_t Weight;
  int16_t Italic;
  int16_t Color;
  double Width;
  double LineSpace;
  int16_t Frame;
  double FrameSize;
  double WidthFactor;
  uint8_t Reserved2[16];
};
constexpr size_t kFontStructSize = 120;

struct CAD_LStyleStruct {
  char Name[22];
  int16_t Id;
  char SizeType;
  char LineType;
  double Pitch[6];
  double Thickness;
  char StartPattern;
  char MiddlePattern;
  char EndPattern;
  char StartText[6];
  char MiddleText[6];
  char EndText[6];
  uint8_t Pad;
  double PatternSizeX;
  double PatternSizeY;
  int16_t Font;
  char Color;
  char Flags;
};
constexpr size_t kLStyleStructSize = 124;

struct CAD_PatternStruct {
  char Name[21];
  char FormatName[19];
  int16_t FillColor;
  int16_t Id;
  char SizeType;
  uint8_t Pad;
  int16_t LStyle;
  int16_t Color;
  uint16_t Place;
  double StartX;
  double StartY;
  double RepeatX;
  double RepeatY;
  double OffsetX;
  double Angle;
};
#pragma pack(pop)
constexpr size_t kPatternStructSize = 100;

static_assert(sizeof(CAD_FontStruct) == kFontStructSize && alignof(CAD_FontStruct) == 2, "font record layout");
static_assert(offsetof(CAD_FontStruct, Id) == 22 && offsetof(CAD_FontStruct, SizeType) == 24 &&
                  offsetof(CAD_FontStruct, FaceName) == 25 && offsetof(CAD_FontStruct, FillColor) == 52 &&
                  offsetof(CAD_FontStruct, Size) == 56 && offsetof(CAD_FontStruct, Weight) == 64 &&
                  offsetof(CAD_FontStruct, Color) == 68 && offsetof(CAD_FontStruct, Width) == 70 &&
                  offsetof(CAD_FontStruct, LineSpace) == 78 && offsetof(CAD_FontStruct, Frame) == 86 &&
                  offsetof(CAD_FontStruct, FrameSize) == 88 && offsetof(CAD_FontStruct, WidthFactor) == 96 &&
                  offsetof(CAD_FontStruct, Reserved2) == 104,
              "font record offsets");
static_assert(sizeof(CAD_LStyleStruct) == kLStyleStructSize && alignof(CAD_LStyleStruct) == 2,
              "line-style record layout");
static_assert(offsetof(CAD_LStyleStruct, LineType) == 25 && offsetof(CAD_LStyleStruct, Pitch) == 26 &&
                  offsetof(CAD_LStyleStruct, Thickness) == 74 && offsetof(CAD_LStyleStruct, StartPattern) == 82 &&
                  offsetof(CAD_LStyleStruct, StartText) == 85 && offsetof(CAD_LStyleStruct, MiddleText) == 91 &&
                  offsetof(CAD_LStyleStruct, EndText) == 97 && offsetof(CAD_LStyleStruct, PatternSizeX) == 104 &&
                  offsetof(CAD_LStyleStruct, PatternSizeY) == 112 && offsetof(CAD_LStyleStruct, Font) == 120 &&
                  offsetof(CAD_LStyleStruct, Color) == 122 && offsetof(CAD_LStyleStruct, Flags) == 123,
              "line-style record offsets");
static_assert(sizeof(CAD_PatternStruct) == kPatternStructSize && alignof(CAD_PatternStruct) == 2,
              "pattern record layout");
static_assert(offsetof(CAD_PatternStruct, FormatName) == 21 && offsetof(CAD_PatternStruct, FillColor) == 40 &&
                  offsetof(CAD_PatternStruct, Id) == 42 && offsetof(CAD_PatternStruct, SizeType) == 44 &&
                  offsetof(CAD_PatternStruct, LStyle) == 46 && offsetof(CAD_PatternStruct, Color) == 48 &&
                  offsetof(CAD_PatternStruct, Place) == 50 && offsetof(CAD_PatternStruct, StartX) == 52 &&
                  offsetof(CAD_PatternStruct, StartY) == 60 && offsetof(CAD_PatternStruct, RepeatX) == 68 &&
                  offsetof(CAD_PatternStruct, RepeatY) == 76 && offsetof(CAD_PatternStruct, OffsetX) == 84 &&
                  offsetof(CAD_PatternStruct, Angle) == 92,
              "pattern record offsets");

struct CAD_PatFormStruct {
  int16_t FormatId;
  char Kind;
  char Const[5];
  double Value[5];
};
constexpr size_t kPatFormStructSize = 48;

// ---------------------------------------------------------------------------
// In-memory records of the project (not stored as they stand)

// One undo stamp per undoable record, at the record's index.
struct CAD_UndoStamp {
  LONG Created;  // step that created the record; 0 none; -s undone
  LONG Deleted;  // step that deleted it; 0 none; -s undone
};

// A selected point: a point record of a prim.
struct CAD_SelPoint {
  LONG Prim;
  LONG Point;
};

// Prims chained to an object (indexed by object index).
struct CAD_PrimCount {
  int16_t Reserved;
  int16_t Count;
};

// Position of an object type's attribute types.
struct CAD_TypeIndex {
  int16_t TypeId;
  int16_t First;
  int16_t Count;
};

// One reference project of a project.
struct CAD_ReferRec {
  LONG InUse;
  LONG Visible;
  int16_t PlanId;
  CAD_FileData* Project;
};

// One stored piece of an external object's file path.
struct CAD_ExtPathRec {
  LONG ExtId;
  int16_t Kind;
  char Path[128];
};
constexpr size_t kExtPathRecSize = 134;

// A rubber-band or marker shape.
struct CAD_RubberRec {
  uint8_t Kind;  // 1..14; 0 cleared
  uint8_t Pad1;
  double Value[6];
  uint16_t Value16;  // font id of a text shape, else 1
  char Text[129];
  uint8_t Pad2;
};

// ---------------------------------------------------------------------------
// Stored fields
//
// Each record's stored fields are listed once, in their stored order and
// widths, by its Fields(io, r): written through a bytes::Writer, Run or
// Cursor (r const), read through a bytes::FieldReader, counted by a
// bytes::FieldSize (platform/base/bytes.h). Texts and the bytes that carry
// no meaning go whole, as the record holds them.

// Which types are stored records, with their stored sizes.
template <class T>
struct CAD_Stored {};
template <size_t N>
struct CAD_StoredBytes {
  static constexpr size_t Size = N;
};
template <>
struct CAD_Stored<CAD_ProjectInfo> : CAD_StoredBytes<kProjectInfoSize> {};
template <>
struct CAD_Stored<CAD_ObjectTypeRec> : CAD_StoredBytes<kObjectTypeRecSize> {};
template <>
struct CAD_Stored<CAD_AttTypeRec> : CAD_StoredBytes<kAttTypeRecSize> {};
template <>
struct CAD_Stored<CAD_PlanRec> : CAD_StoredBytes<kPlanRecSize> {};
template <>
struct CAD_Stored<CAD_PlanLayer> : CAD_StoredBytes<kPlanLayerSize> {};
template <>
struct CAD_Stored<CAD_LayerRec> : CAD_StoredBytes<kLayerRecSize> {};
template <>
struct CAD_Stored<CAD_ObjectRec> : CAD_StoredBytes<kObjectRecSize> {};
template <>
struct CAD_Stored<CAD_AttrRec> : CAD_StoredBytes<kAttrRecSize> {};
template <>
struct CAD_Stored<CAD_PrimRec> : CAD_StoredBytes<kPrimRecSize> {};
template <>
struct CAD_Stored<CAD_PrimExtRec> : CAD_StoredBytes<kPrimExtRecSize> {};
template <>
struct CAD_Stored<CAD_PointRec> : CAD_StoredBytes<kPointRecSize> {};
template <>
struct CAD_Stored<CAD_LinkRec> : CAD_StoredBytes<kLinkRecSize> {};
template <>
struct CAD_Stored<CAD_GroupRec> : CAD_StoredBytes<kGroupRecSize> {};
template <>
struct CAD_Stored<CAD_ExternalRec> : CAD_StoredBytes<kExternalRecSize> {};
template <>
struct CAD_Stored<CAD_TableCellRec> : CAD_StoredBytes<kTableCellRecSize> {};
template <>
struct CAD_Stored<CAD_ColorStruct> : CAD_StoredBytes<kColorStructSize> {};
template <>
struct CAD_Stored<CAD_FontStruct> : CAD_StoredBytes<kFontStructSize> {};
template <>
struct CAD_Stored<CAD_LStyleStruct> : CAD_StoredBytes<kLStyleStructSize> {};
template <>
struct CAD_Stored<CAD_PatternStruct> : CAD_StoredBytes<kPatternStructSize> {};
template <>
struct CAD_Stored<CAD_PatFormStruct> : CAD_StoredBytes<kPatFormStructSize> {};
template <>
struct CAD_Stored<CAD_ExtPathRec> : CAD_StoredBytes<kExtPathRecSize> {};

template <class T>
constexpr size_t CAD_StoredSize() {
  return CAD_Stored<T>::Size;
}

// Fields(io, r) takes the record T as R, const when it is written.
template <class R, class T>
using CAD_FieldsOf = std::enable_if_t<std::is_same<std::remove_const_t<R>, T>::value, int>;

// A whole text or byte field.
template <class IO, class B, size_t N>
constexpr void CAD_Whole(IO& io, B (&b)[N]) {
  io.Bytes(b, N);
}

// A double of a packed style record, reached by its offset: a reference to
// it would be misaligned.
template <class Out, class R>
inline void CAD_PackedF64(Out& w, const R& r, size_t at) {
  double d;
  std::memcpy(&d, reinterpret_cast<const char*>(&r) + at, sizeof d);
  w.F64(d);
}
template <class R>
inline void CAD_PackedF64(bytes::FieldReader& io, R& r, size_t at) {
  const double d = io.Source().F64();
  std::memcpy(reinterpret_cast<char*>(&r) + at, &d, sizeof d);
}
template <class R>
constexpr void CAD_PackedF64(bytes::FieldSize& io, const R&, size_t) {
  io.F64(0);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_ProjectInfo> = 0>
constexpr void Fields(IO& io, R& r) {
  CAD_Whole(io, r.Name);
  CAD_Whole(io, r.Date);
  CAD_Whole(io, r.Comment);
  io.I16(r.EditFlag);
  io.F64(r.Scale);
  io.F64(r.Width);
  io.F64(r.Length);
  io.I16(r.PaperNo);
  io.I16(r.Orientation);
  io.I16(r.SavedPlan);
  io.I16(r.FillOrder);
  CAD_Whole(io, r.Reserved);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_ObjectTypeRec> = 0>
constexpr void Fields(IO& io, R& r) {
  io.I16(r.Id);
  io.I32(r.MaxSerial);
  CAD_Whole(io, r.Name);
  CAD_Whole(io, r.DefaultName);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_AttTypeRec> = 0>
constexpr void Fields(IO& io, R& r) {
  io.I16(r.TypeId);
  io.I16(r.No);
  CAD_Whole(io, r.Name);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_PlanRec> = 0>
constexpr void Fields(IO& io, R& r) {
  io.I16(r.Id);
  CAD_Whole(io, r.Name);
  CAD_Whole(io, r.Comment);
  CAD_Whole(io, r.Date);
  io.U8(r.PaperNo);
  io.U8(r.Orientation);
  io.U8(r.Pad);
  io.F64(r.Width);
  io.F64(r.Length);
  CAD_Whole(io, r.Reserved);
}

// The placement that a layer record and a plan-layer entry both store:
// mode, paper, orientation, unit, origin, scale and paper size.
template <class IO, class R>
constexpr void CAD_LayerPlace(IO& io, R& r) {
  io.U8(r.Mode);
  io.U8(r.PaperNo);
  io.U8(r.Orientation);
  io.U8(r.Unit);
  io.F64(r.OriginX);
  io.F64(r.OriginY);
  io.F64(r.Scale);
  io.F64(r.Width);
  io.F64(r.Length);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_PlanLayer> = 0>
constexpr void Fields(IO& io, R& r) {
  io.I32(r.PlanId);
  io.I32(r.LayerId);
  CAD_LayerPlace(io, r);
  CAD_Whole(io, r.Reserved2);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_LayerRec> = 0>
constexpr void Fields(IO& io, R& r) {
  io.I32(r.Id);
  io.I32(r.UserNo);
  CAD_Whole(io, r.Name);
  CAD_Whole(io, r.Comment);
  io.I16(r.FillOrder);
  io.I16(r.LineOrder);
  CAD_LayerPlace(io, r);
  io.F64(r.DisplayRatio);
}

// The big tables' records take their flags apart, as a save leaves some
// out; Fields(io, r) stores or reads the record's own.
template <class IO, class R, class Flags, CAD_FieldsOf<R, CAD_ObjectRec> = 0>
constexpr void Fields(IO& io, R& r, Flags& flags) {
  io.I32(r.Id);
  io.I32(r.Serial);
  io.I16(r.Type);
  io.U16(flags);
  io.I32(r.GroupId);
  io.I32(r.Link);
  io.I32(r.FirstPrim);
}
template <class IO, class R, CAD_FieldsOf<R, CAD_ObjectRec> = 0>
constexpr void Fields(IO& io, R& r) {
  Fields(io, r, r.Flags);
}

template <class IO, class R, class Flags, class Reserved, CAD_FieldsOf<R, CAD_AttrRec> = 0>
constexpr void Fields(IO& io, R& r, Flags& flags, Reserved& reserved) {
  io.I32(r.ObjectId);
  io.I16(r.No);
  io.U8(flags);
  CAD_Whole(io, r.Text);
  io.U8(reserved);
}
template <class IO, class R, CAD_FieldsOf<R, CAD_AttrRec> = 0>
constexpr void Fields(IO& io, R& r) {
  Fields(io, r, r.Flags, r.Reserved);
}

template <class IO, class R, class Flags, CAD_FieldsOf<R, CAD_PrimRec> = 0>
constexpr void Fields(IO& io, R& r, Flags& flags) {
  io.I32(r.Id);
  io.U16(flags);
  io.U16(r.Reserved);
  io.U8(r.Color);
  io.U8(r.LStyle);
  io.U8(r.Back);
  io.U8(r.Font);
  io.I16(r.Layer);
  io.I16(r.Pattern);
  io.I32(r.Owner);
  io.I32(r.Next);
  io.I32(r.PointStart);
  io.I32(r.PointCount);
  io.I32(r.EnvStart);
  io.I32(r.EnvCount);
  io.I32(r.MinX);
  io.I32(r.MinY);
  io.I32(r.MaxX);
  io.I32(r.MaxY);
}
template <class IO, class R, CAD_FieldsOf<R, CAD_PrimRec> = 0>
constexpr void Fields(IO& io, R& r) {
  Fields(io, r, r.Flags);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_PrimExtRec> = 0>
constexpr void Fields(IO& io, R& r) {
  io.U8(r.GradKind);
  io.U8(r.GradPattern);
  io.U8(r.GradColor1);
  io.U8(r.GradColor2);
  io.I16(r.GradOutline);
  io.U16(r.HideBits);
  io.U32(r.GradRgb);
  CAD_Whole(io, r.Reserved1);
  io.F64(r.GradParam);
  CAD_Whole(io, r.Reserved2);
}

// The code says what follows it: two values or 16 bytes of text.
template <class IO, class R, CAD_FieldsOf<R, CAD_PointRec> = 0>
constexpr void Fields(IO& io, R& r) {
  io.U32(r.Code);
  if (r.Code & STRING_DATA) {
    CAD_Whole(io, r.Text);
  } else {
    io.F64(r.X);
    io.F64(r.Y);
  }
}

template <class IO, class R, CAD_FieldsOf<R, CAD_LinkRec> = 0>
constexpr void Fields(IO& io, R& r) {
  io.U8(r.InUse);
  io.U8(r.Reserved1);
  io.I32(r.Object);
  io.I32(r.Origin);
  io.F64(r.Reserved2);
  io.F64(r.Reserved3);
  io.F64(r.X);
  io.F64(r.Y);
  io.F64(r.Angle);
  CAD_Whole(io, r.Reserved4);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_GroupRec> = 0>
constexpr void Fields(IO& io, R& r) {
  io.I32(r.Id);
  io.U16(r.Flags);
  CAD_Whole(io, r.Name);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_ExternalRec> = 0>
constexpr void Fields(IO& io, R& r) {
  io.I32(r.Id);
  io.I16(r.Kind);
  io.I16(r.Layer);
  io.U16(r.Flag);
  io.I16(r.Tab);
  io.U32(r.Dtp);
  io.I16(r.Font);
  io.F64(r.X1);
  io.F64(r.Y1);
  io.F64(r.X2);
  io.F64(r.Y2);
  io.I32(r.Color);
  io.I32(r.Line);
  CAD_Whole(io, r.Reserved);
  io.I16(r.Year);
  io.I16(r.Month);
  io.I16(r.Day);
  io.I16(r.Hour);
  io.I16(r.Minute);
  io.I16(r.Second);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_TableCellRec> = 0>
constexpr void Fields(IO& io, R& r) {
  io.I32(r.ExtId);
  io.F64(r.W);
  io.F64(r.H);
  io.I16(r.Clm);
  io.I16(r.Row);
  io.U16(r.Flag);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_ColorStruct> = 0>
constexpr void Fields(IO& io, R& r) {
  CAD_Whole(io, r.Name);
  io.I16(r.Id);
  io.I16(r.Red);
  io.I16(r.Green);
  io.I16(r.Blue);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_FontStruct> = 0>
constexpr void Fields(IO& io, R& r) {
  CAD_Whole(io, r.Name);
  io.I16(r.Id);
  io.I8(r.SizeType);
  CAD_Whole(io, r.FaceName);
  io.I16(r.FillColor);
  io.I16(r.Reserved1);
  CAD_PackedF64(io, r, offsetof(CAD_FontStruct, Size));
  io.I16(r.Weight);
  io.I16(r.Italic);
  io.I16(r.Color);
  CAD_PackedF64(io, r, offsetof(CAD_FontStruct, Width));
  CAD_PackedF64(io, r, offsetof(CAD_FontStruct, LineSpace));
  io.I16(r.Frame);
  CAD_PackedF64(io, r, offsetof(CAD_FontStruct, FrameSize));
  CAD_PackedF64(io, r, offsetof(CAD_FontStruct, WidthFactor));
  CAD_Whole(io, r.Reserved2);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_LStyleStruct> = 0>
constexpr void Fields(IO& io, R& r) {
  CAD_Whole(io, r.Name);
  io.I16(r.Id);
  io.I8(r.SizeType);
  io.I8(r.LineType);
  for (size_t i = 0; i < 6; ++i) CAD_PackedF64(io, r, offsetof(CAD_LStyleStruct, Pitch) + i * sizeof(double));
  CAD_PackedF64(io, r, offsetof(CAD_LStyleStruct, Thickness));
  io.I8(r.StartPattern);
  io.I8(r.MiddlePattern);
  io.I8(r.EndPattern);
  CAD_Whole(io, r.StartText);
  CAD_Whole(io, r.MiddleText);
  CAD_Whole(io, r.EndText);
  io.U8(r.Pad);
  CAD_PackedF64(io, r, offsetof(CAD_LStyleStruct, PatternSizeX));
  CAD_PackedF64(io, r, offsetof(CAD_LStyleStruct, PatternSizeY));
  io.I16(r.Font);
  io.I8(r.Color);
  io.I8(r.Flags);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_PatternStruct> = 0>
constexpr void Fields(IO& io, R& r) {
  CAD_Whole(io, r.Name);
  CAD_Whole(io, r.FormatName);
  io.I16(r.FillColor);
  io.I16(r.Id);
  io.I8(r.SizeType);
  io.U8(r.Pad);
  io.I16(r.LStyle);
  io.I16(r.Color);
  io.U16(r.Place);
  for (size_t at : {offsetof(CAD_PatternStruct, StartX), offsetof(CAD_PatternStruct, StartY),
                    offsetof(CAD_PatternStruct, RepeatX), offsetof(CAD_PatternStruct, RepeatY),
                    offsetof(CAD_PatternStruct, OffsetX), offsetof(CAD_PatternStruct, Angle)})
    CAD_PackedF64(io, r, at);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_PatFormStruct> = 0>
constexpr void Fields(IO& io, R& r) {
  io.I16(r.FormatId);
  io.I8(r.Kind);
  CAD_Whole(io, r.Const);
  for (auto& v : r.Value) io.F64(v);
}

template <class IO, class R, CAD_FieldsOf<R, CAD_ExtPathRec> = 0>
constexpr void Fields(IO& io, R& r) {
  io.I32(r.ExtId);
  io.I16(r.Kind);
  CAD_Whole(io, r.Path);
}

// The bytes a record's field list names; every reader and writer below
// checks it against the stored size.
template <class T>
constexpr size_t CAD_FieldBytes() {
  bytes::FieldSize n;
  const T r{};
  Fields(n, r);
  return n.Size();
}

// Byte-exact writers and readers: a writer stores exactly the stored size;
// a reader takes it, and answers false, with the record zeroed past the
// failure, when the reader runs out.
template <class T, size_t N = CAD_Stored<T>::Size>
void Write(bytes::Writer& out, const T& r) {
  static_assert(CAD_FieldBytes<T>() == N, "the field list and the stored size differ");
  bytes::Run w(out, N);
  Fields(w, r);
}
template <class T, size_t N = CAD_Stored<T>::Size>
bool Read(bytes::Reader& rd, T& r) {
  static_assert(CAD_FieldBytes<T>() == N, "the field list and the stored size differ");
  std::memset(&r, 0, sizeof r);
  const bool whole = rd.Remaining() >= N && rd.Ok();
  bytes::FieldReader io(rd);
  Fields(io, r);
  return whole && rd.Ok();
}

// A record as its stored bytes, and back (false for fewer bytes than the
// stored size).
template <class T>
std::vector<uint8_t> CAD_Encode(const T& r) {
  std::vector<uint8_t> out;
  out.reserve(CAD_StoredSize<T>());
  bytes::Writer w(out);
  Write(w, r);
  return out;
}
template <class T>
bool CAD_Decode(const void* data, size_t size, T& r) {
  bytes::Reader rd(data, size);
  return Read(rd, r);
}

// A new prim record: all zero, empty extent, point and envelope runs empty.
void CAD_InitPrimRec(CAD_PrimRec& r);
