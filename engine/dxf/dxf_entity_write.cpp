// One DXF writer per entity class: the type, the common groups, the class's
// own groups, then what the entity owns (attributes, vertices, SEQEND).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/dxf/dxf_entity_fields.h"
#include "engine/dxf/dxf_internal.h"
#include "engine/model/strings.h"

namespace {

// These shorthands fetch RWE_DxfOut() afresh on each call and keep nothing themselves, so every
// writer below works on whichever output is current: its bit writer, its release, its drawing.
// That shared state must be set up before an entity's WriteDxf runs.
CRweBitWriter& O() { return RWE_DxfOut().out; }
bool R2000() { return RWE_DxfOut().R2000(); }
CRweDrawing* D() { return RWE_DxfOut().drawing; }

void P3(int code, const CRweVector3& p) { D()->WriteDxfPoint3(code, p.x, p.y, p.z); }
// Takes radians and writes degrees: pi/2 goes out as 90. Ellipse parameters do not come through
// here, as DXF keeps those in radians.
void Deg(int code, double rad) { O().Real(code, RWE_RadToDeg(rad)); }

}  // namespace

// The common groups' own writers (their rows are kEntityCommon).
void rwe_dxf_entities::WriteEntityReactors(const CRweEntity& e) {
  // The return comes before the opening 102, so the braces are written as a pair or not at all.
  if (!R2000() || !e.Reactor()) return;
  CRweBitWriter& o = O();
  o.Literal(102, "{ACAD_REACTORS");
  o.Handle(330, e.Reactor());
  o.Literal(102, "}");
}
void rwe_dxf_entities::WriteEntitySpace(const CRweEntity&) {
  // Group 67 with 1 marks paper space in DXF. A file without the group means model space, so
  // nothing is written for other values.
  if (RWE_DxfOut().space == 2) O().Int16(67, 1);
}
void rwe_dxf_entities::WriteEntityLayer(const CRweEntity& e) { RWE_DxfOut().LayerGroup(e.layer, true); }
void rwe_dxf_entities::WriteEntityLtype(const CRweEntity& e) { RWE_DxfOut().LtypeGroup(e.ltype); }

void CRweEntity::WriteDxfCommon(const char* type, bool outside) const {
  // A type name that came with the entity's data (WriteRaw passes true) takes the Text route, the
  // one used for strings out of the drawing. Names that are literals in this code go through Clean
  // with their length.
  if (outside)
    O().Text(0, type);
  else
    O().Clean(0, type, std::strlen(type));
  RWE_DxfWriteFields<rwe_dxf_entities::kEntityCommon>(*this);
}

// For callers that already know the length of the type name. The length must not count the closing
// zero.
void CRweEntity::WriteDxfCommon(const char* type, size_t n) const {
  O().Clean(0, type, n);
  RWE_DxfWriteFields<rwe_dxf_entities::kEntityCommon>(*this);
}

void CRweEntity::WriteDxfExtrusion(bool always) const {
  const CRweVector3& extrusion = Extrusion();
  // (0, 0, 1) is the DXF default, so it may be left out unless the caller asks for it. The
  // comparison is exact: a z of 0.9999999 is still written.
  if (always || !(extrusion.x == 0.0 && extrusion.y == 0.0 && extrusion.z == 1.0)) P3(210, extrusion);
}

namespace {

// The entity's extended data, application by application, through the
// drawing's cursor (which the reader and the interface fill the same way).
void EedBlocks(CRweEedCursor& c) {
  // The caller must have set the cursor on its object first. Both loops fill the same record, so
  // the application name has to be written before FirstData overwrites it.
  CRweBitWriter& o = O();
  RWE_EED rec;
  for (int32_t r = c.FirstApp(&rec); r == RWE_OK; r = c.NextApp(&rec)) {
    o.Text(1001, rec.value.text);
    for (int32_t i = c.FirstData(&rec); i == RWE_OK; i = c.NextData(&rec)) {
      char hex[20];
      switch (rec.code) {
        case RWE_EED_TEXT:
        case RWE_EED_LAYER: o.Text(rec.code, rec.value.text); break;
        case RWE_EED_CONTROL: {
          // Only the first character counts, since a control string is a single brace. It is
          // copied into a small buffer to give it a closing zero.
          char brace[2] = {rec.value.text[0], 0};
          o.Text(rec.code, brace);
          break;
        }
        case RWE_EED_HANDLE:
          // RWE_FormatHandle returns the number of digits it put into the buffer, and that index
          // is where the closing zero goes.
          hex[RWE_FormatHandle(rec.value.handle, hex)] = 0;
          o.Text(rec.code, hex);
          break;
        case RWE_EED_BINARY:
          // Binary data may hold zero bytes, so it goes out with its count and not as a string.
          // The group code is therefore written on its own first.
          D()->WriteDxfCode(rec.code);
          D()->WriteDxfChunk(rec.value.binary.bytes, rec.value.binary.count);
          break;
        case RWE_EED_POINT:
        case RWE_EED_WORLDPOS:
        case RWE_EED_WORLDDISP:
        case RWE_EED_WORLDDIR:
          D()->WriteDxfPoint3(rec.code, rec.value.point.x, rec.value.point.y, rec.value.point.z);
          break;
        case RWE_EED_REAL:
        case RWE_EED_DISTANCE:
        case RWE_EED_SCALE: o.Real(rec.code, rec.value.real); break;
        case RWE_EED_INT16: o.Int16(rec.code, rec.value.i16); break;
        case RWE_EED_INT32: o.Int32(rec.code, rec.value.i32); break;
        default: break;  // a code without a value form is left out
      }
    }
  }
}

}  // namespace

void CRweEntity::WriteDxfExtendedData() const {
  if (!eed) return;
  // The drawing has one cursor for all its entities, so it is pointed at this one before the walk
  // begins. The const is cast away only to suit Reset.
  CRweEedCursor& c = D()->eedCursor;
  c.Reset(const_cast<CRweEntity*>(this));
  EedBlocks(c);
}

namespace {
// An entity its rows give whole: its type and common groups, its rows, its
// extended data.
template <const auto& rows, class E, size_t N>
int32_t WriteRows(const E& e, const char (&type)[N]) {
  // N counts the literal's closing zero: "LINE" has N = 5 and a length of 4. Extended data comes
  // last because DXF expects the groups from 1000 up to end an entity.
  e.WriteDxfCommon(type, N - 1);
  RWE_DxfWriteFields<rows>(e);
  e.WriteDxfExtendedData();
  return 0;
}
}  // namespace

namespace {

void StyleName(RWE_HANDLE style) {
  // The memo keeps the last style looked up, so a run of texts in one style searches the table
  // once. Its valid flag tells an unfilled memo from one filled for handle 0.
  RWE_DxfWrite::StyleMemo& m = RWE_DxfOut().lastStyle;
  if (!m.valid || m.handle != style) {
    const char* n = D()->styles.NameOfHandle(style);
    // A null name is an answer too: the handle has no style, or the style is STANDARD in any
    // letter case, which is what a DXF reader assumes when group 7 is absent.
    m = {style, n && RWE_StrCmpNoCase(n, "STANDARD") != 0 ? n : nullptr, true};
  }
  if (m.name) O().Text(7, m.name);
}

}  // namespace

// A multi-line text keeps its line breaks as the DXF paragraph code, so the
// writer's blanking of CR and LF never meets them.
std::string RWE_DxfParagraphs(const char* t) {
  std::string s;
  // A null text gives an empty string, so callers may pass a field that was not set.
  for (; t && *t; ++t) {
    if (*t == '\r') {
      // CR followed by LF is one break, so both are consumed here: "a\r\nb" becomes "a\Pb", not
      // "a\P\Pb".
      if (t[1] == '\n') ++t;
      s += "\\P";
    } else if (*t == '\n') {
      s += "\\P";
    } else {
      s += *t;
    }
  }
  return s;
}

bool RWE_DxfDoubleByteCodePage(const char* page) {
  static const char* const kPages[] = {"ANSI_932", "DOS932", "ANSI_936", "ANSI_949", "ANSI_950",
                                       "BIG5",     "GB2312", "KSC5601",  "JOHAB"};
  // The page need only begin with one of these names, in any letter case. WriteMtextText relies on
  // the answer to know whether a byte may open a two-byte character.
  for (const char* p : kPages)
    if (RWE_DxfStartsNoCase(page, p)) return true;
  return false;
}

// The same walk as WriteDxfExtendedData, for objects that are not entities: the cursor is set with
// SetObject instead of Reset.
void RWE_DxfWriteEed(CRweObject* o) {
  if (!o->eed) return;
  CRweEedCursor& c = D()->eedCursor;
  c.SetObject(o);
  EedBlocks(c);
}

namespace {
// An entity kept as its groups: to a file of its own release only (other
// releases give such kinds other groups); left out of any other.
void WriteRaw(const CRweEntity* e, const char* kind, const CRweRawGroups& raw) {
  RWE_DxfWrite& w = RWE_DxfOut();
  // The check stands before the type is written, so an entity that is left out leaves no partial
  // record behind.
  if (raw.version != w.target || !kind) return;
  e->WriteDxfCommon(kind, true);
  RWE_DxfWriteRawGroups(raw);
  e->WriteDxfExtendedData();
}
}  // namespace

void RWE_DxfWriteRawGroups(const CRweRawGroups& raw) {
  CRweBitWriter& o = O();
  for (int32_t i = 0; i < raw.count; ++i) {
    int code = raw.codes[i];
    const char* v = raw.values[i];
    // The values are kept as strings. A text file takes them back unchanged, but a binary file
    // stores each value in the form its code demands, so there the kind of the code decides.
    RWE_DXF_VALUE k = RWE_DxfValueKind(code);
    if (!o.IsBinary() || k == RWE_DXF_TEXT) {
      o.Text(code, v);  // as the file had it
    } else if (k == RWE_DXF_CHUNK) {
      RWE_DxfWriteHexChunk(code, v);
    } else {
      D()->WriteDxfCode(code);
      // A double holds whole numbers exactly up to 2^53, so 16-bit and 32-bit values come through
      // strtod without loss before they are narrowed.
      D()->WriteDxfReal(std::strtod(v, nullptr));  // the code's own width
    }
  }
}

int32_t CRwe3dSolid::WriteDxf() {
  WriteRaw(this, kind, raw);
  return 0;
}
int32_t CRweOle2Frame::WriteDxf() {
  WriteRaw(this, kind, raw);
  return 0;
}
// Writes no groups, yet returns 0 like the other writers, so code that calls WriteDxf on a list of
// entities needs no special case.
int32_t CRweBlock::WriteDxf() { return 0; }

// Ends the attributes of an insert or the vertices of a polyline. Its owner calls it after the
// last of them.
int32_t CRweSeqend::WriteDxf() {
  WriteDxfCommon("SEQEND");
  WriteDxfExtendedData();
  return 0;
}

int32_t CRweLine::WriteDxf() { return WriteRows<rwe_dxf_entities::kLine>(*this, "LINE"); }

int32_t CRweCircle::WriteDxf() { return WriteRows<rwe_dxf_entities::kCircle>(*this, "CIRCLE"); }

int32_t CRweArc::WriteDxf() { return WriteRows<rwe_dxf_entities::kArc>(*this, "ARC"); }

int32_t CRwePoint::WriteDxf() { return WriteRows<rwe_dxf_entities::kPoint>(*this, "POINT"); }

// The axes swapped where the kept minor axis is the longer: the same curve,
// its parameters a quarter turn back.
void rwe_dxf_entities::WriteEllipseAxes(const CRweEllipse& e) {
  CRweVector3 major = e.majorAxis;
  double r = e.ratio, start = e.startParam, end = e.endParam;
  // DXF wants a ratio of at most 1. Here the other axis becomes the major one: the normal crossed
  // with the old major axis, times the ratio. With major (1,0,0), normal (0,0,1) and ratio 2, the
  // result is (0,2,0) with ratio 0.5. The normal must have unit length for this to hold.
  if (r > 1.0) {
    const CRweVector3& z = e.Extrusion();
    const CRweVector3& a = e.majorAxis;
    major = CRweVector3((z.y * a.z - z.z * a.y) * r, (z.z * a.x - z.x * a.z) * r, (z.x * a.y - z.y * a.x) * r);
    r = 1.0 / r;
    const double kTau = 6.283185307179586, kQuarter = 1.5707963267948966;
    // A full ellipse keeps 0 and 2 pi. Shifted, both ends would become 3 pi / 2 and the curve
    // would shrink to nothing.
    bool full = std::fabs(start) < 1e-12 && std::fabs(end - kTau) < 1e-12;
    if (!full) {
      // A turn is added before fmod because fmod keeps the sign of its argument. An arc from pi/2
      // to pi becomes 0 to pi/2, and one that starts at 0 now starts at 3 pi / 2.
      start = std::fmod(start - kQuarter + kTau, kTau);
      end = std::fmod(end - kQuarter + kTau, kTau);
    }
  }
  P3(11, major);
  e.WriteDxfExtrusion(R2000());
  O().Real(40, r);
  O().Real(41, start);
  O().Real(42, end);
}

int32_t CRweEllipse::WriteDxf() { return WriteRows<rwe_dxf_entities::kEllipse>(*this, "ELLIPSE"); }

void rwe_dxf_entities::WriteXlineMarker(const CRweXline& x) { O().Text(100, x.ray ? "AcDbRay" : "AcDbXline"); }

int32_t CRweXline::WriteDxf() {
  // Both kinds share the same rows, and WriteXlineMarker tells them apart by the same flag. There
  // are two calls because the length of the name is part of the template.
  return ray ? WriteRows<rwe_dxf_entities::kXline>(*this, "RAY") : WriteRows<rwe_dxf_entities::kXline>(*this, "XLINE");
}

void rwe_dxf_entities::WriteStyleName(const CRweAttdef& t) { StyleName(t.style); }
void rwe_dxf_entities::WriteStyleName(const CRweMtext& t) { StyleName(t.style); }
void rwe_dxf_entities::WriteAlignment(const CRweAttdef& t) {
  // The second point has a meaning only for a justified text. With both values 0 the text stands
  // on its insertion point and group 11 is left out.
  if (t.hJustify || t.vJustify) P3(11, t.alignment);
}

int32_t CRweAttdef::WriteDxf() { return WriteRows<rwe_dxf_entities::kAttdef>(*this, "ATTDEF"); }

int32_t CRweAttrib::WriteDxf() { return WriteRows<rwe_dxf_entities::kAttrib>(*this, "ATTRIB"); }

int32_t CRweText::WriteDxf() { return WriteRows<rwe_dxf_entities::kText>(*this, "TEXT"); }

void rwe_dxf_entities::WriteShapeName(const CRweShape& s) {
  // The shape's own name wins, and the table is searched only without one. If neither gives a
  // name, group 2 is still written, with an empty string.
  const char* n = s.shapeName ? s.shapeName : D()->styles.NameOfHandle(s.style);
  O().Text(2, n ? n : "");
}

int32_t CRweShape::WriteDxf() { return WriteRows<rwe_dxf_entities::kShape>(*this, "SHAPE"); }

void rwe_dxf_entities::WriteMtextText(const CRweMtext& t) {
  CRweBitWriter& o = O();
  // Other readers take a group of at most 250 bytes: the text goes out in
  // chunks of that size, the last as group 1, none cut inside a
  // double-byte character of the drawing's code page.
  std::string all = RWE_DxfParagraphs(t.moreText) + RWE_DxfParagraphs(t.text);
  // The code page settles how bytes pair up: not at all, by the Shift-JIS ranges, or by the wider
  // range of the other double-byte pages.
  const bool dbcs = RWE_DxfDoubleByteCodePage(D()->header.DWGCODEPAGE);
  const bool sjis = RWE_DxfStartsNoCase(D()->header.DWGCODEPAGE, "ANSI_932") ||
                    RWE_DxfStartsNoCase(D()->header.DWGCODEPAGE, "DOS932");
  size_t at = 0;
  // A rest of exactly 250 bytes is left for group 1. So 600 single-byte characters give two groups
  // 3 of 250 and a group 1 of 100, and an empty text still gives one empty group 1.
  while (all.size() - at > 250) {
    size_t n = 0;
    while (n < 250) {
      auto b = uint8_t(all[at + n]);
      // A second byte can look like a first one, so characters must be counted from a known
      // boundary; each chunk starts on one because the last chunk ended on one. In Shift-JIS the
      // bytes A0 to DF are single characters, hence its split range.
      bool lead = dbcs && (sjis ? ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) : (b >= 0x81 && b <= 0xFE));
      size_t step = lead && at + n + 1 < all.size() ? 2 : 1;
      // With 249 bytes taken and a two-byte character next, the chunk ends at 249 and that
      // character opens the following one. A chunk is thus never shorter than 249 bytes, and the
      // outer loop always advances.
      if (n + step > 250) break;
      n += step;
    }
    o.Text(3, all.substr(at, n).c_str());
    at += n;
  }
  o.Text(1, all.c_str() + at);
}

int32_t CRweMtext::WriteDxf() { return WriteRows<rwe_dxf_entities::kMtext>(*this, "MTEXT"); }

int32_t CRweTrace::WriteDxf() { return WriteRows<rwe_dxf_entities::kTrace>(*this, "TRACE"); }
// A solid has the same groups as a trace, so it uses the trace's rows under its own type name. A
// change to kTrace alters both.
int32_t CRweSolid::WriteDxf() { return WriteRows<rwe_dxf_entities::kTrace>(*this, "SOLID"); }
int32_t CRwe3dFace::WriteDxf() { return WriteRows<rwe_dxf_entities::kFace>(*this, "3DFACE"); }

void rwe_dxf_entities::WriteBlockName(const CRweInsert& t) {
  // A handle that leads to no block record leaves group 2 out altogether.
  if (CRweBlockRecord* b = RWE_DxfOut().BlockRecord(t.block)) O().Text(2, RWE_DxfBlockName(b));
}

int32_t CRweInsert::WriteDxf() {
  // WriteRows is not used because entities follow: the insert must be complete, extended data
  // included, before the first attribute starts a new record.
  WriteDxfCommon("INSERT");
  RWE_DxfWriteFields<rwe_dxf_entities::kInsert>(*this);
  WriteDxfExtendedData();
  // Without this flag neither the attributes nor the SEQEND are written, even if the pointers are
  // set. A reader that was told attributes follow reads on until the SEQEND.
  if (attribsFollow) {
    for (CRweEntity* a = attribs; a; a = a->next) a->WriteDxf();
    if (seqend) seqend->WriteDxf();
  }
  return 0;
}

namespace {
// The DXF kind of a dimension (group 70, with the flag of a block of its
// own).
int DimType(const CRweDimension& t) {
  // The flag adds 32 to the base type: aligned is 1 + 32 = 33 and a rotated dimension, the
  // default, is 0 + 32. An ordinate is 6 + 32 = 38, with 64 more when ordinateFlags[1] is set,
  // giving 102. WriteDimensionKind switches on these sums, so both must change together.
  switch (t.kind) {
    case RWE_DIM_ORDINATE: return t.ordinateFlags[1] ? 102 : 38;
    case RWE_DIM_ALIGNED: return 33;
    case RWE_DIM_ANGULAR2L: return 34;
    case RWE_DIM_ANGULAR3P: return 37;
    case RWE_DIM_RADIUS: return 36;
    case RWE_DIM_DIAMETER: return 35;
    default: return 32;
  }
}
}  // namespace

void rwe_dxf_entities::WriteDimBlock(const CRweDimension& t) {
  CRweDrawing* d = D();
  CRweBlockRecord* b = RWE_DxfOut().BlockRecord(t.block);
  if (!b) return;
  // Only the bare name "*D" is replaced. The new name is stored in the drawing itself, so another
  // dimension on the same block, or a later write, finds it already numbered and keeps it.
  if (d->version == 15 && b->name && std::strcmp(b->name, "*D") == 0) {
    // The names the reader collected, in order; once they run out, the
    // next name "*Dn" that no block has yet.
    const char* name = nullptr;
    if (d->dimNames && d->dimNameCursor < d->dimNameCount) name = d->dimNames[d->dimNameCursor++];
    // The number is stepped once more after a name is found, so the next search starts beyond it.
    // With the number at 7 and "*D7" taken, the name becomes "*D8" and the number ends at 9. The
    // string is local to the loop, so the drawing makes a copy to keep.
    for (; !name && d->dimNameNumber < INT32_MAX; ++d->dimNameNumber) {
      std::string n = "*D" + std::to_string(d->dimNameNumber);
      if (!d->blocks.FindByName(n.c_str())) name = d->CopyText(n.c_str());
    }
    if (name) {
      d->blocks.SetRecordName(b, name);
      // The block entity holds a name of its own, which has to follow the record's.
      if (b->blockEntity) b->blockEntity->name = b->name;
    }
  }
  O().Text(2, RWE_DxfBlockName(b));
}

// The dimension's own text, so that a text typed over the measurement is
// not lost ("<>" stands for the measurement itself).
void rwe_dxf_entities::WriteDimText(const CRweDimension& t) {
  if (t.textOverride && *t.textOverride) O().Text(1, t.textOverride);
}

void rwe_dxf_entities::WriteDimKind(const CRweDimension& t) { O().Int16(70, DimType(t)); }

void rwe_dxf_entities::WriteDimStyleName(const CRweDimension& t) {
  const char* ds = D()->dimStyles.NameOfHandle(t.dimStyle);
  // A dimension whose style has no name leaves group 3 out, while tolerances and leaders write it
  // with an empty string.
  if (ds && *ds) O().Text(3, ds);
}

void rwe_dxf_entities::WriteDimensionKind(const CRweDimension& t) {
  CRweBitWriter& o = O();
  // Definition point i goes out as group 10 + i, so p[3] is group 13 and p[5] is group 15.
  const CRweVector3* p = t.defPoint;
  auto nonZero = [](const CRweVector3& v) { return v.x != 0.0 || v.y != 0.0 || v.z != 0.0; };
  const int type = DimType(t);
  switch (type) {
    case 33:
      o.Literal(100, "AcDbAlignedDimension");
      if (nonZero(p[3])) P3(13, p[3]);
      P3(14, p[4]);
      break;
    case 35:
    case 36:
      o.Text(100, type == 35 ? "AcDbDiametricDimension" : "AcDbRadialDimension");
      P3(15, p[5]);
      o.Real(40, t.leaderLength);
      break;
    case 34:
    case 37:
      o.Literal(100, "AcDb2LineAngularDimension");
      // Points 3 to 6 become groups 13 to 16.
      for (int i = 3; i <= 6; ++i) P3(10 + i, p[i]);
      break;
    case 38:
    case 102:
      o.Literal(100, "AcDbOrdinateDimension");
      P3(13, p[3]);
      P3(14, p[4]);
      break;
    default:
      // In DXF a rotated dimension extends the aligned one, so the aligned marker and its points
      // come first, then the angle, and the rotated marker closes the record without groups of its
      // own.
      o.Literal(100, "AcDbAlignedDimension");
      P3(13, p[3]);
      P3(14, p[4]);
      Deg(50, t.dimRotation);
      o.Literal(100, "AcDbRotatedDimension");
      break;
  }
}

int32_t CRweDimension::WriteDxf() { return WriteRows<rwe_dxf_entities::kDimension>(*this, "DIMENSION"); }

void rwe_dxf_entities::WriteDimStyleName(const CRweTolerance& t) {
  const char* ds = D()->dimStyles.NameOfHandle(t.dimStyle);
  O().Text(3, ds ? ds : "");
}

int32_t CRweTolerance::WriteDxf() { return WriteRows<rwe_dxf_entities::kTolerance>(*this, "TOLERANCE"); }

void rwe_dxf_entities::WriteDimStyleName(const CRweLeader& t) {
  const char* ds = D()->dimStyles.NameOfHandle(t.dimStyle);
  O().Text(3, ds ? ds : "");
}
void rwe_dxf_entities::WriteLeaderVertices(const CRweLeader& t) {
  O().Int16(76, t.vertexCount);
  for (int i = 0; i < t.vertexCount && t.vertices; ++i) P3(10, t.vertices[i]);
}
void rwe_dxf_entities::WriteAnnotationOffset(const CRweLeader& t) {
  const CRweVector3& a = t.annotationOffset;
  // Releases other than R2000 get the offset in every case; for R2000 a zero offset is left out.
  // This is the reverse of the extrusion, where R2000 is the one that gets the default written.
  if (!R2000() || a.x != 0.0 || a.y != 0.0 || a.z != 0.0) P3(213, a);
}

int32_t CRweLeader::WriteDxf() { return WriteRows<rwe_dxf_entities::kLeader>(*this, "LEADER"); }

int32_t CRweViewport::WriteDxf() { return WriteRows<rwe_dxf_entities::kViewport>(*this, "VIEWPORT"); }

void rwe_dxf_entities::WriteMlineStyleName(const CRweMline& m) {
  if (const char* n = D()->mlineStyles.NameOfHandle(m.mlineStyle)) O().Text(2, n);
}
void rwe_dxf_entities::WriteMlineCounts(const CRweMline& m) {
  O().Int16(72, m.vertexCount);
  O().Int16(73, m.lineCount);
}
void rwe_dxf_entities::WriteExtrusionOf2000(const CRweMline& m) { m.WriteDxfExtrusion(R2000()); }
void rwe_dxf_entities::WriteMlineVertices(const CRweMline& m) {
  CRweBitWriter& o = O();
  for (int i = 0; i < m.vertexCount && m.vertices; ++i) {
    const CRweMlineVertex& v = m.vertices[i];
    P3(11, v.point);
    P3(12, v.direction);
    P3(13, v.miter);
    // Each vertex writes a 74 and a 75 for every line of the style, even with a count of 0,
    // because a reader matches them to the lines by position. Two vertices and three lines give
    // six such pairs.
    for (int l = 0; l < m.lineCount; ++l) {
      const CRweMlineLineParams* p = v.lines ? &v.lines[l] : nullptr;
      // A missing array counts as 0, so the number written always matches the values that follow
      // it.
      int pc = p && p->params ? p->paramCount : 0;
      o.Int16(74, pc);
      for (int k = 0; k < pc; ++k) o.Real(41, p->params[k]);
      int fc = p && p->fills ? p->fillCount : 0;
      o.Int16(75, fc);
      for (int k = 0; k < fc; ++k) o.Real(42, p->fills[k]);
    }
  }
}

int32_t CRweMline::WriteDxf() { return WriteRows<rwe_dxf_entities::kMline>(*this, "MLINE"); }

void CRwePolyline::WriteDxfVertexCommon(const CRweVertex& v) const {
  CRweBitWriter& o = O();
  // The owner given is the polyline, and its layer, linetype scale and visibility are repeated for
  // each vertex. Linetype and colour go through VertexLtype and VertexColor, which also look at
  // the vertex.
  if (R2000()) o.Handle(330, handle);
  o.Literal(100, "AcDbEntity");
  RWE_DxfWrite& w = RWE_DxfOut();
  if (w.space == 2) o.Int16(67, 1);
  w.LayerGroup(layer, false);
  w.LtypeGroup(VertexLtype(v));
  const int16_t c = VertexColor(v);
  // A colour of -1 means there is nothing to write. Scale 1.0 and visibility 0 are the DXF
  // defaults and are left out likewise.
  if (c != -1) o.Int16(62, c);
  if (Ltscale() != 1.0) o.Real(48, Ltscale());
  if (invisible != 0) o.Int16(60, invisible);
}

namespace {
// What every vertex writes first: its type, its handle, the common groups.
CRweBitWriter& VertexHead(const CRwePolyline* p, const CRweVertex& v) {
  // The writer is returned so that callers can go straight on with the vertex's own groups.
  CRweBitWriter& o = O();
  o.Literal(0, "VERTEX");
  o.Handle(5, v.handle);
  p->WriteDxfVertexCommon(v);
  return o;
}
// What a vertex writes last: the groups kept as its file gave them (to a
// file of that release only), then its extended data.
void VertexTail(const CRwePolyline* p, int32_t i) {
  const CRweVertexExtra* x = p->VertexExtra(i);
  // Vertices that carry nothing beyond their own fields have no extra record and end here.
  if (!x) return;
  if (x->raw.count && x->raw.version == RWE_DxfOut().target) RWE_DxfWriteRawGroups(x->raw);
  if (x->eed) {
    // The extended data is lent to a temporary entity so that the usual walk can write it.
    CRweEntity holder;
    holder.eed = x->eed;
    holder.WriteDxfExtendedData();
    // The cursor still points at the temporary entity, which ends with this block. Clearing it
    // keeps the drawing from holding a pointer to an object that is gone.
    D()->eedCursor.Reset(nullptr);
  }
}
}  // namespace

void CRwePolyline::WriteDxf2dVertices() const {
  for (int32_t i = 0; i < vertexCount; ++i) {
    const CRweVertex v = Vertex(i);
    VertexHead(this, v);
    // The vertex's own groups must stay between head and tail, since the tail may end with
    // extended data, which closes the record. The other vertex loops keep the same order.
    RWE_DxfWriteFields<rwe_dxf_entities::kVertex2d>(v);
    VertexTail(this, i);
  }
}

// The vertices of a 3-D polyline and of a polygon mesh.
void CRwePolyline::WriteDxf3dVertices() const {
  for (int32_t i = 0; i < vertexCount; ++i) {
    const CRweVertex v = Vertex(i);
    CRweBitWriter& o = VertexHead(this, v);
    o.Literal(100, "AcDbVertex");
    // These are the polyline's flags, not the vertex's: bit 8 tells a 3-D polyline from a mesh.
    o.Text(100, (flags & 8) ? "AcDb3dPolylineVertex" : "AcDbPolygonMeshVertex");
    P3(10, v.location);
    if (v.flags) o.Int16(70, v.flags);
    VertexTail(this, i);
  }
}

// A polyface mesh: its corner vertices and its face records (kind 4).
void CRwePolyline::WriteDxfFaceVertices() const {
  for (int32_t i = 0; i < vertexCount; ++i) {
    const CRweVertex v = Vertex(i);
    CRweBitWriter& o = VertexHead(this, v);
    if (v.kind != 4) {
      o.Literal(100, "AcDbVertex");
      o.Literal(100, "AcDbPolyFaceMeshVertex");
      P3(10, v.location);
      if (v.flags) o.Int16(70, v.flags);
    } else {
      o.Literal(100, "AcDbFaceRecord");
      // A face record has no place of its own, so its point is always zero. The 128 in group 70
      // marks it as a face.
      D()->WriteDxfPoint3(10, 0.0, 0.0, 0.0);
      o.Int16(70, 128);
      // Corners 0 to 3 become groups 71 to 74. An index of 0 is an unused corner, so a triangle
      // writes 71 to 73. Negative indices, which mark an invisible edge in DXF, pass the test and
      // are kept.
      for (int k = 0; k < 4; ++k)
        if (v.faceIndex[k]) o.Int16(71 + k, v.faceIndex[k]);
    }
    VertexTail(this, i);
  }
}

void rwe_dxf_entities::WritePolylineMarker(const CRwePolyline& p) {
  // The flags are tested in this order and the first match wins. WriteDxf picks the form of the
  // vertices by kind instead, so flags and kind have to agree.
  O().Text(100, (p.flags & 8)    ? "AcDb3dPolyline"
                : (p.flags & 16) ? "AcDbPolygonMesh"
                : (p.flags & 64) ? "AcDbPolyFaceMesh"
                                 : "AcDb2dPolyline");
}
// Only z carries a value here: the point stands for the elevation, and its x and y are always 0.
void rwe_dxf_entities::WritePolylinePoint(const CRwePolyline& p) { D()->WriteDxfPoint3(10, 0.0, 0.0, p.Elevation()); }

int32_t CRwePolyline::WriteDxf() {
  // The polyline's record has to be complete, extended data included, before its first vertex
  // begins a new one.
  WriteDxfCommon("POLYLINE");
  RWE_DxfWriteFields<rwe_dxf_entities::kPolyline>(*this);
  WriteDxfExtendedData();
  if (kind == RWE_PLINE_2D) {
    WriteDxf2dVertices();
  } else if (kind == RWE_PLINE_3D || kind == RWE_PLINE_MESH) {
    WriteDxf3dVertices();
  } else if (kind == RWE_PLINE_FACE) {
    WriteDxfFaceVertices();
  } else {
    // A kind of no vertex form: the vertices with their common groups only.
    for (int32_t i = 0; i < vertexCount; ++i) {
      VertexHead(this, Vertex(i));
      VertexTail(this, i);
    }
  }
  // A SEQEND kept as an entity is written as it is. Otherwise plainSeqend asks for one, filled in
  // by SeqendEntity and used just for this write. With neither, none is written.
  if (seqend) {
    seqend->WriteDxf();
  } else if (plainSeqend) {
    CRweSeqend s;
    SeqendEntity(&s);
    s.WriteDxf();
  }
  return 0;
}

void rwe_dxf_entities::WriteExtrusionOf2000(const CRweSpline& s) { s.WriteDxfExtrusion(R2000()); }
void rwe_dxf_entities::WriteSplineCounts(const CRweSpline& s) {
  O().Int16(72, s.knotCount);
  O().Int16(73, s.ctrlCount);
  O().Int16(74, s.fitCount);
}
void rwe_dxf_entities::WriteSplineArrays(const CRweSpline& s) {
  CRweBitWriter& o = O();
  for (int i = 0; i < s.knotCount && s.knots; ++i) o.Real(40, s.knots[i]);
  for (int i = 0; i < s.ctrlCount && s.ctrlPoints; ++i) {
    // Every control point gets a weight, 1.0 where none are stored, so weights and points stay in
    // step.
    o.Real(41, s.weights ? s.weights[i] : 1.0);
    P3(10, s.ctrlPoints[i]);
  }
  for (int i = 0; i < s.fitCount && s.fitPoints; ++i) P3(11, s.fitPoints[i]);
}

int32_t CRweSpline::WriteDxf() { return WriteRows<rwe_dxf_entities::kSpline>(*this, "SPLINE"); }

void rwe_dxf_entities::WriteLwCount(const CRweLwpolyline& p) { O().Int32(90, p.vertexCount); }
void rwe_dxf_entities::WriteLwFlagsAndWidth(const CRweLwpolyline& p) {
  CRweBitWriter& o = O();
  // A DWG drawing keeps the DWG flags (512 closed, 256 linetype generation);
  // DXF says them as 1 and 128. Written as they were, a closed outline read
  // open.
  const CRweDrawing* d = D();
  const bool dxf = d && (d->version == RWE_VERSION_DXF || d->version == RWE_VERSION_DXF_BINARY);
  // A drawing read from DXF already holds the DXF values, so they pass unchanged. For any other,
  // 768 (512 + 256) becomes 129, and the remaining bits are dropped.
  const int16_t flags = dxf ? static_cast<int16_t>(p.flags)
                            : static_cast<int16_t>(((p.flags & 512) ? 1 : 0) | ((p.flags & 256) ? 128 : 0));
  // R2000 gets both groups even when they are zero; other releases get only what differs from
  // zero.
  if (R2000()) {
    o.Int16(70, flags);
    o.Real(43, p.constWidth);
  } else {
    if (flags) o.Int16(70, flags);
    if (p.constWidth != 0.0) o.Real(43, p.constWidth);
  }
}
void rwe_dxf_entities::WriteLwVertices(const CRweLwpolyline& p) {
  CRweBitWriter& o = O();
  for (int i = 0; i < p.vertexCount && p.vertices; ++i) {
    o.Point2<10>(p.vertices[i].x, p.vertices[i].y);
    // A reader starts a new vertex at each group 10, so widths and bulge must follow their own
    // point. The width and bulge arrays may be shorter than the vertex list; vertices beyond their
    // end get no such groups.
    if (i < p.widthCount && p.startWidths && p.endWidths) {
      o.Real(40, p.startWidths[i]);
      o.Real(41, p.endWidths[i]);
    }
    if (i < p.bulgeCount && p.bulges) o.Real(42, p.bulges[i]);
  }
}

int32_t CRweLwpolyline::WriteDxf() { return WriteRows<rwe_dxf_entities::kLwpolyline>(*this, "LWPOLYLINE"); }

void rwe_dxf_entities::WriteImageClip(const CRweImage& i) {
  O().Int32(91, i.clipCount);
  for (int k = 0; k < i.clipCount && i.clipVertices; ++k)
    D()->WriteDxfPoint2(14, i.clipVertices[k].x, i.clipVertices[k].y);
}

int32_t CRweImage::WriteDxf() { return WriteRows<rwe_dxf_entities::kImage>(*this, "IMAGE"); }

void rwe_dxf_entities::WriteHatchElevation(const CRweHatch& h) { D()->WriteDxfPoint3(10, 0.0, 0.0, h.Elevation()); }

void rwe_dxf_entities::WriteHatchPaths(const CRweHatch& h) {
  CRweBitWriter& o = O();
  // Throughout the hatch writers a missing array counts as 0, so that the count written agrees
  // with the items after it.
  int32_t paths = h.paths ? h.pathCount : 0;
  o.Int32(91, paths);
  for (int32_t i = 0; i < paths; ++i) {
    const CRweHatchPath& p = h.paths[i];
    o.Int32(92, p.typeFlags);
    // Bit 2 of the path's flags means one polyline; without it the path is a list of separate
    // edges.
    if (p.typeFlags & 2) {
      // The stored bulges are written whatever the drawing was read from,
      // so that arcs in a boundary survive.
      const CRweHatchPolyline* pl = p.polyline;
      int32_t n = pl && pl->vertices ? pl->vertexCount : 0;
      o.Int16(72, pl ? pl->hasBulge : 0);
      o.Int16(73, pl ? pl->closed : 0);
      o.Int32(93, n);
      for (int32_t k = 0; k < n; ++k) {
        D()->WriteDxfPoint2(10, pl->vertices[k].x, pl->vertices[k].y);
        double b = pl->bulges ? pl->bulges[k] : 0.0;
        // A bulge other than zero is always written; a zero one only for R2000 on a path marked as
        // having bulges. For bulges 0 and 0.5 on such a path, R2000 gets both groups and other
        // releases just the 0.5.
        if (b != 0.0 || (R2000() && (pl->hasBulge & 1))) o.Real(42, b);
      }
    } else {
      int32_t n = p.edges ? p.edgeCount : 0;
      o.Int32(93, n);
      for (int32_t k = 0; k < n; ++k) {
        const CRweHatchEdge& e = p.edges[k];
        o.Int16(72, e.type);
        if (!e.data) continue;
        // The edge data is an untyped pointer, and the type alone decides what it is cast to. A
        // new edge type needs its own case here, matching the struct that was stored.
        switch (e.type) {
          case 1:
            RWE_DxfWriteFields<rwe_dxf_entities::kLineEdge>(*static_cast<const CRweHatchLineEdge*>(e.data));
            break;
          case 2: RWE_DxfWriteFields<rwe_dxf_entities::kArcEdge>(*static_cast<const CRweHatchArcEdge*>(e.data)); break;
          case 3:
            RWE_DxfWriteFields<rwe_dxf_entities::kEllipseEdge>(*static_cast<const CRweHatchEllipseEdge*>(e.data));
            break;
          case 4: {
            auto* sp = static_cast<const CRweHatchSplineEdge*>(e.data);
            int32_t knots = sp->knots ? sp->knotCount : 0;
            int32_t ctrl = sp->ctrlPoints ? sp->ctrlCount : 0;
            o.Int32(94, sp->degree);
            o.Int16(73, sp->rational);
            o.Int16(74, sp->periodic);
            o.Int32(95, knots);
            o.Int32(96, ctrl);
            for (int32_t j = 0; j < knots; ++j) o.Real(40, sp->knots[j]);
            // A rational spline writes every weight: the reader takes them
            // in turn, so leaving out those of 1.0 would shift the rest.
            for (int32_t j = 0; j < ctrl; ++j) {
              D()->WriteDxfPoint2(10, sp->ctrlPoints[j].x, sp->ctrlPoints[j].y);
              if (sp->rational) o.Real(42, sp->weights ? sp->weights[j] : 1.0);
            }
            break;
          }
          default: break;
        }
      }
    }
    // The source count closes every path, polyline or edges, and is written even when it is 0.
    int32_t sources = p.sources ? p.sourceCount : 0;
    o.Int32(97, sources);
    for (int32_t k = 0; k < sources; ++k) o.Handle(330, p.sources[k].handle);
  }
}

void rwe_dxf_entities::WriteHatchPattern(const CRweHatch& h) {
  // A solid fill has no pattern lines, so all these groups are left out. The name must match
  // exactly, and a hatch with no name goes on as a pattern.
  if (h.pattern && std::strcmp(h.pattern, "SOLID") == 0) return;
  CRweBitWriter& o = O();
  int16_t lines = h.defLines && h.defLineCount > 0 ? h.defLineCount : 0;
  Deg(52, h.patternAngle);
  o.Real(41, h.patternScale);
  o.Int16(77, 1);
  o.Int16(78, lines);
  for (int16_t i = 0; i < lines; ++i) {
    const CRweHatchDefLine& l = h.defLines[i];
    Deg(53, l.angle);
    o.Real(43, l.base.x);
    o.Real(44, l.base.y);
    o.Real(45, l.offset.x);
    o.Real(46, l.offset.y);
    int32_t dashes = l.dashes ? l.dashCount : 0;
    // The dash count comes before the dashes because all of them repeat the same code 49. A
    // continuous line writes a 0 and no dashes.
    o.Int16(79, dashes);
    for (int32_t k = 0; k < dashes; ++k) o.Real(49, l.dashes[k]);
  }
}

void rwe_dxf_entities::WriteHatchPixelSize(const CRweHatch& h) {
  // Written only when it is above zero, so an unset size leaves no group.
  if (h.pixelSize > 0) O().Real(47, h.pixelSize);
}

void rwe_dxf_entities::WriteHatchSeeds(const CRweHatch& h) {
  int32_t seeds = h.seeds ? h.seedCount : 0;
  // The count goes out even when it is 0. The seed points reuse group 10, so it is their place
  // after the 98 that tells them from boundary points.
  O().Int32(98, seeds);
  for (int32_t i = 0; i < seeds; ++i) D()->WriteDxfPoint2(10, h.seeds[i].x, h.seeds[i].y);
}

int32_t CRweHatch::WriteDxf() { return WriteRows<rwe_dxf_entities::kHatch>(*this, "HATCH"); }
