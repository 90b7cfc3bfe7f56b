// The box of one prim, measured from its elements, and the stored extent
// box kept up to date from it.
//
// A text's frame is measured from its characters and its font whenever the
// box is taken, and written back into the prim's text-size record: a text
// recorded while no window was current was sized without the scale of its
// layer (a print-size font then gives a frame a hundredth of its size at
// scale 1:100), and would otherwise keep that frame for good.
#include <cmath>
#include <cstring>
#include <string>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/groupgeom.h"
#include "core/database/prjutil.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_angles.h"

namespace {

int32_t BoxValue(double v) {
  if (!std::isfinite(v)) return v < 0 ? INT32_MIN : INT32_MAX;
  v = std::trunc(v);
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return int32_t(v);
}

double LayerScale(CAD_FileData& f, int16_t layer) {
  CAD_LayerRec l;
  if (CurWindow && &f != CurReferFile && CurWindow->GetLayer(&l, layer) >= 0 && l.Scale > 0) return l.Scale;
  if (f.GetLayerAt(&l, layer) >= 0 && l.Scale > 0) return l.Scale;
  return 1.0;
}

// Sizes every text frame of the run from its characters and the prim's font.
void SizeTexts(CAD_FileData& f, const CAD_PrimRec& prim, LONG first, LONG n) {
  const LONG end = std::min<LONG>(first + n, f.m_points.Count());
  for (LONG i = first; i < end; ++i) {
    CAD_PointRec* size = cad::At<CAD_PointRec>(f.m_points, i);
    if (!size || (size->Code & STRING_DATA) || !(size->Code & TEXT_RECT_SIZE)) continue;
    std::string text;
    LONG k = i + 1;
    for (; k < end; ++k) {
      const CAD_PointRec* r = cad::At<CAD_PointRec>(f.m_points, k);
      if (!r || !(r->Code & STRING_DATA)) break;
      text.append(r->Text, strnlen(r->Text, 16));
      if (r->Code & TEXT_END) break;
    }
    // A dimension without a text of its own keeps the frame of its number.
    if (text.empty()) continue;
    LONG bytes = 0, longest = 0, lines = 0;
    PRJ_CountTextSize(text.c_str(), &bytes, &longest, &lines);
    if (lines < 1) lines = 1;
    CAD_FontStruct font{};
    f.GetFontOrDefault(&font, prim.Font);
    double w = longest * font.Width;
    double h = (lines - 1) * font.LineSpace + font.Size;
    if (font.SizeType == 2) {
      const double s = LayerScale(f, prim.Layer);
      w *= s;
      h *= s;
    }
    size = cad::At<CAD_PointRec>(f.m_points, i);
    size->X = w;
    size->Y = h;
    i = k;
  }
}

// The box of a run of straight lines as stored (a move, then lines and
// further moves, nothing else): what the decoder would give, without it.
// False when the run holds anything else or reaches past the table.
bool PlainLinesBox(C_DIMEXT& points, LONG first, LONG end, GRP_Box& box, bool& any) {
  double px = 0, py = 0;
  bool moved = false;
  for (LONG i = first; i < end; ++i) {
    const CAD_PointRec* r = cad::At<const CAD_PointRec>(points, i);
    if (!r) return false;
    if (r->Code == (POINT_DATA | POINT_MOVE)) {
      px = r->X, py = r->Y;
      moved = true;
    } else if (r->Code == (POINT_DATA | POINT_LINE) && moved) {
      box.Add(px, py);
      box.Add(r->X, r->Y);
      px = r->X, py = r->Y;
      any = true;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

LONG CAD_FileData::GetPrimRect(const CAD_PrimRec* primIn, double* xmin, double* ymin, double* xmax, double* ymax,
                               int option) {
  if (!primIn) return 0;
  const CAD_PrimRec prim = *primIn;
  CAD_PrimTransform t;
  LONG first = 0, n = 0;
  GetPrimTransform(&prim, &first, &n, &t, 0, option ? 1 : 0, option ? 0 : 1);
  if (first < 0 || n <= 0) return 0;
  GRP_Box box;
  bool any = false;
  const LONG end = std::min<LONG>(first + n, m_points.Count());
  auto give = [&] {
    if (!any || box.Empty()) return LONG(0);
    if (xmin) *xmin = box.xmin;
    if (ymin) *ymin = box.ymin;
    if (xmax) *xmax = box.xmax;
    if (ymax) *ymax = box.ymax;
    return LONG(1);
  };
  // Most prims of a drawing are straight lines in their own frame.
  if (!option && !t.Linked && first + n <= m_points.Count() && PlainLinesBox(m_points, first, end, box, any))
    return give();
  box = GRP_Box{};
  any = false;
  SizeTexts(*this, prim, first, n);
  GRP_Decoder dec;
  dec.SetTransform(t);
  GRP_Element e;
  for (LONG i = first; i < end; ++i) {
    CAD_PointRec rec;
    if (!cad::Get(m_points, i, rec)) break;
    if (!dec.Feed(rec, e)) continue;
    if (e.kind == 15) {
      box.Add(-1e10, -1e10);
      box.Add(1e10, 1e10);
      any = true;
      continue;
    }
    // Ellipse axes turn with the view as the points do.
    if (option && t.Rotation && (e.kind == 10 || e.kind == 11)) GEO_RotPntInPlace(0, 0, t.DrawAngle, &e.v[2], &e.v[3]);
    GRP_ExtendBox(e, box);
    any = true;
  }
  return give();
}

void CAD_FileData::RefreshPrimExtent(LONG index) {
  CAD_PrimRec* p = PrimAt(index);
  if (!p || !(p->Flags & PRIM_SET_SIZE)) return;
  const CAD_PrimRec prim = *p;
  double x0, y0, x1, y1;
  if (GetPrimRect(&prim, &x0, &y0, &x1, &y1, 0)) {
    p = PrimAt(index);
    p->MinX = BoxValue(x0 - 1e-10);
    p->MinY = BoxValue(y0 - 1e-10);
    p->MaxX = BoxValue(x1 + 1e-10);
    p->MaxY = BoxValue(y1 + 1e-10);
    NotePrimChanged(index);
  }
  p = PrimAt(index);
  if (p) p->Flags = uint16_t(p->Flags & ~PRIM_SET_SIZE);
}

void CAD_FileData::SetLinesExtent(LONG index, const double box[4]) {
  CAD_PrimRec* p = PrimAt(index);
  if (!p || !(p->Flags & PRIM_SET_SIZE)) return;
  if (box[0] <= box[2] && box[1] <= box[3]) {
    p->MinX = BoxValue(box[0] - 1e-10);
    p->MinY = BoxValue(box[1] - 1e-10);
    p->MaxX = BoxValue(box[2] + 1e-10);
    p->MaxY = BoxValue(box[3] + 1e-10);
    NotePrimChanged(index);
  }
  p->Flags = uint16_t(p->Flags & ~PRIM_SET_SIZE);
}
