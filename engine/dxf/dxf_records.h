// The groups of the table records, one row each, for the reader
// (dxf_read.cpp) and the writer (dxf_write.cpp): first those every record
// begins with (its handle, owner, name and flags), then each table's own.
#pragma once

#include "engine/dxf/dxf_fields.h"

namespace rwe_dxf_records {

// A TABLE's head after its name: its handle (entered as the file's), owner
// (R2000's) and marker; the entry count a file gives (70) and a second
// handle (340, the dimension style table's) are read, the writer giving the
// count of the records it writes.
void EnterTableHandle(CRweSymbolTable& t);
using Table = RWE_DxfRows<CRweSymbolTable>;
inline constexpr RWE_DxfField<CRweSymbolTable> kTableHead[] = {
    Table::Handle(5, &CRweSymbolTable::handle).Then(EnterTableHandle),
    Table::Handle(330, &CRweSymbolTable::owner).R2000(), Table::Marker("AcDbSymbolTable"),
    Table::I16(70, &CRweSymbolTable::maxEntries).ReadOnly(), Table::Handle(340, &CRweSymbolTable::second).ReadOnly()};

// What every table record begins with after its type: its handle (entered
// as the file's; a dimension style's is 105, as 5 is one of its values),
// its owner (R2000's) and its table's marker; after the record's own
// marker its name and flags (a dimension style's flags read to the values
// the engine keeps).
void EnterRecordHandle(CRweObject& r);
void KeepDimStyleFlags(CRweObject& r);
using Record = RWE_DxfRows<CRweObject>;
inline constexpr RWE_DxfField<CRweObject> kRecordHead[] = {
    Record::Handle(5, &CRweObject::handle).Then(EnterRecordHandle), Record::Handle(330, &CRweObject::owner).R2000(),
    Record::Marker("AcDbSymbolTableRecord")};
inline constexpr RWE_DxfField<CRweObject> kDimStyleHead[] = {
    Record::Handle(105, &CRweObject::handle).Then(EnterRecordHandle), Record::Handle(330, &CRweObject::owner).R2000(),
    Record::Marker("AcDbSymbolTableRecord")};
// A UCS gives its owner after the records' marker.
inline constexpr RWE_DxfField<CRweObject> kUcsHead[] = {Record::Handle(5, &CRweObject::handle).Then(EnterRecordHandle),
                                                        Record::Marker("AcDbSymbolTableRecord"),
                                                        Record::Handle(330, &CRweObject::owner).R2000()};
inline constexpr RWE_DxfField<CRweObject> kRecordName[] = {Record::Text(2, &CRweObject::name)};
inline constexpr RWE_DxfField<CRweObject> kRecordFlags[] = {Record::I16(70, &CRweObject::flags)};
inline constexpr RWE_DxfField<CRweObject> kDimStyleFlags[] = {
    Record::I16(70, &CRweObject::flags).Then(KeepDimStyleFlags)};

using Vport = RWE_DxfRows<CRweVportRecord>;
inline constexpr RWE_DxfField<CRweVportRecord> kVport[] = {Vport::P2(10, &CRweVportRecord::lowerLeft),
                                                           Vport::P2(11, &CRweVportRecord::upperRight),
                                                           Vport::P2(12, &CRweVportRecord::center),
                                                           Vport::P2(13, &CRweVportRecord::snapBase),
                                                           Vport::P2(14, &CRweVportRecord::snapSpacing),
                                                           Vport::P2(15, &CRweVportRecord::gridSpacing),
                                                           Vport::P3(16, &CRweVportRecord::direction),
                                                           Vport::P3(17, &CRweVportRecord::target),
                                                           Vport::Real(40, &CRweVportRecord::height),
                                                           Vport::Real(41, &CRweVportRecord::aspect),
                                                           Vport::Real(42, &CRweVportRecord::lensLength),
                                                           Vport::Real(43, &CRweVportRecord::frontClip),
                                                           Vport::Real(44, &CRweVportRecord::backClip),
                                                           Vport::Angle(50, &CRweVportRecord::snapRotation),
                                                           Vport::Angle(51, &CRweVportRecord::twist),
                                                           Vport::I32(71, &CRweVportRecord::viewMode),
                                                           Vport::I16(72, &CRweVportRecord::circleZoom),
                                                           Vport::I16(73, &CRweVportRecord::fastZoom),
                                                           Vport::I16(74, &CRweVportRecord::ucsIcon),
                                                           Vport::I16(75, &CRweVportRecord::snapOn),
                                                           Vport::I16(76, &CRweVportRecord::gridOn),
                                                           Vport::I16(77, &CRweVportRecord::snapStyle),
                                                           Vport::I16(78, &CRweVportRecord::snapIsopair),
                                                           Vport::I16(281, &CRweVportRecord::renderMode).R2000(),
                                                           Vport::U8(65, &CRweVportRecord::ucsPerViewport).R2000(),
                                                           Vport::P3(110, &CRweVportRecord::ucsOrigin).R2000(),
                                                           Vport::P3(111, &CRweVportRecord::ucsX).R2000(),
                                                           Vport::P3(112, &CRweVportRecord::ucsY).R2000(),
                                                           Vport::U8(79, &CRweVportRecord::orthoType).R2000(),
                                                           Vport::Real(146, &CRweVportRecord::ucsElevation).R2000()};

using View = RWE_DxfRows<CRweViewRecord>;
inline constexpr RWE_DxfField<CRweViewRecord> kView[] = {
    View::Real(40, &CRweViewRecord::height),    View::P2(10, &CRweViewRecord::center),
    View::Real(41, &CRweViewRecord::width),     View::P3(11, &CRweViewRecord::target),
    View::P3(12, &CRweViewRecord::direction),   View::Real(42, &CRweViewRecord::lensLength),
    View::Real(43, &CRweViewRecord::frontClip), View::Real(44, &CRweViewRecord::backClip),
    View::Angle(50, &CRweViewRecord::twist),    View::I32(71, &CRweViewRecord::viewMode)};

using Ucs = RWE_DxfRows<CRweUcsRecord>;
inline constexpr RWE_DxfField<CRweUcsRecord> kUcs[] = {
    Ucs::P3(10, &CRweUcsRecord::origin), Ucs::P3(11, &CRweUcsRecord::xAxis), Ucs::P3(12, &CRweUcsRecord::yAxis)};

using Style = RWE_DxfRows<CRweStyleRecord>;
inline constexpr RWE_DxfField<CRweStyleRecord> kStyle[] = {
    Style::Real(40, &CRweStyleRecord::fixedHeight), Style::Real(41, &CRweStyleRecord::widthFactor),
    Style::Angle(50, &CRweStyleRecord::oblique),    Style::I16(71, &CRweStyleRecord::generation),
    Style::Real(42, &CRweStyleRecord::lastHeight),  Style::Text(3, &CRweStyleRecord::font),
    Style::Text(4, &CRweStyleRecord::bigFont)};

// A layer's colour and its linetype by name (a name no record has yet is
// resolved when the tables are read), then the R2000 groups (the
// lineweight read with the index it stands for).
bool ReadLayerLtype(CRweLayerRecord& r, int code);
void WriteLayerLtype(const CRweLayerRecord& r);
void KeepLayerLineweight(CRweLayerRecord& r);
using Layer = RWE_DxfRows<CRweLayerRecord>;
inline constexpr RWE_DxfField<CRweLayerRecord> kLayer[] = {Layer::I16(62, &CRweLayerRecord::color),
                                                           Layer::Own(6, ReadLayerLtype, WriteLayerLtype).AsText()};
inline constexpr RWE_DxfField<CRweLayerRecord> kLayer2000[] = {
    Layer::I16(290, &CRweLayerRecord::plot).R2000(),
    Layer::I16(370, &CRweLayerRecord::lineweight).R2000().Then(KeepLayerLineweight),
    Layer::Handle(390, &CRweLayerRecord::plotStyle).R2000()};

// A linetype's description, alignment and dash count (73), which sizes the
// dashes, then the pattern's length, then each dash: its length (49) starts
// it, then these, its shape's style (340) beside them.
bool ReadLtypeDashCount(CRweLtypeRecord& r, int code);
void WriteLtypeDashCount(const CRweLtypeRecord& r);
using Ltype = RWE_DxfRows<CRweLtypeRecord>;
inline constexpr RWE_DxfField<CRweLtypeRecord> kLtype[] = {Ltype::Text(3, &CRweLtypeRecord::description),
                                                           Ltype::I16(72, &CRweLtypeRecord::alignment),
                                                           Ltype::Own(73, ReadLtypeDashCount, WriteLtypeDashCount)};
inline constexpr RWE_DxfField<CRweLtypeRecord> kLtypeLength[] = {Ltype::Real(40, &CRweLtypeRecord::patternLength)};
using Dash = RWE_DxfRows<CRweDash>;
inline constexpr RWE_DxfField<CRweDash> kDashLength[] = {Dash::Real(49, &CRweDash::length)};
inline constexpr RWE_DxfField<CRweDash> kDash[] = {Dash::I16(74, &CRweDash::complexType),
                                                   Dash::I16(75, &CRweDash::shapeNumber)};
inline constexpr RWE_DxfField<CRweDash> kDashPlace[] = {
    Dash::Real(46, &CRweDash::scale), Dash::Angle(50, &CRweDash::rotation), Dash::Real(44, &CRweDash::xOffset),
    Dash::Real(45, &CRweDash::yOffset)};

// A dimension style's values up to its text style (340: the first style's
// when it names none), then the rest; the R2000 ones the engine does not
// write are read.
using Dim = RWE_DxfRows<CRweDimStyleRecord>;
using DS = CRweDimStyleRecord;
inline constexpr RWE_DxfField<CRweDimStyleRecord> kDimStyle[] = {
    Dim::Text(3, &DS::DIMPOST),    Dim::Text(4, &DS::DIMAPOST),   Dim::Text(5, &DS::DIMBLKSTR),
    Dim::Text(6, &DS::DIMBLK1STR), Dim::Text(7, &DS::DIMBLK2STR), Dim::Real(40, &DS::DIMSCALE),
    Dim::Real(41, &DS::DIMASZ),    Dim::Real(42, &DS::DIMEXO),    Dim::Real(43, &DS::DIMDLI),
    Dim::Real(44, &DS::DIMEXE),    Dim::Real(45, &DS::DIMRND),    Dim::Real(46, &DS::DIMDLE),
    Dim::Real(47, &DS::DIMTP),     Dim::Real(48, &DS::DIMTM),     Dim::Real(140, &DS::DIMTXT),
    Dim::Real(141, &DS::DIMCEN),   Dim::Real(142, &DS::DIMTSZ),   Dim::Real(143, &DS::DIMALTF),
    Dim::Real(144, &DS::DIMLFAC),  Dim::Real(145, &DS::DIMTVP),   Dim::Real(146, &DS::DIMTFAC),
    Dim::Real(147, &DS::DIMGAP),   Dim::U8(71, &DS::DIMTOL),      Dim::U8(72, &DS::DIMLIM),
    Dim::U8(73, &DS::DIMTIH),      Dim::U8(74, &DS::DIMTOH),      Dim::U8(75, &DS::DIMSE1),
    Dim::U8(76, &DS::DIMSE2),      Dim::U8(77, &DS::DIMTAD),      Dim::U8(78, &DS::DIMZIN),
    Dim::U8(170, &DS::DIMALT),     Dim::U8(171, &DS::DIMALTD),    Dim::U8(172, &DS::DIMTOFL),
    Dim::U8(173, &DS::DIMSAH),     Dim::U8(174, &DS::DIMTIX),     Dim::U8(175, &DS::DIMSOXD),
    Dim::I16(176, &DS::DIMCLRD),   Dim::I16(177, &DS::DIMCLRE),   Dim::I16(178, &DS::DIMCLRT),
    Dim::I16(270, &DS::DIMUNIT),   Dim::I16(271, &DS::DIMDEC),    Dim::I16(272, &DS::DIMTDEC),
    Dim::I16(273, &DS::DIMALTU),   Dim::I16(274, &DS::DIMALTTD),  Dim::Handle(340, &DS::DIMTXSTY).ReadOnly()};
inline constexpr RWE_DxfField<CRweDimStyleRecord> kDimStyleTail[] = {Dim::Handle(341, &DS::DIMLDRBLK).Unless(0),
                                                                     Dim::Handle(342, &DS::DIMBLK).Unless(0),
                                                                     Dim::Handle(343, &DS::DIMBLK1).Unless(0),
                                                                     Dim::Handle(344, &DS::DIMBLK2).Unless(0),
                                                                     Dim::I16(275, &DS::DIMAUNIT),
                                                                     Dim::Byte(281, &DS::DIMSD1),
                                                                     Dim::Byte(282, &DS::DIMSD2),
                                                                     Dim::Byte(283, &DS::DIMTOLJ),
                                                                     Dim::Byte(284, &DS::DIMTZIN),
                                                                     Dim::Byte(285, &DS::DIMALTZ),
                                                                     Dim::Byte(286, &DS::DIMALTTZ),
                                                                     Dim::Byte(288, &DS::DIMUPT),
                                                                     Dim::I16(276, &DS::DIMFRAC).ReadOnly(),
                                                                     Dim::I16(277, &DS::DIMLUNIT).ReadOnly(),
                                                                     Dim::I16(278, &DS::DIMDSEP).ReadOnly(),
                                                                     Dim::I16(279, &DS::DIMTMOVE).ReadOnly(),
                                                                     Dim::U8(280, &DS::DIMJUST).ReadOnly()};

// A LAYOUT object: its plot settings (read; the writer leaves them out), then
// after its AcDbLayout marker the layout's own groups (a group 1 and 70 are
// the settings' before the marker, the layout's after it).
template <int I>
double& Margin(CRweLayout& l) {
  return l.margins[I];
}
bool ReadLayoutName(CRweLayout& l, int code);
void WriteLayoutName(const CRweLayout& l);
using Layout = RWE_DxfRows<CRweLayout>;
using LO = CRweLayout;
inline constexpr RWE_DxfField<CRweLayout> kPlotSettings[] = {
    Layout::Text(1, &LO::pageSetup),
    Layout::Text(2, &LO::printer),
    Layout::Text(4, &LO::paperSize),
    Layout::Text(6, &LO::plotView),
    Layout::Text(7, &LO::styleSheet),
    Layout::RealAt(40, Margin<0>),
    Layout::RealAt(41, Margin<1>),
    Layout::RealAt(42, Margin<2>),
    Layout::RealAt(43, Margin<3>),
    Layout::Real(44, &LO::paperWidth),
    Layout::Real(45, &LO::paperHeight),
    Layout::RealAt(46, [](LO& l) -> double& { return l.plotOrigin.x; }),
    Layout::RealAt(47, [](LO& l) -> double& { return l.plotOrigin.y; }),
    Layout::RealAt(48, [](LO& l) -> double& { return l.windowMin.x; }),
    Layout::RealAt(49, [](LO& l) -> double& { return l.windowMin.y; }),
    Layout::RealAt(140, [](LO& l) -> double& { return l.windowMax.x; }),
    Layout::RealAt(141, [](LO& l) -> double& { return l.windowMax.y; }),
    Layout::Real(142, &LO::realUnits),
    Layout::Real(143, &LO::drawingUnits),
    Layout::Real(147, &LO::scaleFactor),
    Layout::RealAt(148, [](LO& l) -> double& { return l.paperImageOrigin.x; }),
    Layout::RealAt(149, [](LO& l) -> double& { return l.paperImageOrigin.y; }),
    Layout::I16(70, &LO::plotFlags),
    Layout::I16(72, &LO::paperUnits),
    Layout::I16(73, &LO::plotRotation),
    Layout::I16(74, &LO::plotType),
    Layout::I16(75, &LO::scaleType)};
inline constexpr RWE_DxfField<CRweLayout> kLayoutOwn[] = {Layout::Marker("AcDbPlotSettings"),
                                                          Layout::Marker("AcDbLayout"),
                                                          Layout::Own(1, ReadLayoutName, WriteLayoutName),
                                                          Layout::I16(70, &LO::layoutFlags),
                                                          Layout::I16(71, &LO::tabOrder),
                                                          Layout::P2(10, &LO::limMin),
                                                          Layout::P2(11, &LO::limMax),
                                                          Layout::P3(12, &LO::insBase),
                                                          Layout::P3(14, &LO::extMin),
                                                          Layout::P3(15, &LO::extMax),
                                                          Layout::Real(146, &LO::elevation),
                                                          Layout::P3(13, &LO::ucsOrigin),
                                                          Layout::P3(16, &LO::ucsX),
                                                          Layout::P3(17, &LO::ucsY),
                                                          Layout::I16(76, &LO::orthoType),
                                                          Layout::Handle(330, &LO::blockRecord),
                                                          Layout::Handle(331, &LO::lastViewport).ReadOnly(),
                                                          Layout::Handle(345, &LO::baseUcs).ReadOnly(),
                                                          Layout::Handle(346, &LO::namedUcs).ReadOnly()};

// An MLINESTYLE object's marker (before its name and flags), then its
// description, fill colour (62 before the element count; after it each
// element's), its angles, then the element count (71) and each element's
// offset (49), colour and linetype by name (6), which end it.
bool ReadMlineColor(CRweMlineStyle& s, int code);
bool ReadMlineElementCount(CRweMlineStyle& s, int code);
bool ReadMlineElementOffset(CRweMlineStyle& s, int code);
bool ReadMlineElementLtype(CRweMlineStyle& s, int code);
void WriteMlineFill(const CRweMlineStyle& s);
void WriteMlineElements(const CRweMlineStyle& s);
using MlineStyle = RWE_DxfRows<CRweMlineStyle>;
inline constexpr RWE_DxfField<CRweMlineStyle> kMlineStyleMarker[] = {MlineStyle::Marker("AcDbMlineStyle")};
inline constexpr RWE_DxfField<CRweMlineStyle> kMlineStyle[] = {
    MlineStyle::Text(3, &CRweMlineStyle::description),
    MlineStyle::Own(62, ReadMlineColor, WriteMlineFill),
    MlineStyle::Angle(51, &CRweMlineStyle::startAngle),
    MlineStyle::Angle(52, &CRweMlineStyle::endAngle),
    MlineStyle::Own(71, ReadMlineElementCount, WriteMlineElements),
    MlineStyle::Own(49, ReadMlineElementOffset, nullptr),
    MlineStyle::Own(6, ReadMlineElementLtype, nullptr).AsText()};

// A CLASS of the CLASSES section.
using Class = RWE_DxfRows<CRweClassRecord>;
inline constexpr RWE_DxfField<CRweClassRecord> kClass[] = {
    Class::Text(1, &CRweClassRecord::dxfName),     Class::Text(2, &CRweClassRecord::className),
    Class::Text(3, &CRweClassRecord::appName),     Class::I16(90, &CRweClassRecord::proxyCapability).Wide(),
    Class::Byte(280, &CRweClassRecord::wasZombie), Class::Byte(281, &CRweClassRecord::isEntity)};

// What every object of the OBJECTS section begins with after its type: its
// handle, its reactor in a bracket (the named-object dictionary has none),
// and its owner; a dictionary then its marker and, in R2000 files, its
// cloning flag. The objects keep these under names of their own, so the
// writer hands them over in one place.
struct RWE_DxfObjectHead {
  RWE_HANDLE handle = 0;
  RWE_HANDLE reactor = 0;
  RWE_HANDLE owner = 0;
  int16_t cloning = 0;
  bool reactors = true;
};
void WriteObjectReactors(const RWE_DxfObjectHead& h);
using Object = RWE_DxfRows<RWE_DxfObjectHead>;
inline constexpr RWE_DxfField<RWE_DxfObjectHead> kObjectHead[] = {Object::Handle(5, &RWE_DxfObjectHead::handle),
                                                                  Object::Own(102, nullptr, WriteObjectReactors),
                                                                  Object::Handle(330, &RWE_DxfObjectHead::owner)};
inline constexpr RWE_DxfField<RWE_DxfObjectHead> kDictionary[] = {
    Object::Marker("AcDbDictionary"), Object::I16(281, &RWE_DxfObjectHead::cloning).R2000()};

}  // namespace rwe_dxf_records
