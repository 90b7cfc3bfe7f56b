// Field-by-field comparison of two drawings of the model: every field of
// every entity kind and table record that a DXF file carries, the entity
// lists of model space, paper space and every block, attributes, vertices
// and extended data. Differences come back as readable lines.
//
// Reals compare within a relative tolerance, since an ASCII file keeps 7 to
// 15 significant digits; binary round trips use a tolerance of 0 but for the
// last bit that the degree-radian conversions may change.
#pragma once

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/api/eed.h"
#include "engine/dxf/dxf_codes.h"
#include "engine/model/drawing.h"
#include "engine/model/entity.h"
#include "engine/model/table.h"

// Walks two drawings side by side and turns each difference it finds into a line that starts with
// a path such as /model/3. Control runs from All or TablesAndBlocks through the tables, block
// records and entity lists down to the small leaf comparers, which call Add. Scope objects on the
// stack keep the shared path in step with the nesting. The lines and counters build up over the
// object's life, so a second run adds to the first. The drawings are not left untouched: comparing
// the tables rewrites some viewport flags, and reading extended data switches the current drawing
// for a while.
class DrawingDiff {
 public:
  // The first drawing is the left side of "!=" in every line and the one whose records are looked
  // up in the second. A tolerance of 0 does not mean bitwise equality; F then falls back to a
  // bound of about one last bit.
  DrawingDiff(CRweDrawing* a, CRweDrawing* b, double tolerance) : a_(a), b_(b), tol_(tolerance) {}

  // Empty after a run means that no compared field differed. Add stops at 200 lines, so a size of
  // 200 may stand for more.
  std::vector<std::string> lines;
  // Counts pairs, including those that stop at a type mismatch, and the attributes of inserts,
  // which come through List as well. Polyline vertices and sequence ends are not counted.
  int entities = 0;        // entities compared
  // Counts matched pairs only; a record missing from the second drawing adds a line but not to
  // this number. Block records and the paper space record are included.
  int records = 0;         // table records compared
  // Counts pairs, so with 5 items against 3 it grows by 3. It covers entities and table records
  // together.
  int eedItems = 0;        // extended-data items compared
  int recordEedItems = 0;  // of them, those of table records

  // The tables and the block records found by name (names exact), without
  // the entities; records of the first drawing that skip(record) says were
  // not written are not looked for.
  template <class Skip>
  void TablesAndBlocks(Skip skip) {
    // Also compares the paper space record, which is therefore covered even though the loop below
    // goes through the block array alone.
    Tables();
    // The first drawing drives the loop and the block counts are not compared, so a block that
    // exists only in the second drawing gives no line here.
    for (int32_t i = 0; i < a_->blocks.count; ++i) {
      CRweBlockRecord* ra = a_->blocks.records[i];
      if (!ra || skip(*ra)) continue;
      // Opened before the lookup so that the "missing" line already carries the block's name in
      // its path.
      Scope s(this, std::string("block ") + (ra->name ? ra->name : "?"));
      CRweBlockRecord* rb = b_->blocks.FindByName(ra->name);
      if (!rb) {
        Add("record", "present", "missing");
        continue;
      }
      T("name", ra->name, rb->name);
      BlockRecord(ra, rb);
    }
  }

  void All() {
    Tables();
    // Model and paper space hang off their own records, apart from the block array walked below,
    // so their lists need calls of their own.
    List("model", a_->blocks.model.first, b_->blocks.model.first);
    List("paper", a_->blocks.paper.first, b_->blocks.paper.first);
    F("block count", a_->blocks.count, b_->blocks.count);
    // Pairs blocks by index, unlike TablesAndBlocks. The two drawings must hold their blocks in
    // the same order; one extra block near the front shifts every later pair and yields a line for
    // nearly every field.
    for (int32_t i = 0; i < a_->blocks.count && i < b_->blocks.count; ++i) {
      CRweBlockRecord* ra = a_->blocks.records[i];
      CRweBlockRecord* rb = b_->blocks.records[i];
      if (!ra || !rb) continue;
      Scope s(this, std::string("block ") + (ra->name ? ra->name : "?"));
      BlockRecord(ra, rb);
      List("entities", ra->first, rb->first);
    }
  }

 private:
  // Extends the path for as long as it lives and puts the old one back when it ends, so early
  // returns and continues need no clean-up. It has to be a named local: a temporary would be
  // destroyed at once and the path would lose its step before the comparison starts.
  struct Scope {
    // The old path is copied into keep in the initializer list, before the body appends to it.
    // Nested scopes thus unwind in reverse order: "/model", then "/model/0", then "/model" again.
    Scope(DrawingDiff* d, const std::string& name) : d(d), keep(d->where_) { d->where_ += "/" + name; }
    ~Scope() { d->where_ = keep; }
    DrawingDiff* d;
    std::string keep;
  };

  // The one place where lines are made. A radius differing in the fourth entity of model space
  // reads "/model/3 radius: 2.5 != 2.75". Past 200 lines the text is dropped but the comparison
  // goes on, so the counters stay complete.
  void Add(const char* field, const std::string& va, const std::string& vb) {
    if (lines.size() < 200) lines.push_back(where_ + " " + field + ": " + va + " != " + vb);
  }
  template <class T>
  static std::string S(const T& v) {
    std::ostringstream o;
    // Seventeen significant digits tell any two different doubles apart, so a reported pair never
    // prints as the same number on both sides. The price is that 0.1 shows as 0.10000000000000001.
    o.precision(17);
    o << v;
    return o.str();
  }

  // Reals match within the tolerance times the larger magnitude, with a floor of 1, so below 1 the
  // tolerance is absolute. With 1e-6, 2000 and 2000.001 match (0.001 against a bound of 0.002),
  // while 0.5 and 0.500002 do not (0.000002 against 0.000001).
  void F(const char* n, double a, double b) {
    // Must come first: equal infinities subtract to NaN, which would fail the test below, and two
    // NaNs count as the same value although == says otherwise. A NaN against a number passes
    // neither test and is reported.
    if (a == b || (std::isnan(a) && std::isnan(b))) return;
    double scale = std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
    // With no tolerance, 4e-16 allows for rounding in the last bit: near 1.0, where doubles lie
    // 2.2e-16 apart, one step passes and two do not.
    if (std::fabs(a - b) <= (tol_ > 0 ? tol_ : 4e-16) * scale) return;
    Add(n, S(a), S(b));
  }
  // Integers compare exactly; the tolerance plays no part.
  void F(const char* n, int64_t a, int64_t b) {
    if (a != b) Add(n, S(a), S(b));
  }
  // The overloads for narrower types are needed for the calls to compile as meant: an int32_t
  // converts equally well to double and to int64_t, so without an exact match the call would be
  // ambiguous.
  void F(const char* n, int32_t a, int32_t b) { F(n, int64_t{a}, int64_t{b}); }
  void F(const char* n, int16_t a, int16_t b) { F(n, int64_t{a}, int64_t{b}); }
  // Widening matters for the output too, since a stream prints a uint8_t as a character and not as
  // a number.
  void F(const char* n, uint8_t a, uint8_t b) { F(n, int64_t{a}, int64_t{b}); }
  // Handles compare by value, not by what they refer to. Two drawings with the same content but
  // renumbered objects therefore differ at each such field.
  void H(const char* n, RWE_HANDLE a, RWE_HANDLE b) {
    if (a != b) Add(n, S(a), S(b));
  }
  // A null pointer and an empty string count as equal. When they differ from the other side, null
  // prints as "(none)" and an empty string as nothing.
  void T(const char* n, const char* a, const char* b) {
    if (std::strcmp(a ? a : "", b ? b : "") != 0) Add(n, a ? a : "(none)", b ? b : "(none)");
  }
  // Each coordinate is compared and reported by itself, so the tolerance scales with that
  // coordinate and not with the length of the vector.
  void V(const char* n, const CRweVector3& a, const CRweVector3& b) {
    std::string s(n);
    F((s + ".x").c_str(), a.x, b.x);
    F((s + ".y").c_str(), a.y, b.y);
    F((s + ".z").c_str(), a.z, b.z);
  }
  void V(const char* n, const CRweVector2& a, const CRweVector2& b) {
    std::string s(n);
    F((s + ".x").c_str(), a.x, b.x);
    F((s + ".y").c_str(), a.y, b.y);
  }
  template <class E, class Fn>
  void Arr(const char* n, const E* a, int32_t na, const E* b, int32_t nb, Fn each) {
    // A count mismatch does not end the comparison: with 3 elements against 5 it gives one line,
    // and elements 0 to 2 are still compared.
    F((std::string(n) + " count").c_str(), na, nb);
    // A positive count with a null array on either side gets a line and ends here, before the loop
    // would dereference it. Null with a count of 0 is an ordinary empty array.
    if ((na > 0 && !a) || (nb > 0 && !b)) {
      Add(n, a ? "array" : "no array", b ? "array" : "no array");
      return;
    }
    for (int32_t i = 0; i < na && i < nb; ++i) {
      Scope s(this, std::string(n) + "[" + std::to_string(i) + "]");
      // The callback reports through the same object and so inherits the indexed path, for example
      // "/knots[2] value". Callbacks may call Arr again, which is how nested arrays get their
      // longer paths.
      each(a[i], b[i]);
    }
  }
  void Reals(const char* n, const double* a, int32_t na, const double* b, int32_t nb) {
    Arr(n, a, na, b, nb, [this](double x, double y) { F("value", x, y); });
  }

  // --- extended data, item by item through each drawing's cursor ---
  // Of an entity or an object (a table record).
  template <class Owner>
  std::vector<RWE_EED> Items(CRweDrawing* d, Owner* e) {
    // The applications and their data are flattened into one list in cursor order, so that two
    // lists can be paired by index.
    std::vector<RWE_EED> out;
    // Leaves before the current drawing is touched, so owners without extended data cost nothing.
    if (!e->eed) return out;
    // The current drawing is global state. It is set to the drawing being read for the length of
    // the walk and put back at the end; a return added in between would leave the caller with the
    // wrong one.
    CRweDrawing* was = RWE_CurrentDrawing();
    RWE_SetCurrentDrawing(d);
    CRweEedCursor c;
    // Chosen at compile time from the static type, so the branch not taken need not compile for
    // that owner. The trait also holds for CRweEntity itself, which is the type Common passes.
    if constexpr (std::is_base_of_v<CRweEntity, Owner>)
      c.Reset(e);
    else
      c.SetObject(e);
    RWE_EED r;
    // The application item is stored first and its data follow, so one application with two data
    // items gives three entries. Any status other than RWE_OK ends its loop.
    for (int32_t k = c.FirstApp(&r); k == RWE_OK; k = c.NextApp(&r)) {
      out.push_back(r);
      for (int32_t i = c.FirstData(&r); i == RWE_OK; i = c.NextData(&r)) out.push_back(r);
    }
    RWE_SetCurrentDrawing(was);
    return out;
  }
  template <class Owner>
  void Eed(Owner* a, Owner* b) {
    // Items pair by position, so one that is missing in the middle sets every later pair off by
    // one. The count line just below is then the first sign of it.
    std::vector<RWE_EED> ia = Items(a_, a), ib = Items(b_, b);
    // The casts pick the integer overload; a plain size_t would be ambiguous between the integer
    // and real ones.
    F("eed items", int64_t(ia.size()), int64_t(ib.size()));
    for (size_t i = 0; i < ia.size() && i < ib.size(); ++i) {
      Scope s(this, "eed[" + std::to_string(i) + "]");
      const RWE_EED &x = ia[i], &y = ib[i];
      F("code", x.code, y.code);
      ++eedItems;
      switch (x.code) {
        case RWE_EED_BINARY:
          F("bytes", x.value.binary.count, y.value.binary.count);
          if (std::memcmp(x.value.binary.bytes, y.value.binary.bytes, 254) != 0) Add("bytes", "", "differ");
          break;
        case RWE_EED_HANDLE: H("handle", x.value.handle, y.value.handle); break;
        case RWE_EED_POINT:
        case RWE_EED_WORLDPOS:
        case RWE_EED_WORLDDISP:
        case RWE_EED_WORLDDIR: {
          // Copied into the model's vector type so that V can take them.
          CRweVector3 p{x.value.point.x, x.value.point.y, x.value.point.z};
          CRweVector3 q{y.value.point.x, y.value.point.y, y.value.point.z};
          V("point", p, q);
          break;
        }
        case RWE_EED_REAL:
        case RWE_EED_DISTANCE:
        case RWE_EED_SCALE: F("real", x.value.real, y.value.real); break;
        case RWE_EED_INT16: F("i16", x.value.i16, y.value.i16); break;
        case RWE_EED_INT32: F("i32", x.value.i32, y.value.i32); break;
        // Every code without a case of its own is read as text. A new code with a numeric or
        // binary value needs its own case above.
        default: T("text", x.value.text, y.value.text); break;
      }
    }
  }

  // --- entities ---
  void Common(CRweEntity* a, CRweEntity* b) {
    H("handle", a->handle, b->handle);
    H("owner", a->owner, b->owner);
    H("reactor", a->Reactor(), b->Reactor());
    H("layer", a->layer, b->layer);
    // The name is looked up in each drawing's own layer table. Equal handles alone would not show
    // that they lead to layers with different names.
    T("layer name", a_->layers.NameOfHandle(a->layer), b_->layers.NameOfHandle(b->layer));
    H("ltype", a->ltype, b->ltype);
    F("ltscale", a->Ltscale(), b->Ltscale());
    F("elevation", a->Elevation(), b->Elevation());
    F("invisible", a->invisible, b->invisible);
    F("paperSpace", a->paperSpace, b->paperSpace);
    F("lineweight", a->lineweight, b->lineweight);
    F("lineweightIndex", a->lineweightIndex, b->lineweightIndex);
    F("color", a->color, b->color);
    F("thickness", a->Thickness(), b->Thickness());
    V("extrusion", a->Extrusion(), b->Extrusion());
    Eed(a, b);
  }

  void TextLike(CRweAttdef* a, CRweAttdef* b) {
    V("insertion", a->insertion, b->insertion);
    // With both justifications 0 the alignment point is ignored, except for attributes. Only the
    // first entity is asked; if the second is justified differently, the hJustify or vJustify line
    // below shows it.
    if (a->hJustify || a->vJustify || a->GetType() == RWE_ATTRIB) V("alignment", a->alignment, b->alignment);
    F("oblique", a->oblique, b->oblique);
    F("rotation", a->rotation, b->rotation);
    F("height", a->height, b->height);
    F("widthFactor", a->widthFactor, b->widthFactor);
    T("text", a->text, b->text);
    F("generation", a->generation, b->generation);
    F("hJustify", a->hJustify, b->hJustify);
    F("vJustify", a->vJustify, b->vJustify);
    T("tag", a->tag, b->tag);
    F("fieldLength", a->fieldLength, b->fieldLength);
    F("attFlags", a->attFlags, b->attFlags);
    T("prompt", a->prompt, b->prompt);
    H("style", a->style, b->style);
  }

  void Entity(CRweEntity* a, CRweEntity* b) {
    ++entities;
    F("type", a->GetType(), b->GetType());
    // Needed before the switch: every static_cast below relies on both entities being of the first
    // one's type, and nothing checks it at run time.
    if (a->GetType() != b->GetType()) return;
    Common(a, b);
    switch (a->GetType()) {
      case RWE_LINE: {
        auto *x = static_cast<CRweLine*>(a), *y = static_cast<CRweLine*>(b);
        V("start", x->start, y->start);
        V("end", x->end, y->end);
        break;
      }
      case RWE_POINT: {
        auto *x = static_cast<CRwePoint*>(a), *y = static_cast<CRwePoint*>(b);
        V("location", x->location, y->location);
        F("xAxisAngle", x->xAxisAngle, y->xAxisAngle);
        break;
      }
      case RWE_CIRCLE: {
        auto *x = static_cast<CRweCircle*>(a), *y = static_cast<CRweCircle*>(b);
        V("center", x->center, y->center);
        F("radius", x->radius, y->radius);
        break;
      }
      case RWE_ARC: {
        auto *x = static_cast<CRweArc*>(a), *y = static_cast<CRweArc*>(b);
        V("center", x->center, y->center);
        F("radius", x->radius, y->radius);
        F("startAngle", x->startAngle, y->startAngle);
        F("endAngle", x->endAngle, y->endAngle);
        break;
      }
      case RWE_TRACE:
      case RWE_SOLID:
      case RWE_3DFACE: {
        // The three kinds share the four corners and are read through CRweTrace; the edge flags
        // belong to the 3D face alone and are compared only for it.
        auto *x = static_cast<CRweTrace*>(a), *y = static_cast<CRweTrace*>(b);
        for (int i = 0; i < 4; ++i) V(("corner" + std::to_string(i)).c_str(), x->corner[i], y->corner[i]);
        if (a->GetType() == RWE_3DFACE)
          F("invisibleEdges", static_cast<CRwe3dFace*>(a)->invisibleEdges, static_cast<CRwe3dFace*>(b)->invisibleEdges);
        break;
      }
      case RWE_ATTDEF:
      case RWE_ATTRIB:
      // Plain text goes through the attribute definition type as well, so tag, prompt and field
      // length are compared for all three kinds.
      case RWE_TEXT: TextLike(static_cast<CRweAttdef*>(a), static_cast<CRweAttdef*>(b)); break;
      case RWE_SHAPE: {
        auto *x = static_cast<CRweShape*>(a), *y = static_cast<CRweShape*>(b);
        V("insertion", x->insertion, y->insertion);
        F("size", x->size, y->size);
        F("rotation", x->rotation, y->rotation);
        F("widthFactor", x->widthFactor, y->widthFactor);
        F("oblique", x->oblique, y->oblique);
        T("shapeName", x->shapeName, y->shapeName);
        break;
      }
      case RWE_MTEXT: {
        auto *x = static_cast<CRweMtext*>(a), *y = static_cast<CRweMtext*>(b);
        V("insertion", x->insertion, y->insertion);
        V("xAxis", x->xAxis, y->xAxis);
        F("height", x->height, y->height);
        F("rectWidth", x->rectWidth, y->rectWidth);
        F("attachment", x->attachment, y->attachment);
        F("direction", x->direction, y->direction);
        F("hWidth", x->hWidth, y->hWidth);
        F("vHeight", x->vHeight, y->vHeight);
        F("rotation", x->rotation, y->rotation);
        T("text", x->text, y->text);
        T("moreText", x->moreText, y->moreText);
        F("spacingStyle", x->spacingStyle, y->spacingStyle);
        F("spacingFactor", x->spacingFactor, y->spacingFactor);
        H("style", x->style, y->style);
        break;
      }
      case RWE_INSERT: {
        auto *x = static_cast<CRweInsert*>(a), *y = static_cast<CRweInsert*>(b);
        Insert(x, y);
        break;
      }
      case RWE_DIMENSION: {
        auto *x = static_cast<CRweDimension*>(a), *y = static_cast<CRweDimension*>(b);
        F("kind", x->kind, y->kind);
        H("block", x->block, y->block);
        F("rotation", x->rotation, y->rotation);
        // All seven points are compared whatever the kind of dimension, so points that a kind does
        // not use have to match too.
        for (int i = 0; i < 7; ++i) V(("defPoint" + std::to_string(i)).c_str(), x->defPoint[i], y->defPoint[i]);
        T("textOverride", x->textOverride, y->textOverride);
        // Compared for linear dimensions only. Testing one side is enough, since a different kind
        // has already been reported above.
        if (x->kind == RWE_DIM_LINEAR) F("dimRotation", x->dimRotation, y->dimRotation);
        F("leaderLength", x->leaderLength, y->leaderLength);
        F("ordinateX", x->ordinateFlags[1], y->ordinateFlags[1]);
        H("dimStyle", x->dimStyle, y->dimStyle);
        F("measurement", x->measurement, y->measurement);
        break;
      }
      case RWE_POLYLINE: {
        auto *x = static_cast<CRwePolyline*>(a), *y = static_cast<CRwePolyline*>(b);
        F("kind", x->kind, y->kind);
        F("flags", x->flags, y->flags);
        F("verticesFollow", x->verticesFollow, y->verticesFollow);
        F("curveType", x->curveType, y->curveType);
        F("startWidth", x->startWidth, y->startWidth);
        F("endWidth", x->endWidth, y->endWidth);
        F("mCount", x->mCount, y->mCount);
        F("nCount", x->nCount, y->nCount);
        F("mDensity", x->mDensity, y->mDensity);
        F("nDensity", x->nDensity, y->nDensity);
        F("vertexCount", x->vertexCount, y->vertexCount);
        // Stops at the shorter polyline; the vertexCount line above reports the rest.
        for (int32_t i = 0; i < x->vertexCount && i < y->vertexCount; ++i) {
          Scope s(this, "vertex[" + std::to_string(i) + "]");
          const CRweVertex va = x->Vertex(i), vb = y->Vertex(i);
          H("handle", va.handle, vb.handle);
          F("kind", va.kind, vb.kind);
          V("location", va.location, vb.location);
          F("startWidth", va.startWidth, vb.startWidth);
          F("endWidth", va.endWidth, vb.endWidth);
          F("bulge", va.bulge, vb.bulge);
          F("flags", va.flags, vb.flags);
          F("tangent", va.tangent, vb.tangent);
          for (int k = 0; k < 4; ++k) F("faceIndex", va.faceIndex[k], vb.faceIndex[k]);
          // Colour and linetype are asked of the polyline, with the vertex as argument, and not
          // read from the vertex itself.
          F("color", x->VertexColor(va), y->VertexColor(vb));
          H("ltype", x->VertexLtype(va), y->VertexLtype(vb));
          // The extra part may be null. Below, null counts as no extended data and no kept groups,
          // so a vertex without the part matches one whose part is empty.
          const CRweVertexExtra* xa = x->VertexExtra(i);
          const CRweVertexExtra* xb = y->VertexExtra(i);
          // Only the presence of extended data is compared for a vertex, not its items. The cast
          // turns the truth value into 0 or 1.
          F("extended data", int32_t(xa && xa->eed), int32_t(xb && xb->eed));
          F("kept groups", xa ? xa->raw.count : 0, xb ? xb->raw.count : 0);
          for (int32_t k = 0; xa && xb && k < xa->raw.count && k < xb->raw.count; ++k) {
            F("kept code", xa->raw.codes[k], xb->raw.codes[k]);
            T("kept value", xa->raw.values[k], xb->raw.values[k]);
          }
        }
        {
          // The polyline fills in entities supplied by the caller, whereas an insert holds a
          // pointer to its own. The locals must outlive the Seqend call, which gets null for a
          // polyline that reports no sequence end.
          CRweSeqend sa, sb;
          x->SeqendEntity(&sa);
          y->SeqendEntity(&sb);
          Seqend(x->HasSeqend() ? &sa : nullptr, y->HasSeqend() ? &sb : nullptr);
        }
        break;
      }
      case RWE_VIEWPORT: {
        auto *x = static_cast<CRweViewport*>(a), *y = static_cast<CRweViewport*>(b);
        V("center", x->center, y->center);
        F("width", x->width, y->width);
        F("height", x->height, y->height);
        F("number", x->number, y->number);
        F("status", x->status, y->status);
        V("target", x->target, y->target);
        V("direction", x->direction, y->direction);
        V("ucsOrigin", x->ucsOrigin, y->ucsOrigin);
        V("ucsX", x->ucsX, y->ucsX);
        V("ucsY", x->ucsY, y->ucsY);
        F("viewHeight", x->viewHeight, y->viewHeight);
        F("lensLength", x->lensLength, y->lensLength);
        F("frontClip", x->frontClip, y->frontClip);
        F("backClip", x->backClip, y->backClip);
        F("snapAngle", x->snapAngle, y->snapAngle);
        F("twist", x->twist, y->twist);
        F("ucsElevation", x->ucsElevation, y->ucsElevation);
        F("orthoType", x->orthoType, y->orthoType);
        V("viewCenter", x->viewCenter, y->viewCenter);
        V("snapBase", x->snapBase, y->snapBase);
        V("snapSpacing", x->snapSpacing, y->snapSpacing);
        V("gridSpacing", x->gridSpacing, y->gridSpacing);
        F("circleZoom", x->circleZoom, y->circleZoom);
        F("statusFlags", x->statusFlags, y->statusFlags);
        F("renderMode", x->renderMode, y->renderMode);
        F("ucsPerViewport", x->ucsPerViewport, y->ucsPerViewport);
        F("ucsIcon", x->ucsIcon, y->ucsIcon);
        break;
      }
      case RWE_ELLIPSE: {
        auto *x = static_cast<CRweEllipse*>(a), *y = static_cast<CRweEllipse*>(b);
        V("center", x->center, y->center);
        V("majorAxis", x->majorAxis, y->majorAxis);
        F("ratio", x->ratio, y->ratio);
        F("startParam", x->startParam, y->startParam);
        F("endParam", x->endParam, y->endParam);
        break;
      }
      case RWE_SPLINE: {
        auto *x = static_cast<CRweSpline*>(a), *y = static_cast<CRweSpline*>(b);
        F("flags", x->splineFlags, y->splineFlags);
        F("degree", x->degree, y->degree);
        F("fitTolerance", x->fitTolerance, y->fitTolerance);
        F("ctrlTolerance", x->ctrlTolerance, y->ctrlTolerance);
        V("startTangent", x->startTangent, y->startTangent);
        V("endTangent", x->endTangent, y->endTangent);
        Reals("knots", x->knots, x->knotCount, y->knots, y->knotCount);
        Arr("ctrl", x->ctrlPoints, x->ctrlCount, y->ctrlPoints, y->ctrlCount,
            [this](const CRweVector3& p, const CRweVector3& q) { V("point", p, q); });
        // The weights have no count of their own and go by the number of control points, so a
        // differing ctrlCount is reported once for each of the two arrays.
        Reals("weights", x->weights, x->ctrlCount, y->weights, y->ctrlCount);
        Arr("fit", x->fitPoints, x->fitCount, y->fitPoints, y->fitCount,
            [this](const CRweVector3& p, const CRweVector3& q) { V("point", p, q); });
        break;
      }
      case RWE_RAY:
      case RWE_XLINE: {
        // Rays and construction lines are both read through CRweXline, a base point and a
        // direction.
        auto *x = static_cast<CRweXline*>(a), *y = static_cast<CRweXline*>(b);
        V("base", x->base, y->base);
        V("direction", x->direction, y->direction);
        break;
      }
      case RWE_LEADER: {
        auto *x = static_cast<CRweLeader*>(a), *y = static_cast<CRweLeader*>(b);
        F("annotationType", x->annotationType, y->annotationType);
        F("pathType", x->pathType, y->pathType);
        Arr("vertices", x->vertices, x->vertexCount, y->vertices, y->vertexCount,
            [this](const CRweVector3& p, const CRweVector3& q) { V("point", p, q); });
        V("hDirection", x->hDirection, y->hDirection);
        V("blockOffset", x->blockOffset, y->blockOffset);
        V("annotationOffset", x->annotationOffset, y->annotationOffset);
        F("textHeight", x->textHeight, y->textHeight);
        F("textWidth", x->textWidth, y->textWidth);
        F("hookDirection", x->hookDirection, y->hookDirection);
        F("arrowhead", x->arrowhead, y->arrowhead);
        F("leaderColor", x->leaderColor, y->leaderColor);
        H("dimStyle", x->dimStyle, y->dimStyle);
        H("annotation", x->annotation, y->annotation);
        break;
      }
      case RWE_TOLERANCE: {
        auto *x = static_cast<CRweTolerance*>(a), *y = static_cast<CRweTolerance*>(b);
        V("insertion", x->insertion, y->insertion);
        V("xDirection", x->xDirection, y->xDirection);
        T("text", x->text, y->text);
        H("dimStyle", x->dimStyle, y->dimStyle);
        break;
      }
      case RWE_MLINE: {
        auto *x = static_cast<CRweMline*>(a), *y = static_cast<CRweMline*>(b);
        F("scale", x->scale, y->scale);
        F("justification", x->justification, y->justification);
        V("start", x->start, y->start);
        F("flags", x->flags, y->flags);
        F("lineCount", x->lineCount, y->lineCount);
        H("style", x->mlineStyle, y->mlineStyle);
        // The smaller line count bounds the inner arrays. With 3 lines against 2, each vertex
        // compares 2, and the mismatch is reported once by the lineCount line instead of again at
        // every vertex. The name hides the member lines within this case.
        int32_t lines = x->lineCount < y->lineCount ? x->lineCount : y->lineCount;
        Arr("vertices", x->vertices, x->vertexCount, y->vertices, y->vertexCount,
            [this, lines](const CRweMlineVertex& p, const CRweMlineVertex& q) {
              V("point", p.point, q.point);
              V("direction", p.direction, q.direction);
              V("miter", p.miter, q.miter);
              Arr("lines", p.lines, lines, q.lines, lines,
                  [this](const CRweMlineLineParams& l, const CRweMlineLineParams& m) {
                    Reals("params", l.params, l.paramCount, m.params, m.paramCount);
                    Reals("fills", l.fills, l.fillCount, m.fills, m.fillCount);
                  });
            });
        break;
      }
      case RWE_LWPOLYLINE: {
        auto *x = static_cast<CRweLwpolyline*>(a), *y = static_cast<CRweLwpolyline*>(b);
        F("flags", x->flags, y->flags);
        F("constWidth", x->constWidth, y->constWidth);
        Arr("vertices", x->vertices, x->vertexCount, y->vertices, y->vertexCount,
            [this](const CRweVector2& p, const CRweVector2& q) { V("point", p, q); });
        Reals("bulges", x->bulges, x->bulgeCount, y->bulges, y->bulgeCount);
        // Start and end widths share one count, separate from those of the vertices and bulges.
        Reals("startWidths", x->startWidths, x->widthCount, y->startWidths, y->widthCount);
        Reals("endWidths", x->endWidths, x->widthCount, y->endWidths, y->widthCount);
        break;
      }
      case RWE_HATCH: Hatch(static_cast<CRweHatch*>(a), static_cast<CRweHatch*>(b)); break;
      // Kinds without a case have had their type and common fields compared, and nothing more.
      default: break;
    }
  }

  void Seqend(CRweEntity* a, CRweEntity* b) {
    // The negations reduce both pointers to present or absent, so this fires only when exactly one
    // is null. Two nulls match without a line.
    if (!a != !b) Add("seqend", a ? "kept" : "none", b ? "kept" : "none");
    if (a && b) {
      Scope s(this, "seqend");
      // Goes to Common and not Entity, which keeps sequence ends out of the entities counter.
      Common(a, b);
    }
  }

  void Insert(CRweInsert* x, CRweInsert* y) {
    V("insertion", x->insertion, y->insertion);
    F("xScale", x->xScale, y->xScale);
    F("yScale", x->yScale, y->yScale);
    F("zScale", x->zScale, y->zScale);
    F("rotation", x->rotation, y->rotation);
    F("attribsFollow", x->attribsFollow, y->attribsFollow);
    F("columns", x->columns, y->columns);
    F("rows", x->rows, y->rows);
    F("columnSpacing", x->columnSpacing, y->columnSpacing);
    F("rowSpacing", x->rowSpacing, y->rowSpacing);
    H("block", x->block, y->block);
    H("firstAttrib", x->firstAttrib, y->firstAttrib);
    H("lastAttrib", x->lastAttrib, y->lastAttrib);
    H("seqendHandle", x->seqendHandle, y->seqendHandle);
    // The attributes run through Entity like any other list, so they are counted and compared in
    // full, beyond the first and last handles checked above.
    List("attribs", x->attribs, y->attribs);
    Seqend(x->seqend, y->seqend);
  }

  void Hatch(CRweHatch* x, CRweHatch* y) {
    T("pattern", x->pattern, y->pattern);
    F("solidFill", x->solidFill, y->solidFill);
    F("associative", x->associative, y->associative);
    F("hatchStyle", x->hatchStyle, y->hatchStyle);
    F("patternType", x->patternType, y->patternType);
    F("patternAngle", x->patternAngle, y->patternAngle);
    F("patternScale", x->patternScale, y->patternScale);
    F("pixelSize", x->pixelSize, y->pixelSize);
    Arr("seeds", x->seeds, x->seedCount, y->seeds, y->seedCount,
        [this](const CRweVector2& p, const CRweVector2& q) { V("point", p, q); });
    Arr("defLines", x->defLines, x->defLineCount, y->defLines, y->defLineCount,
        [this](const CRweHatchDefLine& p, const CRweHatchDefLine& q) {
          F("angle", p.angle, q.angle);
          V("base", p.base, q.base);
          V("offset", p.offset, q.offset);
          Reals("dashes", p.dashes, p.dashCount, q.dashes, q.dashCount);
        });
    Arr("paths", x->paths, x->pathCount, y->paths, y->pathCount,
        [this](const CRweHatchPath& p, const CRweHatchPath& q) {
          F("typeFlags", p.typeFlags, q.typeFlags);
          Arr("sources", p.sources, p.sourceCount, q.sources, q.sourceCount,
              [this](const CRweHatchSource& s, const CRweHatchSource& t) { H("handle", s.handle, t.handle); });
          // A path is either a polyline or a list of edges. If only one side has a polyline, that
          // is reported and the edges are still compared.
          if (!p.polyline != !q.polyline) Add("polyline", p.polyline ? "yes" : "no", q.polyline ? "yes" : "no");
          if (p.polyline && q.polyline) {
            const CRweHatchPolyline &l = *p.polyline, &m = *q.polyline;
            F("hasBulge", l.hasBulge, m.hasBulge);
            F("closed", l.closed, m.closed);
            Arr("vertices", l.vertices, l.vertexCount, m.vertices, m.vertexCount,
                [this](const CRweVector2& u, const CRweVector2& v) { V("point", u, v); });
            Reals("bulges", l.bulges, l.vertexCount, m.bulges, m.vertexCount);
            // Leaves the callback for this path only; Arr goes on with the next one.
            return;
          }
          Arr("edges", p.edges, p.edgeCount, q.edges, q.edgeCount,
              [this](const CRweHatchEdge& e, const CRweHatchEdge& f) {
                F("type", e.type, f.type);
                // The edge type decides what data points to, so the casts below are valid only
                // when the types agree and both pointers are set. Otherwise the edge ends here,
                // with a line if just one side has data.
                if (e.type != f.type || !e.data || !f.data) {
                  if (!e.data != !f.data) Add("data", e.data ? "yes" : "no", f.data ? "yes" : "no");
                  return;
                }
                // 1 is a line, 2 an arc, 3 an ellipse and 4 a spline, each with its own struct.
                // Edges of another type compare by their type number alone.
                switch (e.type) {
                  case 1: {
                    auto *u = static_cast<CRweHatchLineEdge*>(e.data), *v = static_cast<CRweHatchLineEdge*>(f.data);
                    V("start", u->start, v->start);
                    V("end", u->end, v->end);
                    break;
                  }
                  case 2: {
                    auto *u = static_cast<CRweHatchArcEdge*>(e.data), *v = static_cast<CRweHatchArcEdge*>(f.data);
                    V("center", u->center, v->center);
                    F("radius", u->radius, v->radius);
                    F("startAngle", u->startAngle, v->startAngle);
                    F("endAngle", u->endAngle, v->endAngle);
                    F("ccw", u->ccw, v->ccw);
                    break;
                  }
                  case 3: {
                    auto *u = static_cast<CRweHatchEllipseEdge*>(e.data),
                         *v = static_cast<CRweHatchEllipseEdge*>(f.data);
                    V("center", u->center, v->center);
                    V("majorAxis", u->majorAxis, v->majorAxis);
                    F("ratio", u->ratio, v->ratio);
                    F("startAngle", u->startAngle, v->startAngle);
                    F("endAngle", u->endAngle, v->endAngle);
                    F("ccw", u->ccw, v->ccw);
                    break;
                  }
                  case 4: {
                    auto *u = static_cast<CRweHatchSplineEdge*>(e.data), *v = static_cast<CRweHatchSplineEdge*>(f.data);
                    F("degree", u->degree, v->degree);
                    F("rational", u->rational, v->rational);
                    F("periodic", u->periodic, v->periodic);
                    Reals("knots", u->knots, u->knotCount, v->knots, v->knotCount);
                    Arr("ctrl", u->ctrlPoints, u->ctrlCount, v->ctrlPoints, v->ctrlCount,
                        [this](const CRweVector2& s, const CRweVector2& t) { V("point", s, t); });
                    Reals("weights", u->weights, u->ctrlCount, v->weights, v->ctrlCount);
                    break;
                  }
                  default: break;
                }
              });
        });
  }

  // Walks both lists in step, pairing by position and not by handle, so an entity missing in the
  // middle sets off all later pairs. With 5 entities against 3, pairs 0 to 2 are compared and one
  // line "length: longer != ends" follows.
  void List(const char* n, CRweEntity* a, CRweEntity* b) {
    Scope s(this, n);
    int i = 0;
    for (; a && b; a = a->next, b = b->next, ++i) {
      Scope e(this, std::to_string(i));
      Entity(a, b);
    }
    if (a || b) Add("length", a ? "longer" : "ends", b ? "longer" : "ends");
  }

  // --- table records ---
  void Object(CRweObject* a, CRweObject* b) {
    ++records;
    H("handle", a->handle, b->handle);
    T("name", a->name, b->name);
    F("flags", a->flags, b->flags);
    // Eed adds to the common counter, so the share of table records is the growth across the call:
    // 10 before and 14 after adds 4.
    int before = eedItems;
    Eed(a, b);
    recordEedItems += eedItems - before;
  }
  // The linetype an index of the linetype table (or 32767 by layer, 32766
  // by block) names.
  static const char* LtypeAt(CRweDrawing* d, int16_t index) {
    // The index of a linetype depends on the order of its table, which may differ between the
    // drawings, so names are compared instead: index 3 in one and 5 in the other match if both
    // records have the same name. A negative index or an empty slot gives null, which T treats as
    // an empty name.
    if (index == 32767) return d->ltypes.NameOfHandle(d->ltypes.HandleByName("BYLAYER"));
    if (index == 32766) return d->ltypes.NameOfHandle(d->ltypes.HandleByName("BYBLOCK"));
    CRweObject* r = index >= 0 ? d->ltypes.GetRecord(index) : nullptr;
    return r ? r->name : nullptr;
  }

  template <class Rec, class Fn>
  void Table(const char* n, CRweSymbolTable& ta, CRweSymbolTable& tb, Fn each) {
    Scope s(this, n);
    H("table handle", ta.handle, tb.handle);
    // The loop below looks only for the first drawing's records, so a record found only in the
    // second shows up through this count and not by name.
    F("count", ta.count, tb.count);
    // Records by name: the linetype table places some records first on
    // reading, so the order of a table may change between files.
    for (int32_t i = 0; i < ta.count; ++i) {
      CRweObject* ra = ta.GetRecord(i);
      if (!ra) continue;
      CRweObject* rb = tb.FindByName(ra->name);
      if (!rb) {
        Add("record", ra->name ? ra->name : "?", "missing");
        continue;
      }
      Scope r(this, ra->name ? ra->name : std::to_string(i));
      Object(ra, rb);
      // The casts are unchecked: the record type named by the caller must be the one the table
      // holds. Handle, name, flags and extended data are done by then, and the callback adds the
      // fields of its own kind.
      each(static_cast<Rec*>(ra), static_cast<Rec*>(rb));
    }
  }

  // A block record's fields; its name without regard to case (the BLOCK
  // entity's name is upper-cased on reading; TablesAndBlocks compares the
  // record names exactly).
  void BlockRecord(CRweBlockRecord* a, CRweBlockRecord* b) {
    // Block records do not pass through Object, so they are counted here, and their extended data
    // are not compared.
    ++records;
    H("handle", a->handle, b->handle);
    if (RWE_StrCmpNoCase(a->name, b->name) != 0) Add("name", a->name ? a->name : "", b->name ? b->name : "");
    F("flags", a->flags, b->flags);
    V("base", a->base, b->base);
    T("path", a->path, b->path);
    H("layout", a->layout, b->layout);
    H("blockHandle", a->blockHandle, b->blockHandle);
    H("endblkHandle", a->endblkHandle, b->endblkHandle);
  }

  void Tables() {
    Table<CRweLayerRecord>("LAYER", a_->layers, b_->layers, [this](CRweLayerRecord* x, CRweLayerRecord* y) {
      F("color", x->color, y->color);
      H("ltype", x->ltype, y->ltype);
      F("lineweight", x->lineweight, y->lineweight);
      F("lineweightIndex", x->lineweightIndex, y->lineweightIndex);
      F("plot", x->plot, y->plot);
    });
    Table<CRweLtypeRecord>("LTYPE", a_->ltypes, b_->ltypes, [this](CRweLtypeRecord* x, CRweLtypeRecord* y) {
      T("description", x->description, y->description);
      F("patternLength", x->patternLength, y->patternLength);
      F("alignment", x->alignment, y->alignment);
      Arr("dashes", x->dashes, x->dashCount, y->dashes, y->dashCount, [this](const CRweDash& p, const CRweDash& q) {
        F("length", p.length, q.length);
        F("shapeNumber", p.shapeNumber, q.shapeNumber);
        F("scale", p.scale, q.scale);
        F("rotation", p.rotation, q.rotation);
        F("xOffset", p.xOffset, q.xOffset);
        F("yOffset", p.yOffset, q.yOffset);
        F("complexType", p.complexType, q.complexType);
      });
    });
    Table<CRweStyleRecord>("STYLE", a_->styles, b_->styles, [this](CRweStyleRecord* x, CRweStyleRecord* y) {
      F("fixedHeight", x->fixedHeight, y->fixedHeight);
      F("widthFactor", x->widthFactor, y->widthFactor);
      F("oblique", x->oblique, y->oblique);
      F("lastHeight", x->lastHeight, y->lastHeight);
      F("generation", x->generation, y->generation);
      T("font", x->font, y->font);
      T("bigFont", x->bigFont, y->bigFont);
    });
    Table<CRweUcsRecord>("UCS", a_->ucss, b_->ucss, [this](CRweUcsRecord* x, CRweUcsRecord* y) {
      V("origin", x->origin, y->origin);
      V("xAxis", x->xAxis, y->xAxis);
      V("yAxis", x->yAxis, y->yAxis);
    });
    Table<CRweViewRecord>("VIEW", a_->views, b_->views, [this](CRweViewRecord* x, CRweViewRecord* y) { View(x, y); });
    // A plain viewport record is flags 16 in the model and 0 in the file.
    for (CRweSymbolTable* t : {&a_->vports, &b_->vports})
      for (int32_t i = 0; i < t->count; ++i)
        if (CRweObject* r = t->GetRecord(i))
          if (r->flags == 16) r->flags = 0;
    // The loop above writes to both drawings, whose records hold 0 in place of 16 from then on. It
    // has to run before this call because Object compares the flags.
    Table<CRweVportRecord>("VPORT", a_->vports, b_->vports, [this](CRweVportRecord* x, CRweVportRecord* y) {
      View(x, y);
      F("aspect", x->aspect, y->aspect);
      V("lowerLeft", x->lowerLeft, y->lowerLeft);
      V("upperRight", x->upperRight, y->upperRight);
      F("circleZoom", x->circleZoom, y->circleZoom);
      F("fastZoom", x->fastZoom, y->fastZoom);
      F("ucsIcon", x->ucsIcon, y->ucsIcon);
      F("snapOn", x->snapOn, y->snapOn);
      F("gridOn", x->gridOn, y->gridOn);
      V("gridSpacing", x->gridSpacing, y->gridSpacing);
      F("snapStyle", x->snapStyle, y->snapStyle);
      F("snapIsopair", x->snapIsopair, y->snapIsopair);
      F("snapRotation", x->snapRotation, y->snapRotation);
      V("snapBase", x->snapBase, y->snapBase);
      V("snapSpacing", x->snapSpacing, y->snapSpacing);
    });
    // Application records have no fields beyond those Object compares, hence the empty callback.
    Table<CRweAppidRecord>("APPID", a_->appids, b_->appids, [](CRweAppidRecord*, CRweAppidRecord*) {});
    Table<CRweDimStyleRecord>("DIMSTYLE", a_->dimStyles, b_->dimStyles,
                              [this](CRweDimStyleRecord* x, CRweDimStyleRecord* y) { DimStyle(x, y); });
    Table<CRweMlineStyle>("MLINESTYLE", a_->mlineStyles, b_->mlineStyles, [this](CRweMlineStyle* x, CRweMlineStyle* y) {
      T("description", x->description, y->description);
      F("fillColor", x->fillColor, y->fillColor);
      F("startAngle", x->startAngle, y->startAngle);
      F("endAngle", x->endAngle, y->endAngle);
      Arr("elements", x->elements, x->elementCount, y->elements, y->elementCount,
          [this](const CRweMlineElement& p, const CRweMlineElement& q) {
            F("offset", p.offset, q.offset);
            F("color", p.color, q.color);
            T("ltype", LtypeAt(a_, p.ltypeIndex), LtypeAt(b_, q.ltypeIndex));
          });
    });
    // Part of the tables so that both public entry points cover it. The scope lasts to the end of
    // the method, so a table added after it would carry this path.
    Scope s(this, "paper space record");
    BlockRecord(&a_->blocks.paper, &b_->blocks.paper);
  }

  // Serves both named views and viewport records, which pass as CRweViewRecord and add their own
  // fields after the call.
  void View(CRweViewRecord* x, CRweViewRecord* y) {
    F("height", x->height, y->height);
    F("width", x->width, y->width);
    V("center", x->center, y->center);
    V("target", x->target, y->target);
    V("direction", x->direction, y->direction);
    F("twist", x->twist, y->twist);
    F("lensLength", x->lensLength, y->lensLength);
    F("frontClip", x->frontClip, y->frontClip);
    F("backClip", x->backClip, y->backClip);
    F("viewMode", x->viewMode, y->viewMode);
  }

  void DimStyle(CRweDimStyleRecord* x, CRweDimStyleRecord* y) {
// Takes the label from the field's own name, so the two cannot drift apart. The field's type picks
// the overload: integers compare exactly, reals within the tolerance.
#define RWE_D(f) F(#f, x->f, y->f)
    RWE_D(DIMTOL);
    RWE_D(DIMLIM);
    RWE_D(DIMTIH);
    RWE_D(DIMTOH);
    RWE_D(DIMSE1);
    RWE_D(DIMSE2);
    RWE_D(DIMTAD);
    RWE_D(DIMZIN);
    RWE_D(DIMALT);
    RWE_D(DIMALTD);
    RWE_D(DIMTOFL);
    RWE_D(DIMSAH);
    RWE_D(DIMTIX);
    RWE_D(DIMSOXD);
    RWE_D(DIMJUST);
    RWE_D(DIMSD1);
    RWE_D(DIMSD2);
    RWE_D(DIMTOLJ);
    RWE_D(DIMTZIN);
    RWE_D(DIMALTZ);
    RWE_D(DIMALTTZ);
    RWE_D(DIMUPT);
    RWE_D(DIMCLRD);
    RWE_D(DIMCLRE);
    RWE_D(DIMCLRT);
    RWE_D(DIMDEC);
    RWE_D(DIMTDEC);
    RWE_D(DIMALTU);
    RWE_D(DIMALTTD);
    RWE_D(DIMAUNIT);
    RWE_D(DIMSCALE);
    RWE_D(DIMASZ);
    RWE_D(DIMEXO);
    RWE_D(DIMDLI);
    RWE_D(DIMEXE);
    RWE_D(DIMRND);
    RWE_D(DIMDLE);
    RWE_D(DIMTP);
    RWE_D(DIMTM);
    RWE_D(DIMTXT);
    RWE_D(DIMCEN);
    RWE_D(DIMTSZ);
    RWE_D(DIMALTF);
    RWE_D(DIMLFAC);
    RWE_D(DIMTVP);
    RWE_D(DIMTFAC);
    RWE_D(DIMGAP);
#undef RWE_D
    // Strings stay outside the macro, which calls F; T also lets null match an empty string.
    T("DIMPOST", x->DIMPOST, y->DIMPOST);
    T("DIMAPOST", x->DIMAPOST, y->DIMAPOST);
    // No text style stands for the first one, which the file names.
    H("DIMTXSTY", x->DIMTXSTY ? x->DIMTXSTY : a_->styles.GetRecordHandle(0),
      y->DIMTXSTY ? y->DIMTXSTY : b_->styles.GetRecordHandle(0));
  }

  // Both drawings are borrowed and must outlive this object.
  CRweDrawing* a_;
  CRweDrawing* b_;
  double tol_;
  // Changed only by Scope, and therefore back to empty once a public call returns.
  std::string where_;
};
