// The geometry recorders: point records appended to the current prim, each
// converted from the drawing layer of the current window into the stored
// coordinates of the prim's layer (and of its link placement).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/prjutil.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/geometry/sge_positions.h"
#include "platform/base/crtfmt.h"

namespace {

// Prims with either flag can share one run of points, so AppendPoint must update each prim that
// starts at the same record, not just the current one.
constexpr uint16_t kShared = PRIM_ORIGIN | PRIM_LINK;

// Without a current window the angle is 0, so the conversions below turn nothing for the drawing.
double DrawAngle() { return CurWindow ? CurWindow->GetDrawAngle() : 0.0; }

// Turns (x, y) about (cx, cy) by angle, as the geometry does it; nothing for
// a tiny angle or a point on the centre.
void Rotate(double cx, double cy, double angle, double* x, double* y) {
  if (std::fabs(angle) <= 1e-5) return;
  if (std::fabs(*x - cx) <= 1e-5 && std::fabs(*y - cy) <= 1e-5) return;
  double ox, oy;
  SGE_PosRotPnt_02(cx, cy, *x, *y, angle, &ox, &oy);
  *x = ox;
  *y = oy;
}

const char* Safe(const char* s) { return s ? s : ""; }

}  // namespace

// The in-use link records of a link prim's object and of its origin; false
// when the prim is no link prim or either record is missing.
static bool LinkPlacement(CAD_FileData& f, CAD_LinkRec* L, CAD_LinkRec* O) {
  // Read in place: every point recorded asks.
  const CAD_PrimRec* p = cad::At<CAD_PrimRec>(f.m_prims, f.m_curPrim);
  // An origin prim without the link flag ends here: its points take the window's conversion but no
  // link placement.
  if (!p || !(p->Flags & PRIM_LINK)) return false;
  if (f.GetLink(p->Owner, L) < 0) return false;
  return f.GetLink(L->Origin, O) >= 0;
}

// Undoes the window's view of the layer in a fixed order: scale, offset, then drawing angle. With
// scale 2 and offset 10, an x of 100 becomes 100 / 2 - 10 = 40. A scale of 0 counts as 1, which
// avoids a division by zero.
void CAD_FileData::ConvertPointToPrim(double* x, double* y, int link) {
  double s = m_curScale != 0.0 ? m_curScale : 1.0;
  *x = *x / s - m_curOffsetX;
  *y = *y / s - m_curOffsetY;
  // The turn is about (0, 0), so the offset must already be gone; turning first would swing the
  // offset round with the point.
  Rotate(0.0, 0.0, -DrawAngle(), x, y);
  CAD_LinkRec L, O;
  // Moves the point from the link's placement to its origin's, since both share the stored points.
  // With the origin at 0 and the link at 500, an x of 520 is stored as 20. The shift precedes the
  // turn because the turn is centred on the origin's placement.
  if (link && LinkPlacement(*this, &L, &O)) {
    *x += O.X - L.X;
    *y += O.Y - L.Y;
    if (std::fabs(L.Angle) > 0.00001) Rotate(O.X, O.Y, -L.Angle, x, y);
  }
}

// Only the scale matters to a length, as shifts and turns leave it unchanged: 30 at scale 2 is
// stored as 15.
void CAD_FileData::ConvertLengthToPrim(double* length) {
  double s = m_curScale != 0.0 ? m_curScale : 1.0;
  *length /= s;
}

void CAD_FileData::ConvertAngleToPrim(double* angle, int link) {
  CAD_LinkRec L, O;
  // Negative placements turn angles as they turn points.
  if (link && LinkPlacement(*this, &L, &O) && std::fabs(L.Angle) > 0.00001) *angle = PRJ_AddAngle(-L.Angle, *angle);
  *angle = PRJ_AddAngle(-DrawAngle(), *angle);
}

// Appends one record to the end of the point table and counts it in the current prim; x and y must
// already be converted. A run is just a start and a count, so the records of one prim have to lie
// next to each other: finish one prim before recording into another. Returns the record's index,
// or -1.
LONG CAD_FileData::AppendPoint(uint32_t code, double x, double y) {
  // The current prim read in place; the points' table growing leaves it.
  const CAD_PrimRec* cur = cad::At<CAD_PrimRec>(m_prims, m_curPrim);
  if (!cur) return -1;
  const bool shared = cur->Flags & kShared;
  // Kept as a copy because the loop below may set the current prim's own PointStart; comparing
  // with the live field would then miss the remaining prims of an empty run.
  const LONG start = cur->PointStart;
  CAD_PointRec r;
  std::memset(&r, 0, sizeof r);
  r.Code = code;
  r.X = x;
  r.Y = y;
  LONG at = cad::Append(m_points, r);
  if (at < 0) return -1;
  if (shared) {
    // Every prim of the shared run grows with it.
    for (LONG k = 0; k < m_prims.Count(); ++k) {
      CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, k);
      if (!p || !(p->Flags & kShared) || p->PointStart != start) continue;
      if (p->PointStart < 0) p->PointStart = at;
      ++p->PointCount;
    }
  } else {
    CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, m_curPrim);
    // The first record fixes where the run begins. A prim with PointStart -1 whose record lands at
    // index 40 ends up with start 40 and count 1.
    if (p->PointStart < 0) p->PointStart = at;
    ++p->PointCount;
  }
  return at;
}

// Stores up to 16 bytes of text from *position and moves *position past them, stopping on the
// terminator if it is met. A full piece of 16 bytes carries no terminator, so readers must not
// treat Text as a C string by itself. A null text gives an empty piece.
LONG CAD_FileData::AppendTextPoint(uint32_t code, const char* text, LONG* position) {
  char piece[16] = {0};
  LONG pos = position ? *position : 0;
  if (text) {
    int n = 0;
    while (n < 16) {
      char c = text[pos];
      piece[n++] = c;
      if (c == 0) break;
      ++pos;
    }
  }
  if (position) *position = pos;
  LONG at = AppendPoint(code, 0.0, 0.0);
  if (at < 0) return -1;
  CAD_PointRec* r = cad::At<CAD_PointRec>(m_points, at);
  // The text overlays X and Y in the record's union, so it is copied in after AppendPoint has
  // stored its two zeros there.
  std::memcpy(r->Text, piece, sizeof piece);
  return at;
}

LONG CAD_FileData::GetPointAt(int envelope, LONG index, CAD_PointRec* out) {
  CAD_PointRec r;
  // Reading into a local record first leaves *out untouched when the index is refused.
  if (!out || !cad::Get(envelope ? m_envPoints : m_points, index, r)) return -1;
  *out = r;
  return 0;
}

LONG CAD_FileData::PutPointAt(int envelope, LONG index, const CAD_PointRec* point) {
  return point && cad::Put(envelope ? m_envPoints : m_points, index, *point) ? 0 : -1;
}

LONG CAD_FileData::CountPoint(int envelope) const { return envelope ? m_envPoints.Count() : m_points.Count(); }

// ---------------------------------------------------------------------------

LONG CAD_FileData::DrawPoint(double x, double y) {
  if (m_curPrim < 0) return -1;
  if (APP_CmdLogOn()) APP_WriteLog(1, "Draw Point:PRJID=%ld, CurPrim=%ld, x=%f, y=%f", m_fileId, m_curPrim, x, y);
  // The log line above shows the caller's coordinates; from here on x and y are those of the prim.
  ConvertPointToPrim(&x, &y, 1);
  return AppendPoint(POINT_DATA | POINT_POINT, x, y);
}

LONG CAD_FileData::DrawMove(double x, double y) {
  if (m_curPrim < 0) return -1;
  if (APP_CmdLogOn()) APP_WriteLog(1, "Draw Move:PRJID=%ld, CurPrim=%ld, x=%f, y=%f", m_fileId, m_curPrim, x, y);
  ConvertPointToPrim(&x, &y, 1);
  return AppendPoint(POINT_DATA | POINT_MOVE, x, y);
}

LONG CAD_FileData::DrawLineTo(double x, double y) {
  if (m_curPrim < 0) return -1;
  if (APP_CmdLogOn()) APP_WriteLog(1, "Draw Line:PRJID=%ld, CurPrim=%ld, x=%f, y=%f", m_fileId, m_curPrim, x, y);
  ConvertPointToPrim(&x, &y, 1);
  return AppendPoint(POINT_DATA | POINT_LINE, x, y);
}

// Records a segment as a move and a line, or as a line alone when it continues the last one.
// (0,0)-(10,0) followed by (10,0)-(10,5) gives move, line, line: three records instead of four.
LONG CAD_FileData::DrawLine(double x1, double y1, double x2, double y2) {
  if (m_curPrim < 0) return -1;
  if (APP_CmdLogOn())
    APP_WriteLog(1, "Draw Line:PRJID=%ld, CurPrim=%ld, x1=%f, y1=%f, x2=%f, y2=%f", m_fileId, m_curPrim, x1, y1, x2,
                 y2);
  ConvertPointToPrim(&x1, &y1, 1);
  ConvertPointToPrim(&x2, &y2, 1);
  // A segment that starts where the last one ended continues its polyline.
  const CAD_PrimRec* cur = cad::At<CAD_PrimRec>(m_prims, m_curPrim);
  const CAD_PointRec* last =
      cur && cur->PointCount > 0 ? cad::At<CAD_PointRec>(m_points, m_points.Count() - 1) : nullptr;
  // The ends are compared after conversion, in the same coordinates as the stored point. The code
  // is tested first because in other kinds of record the two values are lengths, angles or text
  // bytes.
  bool join = last && (last->Code & POINT_DATA) && (last->Code & POINT_LINE) && !(last->Code & STRING_DATA) &&
              std::fabs(last->X - x1) < 1e-10 && std::fabs(last->Y - y1) < 1e-10;
  if (!join && AppendPoint(POINT_DATA | POINT_MOVE, x1, y1) < 0) return -1;
  return AppendPoint(POINT_DATA | POINT_LINE, x2, y2);
}

// Two converted points with the given roles.
static LONG TwoPoints(CAD_FileData& f, double x1, double y1, double x2, double y2, uint32_t r1, uint32_t r2) {
  f.ConvertPointToPrim(&x1, &y1, 1);
  f.ConvertPointToPrim(&x2, &y2, 1);
  if (f.AppendPoint(POINT_DATA | r1, x1, y1) < 0) return -1;
  return f.AppendPoint(POINT_DATA | r2, x2, y2);
}

LONG CAD_FileData::DrawWLine(double x1, double y1, double x2, double y2) {
  if (m_curPrim < 0) return -1;
  APP_WriteLog(1, "Draw WLine:PRJID=%ld, CurPrim=%ld, x1=%f, y1=%f, x2=%f, y2=%f", m_fileId, m_curPrim, x1, y1, x2, y2);
  return TwoPoints(*this, x1, y1, x2, y2, POINT_MOVE, POINT_WLINE);
}

LONG CAD_FileData::DrawRay(double x1, double y1, double x2, double y2) {
  if (m_curPrim < 0) return -1;
  APP_WriteLog(1, "Draw Ray:PRJID=%ld, CurPrim=%ld, x1=%f, y1=%f, x2=%f, y2=%f", m_fileId, m_curPrim, x1, y1, x2, y2);
  return TwoPoints(*this, x1, y1, x2, y2, RAY_START, RAY_END);
}

LONG CAD_FileData::DrawSunpo(double x1, double y1, double x2, double y2) {
  if (m_curPrim < 0) return -1;
  APP_WriteLog(1, "Draw Sunpo:PRJID=%ld, CurPrim=%ld, x1=%f, y1=%f, x2=%f, y2=%f", m_fileId, m_curPrim, x1, y1, x2, y2);
  return TwoPoints(*this, x1, y1, x2, y2, SUNPO_START, SUNPO_END);
}

LONG CAD_FileData::DrawCircle(double x, double y, double r) {
  if (m_curPrim < 0) return -1;
  if (APP_CmdLogOn())
    APP_WriteLog(1, "Draw Circle:PRJID=%ld, CurPrim=%ld, x=%f, y=%f, r=%f", m_fileId, m_curPrim, x, y, r);
  // The limit applies to the radius as the caller gives it, before scaling, and is tested before
  // anything is appended, so a refused circle leaves no record behind.
  if (r <= 0.001) return -1;
  ConvertPointToPrim(&x, &y, 1);
  ConvertLengthToPrim(&r);
  if (AppendPoint(POINT_DATA | CENTER_POINT, x, y) < 0) return -1;
  return AppendPoint(LENGTH1_DATA | CIRCLE_RADIUS, r, 0.0);
}

// The three records of an arc; the sweep is stored as given.
static LONG ArcRecords(CAD_FileData& f, double x, double y, double r, double s, double e, double a) {
  f.ConvertPointToPrim(&x, &y, 1);
  f.ConvertLengthToPrim(&r);
  // Both angles are turned by the same amount, so the sweep between them does not change and needs
  // no conversion. It travels as the second value of the radius record.
  f.ConvertAngleToPrim(&s, 1);
  f.ConvertAngleToPrim(&e, 1);
  if (f.AppendPoint(POINT_DATA | CENTER_POINT, x, y) < 0) return -1;
  if (f.AppendPoint(LENGTH1_DATA | RADIUS_DATA, r, a) < 0) return -1;
  return f.AppendPoint(ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE, s, e);
}

LONG CAD_FileData::DrawArc(double x, double y, double r, double s, double e, double a) {
  if (m_curPrim < 0) return -1;
  if (APP_CmdLogOn())
    APP_WriteLog(1, "Draw Arc:PRJID=%ld, CurPrim=%ld, x=%f, y=%f, r=%f, s=%f, e=%f, a=%f", m_fileId, m_curPrim, x, y, r,
                 s, e, a);
  if (r <= 0.001) return -1;
  return ArcRecords(*this, x, y, r, s, e, a);
}

// Records a closed sector: centre to arc start, the arc, then arc end back to the centre. Angles
// are in radians. With centre (0,0), r 10, s 0 and e a quarter turn, the lines meet the arc at
// (10,0) and (0,10).
LONG CAD_FileData::DrawFan(double x, double y, double r, double s, double e, double a) {
  if (m_curPrim < 0) return -1;
  APP_WriteLog(1, "Draw Fan:PRJID=%ld, CurPrim=%ld, x=%f, y=%f, r=%f, s=%f, e=%f, a=%f", m_fileId, m_curPrim, x, y, r,
               s, e, a);
  if (r <= 0.001) return -1;
  // The end points are worked out in the caller's coordinates because DrawLine and ArcRecords each
  // convert what they get; converting here as well would apply the conversion twice.
  if (DrawLine(x, y, x + r * std::cos(s), y + r * std::sin(s)) < 0) return -1;
  if (ArcRecords(*this, x, y, r, s, e, a) < 0) return -1;
  return DrawLine(x + r * std::cos(e), y + r * std::sin(e), x, y);
}

// Origin, rotation, frame size and text pieces of a text; the index of the
// last record, or -1.
static LONG TextRecords(CAD_FileData& f, double x, double y, double r, const char* text, const char* measured,
                        uint16_t align) {
  f.ConvertPointToPrim(&x, &y, 1);
  f.ConvertAngleToPrim(&r, 1);
  LONG bytes = 0, longest = 0, lines = 0;
  PRJ_CountTextSize(measured, &bytes, &longest, &lines);
  // A text has at least one line of height.
  if (lines < 1) lines = 1;
  CAD_PrimRec cur;
  cad::Get(f.m_prims, f.m_curPrim, cur);
  CAD_FontStruct font{};
  f.m_fonts.Get(&font, cur.Font);
  // The frame is as wide as the longest line and as high as the gaps between lines plus one
  // character size: three lines with LineSpace 5 and Size 3.5 give 2 * 5 + 3.5 = 13.5.
  double w = longest * font.Width;
  double h = (lines - 1) * font.LineSpace + font.Size;
  if (font.SizeType == 2 && CurWindow) {
    double s = CurWindow->GetLayerScale(cur.Layer);
    if (s != 0.0) {
      w *= s;
      h *= s;
    }
  }
  if (f.AppendPoint(POINT_DATA | TEXT_ORIGIN, x, y) < 0) return -1;
  // The alignment has no record of its own; it is stored as the second value of the rotation
  // record.
  if (f.AppendPoint(ANGLE1_DATA | TEXT_ROTATION, r, align) < 0) return -1;
  LONG last = f.AppendPoint(LENGTH1_DATA | LENGTH2_DATA | TEXT_RECT_SIZE, w, h);
  if (last < 0) return -1;
  if (!text || !*text) return f.AppendTextPoint(STRING_DATA | TEXT_END, nullptr, nullptr);
  LONG pos = 0;
  LONG len = static_cast<LONG>(std::strlen(text));
  // Full pieces go out while 16 or more bytes remain, so the closing TEXT_END piece has at most 15
  // bytes and always room for the terminator. A text of 20 bytes gives pieces of 16 and 4; one of
  // exactly 16 gives a full piece and an empty end piece.
  while (len - pos >= 16) {
    last = f.AppendTextPoint(STRING_DATA | TEXT_DATA, text, &pos);
    if (last < 0) return -1;
  }
  return f.AppendTextPoint(STRING_DATA | TEXT_END, text, &pos);
}

LONG CAD_FileData::DrawText(double x, double y, double r, const char* text, uint16_t align) {
  if (m_curPrim < 0) return -1;
  if (APP_CmdLogOn())
    APP_WriteLog(1, "Draw TextPRJID=%ld, CurPrim=%ld, x=%f, y=%f, r=%f, text=%s, f=%hd", m_fileId, m_curPrim, x, y, r,
                 Safe(text), static_cast<int>(align));
  return TextRecords(*this, x, y, r, text, text, align == 0 ? 66 : align);
}

LONG CAD_FileData::DrawSunpoText(double x1, double y1, double x2, double y2, double cx, double cy, const char* text,
                                 double r, uint16_t align) {
  if (m_curPrim < 0) return -1;
  APP_WriteLog(1, "Draw Sunpo:PRJID=%ld, CurPrim=%ld, x1=%f, y1=%f, x2=%f, y2=%f, r=%f, f=%hd", m_fileId, m_curPrim, x1,
               y1, x2, y2, r, static_cast<int>(align));
  bool hasText = text && *text;
  if (hasText) APP_WriteLog(1, "\tcx=%f, cy=%f, text=%s", cx, cy, text);
  double px1 = x1, py1 = y1, px2 = x2, py2 = y2;
  // Converted copies are used for the two records and the distance, while cx, cy and r stay as
  // given because TextRecords converts them itself.
  ConvertPointToPrim(&px1, &py1, 1);
  ConvertPointToPrim(&px2, &py2, 1);
  if (AppendPoint(POINT_DATA | SUNPO_START, px1, py1) < 0) return -1;
  if (AppendPoint(POINT_DATA | SUNPO_END, px2, py2) < 0) return -1;
  if (hasText) return TextRecords(*this, cx, cy, r, text, text, align);
  // Without a text the frame fits the measured distance, a whole number.
  double d = PRJ_RoundValue(std::hypot(px2 - px1, py2 - py1), 1);
  char number[64];
  // The fraction's trailing zeros and a bare point are cut, so 1250.000000 is measured as 1250 and
  // the frame is not widened by digits that mean nothing.
  crt_snprintf(number, sizeof number, "%f", d);
  char* dot = std::strchr(number, '.');
  if (dot) {
    char* end = number + std::strlen(number);
    while (end > dot + 1 && end[-1] == '0') *--end = 0;
    if (end == dot + 1) *dot = 0;
  }
  // The number only sizes the frame: with a null text the stored piece is an empty TEXT_END.
  return TextRecords(*this, cx, cy, r, nullptr, number, align);
}
