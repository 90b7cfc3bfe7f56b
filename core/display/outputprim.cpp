// The output-prim iterator that exporters walk: the prims of the current
// project in output order (objects' prims object by object in chain order,
// then the free prims and group members in index order), and of one prim
// the elements its painting would draw, recorded in the current window's
// record mode, with object brackets 16 and 17 round an object's elements.
// One walk at a time: the lists and cursors are the program's own.
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/classlib/gdi.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/display/outputprim.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

namespace {

// One instance serves the whole program, so starting a new walk or a new prim discards what the
// previous one left here.
struct OutputState {
  std::vector<LONG> prims;
  size_t primCursor = 0;
  LONG elementCursor = 0;
  // Id of the object whose begin bracket was armed last. It outlives a single prim, because the
  // matching end bracket may belong to a later prim of the chain; StartOutputPrim sets it back to
  // -1.
  LONG begunObject = -1;
  bool beginPending = false, endPending = false;
  CAD_OutputPrimAttr attr;
  double originX = 0.0, originY = 0.0;  // subtracted from kinds 1 to 15
  std::vector<std::string> texts;        // of the text records, in order
  size_t textCursor = 0;
  // Holds at least the terminating NUL, so CAD_OutputText has a valid string even before a text
  // element is read.
  std::vector<char> text{'\0'};         // the last text element's
};

OutputState& State() {
  static OutputState s;
  return s;
}

}  // namespace

const CAD_OutputPrimAttr& CAD_OutputAttr() { return State().attr; }

void CAD_NoteOutputText(const char* text) { State().texts.emplace_back(text ? text : ""); }

// The pointer goes stale when the next text element is read or another prim is started, since both
// refill the buffer.
char* CAD_OutputText() { return State().text.data(); }

void CAD_SetOutputOrigin(double x, double y) {
  State().originX = x;
  State().originY = y;
}

LONG CAD_FileData::StartOutputPrim() {
  OutputState& s = State();
  FileWindowList.SetCurGdi(&Gdi);
  s.prims.clear();
  const LONG nPrim = m_prims.Count();
  for (LONG i = 1; i < m_objects.Count(); ++i) {
    CAD_ObjectRec o;
    if (!cad::Get(m_objects, i, o) || (o.Flags & OBJECT_DELETE)) continue;
    // A chain that loops back on itself ends at the first index met twice; a Next outside the
    // table ends it too.
    std::set<LONG> seen;
    for (LONG k = o.FirstPrim; k >= 0 && k < nPrim && seen.insert(k).second;) {
      CAD_PrimRec p;
      if (!cad::Get(m_prims, k, p)) break;
      if (!(p.Flags & PRIM_DELETE)) s.prims.push_back(k);
      k = p.Next;
    }
  }
  for (LONG i = 0; i < nPrim; ++i) {
    CAD_PrimRec p;
    // An owned prim outside a group is skipped here because it is listed through its object's
    // chain.
    if (cad::Get(m_prims, i, p) && !(p.Flags & PRIM_DELETE) && (p.Owner == 0 || (p.Flags & PRIM_GROUP)))
      s.prims.push_back(i);
  }
  s.primCursor = 0;
  s.begunObject = -1;
  s.beginPending = s.endPending = false;
  return 0;
}

// Returns -1 once the list is used up, and again on further calls.
LONG CAD_FileData::GetOutputPrim() {
  OutputState& s = State();
  return s.primCursor < s.prims.size() ? s.prims[s.primCursor++] : -1;
}

// Records one prim's elements for GetOutputPrimData to read. The old records and texts go first,
// so on a -1 return none of the previous prim's elements remain.
LONG CAD_FileData::StartOutputPrimData(LONG primIndex) {
  OutputState& s = State();
  CAD_OutputRecords().Clear();
  s.texts.clear();
  s.textCursor = 0;
  s.text.assign(1, '\0');
  s.elementCursor = 0;
  CAD_WindowData* w = CurWindow;
  CAD_PrimRec p;
  CAD_PrimExtRec e;
  if (!w || !cad::Get(m_prims, primIndex, p) || !cad::Get(m_primExts, primIndex, e) || (p.Flags & PRIM_DELETE))
    return -1;
  CAD_OutputPrimAttr& a = s.attr;
  a = CAD_OutputPrimAttr();
  CAD_LayerRec layer;
  a.Layer = w->GetLayer(&layer, p.Layer) == 0 ? static_cast<int16_t>(layer.Id) : p.Layer;
  a.LStyle = p.LStyle;
  a.Font = p.Font;
  a.Color = p.Color;
  a.Pattern = p.Pattern;
  a.Back = p.Back;
  a.HColor = p.Color;

  LONG drawIndex = w->GetDrawLayerIdx();
  CAD_LayerRec drawLayer;
  w->GetLayer(&drawLayer, drawIndex);
  w->SetWorkLayer(drawIndex);
  w->StartRecord();
  SetLayerTransform(&drawLayer, &layer);
  // The box spans the full int range, so it leaves out no coordinate an int can hold.
  const int all[4] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                      std::numeric_limits<int>::max()};
  DrawPrim(&p, &e, all, layer.Scale, drawLayer.Scale, 0, 0, 1);
  w->EndRecord();

  s.elementCursor = 0;
  s.beginPending = s.endPending = false;
  a.ObjectId = -1;
  if (p.Owner != 0 && !(p.Flags & PRIM_GROUP)) {
    CAD_ObjectRec o;
    if (cad::Get(m_objects, p.Owner, o)) {
      a.ObjectId = o.Id;
      GetObjectTypeName(o.Type, a.TypeName);
      // Brackets go by the live prims of the chain: with live prims 4, 7 and 9, prim 4 arms the
      // begin bracket and prim 9 the end one. A lone live prim arms both.
      LONG firstLive = -1, lastLive = -1;
      std::set<LONG> seen;
      for (LONG k = o.FirstPrim; k >= 0 && k < m_prims.Count() && seen.insert(k).second;) {
        CAD_PrimRec q;
        if (!cad::Get(m_prims, k, q)) break;
        if (!(q.Flags & PRIM_DELETE)) {
          if (firstLive < 0) firstLive = k;
          lastLive = k;
        }
        k = q.Next;
      }
      if (firstLive == primIndex) {
        s.beginPending = true;
        s.begunObject = o.Id;
      }
      if (lastLive == primIndex) s.endPending = true;
    }
  }
  return 0;
}

// Returns the kind of the next element, 0 when the prim is exhausted, or -1 when a record can't be
// read. A non-null buffer needs room for seven doubles; brackets and the final 0 leave it
// untouched.
int16_t CAD_FileData::GetOutputPrimData(double* values) {
  OutputState& s = State();
  const LONG n = CAD_OutputRecords().Count();
  if (s.elementCursor == 0 && s.beginPending && s.begunObject >= 0) {
    s.beginPending = false;
    return CAD_OUTPUT_OBJECT_BEGIN;
  }
  if (s.elementCursor < n) {
    CAD_OutputRecord r;
    if (CAD_GetOutputRecord(s.elementCursor, &r) != 0) return -1;
    ++s.elementCursor;
    double v[8] = {r.V[0], r.V[1]};
    int held = 2;
    // Records of kind 0 continue the element before them, two values each. Seven values are kept:
    // the first record gives two, two continuations give four, and a third adds only its first.
    // Further ones are still consumed, so the next call starts on a new element.
    while (s.elementCursor < n) {
      CAD_OutputRecord more;
      if (CAD_GetOutputRecord(s.elementCursor, &more) != 0) return -1;
      if (more.Kind != 0) break;
      ++s.elementCursor;
      if (held < 7) v[held++] = more.V[0];
      if (held < 7) v[held++] = more.V[1];
    }
    // Only the leading pair is shifted; values from continuation records stay as recorded.
    if (r.Kind >= 1 && r.Kind <= 15) {
      v[0] -= s.originX;
      v[1] -= s.originY;
    }
    if (values) std::memcpy(values, v, sizeof(double) * 7);
    // Texts are paired with kind 5 records purely by order, so the cursor advances even when no
    // text is left and the result is empty.
    if (r.Kind == 5) {
      s.text.clear();
      if (s.textCursor < s.texts.size()) s.text.assign(s.texts[s.textCursor].begin(), s.texts[s.textCursor].end());
      ++s.textCursor;
      s.text.push_back('\0');
    }
    return static_cast<int16_t>(r.Kind);
  }
  if (s.begunObject >= 0 && s.endPending) {
    s.endPending = false;
    return CAD_OUTPUT_OBJECT_END;
  }
  return 0;
}
