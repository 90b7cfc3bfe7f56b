#include "core/database/records.h"

#include <cstring>

const char kHeaderRelease[] = "Rel. 5.0";
const char kHeaderLayerOrder[] = "ﾚｲﾔ表示順序";

void CAD_MakeHeaderBlock(char header[kHeaderBlockSize]) {
  std::memset(header, 0, kHeaderBlockSize);
  std::memcpy(header, kHeaderRelease, sizeof kHeaderRelease);
  std::memcpy(header + 16, kHeaderLayerOrder, sizeof kHeaderLayerOrder);
}

int CAD_HeaderHasLayerOrder(const char header[kHeaderBlockSize]) {
  // The field holds the marker within its 240 bytes.
  return std::strncmp(header + 16, kHeaderLayerOrder, kHeaderBlockSize - 16) == 0 ? 1 : 0;
}

void CAD_InitPrimRec(CAD_PrimRec& r) {
  std::memset(&r, 0, sizeof r);
  r.Flags = PRIM_SET_SIZE;
  r.Next = -1;
  r.PointStart = -1;
  r.EnvStart = -1;
  r.MinX = PRIM_EXTENT_EMPTY_MIN;
  r.MinY = PRIM_EXTENT_EMPTY_MIN;
  r.MaxX = PRIM_EXTENT_EMPTY_MAX;
  r.MaxY = PRIM_EXTENT_EMPTY_MAX;
}

namespace {

// Text fields are stored whole, as the record holds them.
template <size_t N>
void Txt(bytes::Writer& w, const char (&t)[N]) {
  w.Bytes(t, N);
}
template <size_t N>
void Txt(bytes::Reader& rd, char (&t)[N]) {
  rd.Bytes(t, N);
}
template <size_t N>
void Raw(bytes::Writer& w, const uint8_t (&t)[N]) {
  w.Bytes(t, N);
}
template <size_t N>
void Raw(bytes::Reader& rd, uint8_t (&t)[N]) {
  rd.Bytes(t, N);
}

template <class T>
bool Begin(bytes::Reader& rd, T& r) {
  std::memset(&r, 0, sizeof r);
  return rd.Remaining() >= CAD_StoredSize<T>() && rd.Ok();
}

}  // namespace

// ---------------------------------------------------------------------------

void Write(bytes::Writer& w, const CAD_ProjectInfo& r) {
  Txt(w, r.Name);
  Txt(w, r.Date);
  Txt(w, r.Comment);
  w.I16(r.EditFlag);
  w.F64(r.Scale);
  w.F64(r.Width);
  w.F64(r.Length);
  w.I16(r.PaperNo);
  w.I16(r.Orientation);
  w.I16(r.SavedPlan);
  w.I16(r.FillOrder);
  Raw(w, r.Reserved);
}
bool Read(bytes::Reader& rd, CAD_ProjectInfo& r) {
  bool whole = Begin(rd, r);
  Txt(rd, r.Name);
  Txt(rd, r.Date);
  Txt(rd, r.Comment);
  r.EditFlag = rd.I16();
  r.Scale = rd.F64();
  r.Width = rd.F64();
  r.Length = rd.F64();
  r.PaperNo = rd.I16();
  r.Orientation = rd.I16();
  r.SavedPlan = rd.I16();
  r.FillOrder = rd.I16();
  Raw(rd, r.Reserved);
  return whole && rd.Ok();
}

void Write(bytes::Writer& w, const CAD_ObjectTypeRec& r) {
  w.I16(r.Id);
  w.I32(r.MaxSerial);
  Txt(w, r.Name);
  Txt(w, r.DefaultName);
}
bool Read(bytes::Reader& rd, CAD_ObjectTypeRec& r) {
  bool whole = Begin(rd, r);
  r.Id = rd.I16();
  r.MaxSerial = rd.I32();
  Txt(rd, r.Name);
  Txt(rd, r.DefaultName);
  return whole && rd.Ok();
}

void Write(bytes::Writer& w, const CAD_AttTypeRec& r) {
  w.I16(r.TypeId);
  w.I16(r.No);
  Txt(w, r.Name);
}
bool Read(bytes::Reader& rd, CAD_AttTypeRec& r) {
  bool whole = Begin(rd, r);
  r.TypeId = rd.I16();
  r.No = rd.I16();
  Txt(rd, r.Name);
  return whole && rd.Ok();
}

void Write(bytes::Writer& w, const CAD_PlanRec& r) {
  w.I16(r.Id);
  Txt(w, r.Name);
  Txt(w, r.Comment);
  Txt(w, r.Date);
  w.U8(r.PaperNo);
  w.U8(r.Orientation);
  w.U8(r.Pad);
  w.F64(r.Width);
  w.F64(r.Length);
  Raw(w, r.Reserved);
}
bool Read(bytes::Reader& rd, CAD_PlanRec& r) {
  bool whole = Begin(rd, r);
  r.Id = rd.I16();
  Txt(rd, r.Name);
  Txt(rd, r.Comment);
  Txt(rd, r.Date);
  r.PaperNo = rd.U8();
  r.Orientation = rd.U8();
  r.Pad = rd.U8();
  r.Width = rd.F64();
  r.Length = rd.F64();
  Raw(rd, r.Reserved);
  return whole && rd.Ok();
}

void Write(bytes::Writer& w, const CAD_PlanLayer& r) {
  w.I32(r.PlanId);
  w.I32(r.LayerId);
  w.U8(r.Mode);
  w.U8(r.PaperNo);
  w.U8(r.Orientation);
  w.U8(r.Unit);
  w.F64(r.OriginX);
  w.F64(r.OriginY);
  w.F64(r.Scale);
  w.F64(r.Width);
  w.F64(r.Length);
  Raw(w, r.Reserved2);
}
bool Read(bytes::Reader& rd, CAD_PlanLayer& r) {
  bool whole = Begin(rd, r);
  r.PlanId = rd.I32();
  r.LayerId = rd.I32();
  r.Mode = rd.U8();
  r.PaperNo = rd.U8();
  r.Orientation = rd.U8();
  r.Unit = rd.U8();
  r.OriginX = rd.F64();
  r.OriginY = rd.F64();
  r.Scale = rd.F64();
  r.Width = rd.F64();
  r.Length = rd.F64();
  Raw(rd, r.Reserved2);
  return whole && rd.Ok();
}

void Write(bytes::Writer& w, const CAD_LayerRec& r) {
  w.I32(r.Id);
  w.I32(r.UserNo);
  Txt(w, r.Name);
  Txt(w, r.Comment);
  w.I16(r.FillOrder);
  w.I16(r.LineOrder);
  w.U8(r.Mode);
  w.U8(r.PaperNo);
  w.U8(r.Orientation);
  w.U8(r.Unit);
  w.F64(r.OriginX);
  w.F64(r.OriginY);
  w.F64(r.Scale);
  w.F64(r.Width);
  w.F64(r.Length);
  w.F64(r.DisplayRatio);
}
bool Read(bytes::Reader& rd, CAD_LayerRec& r) {
  bool whole = Begin(rd, r);
  r.Id = rd.I32();
  r.UserNo = rd.I32();
  Txt(rd, r.Name);
  Txt(rd, r.Comment);
  r.FillOrder = rd.I16();
  r.LineOrder = rd.I16();
  r.Mode = rd.U8();
  r.PaperNo = rd.U8();
  r.Orientation = rd.U8();
  r.Unit = rd.U8();
  r.OriginX = rd.F64();
  r.OriginY = rd.F64();
  r.Scale = rd.F64();
  r.Width = rd.F64();
  r.Length = rd.F64();
  r.DisplayRatio = rd.F64();
  return whole && rd.Ok();
}

void Write(bytes::Writer& out, const CAD_ObjectRec& r) {
  bytes::Run w(out, CAD_StoredSize<CAD_ObjectRec>());
  CAD_PutFields(w, r, r.Flags);
}
bool Read(bytes::Reader& rd, CAD_ObjectRec& r) {
  bool whole = Begin(rd, r);
  r.Id = rd.I32();
  r.Serial = rd.I32();
  r.Type = rd.I16();
  r.Flags = rd.U16();
  r.GroupId = rd.I32();
  r.Link = rd.I32();
  r.FirstPrim = rd.I32();
  return whole && rd.Ok();
}

void Write(bytes::Writer& out, const CAD_AttrRec& r) {
  bytes::Run w(out, CAD_StoredSize<CAD_AttrRec>());
  CAD_PutFields(w, r, r.Flags, r.Reserved);
}
bool Read(bytes::Reader& rd, CAD_AttrRec& r) {
  bool whole = Begin(rd, r);
  r.ObjectId = rd.I32();
  r.No = rd.I16();
  r.Flags = rd.U8();
  Txt(rd, r.Text);
  r.Reserved = rd.U8();
  return whole && rd.Ok();
}

void Write(bytes::Writer& out, const CAD_PrimRec& r) {
  bytes::Run w(out, CAD_StoredSize<CAD_PrimRec>());
  CAD_PutFields(w, r, r.Flags);
}
bool Read(bytes::Reader& rd, CAD_PrimRec& r) {
  bool whole = Begin(rd, r);
  r.Id = rd.I32();
  r.Flags = rd.U16();
  r.Reserved = rd.U16();
  r.Color = rd.U8();
  r.LStyle = rd.U8();
  r.Back = rd.U8();
  r.Font = rd.U8();
  r.Layer = rd.I16();
  r.Pattern = rd.I16();
  r.Owner = rd.I32();
  r.Next = rd.I32();
  r.PointStart = rd.I32();
  r.PointCount = rd.I32();
  r.EnvStart = rd.I32();
  r.EnvCount = rd.I32();
  r.MinX = rd.I32();
  r.MinY = rd.I32();
  r.MaxX = rd.I32();
  r.MaxY = rd.I32();
  return whole && rd.Ok();
}

void Write(bytes::Writer& out, const CAD_PrimExtRec& r) {
  bytes::Run w(out, CAD_StoredSize<CAD_PrimExtRec>());
  CAD_PutFields(w, r);
}
bool Read(bytes::Reader& rd, CAD_PrimExtRec& r) {
  bool whole = Begin(rd, r);
  r.GradKind = rd.U8();
  r.GradPattern = rd.U8();
  r.GradColor1 = rd.U8();
  r.GradColor2 = rd.U8();
  r.GradOutline = rd.I16();
  r.HideBits = rd.U16();
  r.GradRgb = rd.U32();
  Raw(rd, r.Reserved1);
  r.GradParam = rd.F64();
  Raw(rd, r.Reserved2);
  return whole && rd.Ok();
}

void Write(bytes::Writer& out, const CAD_PointRec& r) {
  bytes::Run w(out, CAD_StoredSize<CAD_PointRec>());
  CAD_PutFields(w, r);
}
bool Read(bytes::Reader& rd, CAD_PointRec& r) {
  bool whole = Begin(rd, r);
  r.Code = rd.U32();
  if (r.Code & STRING_DATA) {
    rd.Bytes(r.Text, 16);
  } else {
    r.X = rd.F64();
    r.Y = rd.F64();
  }
  return whole && rd.Ok();
}

void Write(bytes::Writer& w, const CAD_LinkRec& r) {
  w.U8(r.InUse);
  w.U8(r.Reserved1);
  w.I32(r.Object);
  w.I32(r.Origin);
  w.F64(r.Reserved2);
  w.F64(r.Reserved3);
  w.F64(r.X);
  w.F64(r.Y);
  w.F64(r.Angle);
  Raw(w, r.Reserved4);
}
bool Read(bytes::Reader& rd, CAD_LinkRec& r) {
  bool whole = Begin(rd, r);
  r.InUse = rd.U8();
  r.Reserved1 = rd.U8();
  r.Object = rd.I32();
  r.Origin = rd.I32();
  r.Reserved2 = rd.F64();
  r.Reserved3 = rd.F64();
  r.X = rd.F64();
  r.Y = rd.F64();
  r.Angle = rd.F64();
  Raw(rd, r.Reserved4);
  return whole && rd.Ok();
}

void Write(bytes::Writer& w, const CAD_GroupRec& r) {
  w.I32(r.Id);
  w.U16(r.Flags);
  Txt(w, r.Name);
}
bool Read(bytes::Reader& rd, CAD_GroupRec& r) {
  bool whole = Begin(rd, r);
  r.Id = rd.I32();
  r.Flags = rd.U16();
  Txt(rd, r.Name);
  return whole && rd.Ok();
}

void Write(bytes::Writer& w, const CAD_ExternalRec& r) {
  w.I32(r.Id);
  w.I16(r.Kind);
  w.I16(r.Layer);
  w.U16(r.Flag);
  w.I16(r.Tab);
  w.U32(r.Dtp);
  w.I16(r.Font);
  w.F64(r.X1);
  w.F64(r.Y1);
  w.F64(r.X2);
  w.F64(r.Y2);
  w.I32(r.Color);
  w.I32(r.Line);
  Raw(w, r.Reserved);
  for (int16_t t : {r.Year, r.Month, r.Day, r.Hour, r.Minute, r.Second}) w.I16(t);
}
bool Read(bytes::Reader& rd, CAD_ExternalRec& r) {
  bool whole = Begin(rd, r);
  r.Id = rd.I32();
  r.Kind = rd.I16();
  r.Layer = rd.I16();
  r.Flag = rd.U16();
  r.Tab = rd.I16();
  r.Dtp = rd.U32();
  r.Font = rd.I16();
  r.X1 = rd.F64();
  r.Y1 = rd.F64();
  r.X2 = rd.F64();
  r.Y2 = rd.F64();
  r.Color = rd.I32();
  r.Line = rd.I32();
  Raw(rd, r.Reserved);
  for (int16_t* t : {&r.Year, &r.Month, &r.Day, &r.Hour, &r.Minute, &r.Second}) *t = rd.I16();
  return whole && rd.Ok();
}

void Write(bytes::Writer& w, const CAD_TableCellRec& r) {
  w.I32(r.ExtId);
  w.F64(r.W);
  w.F64(r.H);
  w.I16(r.Clm);
  w.I16(r.Row);
  w.U16(r.Flag);
}
bool Read(bytes::Reader& rd, CAD_TableCellRec& r) {
  bool whole = Begin(rd, r);
  r.ExtId = rd.I32();
  r.W = rd.F64();
  r.H = rd.F64();
  r.Clm = rd.I16();
  r.Row = rd.I16();
  r.Flag = rd.U16();
  return whole && rd.Ok();
}

void Write(bytes::Writer& w, const CAD_ColorStruct& r) {
  Txt(w, r.Name);
  w.I16(r.Id);
  w.I16(r.Red);
  w.I16(r.Green);
  w.I16(r.Blue);
}
bool Read(bytes::Reader& rd, CAD_ColorStruct& r) {
  bool whole = Begin(rd, r);
  Txt(rd, r.Name);
  r.Id = rd.I16();
  r.Red = rd.I16();
  r.Green = rd.I16();
  r.Blue = rd.I16();
  return whole && rd.Ok();
}

void Write(bytes::Writer& w, const CAD_FontStruct& r) {
  Txt(w, r.Name);
  w.I16(r.Id);
  w.I8(r.SizeType);
  Txt(w, r.FaceName);
  w.I16(r.FillColor);
  w.I16(r.Reserved1);
  w.F64(r.Size);
  w.I16(r.Weight);
  w.I16(r.Italic);
  w.I16(r.Color);
  w.F64(r.Width);
  w.F64(r.LineSpace);
  w.I16(r.Frame);
  w.F64(r.FrameSize);
  w.F64(r.WidthFactor);
  Raw(w, r.Reserved2);
}
bool Read(bytes::Reader& rd, CAD_FontStruct& r) {
  bool whole = Begin(rd, r);
  Txt(rd, r.Name);
  r.Id = rd.I16();
  r.SizeType = rd.I8();
  Txt(rd, r.FaceName);
  r.FillColor = rd.I16();
  r.Reserved1 = rd.I16();
  r.Size = rd.F64();
  r.Weight = rd.I16();
  r.Italic = rd.I16();
  r.Color = rd.I16();
  r.Width = rd.F64();
  r.LineSpace = rd.F64();
  r.Frame = rd.I16();
  r.FrameSize = rd.F64();
  r.WidthFactor = rd.F64();
  Raw(rd, r.Reserved2);
  return whole && rd.Ok();
}

void Write(bytes::Writer& w, const CAD_LStyleStruct& r) {
  Txt(w, r.Name);
  w.I16(r.Id);
  w.I8(r.SizeType);
  w.I8(r.LineType);
  for (size_t i = 0; i < 6; ++i) w.F64(r.Pitch[i]);  // by index: the array is packed
  w.F64(r.Thickness);
  w.I8(r.StartPattern);
  w.I8(r.MiddlePattern);
  w.I8(r.EndPattern);
  Txt(w, r.StartText);
  Txt(w, r.MiddleText);
  Txt(w, r.EndText);
  w.U8(r.Pad);
  w.F64(r.PatternSizeX);
  w.F64(r.PatternSizeY);
  w.I16(r.Font);
  w.I8(r.Color);
  w.I8(r.Flags);
}
bool Read(bytes::Reader& rd, CAD_LStyleStruct& r) {
  bool whole = Begin(rd, r);
  Txt(rd, r.Name);
  r.Id = rd.I16();
  r.SizeType = rd.I8();
  r.LineType = rd.I8();
  for (size_t i = 0; i < 6; ++i) r.Pitch[i] = rd.F64();
  r.Thickness = rd.F64();
  r.StartPattern = rd.I8();
  r.MiddlePattern = rd.I8();
  r.EndPattern = rd.I8();
  Txt(rd, r.StartText);
  Txt(rd, r.MiddleText);
  Txt(rd, r.EndText);
  r.Pad = rd.U8();
  r.PatternSizeX = rd.F64();
  r.PatternSizeY = rd.F64();
  r.Font = rd.I16();
  r.Color = rd.I8();
  r.Flags = rd.I8();
  return whole && rd.Ok();
}

void Write(bytes::Writer& w, const CAD_PatternStruct& r) {
  Txt(w, r.Name);
  Txt(w, r.FormatName);
  w.I16(r.FillColor);
  w.I16(r.Id);
  w.I8(r.SizeType);
  w.U8(r.Pad);
  w.I16(r.LStyle);
  w.I16(r.Color);
  w.U16(r.Place);
  w.F64(r.StartX);
  w.F64(r.StartY);
  w.F64(r.RepeatX);
  w.F64(r.RepeatY);
  w.F64(r.OffsetX);
  w.F64(r.Angle);
}
bool Read(bytes::Reader& rd, CAD_PatternStruct& r) {
  bool whole = Begin(rd, r);
  Txt(rd, r.Name);
  Txt(rd, r.FormatName);
  r.FillColor = rd.I16();
  r.Id = rd.I16();
  r.SizeType = rd.I8();
  r.Pad = rd.U8();
  r.LStyle = rd.I16();
  r.Color = rd.I16();
  r.Place = rd.U16();
  r.StartX = rd.F64();
  r.StartY = rd.F64();
  r.RepeatX = rd.F64();
  r.RepeatY = rd.F64();
  r.OffsetX = rd.F64();
  r.Angle = rd.F64();
  return whole && rd.Ok();
}

void Write(bytes::Writer& w, const CAD_PatFormStruct& r) {
  w.I16(r.FormatId);
  w.I8(r.Kind);
  Txt(w, r.Const);
  for (double v : r.Value) w.F64(v);
}
bool Read(bytes::Reader& rd, CAD_PatFormStruct& r) {
  bool whole = Begin(rd, r);
  r.FormatId = rd.I16();
  r.Kind = rd.I8();
  Txt(rd, r.Const);
  for (double& v : r.Value) v = rd.F64();
  return whole && rd.Ok();
}

void Write(bytes::Writer& w, const CAD_ExtPathRec& r) {
  w.I32(r.ExtId);
  w.I16(r.Kind);
  Txt(w, r.Path);
}
bool Read(bytes::Reader& rd, CAD_ExtPathRec& r) {
  bool whole = Begin(rd, r);
  r.ExtId = rd.I32();
  r.Kind = rd.I16();
  Txt(rd, r.Path);
  return whole && rd.Ok();
}
