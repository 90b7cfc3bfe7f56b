// The groups of the entity kinds, one row each, for the general reader and
// the entity loop (dxf_entity_read.cpp) and the writer
// (dxf_entity_write.cpp). The common groups before the first subclass
// beyond AcDbEntity are every entity's (kEntityCommon, which ReadDxfCommon
// and WriteDxfCommon walk); a kind's thickness and extrusion stand in its
// rows where its writer gives them.
#pragma once

#include "engine/dxf/dxf_fields.h"
#include "engine/dxf/fastgroups.h"

#include <iterator>

namespace rwe_dxf_entities {

// The groups every entity writes after its type: the handle (entered into
// the drawing's as it is read), the reactors and the owner, the space (67
// is the space being written, not the group read), layer and linetype by
// name, colour, linetype scale, visibility and the R2000 lineweight (its
// index kept beside it). The elevation, thickness and extrusion are read
// here wherever they stand; a kind's rows write them.
void TakeEntityHandle(CRweEntity& e);
void KeepLineweightIndex(CRweEntity& e);
bool ReadEntityBrackets(CRweEntity& e, int code);
bool ReadEntityLayer(CRweEntity& e, int code);
bool ReadEntityLtype(CRweEntity& e, int code);
void WriteEntityReactors(const CRweEntity& e);
void WriteEntitySpace(const CRweEntity& e);
void WriteEntityLayer(const CRweEntity& e);
void WriteEntityLtype(const CRweEntity& e);
using Entity = RWE_DxfRows<CRweEntity>;
inline constexpr RWE_DxfField<CRweEntity> kEntityCommon[] = {
    Entity::Handle(5, &CRweEntity::handle).Then(TakeEntityHandle),
    Entity::Own(102, ReadEntityBrackets, WriteEntityReactors), Entity::Handle(330, &CRweEntity::owner).Repeated(),
    Entity::Marker("AcDbEntity"), Entity::I16(67, &CRweEntity::paperSpace).ReadOnly(),
    Entity::Own(67, nullptr, WriteEntitySpace), Entity::Own(8, ReadEntityLayer, WriteEntityLayer).AsText(),
    Entity::Own(6, ReadEntityLtype, WriteEntityLtype).AsText(), Entity::I16(62, &CRweEntity::color).Unless(-1),
    Entity::MoreReal(48, &CRweEntityMore::ltscale).Unless(1.0), Entity::I16(60, &CRweEntity::invisible).Unless(0),
    // By block (-2) and the default (-3) are written too; by layer (-1) is
    // what a missing group means.
    Entity::I16(370, &CRweEntity::lineweight).Unless(-1).R2000().Then(KeepLineweightIndex),
    Entity::MoreReal(38, &CRweEntityMore::elevation).ReadOnly(),
    Entity::MoreReal(39, &CRweEntityMore::thickness).ReadOnly(),
    Entity::MoreP3(210, &CRweEntityMore::extrusion).ReadOnly()};
inline constexpr RWE_DxfRowIndex<400> kEntityCommonIndex{kEntityCommon};

// The groups BLOCK and ENDBLK begin with after their type: handle, owner
// (R2000's), space and layer by name ("0" for a layer not found).
void EnterBlockHandle(CRweEntity& e);
bool ReadBlockLayer(CRweEntity& e, int code);
void WriteBlockLayer(const CRweEntity& e);
inline constexpr RWE_DxfField<CRweEntity> kBlockEntityHead[] = {
    Entity::Handle(5, &CRweEntity::handle).Then(EnterBlockHandle), Entity::Handle(330, &CRweEntity::owner).R2000(),
    Entity::Marker("AcDbEntity"), Entity::Own(67, nullptr, WriteEntitySpace),
    Entity::Own(8, ReadBlockLayer, WriteBlockLayer).AsText()};

// A BLOCK's own groups, kept in its block record: the name (2, and again
// as 3; read by the block reader, which finds the record by it), flags
// (flags of an external or dependent block mark it loaded), base point and
// the path as the file gave it (some writers put the name there).
template <int code>
void WriteBlockRecordName(const CRweBlockRecord& r);
void KeepBlockLoaded(CRweBlockRecord& r);
using BlockBegin = RWE_DxfRows<CRweBlockRecord>;
inline constexpr RWE_DxfField<CRweBlockRecord> kBlockBegin[] = {
    BlockBegin::Marker("AcDbBlockBegin"),
    BlockBegin::Own(2, nullptr, WriteBlockRecordName<2>),
    BlockBegin::I16(70, &CRweBlockRecord::flags).Then(KeepBlockLoaded),
    BlockBegin::P3(10, &CRweBlockRecord::base),
    BlockBegin::Own(3, nullptr, WriteBlockRecordName<3>),
    BlockBegin::Text(1, &CRweBlockRecord::path)};
inline constexpr RWE_DxfRowIndex<80> kBlockBeginIndex{kBlockBegin};

// A BLOCK_RECORD after its handle, owner and marker: its name as its BLOCK
// gives it (read by the record's common groups with its flags, which no
// file of the engine carries), then in R2000 files its layout and its
// preview, chunks of hexadecimal text (310) kept as they come.
bool ReadBlockPreviewChunk(CRweBlockRecord& r, int code);
void WriteBlockPreview(const CRweBlockRecord& r);
inline constexpr RWE_DxfField<CRweBlockRecord> kBlockRecord[] = {
    BlockBegin::Own(2, nullptr, WriteBlockRecordName<2>), BlockBegin::Handle(340, &CRweBlockRecord::layout).R2000(),
    BlockBegin::Own(310, ReadBlockPreviewChunk, WriteBlockPreview).R2000()};

// ENDBLK's one group of its own.
inline constexpr RWE_DxfField<CRweEntity> kBlockEnd[] = {Entity::Marker("AcDbBlockEnd")};

// The thickness and extrusion of the kinds that carry them, each left out
// while it holds its default.
template <class E>
inline constexpr RWE_DxfField<E> kThickness = RWE_DxfRows<E>::MoreReal(39, &CRweEntityMore::thickness).Unless(0.0);
template <class E>
inline constexpr RWE_DxfField<E> kExtrusion =
    RWE_DxfRows<E>::MoreP3(210, &CRweEntityMore::extrusion).Unless(0.0, 0.0, 1.0);

using Line = RWE_DxfRows<CRweLine>;
inline constexpr RWE_DxfField<CRweLine> kLine[] = {Line::Marker("AcDbLine"), kThickness<CRweLine>,
                                                   Line::P3(10, &CRweLine::start), Line::P3(11, &CRweLine::end),
                                                   kExtrusion<CRweLine>};

using Circle = RWE_DxfRows<CRweCircle>;
inline constexpr RWE_DxfField<CRweCircle> kCircle[] = {Circle::Marker("AcDbCircle"), kThickness<CRweCircle>,
                                                       Circle::P3(10, &CRweCircle::center),
                                                       Circle::Real(40, &CRweCircle::radius), kExtrusion<CRweCircle>};

using Arc = RWE_DxfRows<CRweArc>;
inline constexpr RWE_DxfField<CRweArc> kArc[] = {Arc::Marker("AcDbCircle"),
                                                 kThickness<CRweArc>,
                                                 Arc::P3(10, &CRweArc::center),
                                                 Arc::Real(40, &CRweArc::radius),
                                                 kExtrusion<CRweArc>,
                                                 Arc::Marker("AcDbArc"),
                                                 Arc::Angle(50, &CRweArc::startAngle),
                                                 Arc::Angle(51, &CRweArc::endAngle)};

using Point = RWE_DxfRows<CRwePoint>;
inline constexpr RWE_DxfField<CRwePoint> kPoint[] = {Point::Marker("AcDbPoint"), Point::P3(10, &CRwePoint::location),
                                                     kThickness<CRwePoint>, kExtrusion<CRwePoint>,
                                                     Point::Angle(50, &CRwePoint::xAxisAngle).Unless(0.0)};

// The corners of TRACE, SOLID and 3DFACE.
template <class T, int I>
CRweVector3& Corner(T& t) {
  return t.corner[I];
}

using Trace = RWE_DxfRows<CRweTrace>;
inline constexpr RWE_DxfField<CRweTrace> kTrace[] = {Trace::Marker("AcDbTrace"),
                                                     Trace::P3At(10, Corner<CRweTrace, 0>),
                                                     Trace::P3At(11, Corner<CRweTrace, 1>),
                                                     Trace::P3At(12, Corner<CRweTrace, 2>),
                                                     Trace::P3At(13, Corner<CRweTrace, 3>),
                                                     kThickness<CRweTrace>,
                                                     kExtrusion<CRweTrace>};

using Face = RWE_DxfRows<CRwe3dFace>;
inline constexpr RWE_DxfField<CRwe3dFace> kFace[] = {Face::Marker("AcDbFace"),
                                                     Face::P3At(10, Corner<CRwe3dFace, 0>),
                                                     Face::P3At(11, Corner<CRwe3dFace, 1>),
                                                     Face::P3At(12, Corner<CRwe3dFace, 2>),
                                                     Face::P3At(13, Corner<CRwe3dFace, 3>),
                                                     Face::I16(70, &CRwe3dFace::invisibleEdges)};

// XLINE and RAY: one class, the marker by its kind.
void WriteXlineMarker(const CRweXline& x);
using Xline = RWE_DxfRows<CRweXline>;
inline constexpr RWE_DxfField<CRweXline> kXline[] = {
    Xline::Own(100, nullptr, WriteXlineMarker), Xline::P3(10, &CRweXline::base), Xline::P3(11, &CRweXline::direction)};

// The axis ratio of DXF is at most 1: the writer may give the axes swapped
// (WriteEllipseAxes writes 11, 210, 40, 41 and 42).
void WriteEllipseAxes(const CRweEllipse& e);
using Ellipse = RWE_DxfRows<CRweEllipse>;
inline constexpr RWE_DxfField<CRweEllipse> kEllipse[] = {Ellipse::Marker("AcDbEllipse"),
                                                         Ellipse::P3(10, &CRweEllipse::center),
                                                         Ellipse::Own(11, nullptr, WriteEllipseAxes),
                                                         Ellipse::P3(11, &CRweEllipse::majorAxis).ReadOnly(),
                                                         Ellipse::Real(40, &CRweEllipse::ratio).ReadOnly(),
                                                         Ellipse::Real(41, &CRweEllipse::startParam).ReadOnly(),
                                                         Ellipse::Real(42, &CRweEllipse::endParam).ReadOnly()};

// A shape's name, or its style's where it keeps none.
void WriteShapeName(const CRweShape& s);
using Shape = RWE_DxfRows<CRweShape>;
inline constexpr RWE_DxfField<CRweShape> kShape[] = {Shape::Marker("AcDbShape"),
                                                     kThickness<CRweShape>,
                                                     Shape::P3(10, &CRweShape::insertion),
                                                     Shape::Real(40, &CRweShape::size),
                                                     Shape::Text(2, &CRweShape::shapeName).ReadOnly(),
                                                     Shape::Own(2, nullptr, WriteShapeName),
                                                     Shape::Angle(50, &CRweShape::rotation).Unless(0.0),
                                                     Shape::Real(41, &CRweShape::widthFactor).Unless(1.0),
                                                     Shape::Angle(51, &CRweShape::oblique).Unless(0.0),
                                                     kExtrusion<CRweShape>};

// A dimension style by name (3), read to its handle and written by it.
bool ReadDimStyleName(CRweTolerance& t, int code);
void WriteDimStyleName(const CRweTolerance& t);
using Tolerance = RWE_DxfRows<CRweTolerance>;
inline constexpr RWE_DxfField<CRweTolerance> kTolerance[] = {
    Tolerance::Marker("AcDbFcf"),
    Tolerance::Own(3, ReadDimStyleName, WriteDimStyleName),
    Tolerance::P3(10, &CRweTolerance::insertion),
    Tolerance::Text(1, &CRweTolerance::text),
    kExtrusion<CRweTolerance>,
    Tolerance::P3(11, &CRweTolerance::xDirection).Unless(1.0, 0.0, 0.0),
    Tolerance::P3(12, &CRweTolerance::furtherVector).ReadOnly()};

// TEXT, ATTDEF and ATTRIB: the text style by name (7, the standard one left
// out), the alignment point written where a justification asks for it
// (always for ATTRIB).
bool ReadStyleName(CRweAttdef& t, int code);
void WriteStyleName(const CRweAttdef& t);
void WriteAlignment(const CRweAttdef& t);
using Att = RWE_DxfRows<CRweAttdef>;
#define RWE_DXF_TEXT_START                                                              \
  Att::Marker("AcDbText"), kThickness<CRweAttdef>, Att::P3(10, &CRweAttdef::insertion), \
      Att::Real(40, &CRweAttdef::height), Att::Text(1, &CRweAttdef::text)
#define RWE_DXF_TEXT_STYLE                                                                               \
  Att::Angle(51, &CRweAttdef::oblique).Unless(0.0), Att::Own(7, ReadStyleName, WriteStyleName).AsText(), \
      Att::I16(71, &CRweAttdef::generation).Unless(0.0), Att::I16(72, &CRweAttdef::hJustify).Unless(0.0)
// TEXT's and ATTDEF's groups up to their second marker: an ATTRIB gives its
// width before its rotation and its alignment point always.
#define RWE_DXF_TEXT_PLACED                                                                                           \
  RWE_DXF_TEXT_START, Att::Angle(50, &CRweAttdef::rotation).Unless(0.0),                                              \
      Att::Real(41, &CRweAttdef::widthFactor).Unless(1.0), RWE_DXF_TEXT_STYLE, Att::Own(11, nullptr, WriteAlignment), \
      Att::P3(11, &CRweAttdef::alignment).ReadOnly(), kExtrusion<CRweAttdef>
inline constexpr RWE_DxfField<CRweAttdef> kText[] = {RWE_DXF_TEXT_PLACED, Att::Marker("AcDbText"),
                                                     Att::I16(73, &CRweAttdef::vJustify).Unless(0.0)};
inline constexpr RWE_DxfField<CRweAttdef> kAttdef[] = {RWE_DXF_TEXT_PLACED,
                                                       Att::Marker("AcDbAttributeDefinition"),
                                                       Att::Text(3, &CRweAttdef::prompt),
                                                       Att::Text(2, &CRweAttdef::tag),
                                                       Att::U8(70, &CRweAttdef::attFlags),
                                                       Att::I16(73, &CRweAttdef::fieldLength).Low8().Unless(0.0),
                                                       Att::I16(74, &CRweAttdef::vJustify).Unless(0.0)};
inline constexpr RWE_DxfField<CRweAttdef> kAttrib[] = {RWE_DXF_TEXT_START,
                                                       Att::Real(41, &CRweAttdef::widthFactor).Unless(1.0),
                                                       Att::Angle(50, &CRweAttdef::rotation).Unless(0.0),
                                                       RWE_DXF_TEXT_STYLE,
                                                       Att::P3(11, &CRweAttdef::alignment),
                                                       Att::Marker("AcDbAttribute"),
                                                       Att::Text(2, &CRweAttdef::tag),
                                                       Att::U8(70, &CRweAttdef::attFlags),
                                                       Att::I16(73, &CRweAttdef::fieldLength).Low8().Unless(0.0),
                                                       Att::I16(74, &CRweAttdef::vJustify).Unless(0.0),
                                                       kExtrusion<CRweAttdef>};
#undef RWE_DXF_TEXT_START
#undef RWE_DXF_TEXT_STYLE
#undef RWE_DXF_TEXT_PLACED

// MTEXT: its text is every group 3 in order and then the group 1 (read by
// its reader, written in chunks by WriteMtextText); its style as a text's.
void WriteMtextText(const CRweMtext& t);
bool ReadStyleName(CRweMtext& t, int code);
void WriteStyleName(const CRweMtext& t);
using Mtext = RWE_DxfRows<CRweMtext>;
inline constexpr RWE_DxfField<CRweMtext> kMtext[] = {Mtext::Marker("AcDbMText"),
                                                     Mtext::P3(10, &CRweMtext::insertion),
                                                     Mtext::Real(40, &CRweMtext::height),
                                                     Mtext::Real(41, &CRweMtext::rectWidth),
                                                     Mtext::I16(71, &CRweMtext::attachment),
                                                     Mtext::I16(72, &CRweMtext::direction),
                                                     Mtext::Own(3, nullptr, WriteMtextText),
                                                     Mtext::I16(73, &CRweMtext::spacingStyle).R2000(),
                                                     Mtext::Real(44, &CRweMtext::spacingFactor).R2000(),
                                                     Mtext::Own(7, ReadStyleName, WriteStyleName),
                                                     Mtext::MoreP3(210, &CRweEntityMore::extrusion),
                                                     Mtext::P3(11, &CRweMtext::xAxis).Unless(0.0, 0.0, 0.0),
                                                     Mtext::Real(42, &CRweMtext::hWidth).Unless(0.0),
                                                     Mtext::Real(43, &CRweMtext::vHeight).Unless(0.0),
                                                     Mtext::Angle(50, &CRweMtext::rotation).Unless(0.0)};

// INSERT: its block by name (2); the attributes and SEQEND that follow are
// entities of their own.
bool ReadBlockName(CRweInsert& t, int code);
void WriteBlockName(const CRweInsert& t);
using Insert = RWE_DxfRows<CRweInsert>;
inline constexpr RWE_DxfField<CRweInsert> kInsert[] = {Insert::Marker("AcDbBlockReference"),
                                                       Insert::U8(66, &CRweInsert::attribsFollow).Unless(0.0),
                                                       Insert::Own(2, ReadBlockName, WriteBlockName),
                                                       Insert::P3(10, &CRweInsert::insertion),
                                                       Insert::Real(41, &CRweInsert::xScale).Unless(1.0),
                                                       Insert::Real(42, &CRweInsert::yScale).Unless(1.0),
                                                       Insert::Real(43, &CRweInsert::zScale).Unless(1.0),
                                                       Insert::Angle(50, &CRweInsert::rotation).Unless(0.0),
                                                       Insert::I32(70, &CRweInsert::columns).Unless(1.0),
                                                       Insert::I32(71, &CRweInsert::rows).Unless(1.0),
                                                       Insert::Real(44, &CRweInsert::columnSpacing).Unless(0.0),
                                                       Insert::Real(45, &CRweInsert::rowSpacing).Unless(0.0),
                                                       kExtrusion<CRweInsert>};

using Viewport = RWE_DxfRows<CRweViewport>;
inline constexpr RWE_DxfField<CRweViewport> kViewport[] = {Viewport::Marker("AcDbViewport"),
                                                           Viewport::P3(10, &CRweViewport::center),
                                                           Viewport::Real(40, &CRweViewport::width),
                                                           Viewport::Real(41, &CRweViewport::height),
                                                           Viewport::I16(68, &CRweViewport::status),
                                                           Viewport::I16(69, &CRweViewport::number),
                                                           Viewport::P2(12, &CRweViewport::viewCenter),
                                                           Viewport::P2(13, &CRweViewport::snapBase),
                                                           Viewport::P2(14, &CRweViewport::snapSpacing),
                                                           Viewport::P2(15, &CRweViewport::gridSpacing),
                                                           Viewport::P3(16, &CRweViewport::direction),
                                                           Viewport::P3(17, &CRweViewport::target),
                                                           Viewport::Real(42, &CRweViewport::lensLength),
                                                           Viewport::Real(43, &CRweViewport::frontClip),
                                                           Viewport::Real(44, &CRweViewport::backClip),
                                                           Viewport::Real(45, &CRweViewport::viewHeight),
                                                           Viewport::Real(50, &CRweViewport::snapAngle),
                                                           Viewport::Real(51, &CRweViewport::twist),
                                                           Viewport::I16(72, &CRweViewport::circleZoom),
                                                           Viewport::Long(90, &CRweViewport::statusFlags),
                                                           Viewport::Byte(281, &CRweViewport::renderMode),
                                                           Viewport::U8(71, &CRweViewport::ucsPerViewport),
                                                           Viewport::U8(74, &CRweViewport::ucsIcon),
                                                           Viewport::P3(110, &CRweViewport::ucsOrigin),
                                                           Viewport::P3(111, &CRweViewport::ucsX),
                                                           Viewport::P3(112, &CRweViewport::ucsY),
                                                           Viewport::I16(79, &CRweViewport::orthoType),
                                                           Viewport::Real(146, &CRweViewport::ucsElevation),
                                                           Viewport::Text(1, &CRweViewport::sheet).ReadOnly()};

// LEADER: its vertices (76 the count, then a point 10 each) are read by its
// reader, written by WriteLeaderVertices; the annotation's offset (213) is
// left out of R2000 files while it is zero.
bool ReadDimStyleName(CRweLeader& t, int code);
void WriteDimStyleName(const CRweLeader& t);
void WriteLeaderVertices(const CRweLeader& t);
void WriteAnnotationOffset(const CRweLeader& t);
using Leader = RWE_DxfRows<CRweLeader>;
inline constexpr RWE_DxfField<CRweLeader> kLeader[] = {Leader::Marker("AcDbLeader"),
                                                       Leader::Own(3, ReadDimStyleName, WriteDimStyleName),
                                                       Leader::I32(71, &CRweLeader::arrowhead),
                                                       Leader::I32(72, &CRweLeader::pathType),
                                                       Leader::I32(73, &CRweLeader::annotationType),
                                                       Leader::I32(74, &CRweLeader::hookDirection),
                                                       Leader::Real(40, &CRweLeader::textHeight),
                                                       Leader::Real(41, &CRweLeader::textWidth),
                                                       Leader::Own(76, nullptr, WriteLeaderVertices),
                                                       Leader::I32(77, &CRweLeader::leaderColor),
                                                       Leader::Handle(340, &CRweLeader::annotation).Unless(0.0),
                                                       kExtrusion<CRweLeader>,
                                                       Leader::P3(211, &CRweLeader::hDirection),
                                                       Leader::P3(212, &CRweLeader::blockOffset),
                                                       Leader::Own(213, nullptr, WriteAnnotationOffset),
                                                       Leader::P3(213, &CRweLeader::annotationOffset).ReadOnly(),
                                                       Leader::I32(75, &CRweLeader::further).ReadOnly()};

// DIMENSION: its block by name (an R2000 "*D" block named anew), its kind
// (70) read to the model's and written as DXF's, its style by name, and the
// subclass of its kind with that kind's points (WriteDimensionKind).
bool ReadDimBlock(CRweDimension& t, int code);
void WriteDimBlock(const CRweDimension& t);
void WriteDimText(const CRweDimension& t);
bool ReadDimKind(CRweDimension& t, int code);
void WriteDimKind(const CRweDimension& t);
bool ReadDimStyleName(CRweDimension& t, int code);
void WriteDimStyleName(const CRweDimension& t);
void WriteDimensionKind(const CRweDimension& t);
template <int I>
CRweVector3& DefPoint(CRweDimension& d) {
  return d.defPoint[I];
}
using Dimension = RWE_DxfRows<CRweDimension>;
inline constexpr RWE_DxfField<CRweDimension> kDimension[] = {
    Dimension::Marker("AcDbDimension"),
    Dimension::Own(2, ReadDimBlock, WriteDimBlock),
    Dimension::P3At(10, DefPoint<0>),
    Dimension::P3At(11, DefPoint<1>),
    Dimension::Own(1, nullptr, WriteDimText),
    Dimension::Text(1, &CRweDimension::textOverride).ReadOnly(),
    Dimension::Own(70, ReadDimKind, WriteDimKind),
    Dimension::Angle(53, &CRweDimension::rotation).Unless(0.0),
    kExtrusion<CRweDimension>,
    Dimension::I16(71, &CRweDimension::attachment).R2000(),
    Dimension::Real(42, &CRweDimension::measurement),
    Dimension::Own(3, ReadDimStyleName, WriteDimStyleName),
    Dimension::Own(100, nullptr, WriteDimensionKind),
    Dimension::P3At(12, DefPoint<2>).ReadOnly(),
    Dimension::P3At(13, DefPoint<3>).ReadOnly(),
    Dimension::P3At(14, DefPoint<4>).ReadOnly(),
    Dimension::P3At(15, DefPoint<5>).ReadOnly(),
    Dimension::P3At(16, DefPoint<6>).ReadOnly(),
    Dimension::Real(40, &CRweDimension::leaderLength).ReadOnly(),
    Dimension::Angle(50, &CRweDimension::dimRotation).ReadOnly(),
    Dimension::Angle(52, &CRweDimension::oblique).ReadOnly()};

// POLYLINE's head: its marker by its kind, its point the elevation alone
// (written as 0, 0, elevation; its X and Y are read and dropped); the
// vertices and SEQEND that follow are entities of their own.
void WritePolylineMarker(const CRwePolyline& p);
void WritePolylinePoint(const CRwePolyline& p);
using Polyline = RWE_DxfRows<CRwePolyline>;
inline constexpr RWE_DxfField<CRwePolyline> kPolyline[] = {
    Polyline::Own(100, nullptr, WritePolylineMarker),
    Polyline::I32(66, &CRwePolyline::verticesFollow),
    Polyline::Own(10, nullptr, WritePolylinePoint),
    Polyline::Skip(10),
    Polyline::Skip(20),
    Polyline::MoreReal(30, &CRweEntityMore::elevation).ReadOnly(),
    kThickness<CRwePolyline>,
    Polyline::I32(70, &CRwePolyline::flags).Unless(0.0),
    Polyline::Real(40, &CRwePolyline::startWidth).Unless(0.0),
    Polyline::Real(41, &CRwePolyline::endWidth).Unless(0.0),
    Polyline::I32(71, &CRwePolyline::mCount).Unless(0.0),
    Polyline::I32(72, &CRwePolyline::nCount).Unless(0.0),
    Polyline::I32(73, &CRwePolyline::mDensity).Unless(0.0),
    Polyline::I32(74, &CRwePolyline::nDensity).Unless(0.0),
    Polyline::I32(75, &CRwePolyline::curveType).Unless(0.0),
    kExtrusion<CRwePolyline>};

// A 2-D polyline's vertex after the groups it repeats from its polyline;
// its flags (70) are read by the polyline's reader, kept to 8 bits.
using Vertex = RWE_DxfRows<CRweVertex>;
inline constexpr RWE_DxfField<CRweVertex> kVertex2d[] = {Vertex::Marker("AcDbVertex"),
                                                         Vertex::Marker("AcDb2dVertex"),
                                                         Vertex::P3(10, &CRweVertex::location),
                                                         Vertex::Real(40, &CRweVertex::startWidth).Unless(0.0),
                                                         Vertex::Real(41, &CRweVertex::endWidth).Unless(0.0),
                                                         Vertex::Real(42, &CRweVertex::bulge).Unless(0.0),
                                                         Vertex::I16(70, &CRweVertex::flags).Unless(0.0),
                                                         Vertex::Angle(50, &CRweVertex::tangent).Unless(0.0)};

// The edges of a HATCH boundary path after their type (72): line, circular
// arc, elliptic arc (a spline edge's arrays are its reader's).
using LineEdge = RWE_DxfRows<CRweHatchLineEdge>;
inline constexpr RWE_DxfField<CRweHatchLineEdge> kLineEdge[] = {LineEdge::P2(10, &CRweHatchLineEdge::start),
                                                                LineEdge::P2(11, &CRweHatchLineEdge::end)};
using ArcEdge = RWE_DxfRows<CRweHatchArcEdge>;
inline constexpr RWE_DxfField<CRweHatchArcEdge> kArcEdge[] = {
    ArcEdge::P2(10, &CRweHatchArcEdge::center),        ArcEdge::Real(40, &CRweHatchArcEdge::radius),
    ArcEdge::Angle(50, &CRweHatchArcEdge::startAngle), ArcEdge::Angle(51, &CRweHatchArcEdge::endAngle),
    ArcEdge::I16(73, &CRweHatchArcEdge::ccw),
};
using EllipseEdge = RWE_DxfRows<CRweHatchEllipseEdge>;
inline constexpr RWE_DxfField<CRweHatchEllipseEdge> kEllipseEdge[] = {
    EllipseEdge::P2(10, &CRweHatchEllipseEdge::center),      EllipseEdge::P2(11, &CRweHatchEllipseEdge::majorAxis),
    EllipseEdge::Real(40, &CRweHatchEllipseEdge::ratio),     EllipseEdge::Angle(50, &CRweHatchEllipseEdge::startAngle),
    EllipseEdge::Angle(51, &CRweHatchEllipseEdge::endAngle), EllipseEdge::I16(73, &CRweHatchEllipseEdge::ccw),
};

// HATCH: the elevation as the z of a point 10 (read as 30 alone), the
// extrusion always, pattern name, solid and associative flags, the boundary
// paths (91 on), style and pattern kind, the pattern's angle, scale and
// lines (left out for SOLID), the pixel size where one is set and the seed
// points (98 on); the paths, lines and seeds are read by the hatch reader.
void WriteHatchElevation(const CRweHatch& h);
void WriteHatchPaths(const CRweHatch& h);
void WriteHatchPattern(const CRweHatch& h);
void WriteHatchPixelSize(const CRweHatch& h);
void WriteHatchSeeds(const CRweHatch& h);
using Hatch = RWE_DxfRows<CRweHatch>;
inline constexpr RWE_DxfField<CRweHatch> kHatch[] = {Hatch::Marker("AcDbHatch"),
                                                     Hatch::Own(10, nullptr, WriteHatchElevation),
                                                     Hatch::MoreReal(30, &CRweEntityMore::elevation).ReadOnly(),
                                                     Hatch::MoreP3(210, &CRweEntityMore::extrusion),
                                                     Hatch::Text(2, &CRweHatch::pattern),
                                                     Hatch::U8(70, &CRweHatch::solidFill),
                                                     Hatch::U8(71, &CRweHatch::associative),
                                                     Hatch::Own(91, nullptr, WriteHatchPaths),
                                                     Hatch::I16(75, &CRweHatch::hatchStyle),
                                                     Hatch::I16(76, &CRweHatch::patternType),
                                                     Hatch::Own(52, nullptr, WriteHatchPattern),
                                                     Hatch::Angle(52, &CRweHatch::patternAngle).ReadOnly(),
                                                     Hatch::Real(41, &CRweHatch::patternScale).ReadOnly(),
                                                     Hatch::Own(47, nullptr, WriteHatchPixelSize),
                                                     Hatch::Real(47, &CRweHatch::pixelSize).ReadOnly(),
                                                     Hatch::Own(98, nullptr, WriteHatchSeeds)};

// IMAGE: its clip boundary (91 the count, then a point 14 each) is read by
// its reader, written by WriteImageClip.
void WriteImageClip(const CRweImage& i);
using Image = RWE_DxfRows<CRweImage>;
inline constexpr RWE_DxfField<CRweImage> kImage[] = {
    Image::Marker("AcDbRasterImage"),
    Image::P3(10, &CRweImage::insertion),
    Image::P3(11, &CRweImage::u),
    Image::P3(12, &CRweImage::v),
    Image::P2(13, &CRweImage::size),
    Image::Handle(340, &CRweImage::imageDef),
    Image::I16(70, &CRweImage::display),
    Image::Byte(280, &CRweImage::clipping),
    Image::Byte(281, &CRweImage::brightness),
    Image::Byte(282, &CRweImage::contrast),
    Image::Byte(283, &CRweImage::fade),
    Image::Handle(360, &CRweImage::imageDefReactor),
    Image::I16(71, &CRweImage::clipType),
    Image::Own(91, nullptr, WriteImageClip),
};

// MLINE: its style by handle (its name written beside it), its counts, and
// its vertices with each style line's parameters and fills (read by its
// reader, written by WriteMlineVertices).
void WriteMlineStyleName(const CRweMline& m);
void WriteMlineCounts(const CRweMline& m);
void WriteExtrusionOf2000(const CRweMline& m);
void WriteMlineVertices(const CRweMline& m);
using Mline = RWE_DxfRows<CRweMline>;
inline constexpr RWE_DxfField<CRweMline> kMline[] = {
    Mline::Marker("AcDbMline"),
    Mline::Own(2, nullptr, WriteMlineStyleName),
    Mline::Handle(340, &CRweMline::mlineStyle),
    Mline::Real(40, &CRweMline::scale),
    Mline::U8(70, &CRweMline::justification),
    Mline::I32(71, &CRweMline::flags).Low8(),
    Mline::Own(72, nullptr, WriteMlineCounts),
    Mline::P3(10, &CRweMline::start),
    Mline::Own(210, nullptr, WriteExtrusionOf2000),
    Mline::Own(11, nullptr, WriteMlineVertices),
};

// SPLINE: its counts (72 to 74) size its knots, control points with their
// weights, and fit points, which its reader reads and WriteSplineArrays
// writes.
void WriteExtrusionOf2000(const CRweSpline& s);
void WriteSplineCounts(const CRweSpline& s);
void WriteSplineArrays(const CRweSpline& s);
using Spline = RWE_DxfRows<CRweSpline>;
inline constexpr RWE_DxfField<CRweSpline> kSpline[] = {
    Spline::Marker("AcDbSpline"),
    Spline::Own(210, nullptr, WriteExtrusionOf2000),
    Spline::U8(70, &CRweSpline::splineFlags),
    Spline::I32(71, &CRweSpline::degree),
    Spline::Own(72, nullptr, WriteSplineCounts),
    Spline::Real(43, &CRweSpline::ctrlTolerance).Unless(1e-7),
    Spline::Real(44, &CRweSpline::fitTolerance).Unless(1e-10),
    Spline::P3(12, &CRweSpline::startTangent),
    Spline::P3(13, &CRweSpline::endTangent),
    Spline::Own(40, nullptr, WriteSplineArrays),
};

// LWPOLYLINE: its count (90) and vertices with their widths and bulges are
// its reader's and WriteLwVertices'; its flags and constant width are
// written always to R2000 files, else where not zero.
void WriteLwCount(const CRweLwpolyline& p);
void WriteLwFlagsAndWidth(const CRweLwpolyline& p);
void WriteLwVertices(const CRweLwpolyline& p);
using Lw = RWE_DxfRows<CRweLwpolyline>;
inline constexpr RWE_DxfField<CRweLwpolyline> kLwpolyline[] = {
    Lw::Marker("AcDbPolyline"),
    Lw::Own(90, nullptr, WriteLwCount),
    Lw::Own(70, nullptr, WriteLwFlagsAndWidth),
    Lw::I32(70, &CRweLwpolyline::flags).Low8().ReadOnly(),
    Lw::Real(43, &CRweLwpolyline::constWidth).ReadOnly(),
    Lw::MoreReal(38, &CRweEntityMore::elevation).Unless(0.0),
    kThickness<CRweLwpolyline>,
    Lw::Own(10, nullptr, WriteLwVertices),
    kExtrusion<CRweLwpolyline>,
};

}  // namespace rwe_dxf_entities

// What the entity loop wants of a code that a row takes (none for others).
template <class R, size_t N>
constexpr RWE_DXF_FAST RWE_DxfFastWant(const RWE_DxfField<R> (&rows)[N], int code) {
  for (const RWE_DxfField<R>& f : rows) {
    if (!f.Takes(code)) continue;
    switch (f.type) {
      case RWE_FIELD_REAL:
      case RWE_FIELD_ANGLE:
      case RWE_FIELD_P2:
      case RWE_FIELD_P3: return RWE_FAST_REAL;
      case RWE_FIELD_I16:
      case RWE_FIELD_I32:
      case RWE_FIELD_U8:
      case RWE_FIELD_BYTE: return RWE_FAST_SHORT;
      case RWE_FIELD_LONG: return RWE_FAST_LONG;
      case RWE_FIELD_TEXT: return RWE_FAST_TEXT;
      case RWE_FIELD_HANDLE: return RWE_FAST_HANDLE;
      case RWE_FIELD_MARKER: return RWE_FAST_SKIP;
      case RWE_FIELD_SKIP: return RWE_FAST_REAL;
      case RWE_FIELD_OWN: return f.textValue ? RWE_FAST_TEXT : RWE_FAST_NONE;
    }
  }
  return RWE_FAST_NONE;
}

// The codes below 64 whose rows keep an angle, as a mask known at compile
// time (the entity loop turns those reals from degrees).
template <class R, size_t N>
constexpr uint64_t RWE_DxfAngleMask(const RWE_DxfField<R> (&rows)[N]) {
  uint64_t mask = 0;
  for (const RWE_DxfField<R>& f : rows)
    if (f.type == RWE_FIELD_ANGLE && f.code < 64) mask |= uint64_t(1) << f.code;
  return mask;
}

// An integer or real the entity loop took, stored into the row of its code,
// the rows known at compile time (each row one compare, as a switch of the
// codes would be): false for a code no such row keeps.
template <const auto& rows, size_t I, class E>
__attribute__((always_inline)) inline bool RWE_DxfStoreIntRow(E& e, int code, int32_t v) {
  constexpr auto f = rows[I];
  if constexpr (f.type == RWE_FIELD_I16 || f.type == RWE_FIELD_I32 || f.type == RWE_FIELD_U8 ||
                f.type == RWE_FIELD_BYTE) {
    if (code != f.code) return false;
    if constexpr (f.low8) v = uint8_t(v);
    if constexpr (f.type == RWE_FIELD_I16)
      e.*f.i16 = int16_t(v);
    else if constexpr (f.type == RWE_FIELD_I32)
      e.*f.i32 = v;
    else
      e.*f.u8 = uint8_t(v);
    if constexpr (f.thens) f.then(e);
    return true;
  } else {
    return false;
  }
}
template <const auto& rows, class E, size_t... I>
__attribute__((always_inline)) inline bool RWE_DxfStoreIntOf(E& e, int code, int32_t v, std::index_sequence<I...>) {
  return (RWE_DxfStoreIntRow<rows, I>(e, code, v) || ...);
}
template <const auto& rows, class E>
__attribute__((always_inline)) inline bool RWE_DxfStoreInt(E& e, int code, int32_t v) {
  return RWE_DxfStoreIntOf<rows>(e, code, v, std::make_index_sequence<std::size(rows)>());
}

template <const auto& rows, size_t I, class E>
__attribute__((always_inline)) inline bool RWE_DxfStoreRealRow(E& e, int code, double v) {
  constexpr auto f = rows[I];
  if constexpr (f.type == RWE_FIELD_SKIP) {
    return code == f.code;
  } else if constexpr ((f.type == RWE_FIELD_REAL || f.type == RWE_FIELD_ANGLE) && f.real != nullptr) {
    if (code != f.code) return false;
    e.*f.real = f.type == RWE_FIELD_ANGLE ? RWE_DegToRad(v) : v;
    return true;
  } else if constexpr (f.type == RWE_FIELD_P3 && f.p3 != nullptr) {
    if (code != f.code && code != f.code + 10 && code != f.code + 20) return false;
    CRweVector3& p = e.*f.p3;
    (code == f.code ? p.x : code == f.code + 10 ? p.y : p.z) = v;
    return true;
  } else if constexpr (f.type == RWE_FIELD_REAL && f.moreReal != nullptr) {
    if (code != f.code) return false;
    e.SetMoreReal(f.MorePlace(code), v);
    return true;
  } else if constexpr (f.type == RWE_FIELD_P3 && f.moreP3 != nullptr) {
    if (code != f.code && code != f.code + 10 && code != f.code + 20) return false;
    e.SetMoreReal(f.MorePlace(code), v);
    return true;
  } else {
    return false;
  }
}
template <const auto& rows, class E, size_t... I>
__attribute__((always_inline)) inline bool RWE_DxfStoreRealOf(E& e, int code, double v, std::index_sequence<I...>) {
  return (RWE_DxfStoreRealRow<rows, I>(e, code, v) || ...);
}
template <const auto& rows, class E>
__attribute__((always_inline)) inline bool RWE_DxfStoreReal(E& e, int code, double v) {
  return RWE_DxfStoreRealOf<rows>(e, code, v, std::make_index_sequence<std::size(rows)>());
}
