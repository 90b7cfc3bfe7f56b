// Rubber bands and markers: the small shape records a running command
// keeps in the project's rubber list and marker list, and their drawing by
// exclusive-or on the current window, so that drawing a list again takes it
// away and the drawing underneath never needs repainting.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <vector>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/classlib/numtext.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/primelements.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/sge_split.h"
#include "core/display/keptpicture.h"
#include "core/display/outputprim.h"
#include "core/display/plotrun.h"
#include "core/display/rubber.h"
#include "platform/base/sjis.h"
#include "platform/windows.h"

void (*CAD_InvalidateViewRect)(const RECT* rect, BOOL erase) = nullptr;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kSame = 1e-5;

double DrawAngle() { return CurWindow ? CurWindow->GetDrawAngle() : 0.0; }

// (x, y) turned about (cx, cy) by the angle.
void Turn(double cx, double cy, double angle, double* x, double* y) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double dx = *x - cx, dy = *y - cy;
  *x = cx + dx * c - dy * s;
  *y = cy + dx * s + dy * c;
}

// The scale of the current window's drawing layer; 1 without one.
double DrawLayerScale() {
  if (!CurWindow) return 1.0;
  const LONG d = CurWindow->GetDrawLayer();
  if (d < 0) return 1.0;
  const double s = CurWindow->GetLayerScale(d);
  return s > 0.0 ? s : 1.0;
}

// Longest line in bytes and the number of lines of a text; lines end at a
// line feed, a carriage return or both.
void MeasureLines(const char* text, int* longest, int* lines) {
  *longest = 0;
  *lines = 1;
  int n = 0;
  for (const char* p = text; *p;) {
    if (*p == '\r' || *p == '\n') {
      if (p[0] == '\r' && p[1] == '\n') ++p;
      ++p;
      if (n > *longest) *longest = n;
      n = 0;
      ++*lines;
      continue;
    }
    const char* q = sjis::Next(p);
    n += int(q - p);
    p = q;
  }
  if (n > *longest) *longest = n;
}

// The low 16 bits of a stored alignment value (0 for one no integer holds).
int AlignmentWord(double a) {
  if (!std::isfinite(a) || a < -2147483648.0 || a >= 2147483648.0) return 0;
  return int(uint16_t(int32_t(std::floor(a))));
}

bool Finite(const CAD_RubberRec& r) {
  // A value times zero is zero unless it is infinite or not a number: one
  // test for the record's values (a list holds a record for every segment).
  // Summed in pairs, not in one chain: a list holds a record for every
  // segment of a preview, and the chain's adds waited on each other.
  const double* v = r.Value;
  static_assert(sizeof r.Value / sizeof r.Value[0] == 6, "six values");
  return ((v[0] * 0.0 + v[1] * 0.0) + (v[2] * 0.0 + v[3] * 0.0)) + (v[4] * 0.0 + v[5] * 0.0) == 0.0;
}

// How many of the rubber list's first records are drawn moved, and by
// what: the records the list held when it was moved as a whole, whatever
// was added after them (drawn where they were given).
LONG ShiftOf(const CAD_FileData& f, double* dx, double* dy) {
  const LONG end = f.m_rubberShiftEnd > 0 && f.m_rubberShiftEnd <= f.CountRubber() ? f.m_rubberShiftEnd : 0;
  *dx = end ? f.m_rubberShift[0] : 0.0, *dy = end ? f.m_rubberShift[1] : 0.0;
  return *dx != 0.0 || *dy != 0.0 ? end : 0;
}

// A record's values moved by the offset: its point, and a box's or a ray's
// second point.
const double* Shifted(const CAD_RubberRec& r, double dx, double dy, double* out) {
  std::memcpy(out, r.Value, sizeof r.Value);
  out[0] += dx, out[1] += dy;
  if (r.Kind == 4 || r.Kind == 14) out[2] += dx, out[3] += dy;
  return out;
}

}  // namespace

void CAD_ShiftRubber(CAD_FileData& f, double dx, double dy) {
  // Turned as RubberPoint turns a point: the turn is linear, so the moved
  // records are the turned points moved.
  const double a = DrawAngle();
  if (a != 0.0) Turn(0.0, 0.0, -a, &dx, &dy);
  f.m_rubberShiftEnd = f.CountRubber();
  f.m_rubberShift[0] = dx, f.m_rubberShift[1] = dy;
}

// ---------------------------------------------------------------------------
// Recorders

bool CAD_FileData::RubberPoint(double* x, double* y, double scale) {
  const double a = DrawAngle();
  if (a != 0.0) Turn(0.0, 0.0, -a, x, y);
  *x *= scale;
  *y *= scale;
  return true;
}

bool CAD_FileData::GetRubberRecord(int list, LONG index, CAD_RubberRec* out) {
  if (!out || !cad::Get(list == 0 ? m_rubbers : m_markers, index, *out)) return false;
  double dx = 0, dy = 0;
  if (list == 0 && index < ShiftOf(*this, &dx, &dy)) {
    double moved[6];
    std::memcpy(out->Value, Shifted(*out, dx, dy, moved), sizeof moved);
  }
  return true;
}

LONG CAD_FileData::MoveRubber(double x, double y, int list, double scale) {
  RubberPoint(&x, &y, scale);
  return AddRubberRecord(list, 1, x, y, 0, 0, 0, 0, nullptr, 1);
}

LONG CAD_FileData::LineRubber(double x, double y, int list, double scale) {
  RubberPoint(&x, &y, scale);
  return AddRubberRecord(list, 2, x, y, 0, 0, 0, 0, nullptr, 1);
}

namespace {

// Whether the list's last record is a line end at the stored point: then a
// segment starting there goes on with the same polyline.
bool ContinuesAt(C_DIM& list, const CAD_RubberRec* known, double x, double y) {
  const LONG n = list.Count();
  const CAD_RubberRec* last = n <= 1 ? nullptr : known ? known : cad::At<const CAD_RubberRec>(list, n - 1);
  if (!last || last->Kind != 2) return false;
  return std::fabs(last->Value[0] - x) <= kSame && std::fabs(last->Value[1] - y) <= kSame;
}

// Whether the rubber list's last record is drawn moved (CAD_ShiftRubber):
// a segment added after it starts afresh, where it was given.
bool EndsMoved(const CAD_FileData& f) {
  double dx = 0, dy = 0;
  const LONG end = ShiftOf(f, &dx, &dy);
  return end > 0 && end == f.CountRubber();
}

}  // namespace

LONG CAD_FileData::LineRubber2(double x1, double y1, double x2, double y2, int list, double scale) {
  // Both ends turned by one look at the window's angle: a preview adds a
  // segment for every line it shows.
  const double a = DrawAngle();
  if (a != 0.0) {
    Turn(0.0, 0.0, -a, &x1, &y1);
    Turn(0.0, 0.0, -a, &x2, &y2);
  }
  x1 *= scale, y1 *= scale, x2 *= scale, y2 *= scale;
  if ((list == 0 && EndsMoved(*this)) ||
      !ContinuesAt(list == 0 ? m_rubbers : m_markers,
                   list == 0 ? RubberInBlock(m_rubbers.Count() - 1) : MarkerInBlock(m_markers.Count() - 1), x1, y1))
    AddRubberRecord(list, 1, x1, y1, 0, 0, 0, 0, nullptr, 1);
  return AddRubberRecord(list, 2, x2, y2, 0, 0, 0, 0, nullptr, 1);
}

LONG CAD_FileData::DotLineRubber(double x1, double y1, double x2, double y2, int list, double scale) {
  RubberPoint(&x1, &y1, scale);
  if ((list == 0 && EndsMoved(*this)) ||
      !ContinuesAt(list == 0 ? m_rubbers : m_markers,
                   list == 0 ? RubberInBlock(m_rubbers.Count() - 1) : MarkerInBlock(m_markers.Count() - 1), x1, y1))
    AddRubberRecord(list, 1, x1, y1, 0, 0, 0, 0, nullptr, 1);
  RubberPoint(&x2, &y2, scale);
  return AddRubberRecord(list, 3, x2, y2, 0, 0, 0, 0, nullptr, 1);
}

LONG CAD_FileData::RectRubber(double x1, double y1, double x2, double y2, int list, double scale) {
  RubberPoint(&x1, &y1, scale);
  RubberPoint(&x2, &y2, scale);
  return AddRubberRecord(list, 4, x1, y1, x2, y2, 0, 0, nullptr, 1);
}

LONG CAD_FileData::CircleRubber(double cx, double cy, double r, int list, double scale) {
  RubberPoint(&cx, &cy, scale);
  return AddRubberRecord(list, 5, cx, cy, r * scale, 0.0, kTwoPi, 0, nullptr, 1);
}

LONG CAD_FileData::ArcRubber(double cx, double cy, double r, double start, double end, int list, double scale) {
  RubberPoint(&cx, &cy, scale);
  const double a = DrawAngle();
  GEO_AddAngle(-a, &start);
  GEO_AddAngle(-a, &end);
  return AddRubberRecord(list, 5, cx, cy, r * scale, start, end, 0, nullptr, 1);
}

LONG CAD_FileData::FanRubber(double cx, double cy, double r, double start, double end, int list, double scale) {
  LineRubber2(cx, cy, cx + r * std::cos(start), cy + r * std::sin(start), list, scale);
  ArcRubber(cx, cy, r, start, end, list, scale);
  return LineRubber2(cx + r * std::cos(end), cy + r * std::sin(end), cx, cy, list, scale);
}

LONG CAD_FileData::DotRubber(double x, double y, int list, double scale) {
  RubberPoint(&x, &y, scale);
  return AddRubberRecord(list, 7, x, y, 0, 0, 0, 0, nullptr, 1);
}

LONG CAD_FileData::PointRubber(double x, double y, int list, double scale) {
  RubberPoint(&x, &y, scale);
  return AddRubberRecord(list, 8, x, y, 0, 0, 0, 0, nullptr, 1);
}

LONG CAD_FileData::TextRubber(double x, double y, double angle, const char* text, short alignment, short fontId,
                              int list, double scale) {
  if (!text) text = "";
  CAD_FontStruct font;
  GetFontOrDefault(&font, fontId);
  int longest = 0, lines = 1;
  MeasureLines(text, &longest, &lines);
  double width = longest * font.Width;
  double height = (lines - 1) * font.LineSpace + font.Size;
  const bool print = font.SizeType != 1;
  if (print) {
    const double s = DrawLayerScale();
    width *= s;
    height *= s;
  }
  LONG done;
  if (m_textRubberMode == 0) {
    done = TextFrameRubber(x, y, angle, width, height, double(alignment), list, scale);
  } else {
    double px = x, py = y;
    RubberPoint(&px, &py, scale);
    done = AddRubberRecord(list, 6, px, py, angle, width, height, double(alignment), text, uint16_t(fontId));
  }
  if (font.Frame == 0) return done;
  // The frame's centre lies at the middle of the text, along the text's own
  // direction: a turned text keeps its frame around it.
  double fx = x, fy = y;
  if (alignment & 0x1) fx += width / 2;
  if (alignment & 0x4) fx -= width / 2;
  if (alignment & 0x10) fy -= height / 2;
  if (alignment & 0x40) fy += height / 2;
  Turn(x, y, angle, &fx, &fy);
  const double g = font.FrameSize * (print ? DrawLayerScale() : 1.0);
  switch (font.Frame) {
    case 1:
    case 5: return CircleRubber(fx, fy, g, list, scale);
    case 2:
    case 6: {
      const double hw = width / 2 + g, hh = height / 2 + g;
      const double cx[5] = {fx - hw, fx + hw, fx + hw, fx - hw, fx - hw};
      const double cy[5] = {fy - hh, fy - hh, fy + hh, fy + hh, fy - hh};
      double px = cx[0], py = cy[0];
      Turn(fx, fy, angle, &px, &py);
      MoveRubber(px, py, list, scale);
      for (int i = 1; i < 5; ++i) {
        px = cx[i];
        py = cy[i];
        Turn(fx, fy, angle, &px, &py);
        done = LineRubber(px, py, list, scale);
      }
      return done;
    }
    case 3:
    case 7: {
      CircleRubber(fx, fy, g, list, scale);
      const double c = std::cos(angle) * g, s = std::sin(angle) * g;
      return LineRubber2(fx - c, fy - s, fx + c, fy + s, list, scale);
    }
    default: return done;
  }
}

LONG CAD_FileData::TextFrameRubber(double x, double y, double angle, double width, double height, double alignment,
                                   int list, double scale) {
  const int a = AlignmentWord(alignment);
  double left = 0.0, right = width, up = 0.0, down = height;
  if (a & 0x2)
    left = right = width / 2;
  else if (a & 0x4)
    left = width, right = 0.0;
  if (a & 0x20)
    up = down = height / 2;
  else if (a & 0x40)
    up = height, down = 0.0;
  const double cx[5] = {x - left, x + right, x + right, x - left, x - left};
  const double cy[5] = {y + up, y + up, y - down, y - down, y + up};
  LONG done = 0;
  for (int i = 0; i < 5; ++i) {
    double px = cx[i], py = cy[i];
    Turn(x, y, angle, &px, &py);
    done = i == 0 ? MoveRubber(px, py, list, scale) : LineRubber(px, py, list, scale);
  }
  return done;
}

LONG CAD_FileData::SunpoRubber(double x1, double y1, double x2, double y2, double tx, double ty, double angle,
                               const char* text, short alignment, short fontId, int list, double scale) {
  LineRubber2(x1, y1, x2, y2, list, scale);
  char value[64];
  if (!text || !*text) {
    const int decimals = CustmData.GetRoundSunpo();
    std::snprintf(value, sizeof value, "%s", scnvcf(SGE_RoundOff2_02(std::hypot(x2 - x1, y2 - y1), decimals)));
    if (CustmData.GetSetSunpoRound() == 1 && decimals > 0 && std::strchr(value, '.')) CAD_TrimDecimalZeros(value);
    text = value;
  }
  return TextRubber(tx, ty, angle, text, alignment, fontId, list, scale);
}

LONG CAD_FileData::ExternalFrameRubber(double cx, double cy, double width, double height, int list) {
  const double s = DrawLayerScale();
  const double hw = width * s / 2, hh = height * s / 2;
  MoveRubber(cx - hw, cy - hh, list, 1.0);
  LineRubber(cx + hw, cy - hh, list, 1.0);
  LineRubber(cx + hw, cy + hh, list, 1.0);
  LineRubber(cx - hw, cy + hh, list, 1.0);
  return LineRubber(cx - hw, cy - hh, list, 1.0);
}

// The list keeps its memory: a preview clears and fills it again at every
// pointer move.
void CAD_FileData::ClearRubber() {
  m_rubberShiftEnd = 0;
  m_clearedRubbers = m_rubbers.Count();
  m_clearedDigest[0] = m_rubberDigest[0], m_clearedDigest[1] = m_rubberDigest[1];
  m_clearedTexts = m_rubberTexts;
  m_rubbers.Count(0);
  m_rubberDigest[0] = m_rubberDigest[1] = 0;
  m_rubberTexts = 0;
}

bool CAD_FileData::RestoreRubber(LONG count, const uint64_t* digest) {
  if (count <= 0 || m_rubbers.Count() != 0 || m_clearedRubbers != count || m_clearedDigest[0] != digest[0] ||
      m_clearedDigest[1] != digest[1])
    return false;
  // The records are still where they were: clearing keeps the list's memory.
  m_rubbers.m_count = count;
  m_rubberDigest[0] = digest[0], m_rubberDigest[1] = digest[1];
  m_rubberTexts = m_clearedTexts;
  return true;
}

void CAD_FileData::ClearMarkers() {
  m_markers.Count(0);
  m_markerMark = -1;
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

// The stored points a list's drawing went through, while a caller asks
// for them: the band lies within their box but for the kinds that reach
// beyond their points.
struct BandPoints {
  double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
  bool beyond = false;
  int reach = 0;  // device pixels a mark drawn about its point reaches
};
BandPoints* g_bandPoints = nullptr;

// A stored point of a band's drawing, while a caller asks for them.
inline void NoteBandPoint(double x, double y) {
  if (BandPoints* b = g_bandPoints) {
    b->x1 = std::min(b->x1, x), b->x2 = std::max(b->x2, x);
    b->y1 = std::min(b->y1, y), b->y2 = std::max(b->y2, y);
  }
}

// The line ends of a moved rubber list packed apart from its records, made
// at its first drawing: a list moved as a whole is drawn unchanged at every
// pointer move, and its records lie a few cache lines apart. Kind 1 starts
// a polyline and 2 goes on with it; 0 is any other record, drawn from the
// list.
struct PackedPoint {
  double x, y;
  int32_t kind, pad;
};
struct PackedList {
  const CAD_FileData* file = nullptr;
  LONG count = -1;
  uint64_t digest[2] = {0, 0};
  std::vector<PackedPoint> points;
};

const PackedPoint* PackedOf(const CAD_FileData& f, C_DIM& list) {
  static auto* packed = new PackedList;
  PackedList& p = *packed;
  const LONG n = list.Count();
  if (p.file == &f && p.count == n && p.digest[0] == f.m_rubberDigest[0] && p.digest[1] == f.m_rubberDigest[1])
    return p.points.data();
  p.points.resize(size_t(n));
  cad::InOrder<CAD_RubberRec> records(list);
  for (LONG i = 0; i < n; ++i) {
    const CAD_RubberRec* r = records.At(i);
    PackedPoint& q = p.points[size_t(i)];
    q.kind = r && (r->Kind == 1 || r->Kind == 2) && Finite(*r) ? r->Kind : 0;
    q.x = r ? r->Value[0] : 0.0, q.y = r ? r->Value[1] : 0.0;
  }
  p.file = &f;
  p.count = n;
  p.digest[0] = f.m_rubberDigest[0], p.digest[1] = f.m_rubberDigest[1];
  return p.points.data();
}

}  // namespace

void CAD_FileData::DrawRubberRecords(C_DIM& list, LONG from, LONG to, int show, bool rubberList) {
  CAD_WindowData& w = *CurWindow;
  const double layerScale = w.DrawLayer().Scale > 0.0 ? w.DrawLayer().Scale : 1.0;
  double lastX = 0.0, lastY = 0.0;
  bool hasLast = false;
  if (from < 0) from = 0;
  if (to > list.Count()) to = list.Count();
  double dx = 0, dy = 0;
  const LONG shiftEnd = rubberList ? ShiftOf(*this, &dx, &dy) : 0;
  const bool shifted = shiftEnd > 0;
  double moved[6];
  const PackedPoint* packed = shifted ? PackedOf(*this, list) : nullptr;
  // Read in place: a list holds a record for every segment of a preview.
  cad::InOrder<CAD_RubberRec> records(list);
  // Markers may stand far beyond the view (a mirror's, the selection's
  // image): a polyline of them wholly outside it draws no pixel and is
  // passed over unmapped. The view in the records' units, widened by a few
  // pixels for the pen.
  double cull[4] = {0, 0, 0, 0};
  const double pixel = std::fabs(layerScale) / w.GetDisplayRatio();
  const bool culled = !rubberList && !g_bandPoints && !w.m_recordMode && std::isfinite(pixel) && pixel > 0;
  if (culled) {
    w.GetViewRect(nullptr, nullptr, nullptr, nullptr);
    for (int k = 0; k < 4; ++k) cull[k] = w.m_viewRect[k] + (k < 2 ? -8 : 8) * pixel;
  }
  // A moved run drawn at once from its points where the window's settings
  // are held and it lies in the view: one device polyline, as the buffer
  // would draw it, without each point stored in the buffer and read back.
  // Only a run that the next record does not go on from (a start of
  // another, or the end).
  const bool seenRuns = packed && CAD_HeldPaintSerial(w) != 0 && !w.m_recordMode && !w.IsPlotSuppressed();
  constexpr LONG kSeenRun = 64;
  double seenX[kSeenRun], seenY[kSeenRun];
  for (LONG i = from; i < to; ++i) {
    if (seenRuns && i < shiftEnd && packed[i].kind == 1) {
      LONG j = i + 1;
      while (j < to && j < shiftEnd && j - i < kSeenRun && packed[j].kind == 2) ++j;
      if (j - i >= 2 && (j == to || (j < shiftEnd && packed[j].kind == 1))) {
        w.FlushPolyBuffer();
        const LONG n = j - i;
        for (LONG k = 0; k < n; ++k) seenX[k] = packed[i + k].x + dx, seenY[k] = packed[i + k].y + dy;
        if (CAD_PlotSeenRun(w, seenX, seenY, int(n))) {
          lastX = seenX[n - 1], lastY = seenY[n - 1];
          hasLast = true;
          if (g_bandPoints)
            for (LONG k = 0; k < n; ++k) NoteBandPoint(seenX[k], seenY[k]);
          i = j - 1;
          continue;
        }
      }
    }
    if (packed && i < shiftEnd && packed[i].kind != 0) {
      // What the records' kinds 1 and 2 below do.
      const PackedPoint& p = packed[i];
      const double x = p.x + dx, y = p.y + dy;
      if (p.kind == 1) {
        w.FlushPolyBuffer();
        w.PolyMoveTo(x, y);
      } else {
        w.PolyLineTo(x, y);
      }
      lastX = x, lastY = y;
      hasLast = true;
      NoteBandPoint(x, y);
      continue;
    }
    const CAD_RubberRec* at = records.At(i);
    if (!at || at->Kind == 0 || at->Kind > 14 || !Finite(*at)) continue;
    const CAD_RubberRec& r = *at;
    const double* v = shifted && i < shiftEnd ? Shifted(r, dx, dy, moved) : r.Value;
    switch (r.Kind) {
      case 1:
      case 11:
        w.FlushPolyBuffer();
        if (culled) {
          // The run's line ends, and whether what follows starts afresh
          // (a dotted piece or a spline's points would go on from the run).
          double x1 = v[0], y1 = v[1], x2 = v[0], y2 = v[1];
          LONG j = i + 1;
          const CAD_RubberRec* next = nullptr;
          for (; j < to; ++j) {
            next = records.At(j);
            if (!next || next->Kind != 2 || !Finite(*next)) break;
            x1 = std::min(x1, next->Value[0]), x2 = std::max(x2, next->Value[0]);
            y1 = std::min(y1, next->Value[1]), y2 = std::max(y2, next->Value[1]);
          }
          const bool fresh = j == to || (next && next->Kind != 3 && next->Kind != 12 && next->Kind != 13 &&
                                         next->Kind >= 1 && next->Kind <= 14 && Finite(*next));
          if (fresh && (x2 < cull[0] || x1 > cull[2] || y2 < cull[1] || y1 > cull[3])) {
            const CAD_RubberRec* last = records.At(j - 1);
            lastX = last->Value[0], lastY = last->Value[1];
            hasLast = true;
            i = j - 1;
            continue;
          }
        }
        w.PolyMoveTo(v[0], v[1]);
        break;
      case 2: w.PolyLineTo(v[0], v[1]); break;
      case 3:
        // The dotted piece is a polyline of its own in its own pen.
        w.FlushPolyBuffer();
        if (hasLast) {
          w.SelectDottedRubberPen();
          w.PolyMoveTo(lastX, lastY);
          w.PolyLineTo(v[0], v[1]);
          w.FlushPolyBuffer();
          w.SelectRubberPen();
        }
        w.PolyMoveTo(v[0], v[1]);
        break;
      case 4: w.DrawDeviceRect(v[0], v[1], v[2], v[3]); break;
      case 5:
        w.FlushPolyBuffer();
        w.DrawArc(v[0], v[1], v[2], v[3], v[4], GEO_AngleSpan(v[3], v[4], 1));
        w.FlushPolyBuffer();
        break;
      case 6: {
        w.FlushPolyBuffer();
        const short color = static_cast<short>(w.SetRubberTextColor(show));
        w.SelectLinePen(static_cast<short>(m_curLStyle), color, 0, 0, 1);
        w.SelectTextFont(static_cast<short>(r.Value16), color, 0, 0, layerScale);
        // The font takes its colour from the pen or the font record; the
        // band's text keeps the window's showing or erasing colour.
        w.SetRubberTextColor(show);
        const int alignment = AlignmentWord(v[5] + 0.01);
        char text[sizeof r.Text];
        std::memcpy(text, r.Text, sizeof text);
        text[sizeof text - 1] = '\0';
        w.DrawText(v[0], v[1], v[2], v[3], v[4], text, alignment, 0, layerScale);
        // Text drawn by exclusive-or does not come back exactly: its area is
        // repainted when the band goes away.
        if (rubberList && !show) w.InvalidateTextArea(v[0], v[1], v[2], v[3], v[4], alignment, layerScale);
        w.FlushPolyBuffer();
        w.SelectRubberPen();
        break;
      }
      case 7: w.DrawCrossMark(v[0], v[1]); break;
      case 8: w.DrawXMark(v[0], v[1]); break;
      case 9:
        w.FlushPolyBuffer();
        w.DrawEllipse(v[0], v[1], v[2], v[3], v[4]);
        w.FlushPolyBuffer();
        break;
      case 10: {
        const CAD_RubberRec* angles = i + 1 < to ? records.At(i + 1) : nullptr;
        if (!angles || angles->Kind != 10 || !Finite(*angles)) break;
        const double start = angles->Value[0], sweep = angles->Value[1];
        ++i;
        w.FlushPolyBuffer();
        w.DrawEllipseArc(v[0], v[1], v[2], v[3], start, sweep, v[4]);
        w.FlushPolyBuffer();
        break;
      }
      case 12:
      case 13: w.SplineLineTo(v[0], v[1]); break;
      case 14: {
        double line[4] = {v[0], v[1], v[2], v[3]};
        w.ExtendLineToView(line);
        w.FlushPolyBuffer();
        w.PolyMoveTo(line[0], line[1]);
        w.PolyLineTo(line[2], line[3]);
        w.FlushPolyBuffer();
        break;
      }
      default: break;
    }
    const bool mark = r.Kind == 7 || r.Kind == 8;  // a cross or an X of a few pixels about the point
    if (r.Kind >= 1 && r.Kind <= 3) {
      lastX = v[0];
      lastY = v[1];
      hasLast = true;
    }
    if (BandPoints* b = g_bandPoints) {
      if ((r.Kind >= 1 && r.Kind <= 3) || mark) {
        NoteBandPoint(v[0], v[1]);
        if (mark) b->reach = 6;
      } else {
        b->beyond = true;
      }
    }
  }
}

namespace {

// Opens and closes the exclusive-or drawing of a list on the window.
struct RubberDrawing {
  CAD_WindowData& w;
  explicit RubberDrawing(CAD_WindowData& win) : w(win) {
    w.SetWorkLayer(w.GetDrawLayer());
    w.SetXorMode();
    w.SetRubberBandMode(1);
    int x1, y1, x2, y2;
    w.GetViewRect(&x1, &y1, &x2, &y2);
    w.SelectRubberPen();
    w.ResetPolyBuffer();
  }
  ~RubberDrawing() {
    w.FlushPolyBuffer();
    w.SetCopyMode();
    w.SetRubberBandMode(0);
  }
};

}  // namespace

LONG CAD_RubberCopyRecords = 1024;

namespace {

// What a drawn rubber list depends on besides its records: the window, its
// size and view, its drawing layer and the band's colour.
struct RubberView {
  const CAD_FileData* file = nullptr;
  LONG count = 0;
  uint64_t digest[2] = {0, 0};
  LONG windowId = 0, width = 0, height = 0, layer = -1;
  double zoom = 0, offsetX = 0, offsetY = 0, angle = 0, ratio = 0, scale = 0;
  double shift[2] = {0, 0};
  LONG shiftEnd = 0;
  COLORREF color = 0;
  // The device's settings that the drawing reads.
  int backMode = 0;
  COLORREF back = 0;
  HGDIOBJ brush = nullptr;

  static RubberView Of(const CAD_FileData& f, CAD_WindowData& w, HDC screen) {
    RubberView v;
    v.file = &f;
    v.count = f.CountRubber();
    v.digest[0] = f.m_rubberDigest[0];
    v.digest[1] = f.m_rubberDigest[1];
    v.shiftEnd = ShiftOf(f, &v.shift[0], &v.shift[1]);
    v.windowId = w.GetWindowId();
    v.width = w.m_clientWidth;
    v.height = w.m_clientHeight;
    v.layer = w.GetDrawLayer();
    v.zoom = w.m_zoom;
    v.offsetX = w.m_offsetX;
    v.offsetY = w.m_offsetY;
    v.angle = w.GetDrawAngle();
    v.ratio = w.GetDisplayRatio();
    v.scale = w.DrawLayer().Scale;
    v.color = w.m_rubberXorColor;
    v.backMode = GetBkMode(screen);
    v.back = GetBkColor(screen);
    v.brush = GetCurrentObject(screen, OBJ_BRUSH);
    return v;
  }
  bool operator==(const RubberView& o) const {
    return file == o.file && count == o.count && digest[0] == o.digest[0] && digest[1] == o.digest[1] &&
           shift[0] == o.shift[0] && shift[1] == o.shift[1] && shiftEnd == o.shiftEnd && windowId == o.windowId &&
           width == o.width && height == o.height && layer == o.layer && zoom == o.zoom && offsetX == o.offsetX &&
           offsetY == o.offsetY && angle == o.angle && ratio == o.ratio && scale == o.scale && color == o.color &&
           backMode == o.backMode && back == o.back && brush == o.brush;
  }
};

// A window's copy of the rubber list it drew last: the pixels the list
// changes hold what drawing it by exclusive-or on black leaves, every other
// pixel is black. Laid over the window by exclusive-or it does what drawing
// the list there does, pixel for pixel, whatever lies under it.
struct RubberCopy {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  LONG width = 0, height = 0;
  bool valid = false;
  RubberView view;
  // The part of it the list drew on: the rest is black and lays nothing
  // over the window.
  RECT drawn{0, 0, 0, 0};
  std::vector<uint32_t> pixels;
  // The list shown last and whether it differed from the one before: a
  // preview whose band changes at every move gains nothing from the copy,
  // whose making costs more than drawing the band on the window, so the
  // second change in a row is drawn there (and taken off there) instead.
  RubberView last;
  bool seen = false, lastChanged = false, direct = false;
  // The pixels a band drawn on the window may have changed.
  RECT band{0, 0, 0, 0};

  void FindDrawn() {
    drawn = RECT{0, 0, LONG(width), LONG(height)};
    const size_t count = size_t(width) * size_t(height);
    pixels.resize(count);
    if (GetBitmapBits(bitmap, LONG(count * 4), pixels.data()) != LONG(count * 4)) return;
    LONG top = -1, bottom = -1, left = width, right = 0;
    for (LONG y = 0; y < height; ++y) {
      const uint32_t* row = pixels.data() + size_t(y) * size_t(width);
      LONG x = 0;
      while (x < width && !(row[x] & 0xFFFFFF)) ++x;
      if (x == width) continue;
      LONG last = width - 1;
      while (!(row[last] & 0xFFFFFF)) --last;
      if (top < 0) top = y;
      bottom = y + 1;
      left = std::min(left, x);
      right = std::max(right, last + 1);
    }
    drawn = top < 0 ? RECT{0, 0, 0, 0} : RECT{left, top, right, bottom};
  }

  // Whether it shows the list as it now stands in the view as it now is: a
  // preview that clears its list and adds the same records again at every
  // pointer move is not drawn again.
  bool Shows(const RubberView& now) const { return valid && view == now; }

  bool Ready(HDC like, LONG w, LONG h) {
    if (dc && width == w && height == h) return true;
    Drop();
    dc = CreateCompatibleDC(like);
    bitmap = dc ? CreateCompatibleBitmap(like, int(w), int(h)) : nullptr;
    if (!bitmap) {
      Drop();
      return false;
    }
    old = SelectObject(dc, bitmap);
    width = w;
    height = h;
    PatBlt(dc, 0, 0, int(w), int(h), BLACKNESS);
    return true;
  }
  void Drop() {
    if (dc && old) SelectObject(dc, old);
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
    *this = RubberCopy{};
  }
};

// A device that maps logical units to its pixels one to one from its
// corner, as a window's device does: its copy lines up with it.
bool Plain(HDC dc) {
  POINT w{0, 0}, v{0, 0};
  return GetMapMode(dc) == MM_TEXT && GetWindowOrgEx(dc, &w) && GetViewportOrgEx(dc, &v) && w.x == 0 && w.y == 0 &&
         v.x == 0 && v.y == 0;
}

// The settings of the window's device that a band's drawing reads besides
// its pen and raster operation, given to the copy.
void LikeScreen(HDC screen, HDC copy) {
  SetBkMode(copy, GetBkMode(screen));
  SetBkColor(copy, GetBkColor(screen));
  SetTextColor(copy, GetTextColor(screen));
  SetPolyFillMode(copy, GetPolyFillMode(screen));
  SetArcDirection(copy, GetArcDirection(screen));
  POINT org{0, 0};
  GetBrushOrgEx(screen, &org);
  SetBrushOrgEx(copy, org.x, org.y, nullptr);
  SelectObject(copy, GetCurrentObject(screen, OBJ_BRUSH));
}

// The view pixels a band through the points may change: their box on the
// device, widened by the pen and the rounding, within the view; the whole
// view for a band that reaches beyond its points.
RECT BandArea(CAD_WindowData& w, const BandPoints& b) {
  const RECT client{0, 0, LONG(w.m_clientWidth), LONG(w.m_clientHeight)};
  if (b.beyond || !(b.x1 <= b.x2 && b.y1 <= b.y2)) return b.beyond ? client : RECT{0, 0, 0, 0};
  LONG l = client.right, t = client.bottom, r = 0, bottom = 0;
  const double xs[2] = {b.x1, b.x2}, ys[2] = {b.y1, b.y2};
  for (double x : xs)
    for (double y : ys) {
      POINT p{0, 0};
      w.PlotToDevice(x, y, &p);
      l = std::min(l, p.x), r = std::max(r, p.x);
      t = std::min(t, p.y), bottom = std::max(bottom, p.y);
    }
  const LONG kMargin = 3 + b.reach;
  RECT area{std::max(client.left, l - kMargin), std::max(client.top, t - kMargin), std::min(client.right, r + kMargin),
            std::min(client.bottom, bottom + kMargin)};
  if (area.right <= area.left || area.bottom <= area.top) area = RECT{0, 0, 0, 0};
  return area;
}

}  // namespace

// Half a megabyte of 32-bit pixels.
LONG CAD_RubberRestorePixels = LONG(1) << 17;

namespace {

// The band's area put back from the view's kept picture in strips of
// CAD_RubberRestorePixels, fewer than a megabyte: a larger copy is written
// past the caches, and the band drawn next turns (reads and writes) every
// pixel of its own, which would then each come from memory. False, with
// nothing put back, where the picture cannot be used (which the area does
// not change: the first strip answers for all).
bool RestoreBand(CAD_WindowData& w, HDC screen, const RECT& band) {
  const LONG width = std::max<LONG>(1, band.right - band.left);
  const LONG rows = std::max<LONG>(1, CAD_RubberRestorePixels / width);
  for (LONG top = band.top; top < band.bottom; top += rows) {
    const RECT strip{band.left, top, band.right, std::min(band.bottom, top + rows)};
    if (!paintarea::RestoreFromKept(w, screen, strip)) return false;
  }
  return true;
}

std::map<LONG, RubberCopy>& RubberCopies() {
  static auto* copies = new std::map<LONG, RubberCopy>;
  return *copies;
}

// Whether the list is drawn through the window's copy: a large list without
// texts (a text is not drawn by exclusive-or alone), on a window's screen.
bool ThroughCopy(const CAD_FileData& f, const CAD_WindowData& w) {
  return f.m_rubberTexts == 0 && f.CountRubber() >= CAD_RubberCopyRecords && CurGdi && CurGdi->m_enabled &&
         CurGdi->DC() && !CurGdi->m_printer && !CurGdi->m_preview && !w.IsPrinting() && !w.m_recordMode &&
         w.m_clientWidth > 0 && w.m_clientHeight > 0 && Plain(CurGdi->DC());
}

}  // namespace

LONG CAD_FileData::DrawRubberList(int show) {
  if (!CurWindow) return 0;
  CAD_WindowData& w = *CurWindow;
  if (!ThroughCopy(*this, w)) {
    RubberDrawing d(w);
    DrawRubberRecords(m_rubbers, 0, m_rubbers.Count(), show, true);
    return 1;
  }
  // Drawn with the window's plot settings held: a list without texts
  // changes none of them, and a large one flushes a polyline for every
  // element it shows.
  auto drawHeld = [&] {
    RubberDrawing d(w);
    CAD_HeldPlotSettings held(w);
    DrawRubberRecords(m_rubbers, 0, m_rubbers.Count(), show, true);
  };
  const HDC screen = CurGdi->DC();
  const RubberView now = RubberView::Of(*this, w, screen);
  RubberCopy& copy = RubberCopies()[now.windowId];
  if (show) {
    const bool changed = !(copy.seen && copy.last == now);
    copy.direct = changed && copy.lastChanged && !copy.Shows(now);
    copy.lastChanged = changed;
    copy.last = now;
    copy.seen = true;
  }
  if (copy.direct) {
    // Drawn on the window, and taken off by putting back the view's kept
    // picture under it when nothing else lies over the picture there (one
    // copy of pixels, cheaper than drawing the band again); else by drawing
    // it again: exclusive-or twice leaves the pixels that were there.
    // A copy of pixels costs about a third of a nanosecond a pixel, drawing
    // a band's record again about thirty: the copy only where it is the
    // cheaper by a margin.
    const double pixels = double(copy.band.right - copy.band.left) * double(copy.band.bottom - copy.band.top);
    if (!show && copy.last == now && pixels <= 64.0 * double(now.count) && !w.m_cursorShown &&
        !(w.m_markersShown && w.m_markersPainted > 0) && RestoreBand(w, screen, copy.band))
      return 1;
    BandPoints points;
    if (show) {
      copy.valid = false;
      g_bandPoints = &points;
    }
    drawHeld();
    g_bandPoints = nullptr;
    if (show) copy.band = BandArea(w, points);
    return 1;
  }
  if (!copy.Shows(now)) {
    copy.valid = false;
    if (!copy.Ready(screen, w.m_clientWidth, w.m_clientHeight)) {
      RubberDrawing d(w);
      DrawRubberRecords(m_rubbers, 0, m_rubbers.Count(), show, true);
      return 1;
    }
    // Only where the last list drew is anything left to clear.
    if (copy.drawn.right > copy.drawn.left)
      PatBlt(copy.dc, copy.drawn.left, copy.drawn.top, copy.drawn.right - copy.drawn.left,
             copy.drawn.bottom - copy.drawn.top, BLACKNESS);
    LikeScreen(screen, copy.dc);
    CurGdi->DC(copy.dc);
    drawHeld();
    CurGdi->DC(screen);
    copy.FindDrawn();
    copy.view = now;
    copy.valid = true;
  }
  const RECT& d = copy.drawn;
  if (d.right > d.left)
    BitBlt(screen, d.left, d.top, d.right - d.left, d.bottom - d.top, copy.dc, d.left, d.top, SRCINVERT);
  // The window and its device are left as a drawing on it leaves them.
  w.SetWorkLayer(w.GetDrawLayer());
  w.SetCopyMode();
  w.SetRubberBandMode(0);
  return 1;
}

LONG CAD_FileData::DrawMarkerList(int from, int to, int show) {
  if (!CurWindow) return 0;
  {
    RubberDrawing d(*CurWindow);
    DrawRubberRecords(m_markers, from, to, show, false);
  }
  return to;
}

// ---------------------------------------------------------------------------
// The window's flags for what stands on the screen

void CAD_WindowData::ShowRubber() {
  if (m_rubberShown || !CurFile) return;
  CurFile->ShowRubberList();
  m_rubberShown = 1;
}

void CAD_WindowData::PaintRubber() {
  if (!m_rubberShown) return;
  if (CurFile) CurFile->EraseRubberList();
  m_rubberShown = 0;
}

void CAD_WindowData::ShowMarkers() {
  if (!CurFile) return;
  // Markers already on the screen stay: drawn again by exclusive-or they
  // would go. A command that shows its markers during a click has them
  // shown once when the view shows every marker after the click.
  m_markersPainted = CurFile->ShowMarkersFrom(m_markersShown ? static_cast<int>(m_markersPainted) : 0);
  m_markersShown = 1;
}

void CAD_WindowData::ShowNewMarkers() {
  if (!CurFile) return;
  m_markersPainted = CurFile->ShowMarkersFrom(static_cast<int>(m_markersPainted));
  m_markersShown = 1;
}

void CAD_WindowData::InitMarker() {
  if (m_markersShown && CurFile) CurFile->EraseMarkers(static_cast<int>(m_markersPainted));
  m_markersShown = m_markersPainted = 0;
}

void CAD_WindowData::InvalidateTextArea(double x, double y, double angle, double width, double height, int alignment,
                                        double /*ratio*/) {
  if (m_recordMode) {
    AddOutputRecord(5, 4, x, y, angle, double(alignment));
    CAD_NoteOutputText("");
    return;
  }
  if (!CurGdi) return;
  int vx1, vy1, vx2, vy2;
  GetViewRect(&vx1, &vy1, &vx2, &vy2);
  if (x + width < vx1 || x - width > vx2 || y + height < vy1 || y - height > vy2) return;
  double left = x, right = x, bottom = y, top = y;
  if (alignment & 0x1)
    right = x + width;
  else if (alignment & 0x2)
    left = x - width / 2, right = x + width / 2;
  else if (alignment & 0x4)
    left = x - width;
  if (alignment & 0x10)
    bottom = y - height;
  else if (alignment & 0x20)
    bottom = y - height / 2, top = y + height / 2;
  else if (alignment & 0x40)
    top = y + height;
  const double cx[4] = {left, right, right, left};
  const double cy[4] = {bottom, bottom, top, top};
  RECT box{0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    double px = cx[i], py = cy[i];
    Turn(x, y, angle, &px, &py);
    int sx = 0, sy = 0;
    WorldToScreen(px, py, &sx, &sy, 1);
    if (i == 0 || sx < box.left) box.left = sx;
    if (i == 0 || sx > box.right) box.right = sx;
    if (i == 0 || sy < box.top) box.top = sy;
    if (i == 0 || sy > box.bottom) box.bottom = sy;
  }
  if (CAD_InvalidateViewRect) CAD_InvalidateViewRect(&box, TRUE);
}
