// Every name other modules call by, reached as they declare it: member
// functions through their own classes (a qualified call, so the linker
// must find the definition itself rather than a slot in a table), free
// functions by their names. The calls that need no drawing also run and
// are checked; the others are only linked (Reach below never runs them).
#include <gtest/gtest.h>

#include <vector>

#include "core/commands/externaledit.h"
#include "core/commands/extend.h"
#include "core/commands/trace.h"
#include "core/dialogs/surveydlg.h"
#include "core/dialogs/surveyinfo.h"
#include "core/elements/straight.h"
#include "core/geometry/geo_angles.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12eed.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13eed.h"
#include "plugins/convix/dwg/blocks.h"
#include "plugins/convix/dwgout/dwgexport.h"
#include "plugins/convix/dxfout/out.h"
#include "plugins/convix/maps.h"

namespace {

volatile bool g_never = false;
// Where the addresses of variables and non-virtual members go, so that
// the compiler keeps every reference.
void* volatile g_sink = nullptr;
template <class T>
void Keep(T member) {
  static T kept;
  kept = member;
  g_sink = &kept;
}

// Linked, never run: each of these needs a window, a drawing or a dialog.
void Reach() {
  if (!g_never) return;
  double v[8] = {};
  char* labels[8] = {};
  CAD_ElemPresetRec preset{};
  // The idle handler, the surveys' dialogs.
  ExternalEditCom.CAD_ExtFrameComClass::Cancel();
  MSR_SurveyResultInit(0, 0, 0);
  MSR_SurveyInfoInit(0, 0, 0);
  MSR_SurveyInfoOk(0, 0, 0);
  // The straight element commands and their presets.
  WallCom.CAD_WallComClass::SetPreset(1, preset);
  WallCom.CAD_WallComClass::GetPreset(1, &preset);
  WallCom.CAD_WallComClass::ParamList(labels);
  WallCom.CAD_WallComClass::GetParam(v);
  WallCom.CAD_WallComClass::SetParam(v);
  WallCom.CAD_WallComClass::ShortCut(5001);
  WallCom.CAD_WallComClass::RButtonDown(0, 0);
  PartitionCom.CAD_PartitionComClass::ParamList(labels);
  GirderPlaneCom.CAD_GirderPlaneComClass::ParamList(labels);
  SlabSectCom.CAD_SlabSectComClass::ParamList(labels);
  // The trace's parameter block.
  char block[16];
  TraceCom.CAD_TraceComClass::SaveParams(block);
  TraceCom.CAD_TraceComClass::LoadParams(block, 0);

  // The converter's maps, its DWG and FLX export and its DWG import.
  g_sink = &DWGlineTypeNames;
  g_sink = &DXF_LineTypeNames;
  g_sink = &DXF_FontNames;
  g_sink = &DXF_ColorMap;
  g_sink = &DXF_FontList;
  g_sink = &OutputStyle;
  CAD_LStyleStruct style{};
  DWGvertex vertices[2] = {};
  DWGwriteLineTypes(0);
  g_sink = const_cast<char*>(DWGfindMappedLineType(&style));
  DWGwriteLayers(0);
  DWGwriteTextStyles(0);
  DWGaddPoint(0, 0, 0, v, -1);
  DWGaddLine(0, 0, 0, v, -1, 0);
  DWGaddCircle(0, 0, 0, v, -1, 0);
  DWGaddArc(0, 0, 0, v, -1, 0);
  DWGaddVertices(0, vertices, 2, -1);
  DWGaddEllipse(0, 0, 0, v, -1, nullptr, 0);
  DWGaddSpline(0, 0, 0, vertices, 2, -1, 0);
  DWGaddAttdefs(0, 1, 0);
  DWGaddAttribs(0, 1, -1);
  DWGaddUnitMember("BLOCK", 0, 1, 1, 1);
  std::vector<DWGxform> chain;
  std::vector<long> onChain;
  DWGcopyForwardRefs(nullptr, 1, chain, onChain);
  // The converter's DXF writer.
  dxfout::Out o;
  dxfout::PrimAttr a;
  dxfout::HeadHandles h;
  dxfout::LayerLineTypes lineTypes;
  dxfout::Owners owners;
  dxfout::Extent extent;
  dxfout::Run run;
  std::vector<const dxfout::Run*> runs;
  std::vector<dxfout::ArcRec> arcs;
  std::vector<dxfout::EllipseRec> ellipses;
  std::vector<short> fonts;
  DXF_WriteHeader(o, extent, 1);
  DXF_WriteTables(o, lineTypes, h, {}, owners, extent);
  DXF_WriteLineTypes(o, h);
  DXF_WriteLayers(o, lineTypes, h);
  DXF_WriteTextStyles(o, h);
  dxfout::DXF_WriteCircle(o, a, 0, 0, 1);
  dxfout::DXF_WritePoint(o, a, 0, 0);
  dxfout::DXF_WriteArcs(o, a, arcs);
  dxfout::DXF_WriteRuns(o, a, runs);
  dxfout::DXF_WriteChains(o, a, runs, arcs);
  dxfout::DXF_WriteText(o, a, labels[0], v, 0, fonts);
  dxfout::DXF_WriteSpline(o, a, run);
  dxfout::DXF_WriteEllipses(o, a, ellipses);
  // The converter's DXF walks, their block lists, the prims' attributes and
  // the POLYLINE writers.
  dxfout::OutputPrims prims;
  std::vector<dxfout::SegNode> nodes;
  dxfout::ArcRec arc{};
  char name[256];
  int number = 0;
  DXF_WriteBlocks(o, prims);
  DXF_WriteAnonBlocks(o, prims);
  DXF_WritePartBlocks(o, prims);
  DXF_WriteEntities(o, prims);
  DXF_WritePrims(o, prims);
  DXF_ReleaseBlockLists();
  DXF_ResolveAttribute(2, 0, name);
  DXF_ResolveAttribute(3, 1, &number);
  dxfout::DXF_WriteArc(o, a, arc);
  dxfout::DXF_WritePolyline(o, a, nodes);
  dxfout::DXF_WriteVertices(o, a, nodes);
  // The chamfer command's corner.
  GEO_ChamferLines(v, v + 2, 0, v + 4, v + 6, 0, 1, v, v + 2);
  // The exchange library's R12 drawing.
  Keep(&CR12BlockList::LoadDwgBlocks);
  Keep(&CR12BlockList::WriteDwgBlocks);
  Keep(&CR12BlockList::WriteDxfBlocks);
  Keep(&CR12Block::WriteDxf);
  Keep(&CR12Block::InsertBeforeLast);
  Keep(&CR12Block::Append);
  Keep(&CR12Block::RemoveAt);
  Keep(&CR12Block::RemoveCurrent);
  Keep(&CR12Block::ReplaceAt);
  Keep(&CR12Drawing::WriteDxfStart);
  Keep(&CR12Drawing::WriteSectionBreak);
  Keep(&CR12EntityList::WriteDxfAll);
  Keep(&CR12Entity::WriteDxf);
  Keep(&CR12Entity::BuildDwgHead);
  Keep(&CR12Entity::GetEed);
  Keep(&CR12Entity::HasPaperSpace);
  Keep(&CR12Entity::SetRecord);
  Keep(&CR12Entity::AddDwgSize);
  Keep(&CR12Eed::GetBlock);
  Keep(&CR12Eed::WriteDxf);
  Keep(&CR12Header::ReadDwgHeader);
  Keep(&CR12Header::ReadDxfHeader);
  Keep(&CR12Header::ResolveTableNames);
  Keep(&CR12TableRecord::ReadDwgRecord);
  // A table record's readers and copies, through the one record class the
  // library declares for its callers.
  auto* record = static_cast<CR12BlockRecord*>(g_sink);
  record->CR12TableRecord::ParseDxf(nullptr, nullptr);
  record->CR12BlockRecord::FromDwgRecord(nullptr);
  record->CR12BlockRecord::CopyIn(nullptr);
  record->CR12BlockRecord::CopyOut(nullptr);
  Keep(&CEntityEED::KDW_PairCopy);
  // The R12 writing frame, the entity records' DWG frame and the data
  // readers of a DWG record.
  Keep(&CR12Drawing::SetDxfOutputMode);
  Keep(&CR12Drawing::OpenDxfOutput);
  Keep(&CR12Drawing::CreateOutput);
  Keep(&CR12EntityList::WriteDwgAll);
  Keep(static_cast<int (CR12Block::*)(int32_t*)>(&CR12Block::WriteDwg));
  Keep(&CR12Entity::ReadByte);
  Keep(&CR12Entity::ReadShort);
  Keep(&CR12Entity::ReadLong);
  Keep(&CR12Entity::ReadDouble);
  Keep(&CR12Entity::ReadText);
  Keep(&CR12Entity::WriteDxfCommon);
  Keep(&CR12Entity::WriteDwg);
  Keep(&CR12Entity::BuildDwgExtra);
  Keep(&CR12Entity::BuildDwgCommon);
  Keep(&CR12Entity::AppendExtrusion);
  Keep(&CR12EntViewport::BuildDwgExtra);
  Keep(&CR12EntInsert::GetDwgAddress);
  Keep(&CR12EntPolyline::GetDwgAddress);
  Keep(&CR12EntSeqend::SetOwnerAddress);
  Keep(&CR12EntBlock::SetFromBlock);
  Keep(&CR12HandleText::TextToCountedBytes);
  // The R13 drawing's block output and the adding of a block definition.
  Keep(&CR13BlockList::WriteDwg);
  Keep(&CR13Block::WriteDwg);
  Keep(&CR13BlockList::AddBlockDwg);
  Keep(&CR13BlockList::AddBlockDxf);
}

TEST(Names, TheCommandsAnswerByTheirOwnNames) {
  Reach();
  EXPECT_EQ(ExternalEditCom.CAD_ExtFrameComClass::Cancel(), 0);
  int first = 0;
  EXPECT_EQ(CAD_ExtendComClass::PairIndex(3, 4, &first), 1);
  EXPECT_EQ(first, 1);
  // The corner of (0, 0)-(10, 0) and (12, 2)-(12, 10) cut by 2: both lines
  // reach (12, 0) and are pulled back to (10, 0) and (12, 2).
  double a0[2] = {0, 0}, a1[2] = {10, 0}, b0[2] = {12, 2}, b1[2] = {12, 10}, p[2], q[2];
  ASSERT_EQ(GEO_ChamferLines(a0, a1, 0, b0, b1, 0, 2, p, q), 0);
  EXPECT_DOUBLE_EQ(p[0], 10);
  EXPECT_DOUBLE_EQ(q[1], 2);
  std::vector<char> block(4096);
  const int n = TraceCom.CAD_TraceComClass::SaveParams(block.data());
  ASSERT_GT(n, 0);
  EXPECT_EQ(TraceCom.CAD_TraceComClass::LoadParams(block.data(), n), n);
}

TEST(Names, TheConverterWritesAnEntityByItsOwnName) {
  dxfout::Out o;
  dxfout::PrimAttr a;
  a.LayerName = "WALLS";
  a.LineTypeName = "CONTINUOUS";
  a.ColorNumber = 3;
  dxfout::DXF_WriteLine(o, a, 0, 0, 10, 5);
  const std::string text(o.Data(), o.Size());
  EXPECT_NE(text.find("LINE\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  8\r\nWALLS\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" 11\r\n10.000000\r\n"), std::string::npos) << text;
}

// The walks of a project that gave no prims write their sections' frames
// alone; a polyline of one line node and one arc node writes the arc's
// start with its bulge, the arc's end, and its SEQEND.
TEST(Names, TheConverterWritesItsSectionsAndAPolylineByTheirOwnNames) {
  dxfout::OutputPrims none;
  dxfout::Out blocks, entities;
  DXF_WriteBlocks(blocks, none);
  DXF_WriteEntities(entities, none);
  EXPECT_EQ(std::string(blocks.Data(), blocks.Size()), "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n  0\r\nENDSEC\r\n");
  EXPECT_EQ(std::string(entities.Data(), entities.Size()), "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n");
  dxfout::PrimAttr a;
  a.LayerName = "0";
  a.LineTypeName = "CONTINUOUS";
  std::vector<dxfout::SegNode> nodes(2);
  nodes[0] = {false, 0, 0, 0, 0, {}};
  nodes[1].arc = true;
  nodes[1].a = {10, 0, 10, 3.14159265358979, 0};  // the half circle from (0, 0) to (20, 0) through (10, -10)
  dxfout::Out o;
  dxfout::DXF_WritePolyline(o, a, nodes);
  const std::string text(o.Data(), o.Size());
  EXPECT_EQ(text.find("POLYLINE\r\n"), 5u) << text;
  // The line node stands where the arc begins: only the arc's two vertices.
  size_t vertices = 0;
  for (size_t at = text.find("VERTEX"); at != std::string::npos; at = text.find("VERTEX", at + 1)) ++vertices;
  EXPECT_EQ(vertices, 2u) << text;
  EXPECT_NE(text.find(" 10\r\n0.000000\r\n 20\r\n0.000000\r\n 42\r\n1.000000\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" 10\r\n20.000000\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.compare(text.size() - 13, 13, "  0\r\nSEQEND\r\n"), 0) << text;
}

// The extended-data walk hands back the block it walks; without a drawing
// it writes nothing.
TEST(Names, TheExtendedDataAnswersItsBlock) {
  const unsigned char bytes[4] = {1, 2, 3, 4};
  CR12Eed eed(bytes, 4, nullptr);
  const unsigned char* block = nullptr;
  int16_t size = 0;
  eed.CR12Eed::GetBlock(&block, &size);
  EXPECT_EQ(block, bytes);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(eed.CR12Eed::WriteDxf(), 0);
  unsigned char data[2] = {5, 6};
  KDW_EedRef ref;
  ref.block = data;
  ref.length = 2;
  CEntityEED holder(ref, nullptr);
  KDW_EedRef back;
  holder.CEntityEED::KDW_PairCopy(back);
  EXPECT_EQ(back.block, data);
  EXPECT_EQ(back.length, 2);
}

// The data readers of a DWG record take its fields in turn; a field past
// the block's end reads as 0 and fails the block.
TEST(Names, TheDwgRecordReadersTakeTheirFields) {
  const unsigned char bytes[] = {0x05, 0x34, 0x12, 0x03, 0x00, 'a', 'b', 'c',  0x78, 0x56, 0x34,
                                 0x12, 0,    0,    0,    0,    0,   0,   0xF0, 0x3F, 0x01};
  CR12DwgData d{bytes, sizeof bytes};
  EXPECT_EQ(CR12Entity::ReadByte(d), 5);
  EXPECT_EQ(CR12Entity::ReadShort(d), 0x1234);
  char* text = CR12Entity::ReadText(d);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "abc");
  delete[] text;
  EXPECT_EQ(CR12Entity::ReadLong(d), 0x12345678);
  EXPECT_EQ(CR12Entity::ReadDouble(d), 1.0);
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(CR12Entity::ReadShort(d), 0);  // one byte left
  EXPECT_FALSE(d.ok);
  // A handle's bytes behind their count: an odd first digit stands alone.
  int16_t n = 0;
  unsigned char* counted = CR12HandleText::TextToCountedBytes("ABC", &n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(std::vector<unsigned char>(counted, counted + 3), (std::vector<unsigned char>{2, 0x0A, 0xBC}));
  delete[] counted;
}

}  // namespace
