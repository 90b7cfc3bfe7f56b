// The DWG R13 to R2000 writers of the entities that hold arrays or own
// further objects: POLYLINE (2-D, 3-D, meshes and polyface meshes) with its
// vertices and SEQEND, INSERT and MINSERT with their attributes and SEQEND,
// HATCH, SPLINE, LWPOLYLINE and MLINE. The frame (common data, common
// handle data, object end) is the entity writer's; these write the fields
// between, their own references and the owned objects after the owner.
#include <cstdio>
#include <string>

#include "engine/dwg/dwg_types.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/model/drawing.h"

namespace {

using namespace rwe_dwg_types;

// The largest value a signed 16-bit field holds. It bounds the counts that go out through int16_t
// casts, and it is also where the search for a free class number stops.
constexpr int32_t kShortMax = 32767;

// Vertex kinds of the model (CRweVertex::kind).
enum : int16_t { kKindFaceVertex = 3, kKindFace = 4 };

// Compares exactly, so a vector that is off (0, 0, 1) by a rounding error counts as not plain and
// goes out in full instead of being dropped.
bool PlainExtrusion(const CRweVector3& x) { return x.x == 0.0 && x.y == 0.0 && x.z == 1.0; }

// The presence bits of an LWPOLYLINE's DWG flags from its values, and the
// closed and linetype-generation bits from its stored flags, which hold
// DXF's values (1 closed, 128 generation) for a drawing read from DXF and
// the DWG bits (512, 256) otherwise.
int16_t LwpolylineFlags(const CRweLwpolyline& l) {
  const int32_t f = l.flags;
  // A stored value with no bits outside 129 is read as DXF's form. So 129 gives 256 and 512,
  // closed with linetype generation, while 768 has bits outside 129 and passes the same two
  // through as they are.
  const bool dwgForm = (f & ~(1 | 128)) != 0;
  int32_t out = 0;
  // Presence bits come from the values and not from the stored flags, because ComplexFields writes
  // each optional field exactly when its bit is set here. A bit without its field, or a field
  // without its bit, would shift everything after it in the object.
  if (!PlainExtrusion(l.Extrusion())) out |= 1;
  if (l.Thickness() != 0.0) out |= 2;
  if (l.constWidth != 0.0) out |= 4;
  if (l.Elevation() != 0.0) out |= 8;
  if (l.bulges && l.bulgeCount > 0) out |= 16;
  if (l.startWidths && l.endWidths && l.widthCount > 0) out |= 32;
  if (dwgForm ? (f & 256) : (f & 128)) out |= 256;
  if (dwgForm ? (f & 512) : (f & 1)) out |= 512;
  return int16_t(out);
}

// The faces and face-mesh vertices of a polyface mesh.
void CountFaces(const CRwePolyline& p, int32_t* vertices, int32_t* faces) {
  *vertices = *faces = 0;
  // The conditional picks which of the two totals to raise. A polyface of 14 records, 6 of them
  // faces, gives 8 vertices and 6 faces, and the two add up to vertexCount.
  for (int32_t i = 0; i < p.vertexCount; ++i) ++(p.Vertex(i).kind == kKindFace ? *faces : *vertices);
}

// The scenario of a spline: fit points only, or control points.
int32_t Scenario(const CRweSpline& s) {
  // A stored scenario of 1 or 2 is kept only while the points it needs are there. A spline stored
  // as 2 with no fit points but 4 control points goes out as 1; one with neither kind goes out as
  // 2 with a count of zero.
  if (s.dwgValue1 == 1 || s.dwgValue1 == 2) {
    if (s.dwgValue1 == 2 ? s.fitCount > 0 && s.fitPoints : s.ctrlCount > 0 && s.ctrlPoints) return s.dwgValue1;
  }
  return s.ctrlCount > 0 && s.ctrlPoints ? 1 : 2;
}

// Says whether a weight follows each control point. Without a weight array the answer is no, even
// if flag 4 is set. With one, flag 4 or a single weight other than 1.0 is enough, so weights that
// matter are not lost when the flag is missing.
bool Weighted(const CRweSpline& s) {
  if (!s.weights) return false;
  if (s.splineFlags & 4) return true;
  for (int32_t i = 0; i < s.ctrlCount; ++i)
    if (s.weights[i] != 1.0) return true;
  return false;
}

// Walks the attribute chain to its end, so the cost grows with the number of attributes. An empty
// chain gives the null handle 0.
RWE_HANDLE AttribsLast(const CRweInsert& i) {
  const CRweEntity* a = i.attribs;
  while (a && a->next) a = a->next;
  return a ? a->handle : 0;
}

}  // namespace

// Names the kinds that CountOverflow has a case for; a kind added to that switch belongs here too.
// LWPOLYLINE and SPLINE are absent because their counts go out as longs.
bool CRweDwgWriter::HasCounts(const CRweEntity* e) {
  const int16_t t = e->GetType();
  return t == RWE_HATCH || t == RWE_MLINE || t == RWE_INSERT || t == RWE_POLYLINE;
}

// Returns an empty text when the counts it checks fit their fields, otherwise a message naming the
// entity and the first count that does not. It changes nothing in the entity, and the narrowing
// casts in ComplexFields rely on counts that pass here.
std::string CRweDwgWriter::CountOverflow(const CRweEntity* e) {
  std::string what;
  // Keeps the first count found out of range and ignores later ones. Negative counts are refused
  // as well. The 64-bit parameter lets a count be compared before anything narrows it.
  auto over = [&](int64_t n, int64_t max, const char* field) {
    if (what.empty() && (n > max || n < 0)) what = std::to_string(n) + " " + field;
  };
  switch (e->GetType()) {
    case RWE_HATCH: {
      auto* t = static_cast<const CRweHatch*>(e);
      over(t->defLineCount, kShortMax, "pattern lines");
      // The loops test the array before its count, so a count left beside a null array is not
      // followed into it.
      for (int16_t i = 0; t->defLines && i < t->defLineCount; ++i) over(t->defLines[i].dashCount, kShortMax, "dashes");
      for (int32_t i = 0; t->paths && i < t->pathCount; ++i)
        for (int32_t k = 0; t->paths[i].edges && k < t->paths[i].edgeCount; ++k)
          if (t->paths[i].edges[k].type == 4 && t->paths[i].edges[k].data)
            over(static_cast<const CRweHatchSplineEdge*>(t->paths[i].edges[k].data)->degree, kShortMax,
                 "as a spline edge's degree");
      break;
    }
    case RWE_MLINE: {
      auto* m = static_cast<const CRweMline*>(e);
      over(m->vertexCount, kShortMax, "multiline vertices");
      // The limit is 255 and not 32767 because ComplexFields writes the number of lines as one
      // unsigned byte.
      over(m->lineCount, 255, "lines in the style");
      for (int32_t i = 0; m->vertices && i < m->vertexCount; ++i)
        for (int32_t k = 0; m->vertices[i].lines && k < m->lineCount; ++k) {
          over(m->vertices[i].lines[k].paramCount, kShortMax, "multiline segment parameters");
          over(m->vertices[i].lines[k].fillCount, kShortMax, "multiline fill parameters");
        }
      break;
    }
    case RWE_INSERT: {
      auto* i = static_cast<const CRweInsert*>(e);
      // A plain INSERT has no column and row fields in its object, so whatever those members hold
      // cannot overflow anything.
      if (DwgTypeOf(e) != kMinsert) break;
      over(i->columns, kShortMax, "columns");
      over(i->rows, kShortMax, "rows");
      break;
    }
    case RWE_POLYLINE: {
      auto* p = static_cast<const CRwePolyline*>(e);
      if (p->kind == RWE_PLINE_MESH) {
        over(p->mCount, kShortMax, "mesh vertices in M");
        over(p->nCount, kShortMax, "mesh vertices in N");
      } else if (p->kind == RWE_PLINE_FACE) {
        // The two totals share one vertex array, so they are counted by kind, with the same helper
        // that supplies the written fields.
        int32_t vertices = 0, faces = 0;
        CountFaces(*p, &vertices, &faces);
        over(vertices, kShortMax, "polyface vertices");
        over(faces, kShortMax, "faces");
      }
      break;
    }
    default: break;
  }
  if (what.empty()) return what;
  // A 64-bit handle takes at most 16 hexadecimal digits and the closing null, so 24 bytes hold it.
  // Handle 42 with a pattern line of 40000 dashes ends the message with "2A: 40000 dashes".
  char handle[24];
  std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(e->handle));
  return std::string("Count beyond its field: ") + KindNameOf(e) + " " + handle + ": " + what;
}

// Finds the class number that stands as the object type of an LWPOLYLINE or HATCH before R2000,
// and registers the class when the drawing has none. A call can therefore change the class list.
// Numbers the drawing already has win over new ones, so existing classes keep theirs.
int16_t CRweDwgWriter::EntityClass(bool hatch) {
  CRweClassList& c = d_->classes;
  CRweClassRecord& lw = c.builtin[RWE_CLASS_LWPOLYLINE];
  CRweClassRecord& lw2 = c.builtin[RWE_CLASS_LWPOLYLINE2];
  CRweClassRecord& ht = c.builtin[RWE_CLASS_HATCH];
  // A free number: the first from 500 on that no class has, and past the
  // one just taken.
  auto freeNumber = [&c](int16_t from) {
    // The bound keeps the increment inside int16_t. With 500 and 501 taken, a search from 500
    // gives 502.
    int16_t n = from;
    while (n < kShortMax && c.FindByNumber(n)) ++n;
    return n;
  };
  auto setLwpolyline = [&](int16_t n) {
    lw.Set("AcDbPolyline", n, "AutoCAD", "LWPOLYLINE", 0, 0, 498);
    // The list's next number is only ever raised here, so it stays above the number just given
    // out: with 500 stored and 503 taken, it becomes 504.
    if (c.nextNumber <= n) c.nextNumber = int16_t(n + 1);
  };
  if (!hatch) {
    if (lw.number >= 0) return lw.number;
    if (lw2.number >= 1) return lw2.number;
    // A class of the list (read from DXF) under its name.
    if (const int16_t n = c.FindNumber("AcDbPolyline"); n > 0) return n;
    const int16_t n = freeNumber(500);
    setLwpolyline(n);
    return n;
  }
  if (ht.number >= 0) return ht.number;
  if (const int16_t n = c.FindNumber("AcDbHatch"); n > 0) return n;
  // Registering HATCH also registers LWPOLYLINE when no class for it is found. If 500 and 501 are
  // taken and the next two are free, HATCH gets 502 and LWPOLYLINE 503.
  const int16_t n = freeNumber(500);
  ht.Set("AcDbHatch", n, "ACAD_SEDONA", "HATCH", 0, 0, 498);
  if (c.nextNumber <= n) c.nextNumber = int16_t(n + 1);
  // LWPOLYLINE takes the next free number, never one another class has.
  if (lw.number < 1 && lw2.number < 1 && c.FindNumber("AcDbPolyline") <= 0) setLwpolyline(freeNumber(int16_t(n + 1)));
  return n;
}

// Turns the kind's number into the type that goes into the file. An image takes its class's number
// in every release; LWPOLYLINE and HATCH keep 77 and 78 in R2000 but need a class number before
// it, which may register the class.
int16_t CRweDwgWriter::TypeOf(CRweEntity* e) {
  const int16_t t = DwgTypeOf(e);
  if (t == kImageMark) return classImage_;
  if (R2000() || (t != kLwpolyline && t != kHatch)) return t;
  return EntityClass(t == kHatch);
}

// Writes the fields that lie between the common data and the handles. The format has no field
// names, so order, width and condition of each write are the format itself: one bit more or less
// makes the rest of the object unreadable. Counts are written as zero where their array is null,
// so that a count never promises elements that do not follow.
void CRweDwgWriter::ComplexFields(CRweEntity* e, int16_t type) {
  const bool r2 = R2000();
  // R2000 replaces a zero thickness by a single 1 bit; any other value follows a 0 bit. Earlier
  // releases take the number without a leading bit.
  auto thickness = [&](double v) {
    if (!r2) return w_.WriteBitDouble(v);
    w_.WriteBit(v == 0.0);
    if (v != 0.0) w_.WriteBitDouble(v);
  };
  // The same scheme as the thickness, with (0, 0, 1) as the value that shrinks to one bit in
  // R2000.
  auto extrusion = [&](const CRweVector3& x) {
    if (!r2) return w_.Write3BitDouble(x);
    w_.WriteBit(PlainExtrusion(x));
    if (!PlainExtrusion(x)) w_.Write3BitDouble(x);
  };
  switch (e->GetType()) {
    case RWE_INSERT: {
      auto* i = static_cast<CRweInsert*>(e);
      w_.Write3BitDouble(i->insertion);
      if (r2) {
        // The two bits tell the reader which scales follow. Scales 1, 1, 1 write 1 1 and no
        // number; 2, 2, 2 write 1 0 and one double; 1, 2, 1 write 0 1, then Y and Z, each coded
        // against X.
        const bool same = i->yScale == i->xScale && i->zScale == i->xScale;
        const bool one = i->xScale == 1.0;
        w_.WriteBit(same);
        w_.WriteBit(one);
        if (!one) w_.WriteDouble(i->xScale);
        if (!same) {
          w_.WriteDoubleWithDefault(i->yScale, i->xScale);
          w_.WriteDoubleWithDefault(i->zScale, i->xScale);
        }
      } else {
        w_.WriteBitDouble(i->xScale);
        w_.WriteBitDouble(i->yScale);
        w_.WriteBitDouble(i->zScale);
      }
      w_.WriteBitDouble(i->rotation);
      w_.Write3BitDouble(e->Extrusion());
      // Announces the attribute references. ComplexHandles writes them under the same test of
      // attribs, and the two must stay alike.
      w_.WriteBit(i->attribs != nullptr);
      if (type == kMinsert) {
        w_.WriteBitShort(int16_t(i->columns));
        w_.WriteBitShort(int16_t(i->rows));
        w_.WriteBitDouble(i->columnSpacing);
        w_.WriteBitDouble(i->rowSpacing);
      }
      break;
    }
    case RWE_POLYLINE: {
      auto* p = static_cast<CRwePolyline*>(e);
      // The object type chooses the layout, so the fields agree with the type number already
      // written in front of them.
      switch (type) {
        case kPolyline2d:
          w_.WriteBitShort(int16_t(p->flags));
          w_.WriteBitShort(int16_t(p->curveType));
          w_.WriteBitDouble(p->startWidth);
          w_.WriteBitDouble(p->endWidth);
          thickness(e->Thickness());
          w_.WriteBitDouble(e->Elevation());
          extrusion(e->Extrusion());
          break;
        case kPolyline3d:
          w_.WriteChar(0);
          // The closed bit goes out from R2000 on.
          w_.WriteChar(r2 && (p->flags & 1) ? 1 : 0);
          break;
        case kPolyface: {
          int32_t vertices = 0, faces = 0;
          CountFaces(*p, &vertices, &faces);
          w_.WriteBitShort(int16_t(vertices));
          w_.WriteBitShort(int16_t(faces));
          break;
        }
        case kMesh:
          w_.WriteBitShort(int16_t(p->flags));
          w_.WriteBitShort(int16_t(p->curveType));
          w_.WriteBitShort(int16_t(p->mCount));
          w_.WriteBitShort(int16_t(p->nCount));
          w_.WriteBitShort(int16_t(p->mDensity));
          w_.WriteBitShort(int16_t(p->nDensity));
          break;
        default: break;
      }
      break;
    }
    case RWE_SPLINE: {
      auto* s = static_cast<CRweSpline*>(e);
      const int32_t scenario = Scenario(*s);
      w_.WriteBitLong(scenario);
      w_.WriteBitLong(s->degree);
      // The scenario decides which of two layouts follows. Fit data ends at the break below, and
      // none of the knot and control-point fields are written for it.
      if (scenario == 2) {
        const int32_t n = s->fitPoints ? s->fitCount : 0;
        w_.WriteBitDouble(s->fitTolerance);
        w_.Write3BitDouble(s->startTangent);
        w_.Write3BitDouble(s->endTangent);
        w_.WriteBitLong(n);
        for (int32_t k = 0; k < n; ++k) w_.Write3BitDouble(s->fitPoints[k]);
        break;
      }
      const bool weighted = Weighted(*s);
      const int32_t knots = s->knots ? s->knotCount : 0, ctrl = s->ctrlPoints ? s->ctrlCount : 0;
      // The flag bits go out in the order 4, 1, 2. The bit for 4 is the stored flag, while the
      // later weighted bit tells whether weights really follow: with flag 4 clear and one weight
      // of 0.5, the first is 0 and the second 1.
      w_.WriteBit((s->splineFlags & 4) != 0);
      w_.WriteBit((s->splineFlags & 1) != 0);
      w_.WriteBit((s->splineFlags & 2) != 0);
      w_.WriteBitDouble(s->fitTolerance);  // the knot tolerance
      w_.WriteBitDouble(s->ctrlTolerance);
      w_.WriteBitLong(knots);
      w_.WriteBitLong(ctrl);
      w_.WriteBit(weighted);
      for (int32_t k = 0; k < knots; ++k) w_.WriteBitDouble(s->knots[k]);
      for (int32_t k = 0; k < ctrl; ++k) {
        w_.Write3BitDouble(s->ctrlPoints[k]);
        if (weighted) w_.WriteBitDouble(s->weights[k]);
      }
      break;
    }
    case RWE_LWPOLYLINE: {
      auto* l = static_cast<CRweLwpolyline*>(e);
      // The flags go first since they tell the reader which fields exist. The optional values then
      // follow in the order 4, 8, 2, 1, which is not the order of the bits.
      const int16_t f = LwpolylineFlags(*l);
      const int32_t n = l->vertices ? l->vertexCount : 0;
      w_.WriteBitShort(f);
      if (f & 4) w_.WriteBitDouble(l->constWidth);
      if (f & 8) w_.WriteBitDouble(e->Elevation());
      if (f & 2) w_.WriteBitDouble(e->Thickness());
      if (f & 1) w_.Write3BitDouble(e->Extrusion());
      w_.WriteBitLong(n);
      if (f & 16) w_.WriteBitLong(l->bulgeCount);
      if (f & 32) w_.WriteBitLong(l->widthCount);
      for (int32_t k = 0; k < n; ++k) {
        const CRweVector2& p = l->vertices[k];
        // From the second vertex on, R2000 codes each coordinate against the previous vertex's.
        // After (0, 0), the point (10, 0) needs a new X, while its Y equals the default and takes
        // the short form. The first vertex has no predecessor and goes out raw.
        if (r2 && k > 0) {
          w_.WriteDoubleWithDefault(p.x, l->vertices[k - 1].x);
          w_.WriteDoubleWithDefault(p.y, l->vertices[k - 1].y);
        } else {
          w_.Write2RawDouble(p.x, p.y);
        }
      }
      // Bulges and widths follow as whole arrays after the last vertex, each with its own count
      // written above, unlike a hatch polyline, whose bulges sit beside their vertices.
      if (f & 16)
        for (int32_t k = 0; k < l->bulgeCount; ++k) w_.WriteBitDouble(l->bulges[k]);
      if (f & 32)
        for (int32_t k = 0; k < l->widthCount; ++k) {
          w_.WriteBitDouble(l->startWidths[k]);
          w_.WriteBitDouble(l->endWidths[k]);
        }
      break;
    }
    case RWE_HATCH: {
      auto* t = static_cast<CRweHatch*>(e);
      const int32_t paths = t->paths ? t->pathCount : 0;
      w_.WriteBitDouble(e->Elevation());
      w_.Write3BitDouble(e->Extrusion());
      // A hatch without a pattern name still needs a text field: a solid one is named SOLID, any
      // other gets an empty name.
      w_.WriteText(t->pattern ? t->pattern : (t->solidFill ? "SOLID" : ""));
      w_.WriteBit(t->solidFill != 0);
      w_.WriteBit(t->associative != 0);
      w_.WriteBitLong(paths);
      // Set once a path has type bit 4. The pixel size near the end of the object is written on
      // that condition alone, so it has to be gathered over all the paths first.
      bool pixel = false;
      for (int32_t i = 0; i < paths; ++i) {
        const CRweHatchPath& p = t->paths[i];
        // The low 16 bits go out sign-extended to a long, so 0xFFFF is written as -1.
        w_.WriteBitLong(int32_t(int16_t(p.typeFlags)));
        pixel = pixel || (p.typeFlags & 4);
        // Type bit 2 marks a boundary stored as one polyline; without it the path is a list of
        // typed edges. The reader branches on the same bit, having just read the flags.
        if (!(p.typeFlags & 2)) {
          const int32_t edges = p.edges ? p.edgeCount : 0;
          w_.WriteBitLong(edges);
          for (int32_t k = 0; k < edges; ++k) {
            const CRweHatchEdge& g = p.edges[k];
            w_.WriteChar(g.type);
            if (!g.data) continue;
            switch (g.type) {
              case 1: {
                auto* l = static_cast<const CRweHatchLineEdge*>(g.data);
                w_.Write2RawDouble(l->start.x, l->start.y);
                w_.Write2RawDouble(l->end.x, l->end.y);
                break;
              }
              case 2: {
                auto* a = static_cast<const CRweHatchArcEdge*>(g.data);
                w_.Write2RawDouble(a->center.x, a->center.y);
                w_.WriteBitDouble(a->radius);
                w_.WriteBitDouble(a->startAngle);
                w_.WriteBitDouble(a->endAngle);
                w_.WriteBit(a->ccw != 0);
                break;
              }
              case 3: {
                auto* l = static_cast<const CRweHatchEllipseEdge*>(g.data);
                w_.Write2RawDouble(l->center.x, l->center.y);
                w_.Write2RawDouble(l->majorAxis.x, l->majorAxis.y);
                w_.WriteBitDouble(l->ratio);
                w_.WriteBitDouble(l->startAngle);
                w_.WriteBitDouble(l->endAngle);
                w_.WriteBit(l->ccw != 0);
                break;
              }
              case 4: {
                auto* s = static_cast<const CRweHatchSplineEdge*>(g.data);
                const int32_t knots = s->knots ? s->knotCount : 0, ctrl = s->ctrlPoints ? s->ctrlCount : 0;
                // Needs both the flag and the array, so that the bit written below agrees with
                // whether a weight follows each control point.
                const bool rational = s->rational && s->weights;
                // The degree as a long: what the readers take.
                w_.WriteBitLong(s->degree);
                w_.WriteBit(rational);
                w_.WriteBit(s->periodic != 0);
                w_.WriteBitLong(knots);
                w_.WriteBitLong(ctrl);
                for (int32_t j = 0; j < knots; ++j) w_.WriteBitDouble(s->knots[j]);
                for (int32_t j = 0; j < ctrl; ++j) {
                  w_.Write2RawDouble(s->ctrlPoints[j].x, s->ctrlPoints[j].y);
                  if (rational) w_.WriteBitDouble(s->weights[j]);
                }
                break;
              }
              default: break;  // the type byte alone
            }
          }
        } else {
          // A path marked as a polyline but without one still writes its two bits and a count, all
          // zero, which keeps the fields after it in place.
          const CRweHatchPolyline* pl = p.polyline;
          const int32_t n = pl && pl->vertices ? pl->vertexCount : 0;
          const bool bulges = pl && pl->hasBulge && pl->bulges;
          w_.WriteBit(bulges);
          w_.WriteBit(pl && pl->closed);
          w_.WriteBitLong(n);
          for (int32_t k = 0; k < n; ++k) {
            w_.Write2RawDouble(pl->vertices[k].x, pl->vertices[k].y);
            if (bulges) w_.WriteBitDouble(pl->bulges[k]);
          }
        }
        // Only the number of source objects stands here. Their handles follow in ComplexHandles,
        // path by path in this same order, and the totals must match.
        w_.WriteBitLong(p.sources ? p.sourceCount : 0);
      }
      w_.WriteBitShort(t->hatchStyle);
      w_.WriteBitShort(t->patternType);
      // A solid hatch has no pattern definition, and the solid bit written earlier tells the
      // reader to skip this part.
      if (!t->solidFill) {
        const int16_t lines = t->defLines ? t->defLineCount : 0;
        w_.WriteBitDouble(t->patternAngle);
        w_.WriteBitDouble(t->patternScale);
        w_.WriteBit(0);  // no double hatch
        w_.WriteBitShort(lines);
        for (int16_t i = 0; i < lines; ++i) {
          const CRweHatchDefLine& l = t->defLines[i];
          const int32_t dashes = l.dashes ? l.dashCount : 0;
          w_.WriteBitDouble(l.angle);
          w_.WriteBitDouble(l.base.x);
          w_.WriteBitDouble(l.base.y);
          w_.WriteBitDouble(l.offset.x);
          w_.WriteBitDouble(l.offset.y);
          w_.WriteBitShort(int16_t(dashes));
          for (int32_t k = 0; k < dashes; ++k) w_.WriteBitDouble(l.dashes[k]);
        }
      }
      if (pixel) w_.WriteBitDouble(t->pixelSize);
      const int32_t seeds = t->seeds ? t->seedCount : 0;
      w_.WriteBitLong(seeds);
      for (int32_t i = 0; i < seeds; ++i) w_.Write2RawDouble(t->seeds[i].x, t->seeds[i].y);
      break;
    }
    case RWE_MLINE: {
      auto* m = static_cast<CRweMline*>(e);
      const int32_t n = m->vertices ? m->vertexCount : 0;
      w_.WriteBitDouble(m->scale);
      w_.WriteChar(m->justification);
      w_.Write3BitDouble(m->start);
      w_.Write3BitDouble(e->Extrusion());
      w_.WriteBitShort(int16_t(m->flags));
      w_.WriteChar(uint8_t(m->lineCount));
      w_.WriteBitShort(int16_t(n));
      for (int32_t i = 0; i < n; ++i) {
        const CRweMlineVertex& v = m->vertices[i];
        w_.Write3BitDouble(v.point);
        w_.Write3BitDouble(v.direction);
        w_.Write3BitDouble(v.miter);
        // Runs over the line count for each vertex, even one without line data, which then writes
        // two zero counts per line. The reader expects lineCount pairs at each vertex because that
        // number is stored once, in the byte above.
        for (int32_t k = 0; k < m->lineCount; ++k) {
          const CRweMlineLineParams* l = v.lines ? &v.lines[k] : nullptr;
          const int32_t params = l && l->params ? l->paramCount : 0, fills = l && l->fills ? l->fillCount : 0;
          w_.WriteBitShort(int16_t(params));
          for (int32_t j = 0; j < params; ++j) w_.WriteBitDouble(l->params[j]);
          w_.WriteBitShort(int16_t(fills));
          for (int32_t j = 0; j < fills; ++j) w_.WriteBitDouble(l->fills[j]);
        }
      }
      break;
    }
    default: break;
  }
}

// Writes the entity's own references. The first argument is the DWG reference code: 3 is a hard
// owner, 4 a soft pointer, 5 a hard pointer. The reader takes them by position, so null references
// are written as handle 0 and not left out.
void CRweDwgWriter::ComplexHandles(CRweEntity* e, int16_t type) {
  switch (e->GetType()) {
    case RWE_INSERT: {
      auto* i = static_cast<CRweInsert*>(e);
      w_.WriteHandle(5, i->block);
      if (i->attribs) {
        w_.WriteHandle(4, i->attribs->handle);
        // The first and last attribute and the SEQEND are named here; ComplexFollowers writes
        // those objects, with the ones between linked through their neighbours.
        w_.WriteHandle(4, AttribsLast(*i));
        w_.WriteHandle(3, i->seqend ? i->seqend->handle : 0);
      }
      break;
    }
    case RWE_POLYLINE: {
      if (type != kPolyline2d && type != kPolyline3d && type != kPolyface && type != kMesh) break;
      auto* p = static_cast<CRwePolyline*>(e);
      // Without vertices the references are null, the SEQEND still named.
      const int32_t n = p->vxLocation ? p->vertexCount : 0;
      w_.WriteHandle(4, n ? p->VertexHandle(0) : 0);
      w_.WriteHandle(4, n ? p->VertexHandle(n - 1) : 0);
      w_.WriteHandle(3, p->seqend ? p->seqend->handle : p->plainSeqend);
      break;
    }
    case RWE_HATCH: {
      auto* t = static_cast<CRweHatch*>(e);
      for (int32_t i = 0; t->paths && i < t->pathCount; ++i) {
        const CRweHatchPath& p = t->paths[i];
        for (int32_t k = 0; p.sources && k < p.sourceCount; ++k) {
          const RWE_HANDLE code = p.sources[k].kept;
          // A kept code from 2 to 5 is written back as it is; anything else becomes a soft
          // pointer. So 5 stays 5 and 0 becomes 4.
          w_.WriteHandle(code >= 2 && code <= 5 ? int(code) : 4, p.sources[k].handle);
        }
      }
      break;
    }
    case RWE_MLINE: {
      auto* m = static_cast<CRweMline*>(e);
      RWE_HANDLE style = m->mlineStyle;
      // A multiline without a style takes the drawing's first style record. If there are no
      // styles, the handle stays null.
      if (!style && d_->mlineStyles.count > 0)
        if (const CRweObject* s = d_->mlineStyles.GetRecord(0)) style = s->handle;
      w_.WriteHandle(5, style);
      break;
    }
    default: break;
  }
}

// A SEQEND that is null or has no handle is not written. It stands alone under its owner, with no
// neighbours before or after it.
void CRweDwgWriter::WriteSeqend(CRweEntity* seqend, RWE_HANDLE owner) {
  if (!seqend || !seqend->handle) return;
  WriteEntity(seqend, kSeqend, 0, owner, nullptr, nullptr);
}

// Writes one object per vertex, in array order. Most of a vertex's common data repeats, so it is
// coded beforehand and copied bit by bit where the vertex adds nothing of its own; the result must
// equal what EntityStart would write.
void CRweDwgWriter::WriteVertices(CRwePolyline* p) {
  const int32_t n = p->vxLocation ? p->vertexCount : 0;
  const int16_t polyType = DwgTypeOf(p);
  const CRweVertexExtra* extra = p->vxMore ? p->vxMore->extra : nullptr;
  // The common data of a vertex that has nothing of its own is the same
  // for every vertex but for its handle: coded once with links and once
  // without, each after the handle, and where the size field lies in it.
  struct Template {
    // Here from is the first bit after the handle, where copying starts, and mark is the position
    // of the size field in the prepared bits.
    CRweDwgBitWriter bits;
    size_t from = 0, mark = 0;
  } plain[2];
  for (int links = 0; links < 2; ++links) {
    // Handle 1 fits in one byte, so its field takes 4 bits of code, 4 of length and 8 of value:
    // the 16 counted below. A different sample handle could change that width.
    const RWE_HANDLE own = 1;
    // Lends the writer an empty buffer so that EntityStart codes into the template. The second
    // swap puts the real output back; without it the vertices would land in the template.
    std::swap(w_, plain[links].bits);
    EntityStart(p, kVertex2d, Common{own, 0, links != 0, p->color, p->ltype, nullptr, true});
    std::swap(w_, plain[links].bits);
    // The type (10 bits for 10 to 14), R2000's size field, the handle.
    plain[links].from = 10 + (R2000() ? 32 : 0) + 16;
    // The copy starts at bit 26 before R2000 and at bit 58 in it, where the 32-bit size field
    // precedes the handle.
    plain[links].mark = plain[links].bits.Mark();
  }
  for (int32_t i = 0; i < n; ++i) {
    const CRweVertex v = p->Vertex(i);
    const RWE_HANDLE own = v.handle;
    const RWE_HANDLE prev = i > 0 ? p->VertexHandle(i - 1) : 0;
    const RWE_HANDLE next = i + 1 < n ? p->VertexHandle(i + 1) : 0;
    // Links can be left out when the neighbours' handles are exactly one below and one above. With
    // handles 20, 21, 22 the middle vertex needs none; the first has 0 before it, not 19, and the
    // last has 0 after it, so both carry links.
    const bool links = !(prev == own - 1 && next == own + 1);
    while (extra && extra->index < i) extra = extra->next;
    // The extra records are followed by a cursor that only moves forward, which relies on their
    // being in rising index order. A vertex without a record of its own gets no extended data.
    const CRweEedBlock* eed = extra && extra->index == i ? extra->eed : nullptr;
    int16_t type = kVertex2d;
    if (polyType == kPolyline3d)
      type = kVertex3d;
    else if (polyType == kMesh)
      type = kVertexMesh;
    else if (polyType == kPolyface)
      type = v.kind == kKindFace ? kFace : kVertexFace;
    // Needed on both paths below, since EntityHandles takes it even when the common data comes
    // from the template.
    const Common c{own, 0, links, p->VertexColor(v), p->VertexLtype(v), eed, true};
    // The template holds the polyline's colour and linetype and no extended data, so it serves
    // only vertices that inherit both and carry none.
    if (!eed && v.color == CRweVertex::kColorOfPolyline && v.ltype == CRweVertex::kLtypeOfPolyline) {
      const Template& t = plain[links];
      // Writes by hand what differs from the template, namely type and handle, in the order
      // EntityStart uses. In R2000 the size goes in as a zero at the mark, to be filled once the
      // object's length is known.
      w_.BeginObject();
      w_.WriteBitShort(type);
      if (R2000()) {
        w_.SetMark();
        w_.WriteRawLong(0);
      }
      w_.WriteHandle(0, own);
      const size_t start = w_.BitCount();
      w_.AppendBits(t.bits, t.from);
      // Before R2000 the size field lies within the copied bits, so its place moves with the
      // length of the handle. With start at 34, a template mark of 40 and from at 26, it lies at
      // 48.
      if (!R2000()) w_.SetMarkAt(start + t.mark - t.from);
    } else {
      EntityStart(p, type, c);
    }
    if (type == kFace) {
      // A negative index (an invisible edge) in full: code 00 and the short.
      for (int16_t k : v.faceIndex) {
        if (k >= 0) {
          w_.WriteBitShort(k);
        } else {
          // An index of -3 goes out as two zero bits and then 0xFFFD.
          w_.WriteBits(0, 2);
          w_.WriteRawShort(uint16_t(k));
        }
      }
    } else {
      w_.WriteChar(uint8_t(v.flags));
      w_.Write3BitDouble(v.location);
      if (type == kVertex2d) {
        // Equal widths that are not zero shrink to one negative number standing for both: 0.5 and
        // 0.5 become -0.5. Zero cannot carry that sign, so a pair of zeros is written as two
        // values.
        if (v.startWidth == v.endWidth && v.endWidth != 0.0) {
          w_.WriteBitDouble(-v.startWidth);
        } else {
          w_.WriteBitDouble(v.startWidth);
          w_.WriteBitDouble(v.endWidth);
        }
        w_.WriteBitDouble(v.bulge);
        w_.WriteBitDouble(v.tangent);
      }
    }
    EntityHandles(p, c, p->handle, prev, next);
    EndObject(own);
  }
}

// Writes the owned objects after their owner, closing with the SEQEND. The handles must be those
// that ComplexHandles named, and the polyline types accepted here are the same ones it accepts.
void CRweDwgWriter::ComplexFollowers(CRweEntity* e, int16_t type) {
  switch (e->GetType()) {
    case RWE_INSERT: {
      auto* i = static_cast<CRweInsert*>(e);
      if (!i->attribs) break;
      const CRweEntity* prev = nullptr;
      // Each attribute is given its neighbours in the chain; the first has none before it and the
      // last none after it.
      for (CRweEntity* a = i->attribs; a; a = a->next) {
        WriteEntity(a, kAttrib, 0, i->handle, prev, a->next);
        prev = a;
      }
      WriteSeqend(i->seqend, i->handle);
      break;
    }
    case RWE_POLYLINE: {
      if (type != kPolyline2d && type != kPolyline3d && type != kPolyface && type != kMesh) break;
      auto* p = static_cast<CRwePolyline*>(e);
      WriteVertices(p);
      // A local entity, filled in by the polyline and used just for this write, so a polyline that
      // keeps only a handle for its SEQEND is served as well.
      CRweSeqend seqend;
      p->SeqendEntity(&seqend);
      WriteSeqend(&seqend, p->handle);
      break;
    }
    default: break;
  }
}
