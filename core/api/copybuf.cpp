/*
 * Copies the selection into the shared copy buffer, with a metafile picture on the Windows
 * clipboard, lets callers walk that buffer, and copies or moves prims, objects and groups of the
 * current project. Reading goes in pairs: a Start call sets the walk and the matching Get call
 * steps through it until its end value. Copy and move all meet in CLI_CopyMovePrim, which reads a
 * prim's elements, sends each through ConvertElement and draws the results into a new prim with
 * Replay. Object and group calls loop over that one, first listing their members because the work
 * itself adds new ones. CurFile's current object and prim are shared state that these calls change
 * and leave changed.
 */
#include "core/api/copybuf.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/api/hooks.h"
#include "core/api/objects.h"
#include "core/database/copybuffer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/sge_base.h"
// After the model: the drawing headers name a call GetObject too.
#include "core/classlib/gdi.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"

// The record reads of the model, not the drawing-object call of the same name.
#undef GetObject

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
// Circles and arcs no larger than this are dropped from a copy; spline
// points closer than this to the last one are not taken.
constexpr double kSmallest = 0.001;
// The mode values of CLI_CopyMovePrim; it answers -1 to others.
constexpr int kCopy = 1;
constexpr int kMove = 2;

// An angle grown past a full turn comes back by one turn.
double Wrap(double a) {
  while (a > kTwoPi + 1e-5) a -= kTwoPi;
  // Negative angles pass unchanged, and so does a full turn itself, since only values beyond 2 pi
  // plus the tolerance are reduced.
  return a;
}

// Carries the point x1, y1 onto x2, y2, which is also the fixed centre of the scaling and the
// turn. Angles are in radians.
struct Transform {
  double dx, dy;  // offset
  double bx, by;  // base
  double angle;
  double sx, sy;

  Transform(double x1, double y1, double x2, double y2, double a, double scaleX, double scaleY)
      : dx(x2 - x1), dy(y2 - y1), bx(x2), by(y2), angle(a), sx(scaleX), sy(scaleY) {}

  // Moved by the offset, scaled and then turned about the base.
  void Point(double* x, double* y) const {
    // Scaling comes before the turn, so sx and sy act along the drawing's own axes. From (0,0) to
    // (10,0) with a quarter turn and both scales 2, the point (1,0) gives px = (1 + 10 - 10) * 2 =
    // 2 and py = 0, and ends at (10,2).
    double px = (*x + dx - bx) * sx, py = (*y + dy - by) * sy;
    double c = std::cos(angle), s = std::sin(angle);
    *x = bx + px * c - py * s;
    *y = by + px * s + py * c;
  }
  // Decides whether a circle stays a circle. Scales of 1 and 1.0005 count as equal, and the
  // circle's radius then takes sx alone.
  bool Uniform() const { return std::fabs(sx - sy) <= 0.001; }
};

// The ellipse through the converted ends of both axes of an ellipse (centre
// v[0], v[1], axis vector v[2], v[3], eccentricity e at ecc).
void ConvertAxes(const Transform& t, const double* in, double* out, int ecc) {
  // Works from the four axis ends because unequal scales can make the shorter axis the longer one.
  // With axis vector (5,0) and e = 0.6 the half axes are 5 and 4; scales 1 and 2 without a turn
  // make them 5 and 8, so the result has axis vector (0,8) and e = sqrt(1 - (10/16)^2), about
  // 0.78.
  double cx = in[0], cy = in[1], vx = in[2], vy = in[3], e = in[ecc];
  double major = std::hypot(vx, vy);
  double minor = major * std::sqrt(std::fmax(0.0, 1.0 - e * e));
  // The second half axis is the first turned by a quarter and shortened to the minor length. A
  // zero axis vector gives zero here instead of a division by zero.
  double ux = major > 0 ? -vy / major * minor : 0.0, uy = major > 0 ? vx / major * minor : 0.0;
  double a[4] = {cx + vx, cy + vy, cx - vx, cy - vy};
  double b[4] = {cx + ux, cy + uy, cx - ux, cy - uy};
  t.Point(&a[0], &a[1]);
  t.Point(&a[2], &a[3]);
  t.Point(&b[0], &b[1]);
  t.Point(&b[2], &b[3]);
  double la = std::hypot(a[2] - a[0], a[3] - a[1]), lb = std::hypot(b[2] - b[0], b[3] - b[1]);
  // The longer converted diameter gives both the centre, as its midpoint, and the new axis vector,
  // as half its length. Equal diameters keep the first one.
  const double* big = la >= lb ? a : b;
  double longer = std::fmax(la, lb), shorter = std::fmin(la, lb);
  out[0] = (big[0] + big[2]) / 2;
  out[1] = (big[1] + big[3]) / 2;
  out[2] = (big[0] - big[2]) / 2;
  out[3] = (big[1] - big[3]) / 2;
  out[ecc] = longer > 0 ? std::sqrt(std::fmax(0.0, 1.0 - (shorter / longer) * (shorter / longer))) : 0.0;
}

// One walked element moved, scaled and turned (no mirror); the kind of the
// result, 0 for a kind that does not convert.
char ConvertElement(char kind, const double* in, const Transform& t, double* out) {
  // Values that a case below does not rewrite reach the result unchanged, such as an arc's sweep
  // or the last values of a text.
  std::memcpy(out, in, sizeof(double) * CAD_COPY_ELEMENT_VALUES);
  switch (kind) {
    case 2:
    case 3:
    case 8:
    case 15:
      t.Point(&out[0], &out[1]);
      t.Point(&out[2], &out[3]);
      return kind;
    case 9:
    case 12:
    case 13:
    case 14: t.Point(&out[0], &out[1]); return kind;
    case 4:
    case 5: {
      t.Point(&out[0], &out[1]);
      double r = in[2];
      if (kind == 5) {
        out[3] = Wrap(in[3] + t.angle);
        out[4] = Wrap(in[4] + t.angle);
      }
      // Equal scales keep the circle or arc. Unequal ones turn kind 4 into the ellipse kind 10 and
      // kind 5 into the ellipse arc kind 11, whose values lie in other places, so the caller must
      // go on with the returned kind.
      if (t.Uniform()) {
        out[2] = r * t.sx;
        return kind;
      }
      double major = r * std::fmax(t.sx, t.sy), minor = r * std::fmin(t.sx, t.sy);
      // The long axis follows the larger scale and then turns with the element. A radius of 2 with
      // scales 1 and 3 gives half axes 6 and 2, the long one at the angle plus a quarter turn, and
      // e = sqrt(1 - 1/9), about 0.94.
      double axis = t.angle + (t.sx <= t.sy ? kHalfPi : 0.0);
      double e = major != 0 ? std::sqrt(std::fmax(0.0, 1.0 - (minor / major) * (minor / major))) : 0.0;
      double cx = out[0], cy = out[1];
      out[2] = major * std::cos(axis);
      out[3] = major * std::sin(axis);
      if (kind == 4) {
        out[4] = e;
        return 10;
      }
      // Start and sweep are read from the input again, since out[3] now holds part of the axis
      // vector. The ellipse arc wants the start at 4, the sweep at 5 and the eccentricity at 6.
      double start = Wrap(in[3] + t.angle), sweep = in[5];
      out[0] = cx;
      out[1] = cy;
      out[4] = start;
      out[5] = sweep;
      out[6] = e;
      return 11;
    }
    case 7:
      t.Point(&out[0], &out[1]);
      // A text moves and turns but is not resized: the scales affect only where its point lands.
      out[2] = Wrap(in[2] + t.angle);
      return kind;
    case 10:
    case 11: {
      // The eccentricity sits at index 4 for a full ellipse and at 6 for an ellipse arc, which
      // keeps its start and sweep before it.
      int ecc = kind == 10 ? 4 : 6;
      if (t.Uniform()) {
        // The axis vector is a direction, not a point, so its end is converted as a point and the
        // converted centre taken off again. That cancels the offset and leaves the turn and scale;
        // the eccentricity stays as copied.
        double ex = in[0] + in[2], ey = in[1] + in[3];
        t.Point(&out[0], &out[1]);
        t.Point(&ex, &ey);
        out[2] = ex - out[0];
        out[3] = ey - out[1];
      } else {
        ConvertAxes(t, in, out, ecc);
      }
      if (kind == 11) out[4] = Wrap(in[4] + t.angle);
      return kind;
    }
    default: return 0;
  }
}

// Draws converted elements into the current prim in the order walked: a
// dimension line waits for its text, a spline for its end.
class Replay {
 public:
  // Expects the current prim to be the one that receives the drawing. Kind 0, which ConvertElement
  // gives for a kind it does not know, draws nothing, so that element is left out of the result.
  void Element(char k, const double* v, const char* text) {
    CAD_FileData& f = *CurFile;
    switch (k) {
      case 2:
        pending_ = false;
        f.DrawLine(v[0], v[1], v[2], v[3]);
        break;
      case 3:
        pending_ = false;
        f.DrawWLine(v[0], v[1], v[2], v[3]);
        break;
      case 4:
        pending_ = false;
        if (v[2] > kSmallest) f.DrawCircle(v[0], v[1], v[2]);
        break;
      case 5:
        pending_ = false;
        if (v[2] > kSmallest) f.DrawArc(v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
      case 7: {
        const char* shown = text && text[0] ? text : nullptr;
        // A text straight after a dimension line is drawn together with it as one dimension;
        // without a waiting line it is plain text. An empty dimension text is passed as null, an
        // empty plain text as an empty string.
        if (pending_)
          f.DrawSunpoText(dim_[0], dim_[1], dim_[2], dim_[3], v[0], v[1], shown, v[2], static_cast<uint16_t>(v[5]));
        else
          f.DrawText(v[0], v[1], v[2], text ? text : "", static_cast<uint16_t>(v[5]));
        pending_ = false;
        break;
      }
      case 8:
        // Nothing is drawn yet: the four values are kept for the text that follows. A line,
        // circle, arc or point coming first drops them.
        pending_ = true;
        std::memcpy(dim_, v, sizeof dim_);
        break;
      case 9:
        pending_ = false;
        f.DrawPoint(v[0], v[1]);
        break;
      case 10: f.DrawEllipse(v[0], v[1], v[2], v[3], v[4]); break;
      case 11: f.DrawEllipseArc(v[0], v[1], v[2], v[3], v[4], v[5], v[6]); break;
      // A spline arrives as kind 13 for its first point, 14 for those between and 12 for the last,
      // which draws it and empties the arrays.
      case 13:
        xs_.assign(1, v[0]);
        ys_.assign(1, v[1]);
        break;
      case 14: Take(v[0], v[1]); break;
      case 12:
        Take(v[0], v[1]);
        // Close points may have been left out, so the count decides: three or more make a spline,
        // two a straight line, and a single one draws nothing.
        if (xs_.size() >= 3) {
          f.DrawSpline(static_cast<int>(xs_.size()), xs_.data(), ys_.data());
        } else if (xs_.size() == 2) {
          f.DrawMove(xs_[0], ys_[0]);
          f.DrawLineTo(xs_[1], ys_[1]);
        }
        xs_.clear();
        ys_.clear();
        break;
      case 15: f.DrawRay(v[0], v[1], v[2], v[3]); break;
      default: break;
    }
  }

 private:
  // A spline point joins when it is apart from the last one taken; the
  // arrays grow with the spline.
  void Take(double x, double y) {
    // Both coordinates must be within the limit for a point to be left out. After (0,0), the point
    // (0.0005,0) is skipped but (0.0005,5) is taken.
    if (!xs_.empty() && std::fabs(x - xs_.back()) <= kSmallest && std::fabs(y - ys_.back()) <= kSmallest) return;
    xs_.push_back(x);
    ys_.push_back(y);
  }
  bool pending_ = false;
  double dim_[4] = {0, 0, 0, 0};
  std::vector<double> xs_, ys_;
};

// The prims of an object's chain as they stand now.
std::vector<LONG> ObjectPrims(LONG object) {
  // The list is complete before the caller changes anything, so prims added while copying or
  // moving are not visited. An object whose walk cannot start gives an empty list.
  std::vector<LONG> prims;
  if (CurFile->StartObjectPrim(object) != 0) return prims;
  for (LONG k = CurFile->GetObjectPrim(); k >= 0; k = CurFile->GetObjectPrim()) prims.push_back(k);
  return prims;
}

// Looks the type up in the copy buffer, not in the current project, so it suits only records read
// from the buffer. A type that cannot be read counts as an ordinary one.
bool IsGroupSystemObject(const CAD_ObjectRec& o) {
  CAD_ObjectTypeRec t;
  if (CopyBuffer.GetObjectType(o.Type, &t) != 0) return false;
  return std::strncmp(t.Name, CLI_GroupSystemTypeName, sizeof t.Name) == 0;
}

// The metafile picture of what Copy put into the buffer, on the clipboard.
void PutPictureOnClipboard() {
  double cx, cy, x1, y1, x2, y2;
  if (CopyBuffer.GetCenterRect(&cx, &cy, &x1, &y1, &x2, &y2) != 0) return;
  // A twentieth of the width goes on all four sides, the top and bottom included: a picture 200
  // wide and 50 high grows by 10 each way, to 220 by 70.
  double margin = std::fabs(x2 - x1) / 20;
  x1 -= margin;
  y1 -= margin;
  x2 += margin;
  y2 += margin;
  int dpiX = 96, dpiY = 96;
  // An information context is enough to ask for the screen's resolution; 96 stands if none can be
  // had.
  if (HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr)) {
    dpiX = GetDeviceCaps(ic, LOGPIXELSX);
    dpiY = GetDeviceCaps(ic, LOGPIXELSY);
    DeleteDC(ic);
  }
  CAD_WindowData* w = CurWindow;
  w->SetWorkLayer(w->GetDrawLayerIdx());
  HDC dc = CreateMetaFileA(nullptr);
  if (!dc) return;
  C_GDI meta;
  meta.DC(dc);
  C_GDI* screen = CurGdi;
  // From here the window draws into the metafile instead of the screen. Each path below must pass
  // the SetCurGdi(screen) call further down, so no return may be put in between.
  FileWindowList.SetCurGdi(&meta);
  w->StartMetaFile();
  w->SetMetaFileYDown(0);
  int l, t, r, b;
  w->WorldToScreen(x1, y2, &l, &t, 1);
  w->WorldToScreen(x2, y1, &r, &b, 1);
  // The window extent and origin are recorded in the metafile itself, so that a program playing it
  // can fit the picture to its own area.
  SetWindowExtEx(dc, r - l, b - t, nullptr);
  SetWindowOrgEx(dc, l, t, nullptr);
  w->PaintPending3();
  w->PaintPending2();
  w->PaintPending1();
  w->SelectBrush(8, 0, 0);
  w->SelectLinePen(1, 8, 0, 0, 1);
  w->ResetPolyBuffer();
  w->PolyMoveTo(x1, y1);
  w->PolyLineTo(x2, y1);
  w->PolyLineTo(x2, y2);
  w->PolyLineTo(x1, y2);
  w->PolyLineTo(x1, y1);
  w->FlushPolyBuffer();
  w->EndMetaFile();
  // The wrapper lets go of the DC first, because CloseMetaFile ends it and the handle is not valid
  // afterwards.
  meta.DC(nullptr);
  HMETAFILE mf = CloseMetaFile(dc);
  FileWindowList.SetCurGdi(screen);
  if (!mf) return;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
  METAFILEPICT* pict = block ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr;
  if (!pict) {
    DeleteMetaFile(mf);
    return;
  }
  pict->mm = MM_ISOTROPIC;
  pict->xExt = static_cast<LONG>((r - l) / 25.4 * dpiX);
  // The converted top and bottom may come in either order; the absolute value keeps the height
  // positive.
  pict->yExt = static_cast<LONG>(std::abs(b - t) / 25.4 * dpiY);
  pict->hMF = mf;
  GlobalUnlock(block);
  // Until the clipboard has taken the block, both the metafile and the memory belong to this
  // function and are freed on failure. After SetClipboardData they are the clipboard's and must
  // not be freed here.
  if (!OpenClipboard(nullptr)) {
    DeleteMetaFile(mf);
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  SetClipboardData(CF_METAFILEPICT, block);
  CloseClipboard();
}

}  // namespace

// ----- Filling -------------------------------------------------------------------

int CLI_Copy() {
  if (!CurFile || !CurWindow) return -1;
  int result = static_cast<int>(CurFile->Copy());
  // With nothing selected the clipboard keeps what the user put there.
  if (result == 0) PutPictureOnClipboard();
  return result;
}

// Fills the copy buffer like CLI_Copy but leaves the clipboard alone, and needs no current window.
int CLI_Copy2() { return CurFile ? static_cast<int>(CurFile->Copy()) : -1; }
// This and the three calls below only report whether there is a current project; they prepare and
// release nothing.
int CLI_InitCopyObject() { return CurFile ? 0 : -1; }
int CLI_TermCopyObject() { return CurFile ? 0 : -1; }
int CLI_InitPasteObject() { return CurFile ? 0 : -1; }
int CLI_TermPasteObject() { return CurFile ? 0 : -1; }

// ----- Reading -------------------------------------------------------------------

LONG CLI_CountCopyObject() {
  if (!CurFile) return 0;
  LONG n = CopyBuffer.CountObject();
  return n > 0 ? n : 0;
}
// Unlike the object count above, this passes the buffer's answer on without raising negative
// values to 0.
LONG CLI_CountCopyPrim() { return CurFile ? CopyBuffer.CountPrim() : 0; }
int CLI_StartCopyObject() { return CurFile ? static_cast<int>(CopyBuffer.StartObject()) : -1; }
LONG CLI_GetCopyObject() { return CurFile ? CopyBuffer.NextObject() : -1; }
int CLI_StartCopyObjectPrim(LONG object) { return CurFile ? static_cast<int>(CopyBuffer.StartObjectPrim(object)) : -1; }
LONG CLI_GetCopyObjectPrim() { return CurFile ? CopyBuffer.NextObjectPrim() : 0; }
int CLI_StartCopyPrim() { return CurFile ? static_cast<int>(CopyBuffer.StartPrim()) : -1; }
LONG CLI_GetCopyPrim() { return CurFile ? CopyBuffer.NextPrim() : -1; }
int CLI_StartCopyPrimData(LONG prim) { return CurFile ? static_cast<int>(CopyBuffer.StartPrimData(prim)) : -1; }
// Gives the kind of the next element, 0 at the end of the walk. The out array needs room for
// CAD_COPY_ELEMENT_VALUES doubles; it may be null when only the kind matters, and it is left
// untouched at the end.
char CLI_GetCopyPrimData(double* out) {
  if (!CurFile) return 0;
  double values[CAD_COPY_ELEMENT_VALUES];
  char kind = static_cast<char>(CopyBuffer.NextPrimData(values));
  if (kind && out) std::memcpy(out, values, sizeof values);
  // The text goes to the current project's text buffer, where CLI_GetCopyPrimText reads it. Fetch
  // it before the next text element replaces it.
  if (kind == 7) std::strcpy(CurFile->GetPrimText(), CopyBuffer.GetPrimText());
  return kind;
}
char* CLI_GetCopyPrimText() { return CurFile ? CurFile->GetPrimText() : nullptr; }
LONG CLI_StartCopyGroup() { return CurFile ? CopyBuffer.StartGroup() : 0; }
LONG CLI_GetCopyGroup() { return CurFile ? CopyBuffer.NextGroup() : -1; }
int CLI_StartCopyGroupObject(LONG group) { return CurFile ? static_cast<int>(CopyBuffer.StartGroupObject(group)) : 0; }
// Steps over the group's system object and over records that cannot be read, so callers see just
// the ordinary members; CLI_GetCopyGroupSystemObject finds the one skipped here.
LONG CLI_GetCopyGroupObject() {
  if (!CurFile) return -1;
  for (LONG i = CopyBuffer.NextGroupObject(); i >= 0; i = CopyBuffer.NextGroupObject()) {
    CAD_ObjectRec o;
    if (CopyBuffer.GetObject(&o, i) == 0 && !IsGroupSystemObject(o)) return i;
  }
  return -1;
}
int CLI_StartCopyGroupPrim(LONG group) { return CurFile ? static_cast<int>(CopyBuffer.StartGroupPrim(group)) : 0; }
LONG CLI_GetCopyGroupPrim() { return CurFile ? CopyBuffer.NextGroupPrim() : -1; }

LONG CLI_GetCopyGroupSystemObject(LONG group) {
  if (!CurFile) return -1;
  // Searches the whole buffer from index 1 and does not use the group walk, so it can be called in
  // the middle of one. The first match wins.
  for (LONG i = 1; i <= CopyBuffer.CountObject(); ++i) {
    CAD_ObjectRec o;
    if (CopyBuffer.GetObject(&o, i) == 0 && o.GroupId == group && IsGroupSystemObject(o)) return i;
  }
  return -1;
}

LONG CLI_GetCopyObjectIdx(LONG i) {
  if (!CurFile || i < 1 || i > CopyBuffer.CountObject()) return -1;
  return CopyBuffer.GetObjectIndex(i);
}

// The rectangle calls and CLI_CopyFileId read the buffer alone and work without a current project.
int CLI_GetCopyCenterRect(double* cx, double* cy, double* x1, double* y1, double* x2, double* y2) {
  return static_cast<int>(CopyBuffer.GetCenterRect(cx, cy, x1, y1, x2, y2));
}
int CLI_GetCopyObjectCenterRect(LONG object, double* cx, double* cy, double* x1, double* y1, double* x2, double* y2) {
  return static_cast<int>(CopyBuffer.GetObjectCenterRect(object, cx, cy, x1, y1, x2, y2));
}
LONG CLI_CopyFileId() { return CopyBuffer.GetFileId(); }

LONG CLI_PasteGroup(LONG bufferGroupId) { return CurFile ? CurFile->PasteGroup(bufferGroupId) : -1; }

// ----- Copy and move -------------------------------------------------------------

LONG CLI_CopyMovePrim(int mode, LONG prim, double x1, double y1, double x2, double y2, double angle, double sx,
                      double sy) {
  if (!CurFile || (mode != kCopy && mode != kMove)) return -1;
  const Transform t(x1, y1, x2, y2, angle, sx, sy);
  // Both modes yield a prim to draw into, and its number may differ from the given one, so callers
  // must go on with the returned number. A negative answer is passed on as the failure.
  LONG made = mode == kCopy ? CurFile->CopyPrim(prim, 5) : CurFile->ModifyPrim(prim, 4);
  if (made < 0) return made;
  CurFile->SetCurPrim(made);
  // If the source cannot be walked, the new prim is still returned, with nothing drawn into it
  // here.
  if (CurFile->StartPrimData(prim) != 0) return made;
  // The walk reads the given prim; the Draw calls add to the new one.
  std::vector<std::pair<char, std::vector<double>>> elements;
  // Has one entry for each element, empty for those that are not texts, so the same index serves
  // both lists. The strings are own copies and do not depend on CurFile's text buffer during
  // drawing.
  std::vector<std::string> texts;
  double values[CAD_COPY_ELEMENT_VALUES + 3];
  for (char kind = CurFile->GetPrimData(values); kind != 0; kind = CurFile->GetPrimData(values)) {
    const char* text = kind == 7 ? CurFile->GetPrimSunpoText() : nullptr;
    texts.emplace_back(text ? text : "");
    elements.emplace_back(kind, std::vector<double>(values, values + CAD_COPY_ELEMENT_VALUES));
  }
  Replay replay;
  for (size_t i = 0; i < elements.size(); ++i) {
    double out[CAD_COPY_ELEMENT_VALUES];
    char k = ConvertElement(elements[i].first, elements[i].second.data(), t, out);
    replay.Element(k, out, elements[i].first == 7 ? texts[i].c_str() : nullptr);
  }
  return made;
}

LONG CLI_CopyPrim(LONG prim, double x1, double y1, double x2, double y2, double angle, double sx, double sy) {
  if (!CurFile) return -1;
  // Current object 0 is set for a prim handled on its own; CLI_CopyObject calls CLI_CopyMovePrim
  // directly because it needs its copy to stay the current object.
  CurFile->SetCurObject(0);
  return CLI_CopyMovePrim(kCopy, prim, x1, y1, x2, y2, angle, sx, sy);
}

LONG CLI_MovePrim(LONG prim, double x1, double y1, double x2, double y2, double angle, double sx, double sy) {
  if (!CurFile) return -1;
  CurFile->SetCurObject(0);
  return CLI_CopyMovePrim(kMove, prim, x1, y1, x2, y2, angle, sx, sy);
}

LONG CLI_CopyObject(LONG object, double x1, double y1, double x2, double y2, double angle, double sx, double sy) {
  if (!CurFile) return -1;
  LONG copy = CurFile->CopyObject(object);
  // If the copy cannot be made current its number is still returned, without prims. A single prim
  // that fails later does not stop the others or change the answer.
  if (copy < 0 || CurFile->SetCurObject(copy) != 0) return copy;
  for (LONG prim : ObjectPrims(object)) {
    // Set again for each prim, so that every new one is made with the copy as current object.
    CurFile->SetCurObject(copy);
    CLI_CopyMovePrim(kCopy, prim, x1, y1, x2, y2, angle, sx, sy);
  }
  CurFile->SetCurObject(copy);
  return copy;
}

int CLI_MoveObject(LONG object, double x1, double y1, double x2, double y2, double angle, double sx, double sy) {
  // Answers 0 when there is no project or the object's prims cannot be walked, otherwise 1,
  // whatever became of the single prims. ObjectPrims starts the walk afresh.
  if (!CurFile || CurFile->StartObjectPrim(object) != 0) return 0;
  for (LONG prim : ObjectPrims(object)) {
    CurFile->SetCurObject(object);
    CLI_CopyMovePrim(kMove, prim, x1, y1, x2, y2, angle, sx, sy);
  }
  return 1;
}

LONG CLI_CopyGroup(LONG group, double x1, double y1, double x2, double y2, double angle, double sx, double sy) {
  if (!CurFile) return -1;
  LONG made = CurFile->CopyGroup(group);
  if (made <= 0) return -1;
  // The members present now: the copies appended below are not visited.
  std::vector<LONG> objects, prims;
  CurFile->StartGroupObject(group);
  for (LONG i = CurFile->GetGroupObject(); i >= 0; i = CurFile->GetGroupObject()) objects.push_back(i);
  CurFile->StartGroupPrim(group);
  for (LONG k = CurFile->GetGroupPrim(); k >= 0; k = CurFile->GetGroupPrim()) prims.push_back(k);
  for (LONG object : objects) {
    CurFile->SetCurObject(object);
    LONG copy = CLI_CopyObject(object, x1, y1, x2, y2, angle, sx, sy);
    // SetGroupObject works on the current object, so the copy joins the new group only once it has
    // been made current.
    if (copy >= 0 && CurFile->SetCurObject(copy) == 0) CurFile->SetGroupObject(made);
  }
  for (LONG prim : prims) {
    CurFile->SetCurObject(0);
    LONG copy = CLI_CopyMovePrim(kCopy, prim, x1, y1, x2, y2, angle, sx, sy);
    if (copy >= 0 && CurFile->SetCurPrim(copy) == 0) CurFile->SetGroupPrim(made);
  }
  return made;
}

int CLI_MoveGroup(LONG group, double x1, double y1, double x2, double y2, double angle, double sx, double sy) {
  if (!CurFile) return 0;
  std::vector<LONG> objects, prims;
  CurFile->StartGroupObject(group);
  for (LONG i = CurFile->GetGroupObject(); i >= 0; i = CurFile->GetGroupObject()) objects.push_back(i);
  CurFile->StartGroupPrim(group);
  for (LONG k = CurFile->GetGroupPrim(); k >= 0; k = CurFile->GetGroupPrim()) prims.push_back(k);
  for (LONG object : objects) {
    CurFile->SetCurObject(object);
    // A linked object is moved by its origin and angle instead of by redrawing prims, and the
    // scales are not passed on to it.
    if (CurFile->IsLinkObject() > 0) {
      double d[2] = {x2 - x1, y2 - y1}, c[2] = {x2, y2};
      CLI_MoveLinkObject(object, d, c, angle);
    } else {
      CLI_MoveObject(object, x1, y1, x2, y2, angle, sx, sy);
      CurFile->SetCurObject(object);
      CurFile->SetGroupObject(group);
    }
  }
  for (LONG prim : prims) {
    CurFile->SetCurObject(0);
    LONG moved = CLI_CopyMovePrim(kMove, prim, x1, y1, x2, y2, angle, sx, sy);
    // The moved prim may have a new number, so it is entered into the group again; objects are
    // re-entered above in the same way.
    if (moved >= 0 && CurFile->SetCurPrim(moved) == 0) CurFile->SetGroupPrim(group);
  }
  return 1;
}

int CLI_MoveLinkObject(LONG object, double* offset, double* centre, double angle) {
  if (!CurFile || !offset || !centre) return -1;
  if (CurFile->SetCurObject(object) != 0 || CurFile->IsLinkObject() != 1) return -1;
  double x, y, a;
  if (CurFile->GetObjectOrigin(&x, &y, &a) != 0) return -1;
  double turned = GEO_SumAngle(a, angle);
  // Turning about the centre less the offset and then adding the offset equals moving first and
  // turning about the centre, as Transform does. With offset and centre (10,0) and a quarter turn,
  // the origin (1,0) turns about (0,0) to (0,1) and ends at (10,1).
  GEO_RotPntInPlace(centre[0] - offset[0], centre[1] - offset[1], angle, &x, &y);
  x += offset[0];
  y += offset[1];
  return CurFile->MoveLinkObject(object, x, y, turned) >= 0 ? 0 : -1;
}

// ----- Mirror buttons ------------------------------------------------------------

int CLI_XMirror() { return API_IsButtonChecked(1331); }
int CLI_YMirror() { return API_IsButtonChecked(1332); }
