// Point records of prims mapped into the drawing layer of the current window
// and assembled into drawing elements.
#include "core/database/primelements.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/classlib/numtext.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_relations.h"
#include "core/geometry/sge_split.h"
#include "core/geometry/sge_types.h"

namespace {

constexpr double kWrapAbove = 6.283195307;

struct Values {
  double x = 0.0, y = 0.0;
};

void MapPoint(const CAD_PrimTransform& t, double& x, double& y) {
  if (t.Linked) {
    x = x - t.BaseX + t.PlaceX;
    y = y - t.BaseY + t.PlaceY;
    if (std::fabs(t.LinkAngle) > 1e-5) {
      double rx = x, ry = y;
      SGE_PosRotPnt_02(t.PlaceX, t.PlaceY, x, y, t.LinkAngle, &rx, &ry);
      x = rx;
      y = ry;
    }
  }
  x = x * t.Ratio + t.OffsetX;
  y = y * t.Ratio + t.OffsetY;
  if (t.Rotation) GEO_RotPntInPlace(0.0, 0.0, t.DrawAngle, &x, &y);
}

double MapAngle(const CAD_PrimTransform& t, double a) {
  // A link turns angles as it turns points, in either direction.
  if (t.Linked && std::fabs(t.LinkAngle) > 1e-10) {
    a += t.LinkAngle;
    if (a > kWrapAbove) {
      a -= SGE_TWO_PI;
    } else if (a < 0.0) {
      a += SGE_TWO_PI;
      if (a >= SGE_TWO_PI) a = 0.0;
    }
  }
  if (t.Rotation) GEO_AddAngle(t.DrawAngle, &a);
  return a;
}

void MapValues(const CAD_PrimTransform& t, uint32_t code, double& x, double& y) {
  if (code & LENGTH1_DATA) x *= t.Ratio;
  if (code & LENGTH2_DATA) y *= t.Ratio;
  if (code & ANGLE1_DATA) x = MapAngle(t, x);
  if (code & ANGLE2_DATA) y = MapAngle(t, y);
}

// The figure of a length where it is plain, with its thousands separators:
// the length times the power of ten, away from a half by more than that
// product's own rounding error, rounds as the fixed-point text rounds it
// (as SGE_RoundOff1_02 takes it), and the whole number it rounds to has the
// text's digits. Ties, zero and large or odd values go through the text.
bool PlainFigure(double length, int decimals, bool trim, char* out) {
  static const double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (decimals < 0 || decimals > 9 || !(length > 0)) return false;
  const double s = length * kPowers[decimals];
  if (!(s < 4503599627370496.0)) return false;  // 2^52: whole numbers stay exact
  const double whole = std::floor(s), part = s - whole;
  if (std::fabs(part - 0.5) <= s * 4.5e-16) return false;
  const uint64_t q = static_cast<uint64_t>(whole) + (part < 0.5 ? 0 : 1);
  if (q == 0) return false;
  // Split by a constant divisor: a division by one read from the table
  // costs more than the rest of the figure.
  uint64_t w = q, f = 0;
  switch (decimals) {
    case 0: break;
    case 1: w = q / 10, f = q % 10; break;
    case 2: w = q / 100, f = q % 100; break;
    case 3: w = q / 1000, f = q % 1000; break;
    case 4: w = q / 10000, f = q % 10000; break;
    case 5: w = q / 100000, f = q % 100000; break;
    case 6: w = q / 1000000, f = q % 1000000; break;
    case 7: w = q / 10000000, f = q % 10000000; break;
    case 8: w = q / 100000000, f = q % 100000000; break;
    default: w = q / 1000000000, f = q % 1000000000; break;
  }
  // Trailing zeros of the decimals dropped as the figures are made (the
  // trim of the paint form), the point with them when none is left.
  if (trim)
    while (decimals > 0 && f % 10 == 0) f /= 10, --decimals;
  // The whole part backwards with a separator before every third digit.
  char buf[32];
  char* p = buf + sizeof buf;
  for (int left = 3;; --left) {
    if (left == 0) *--p = ',', left = 3;
    *--p = static_cast<char>('0' + w % 10);
    if ((w /= 10) == 0) break;
  }
  const size_t n = size_t(buf + sizeof buf - p);
  std::memcpy(out, p, n);
  char* o = out + n;
  if (decimals > 0) {
    *o++ = '.';
    for (int i = decimals - 1; i >= 0; --i, f /= 10) o[i] = static_cast<char>('0' + f % 10);
    o += decimals;
  }
  *o = '\0';
  return true;
}

}  // namespace

void CAD_DimensionFigure(double length, int decimals, bool trim, char* text) {
  // Every dimension comes through here at every paint: a plain figure is
  // made from the digits at once.
  if (PlainFigure(length, decimals, trim, text)) return;
  {
    // Cut to the text's room as a formatted copy would cut it.
    const char* figure = scnvcf(SGE_RoundOff2_02(length, decimals));
    const size_t n = strnlen(figure, CAD_PRIM_TEXT_SIZE - 1);
    std::memcpy(text, figure, n);
    text[n] = '\0';
  }
  if (!trim || decimals <= 0 || !std::strchr(text, '.')) return;
  CAD_TrimDecimalZeros(text);
}

namespace {

// The dimension value as text: rounded to the set decimals, with thousands
// separators; the paint form may drop trailing zeros.
void DimensionText(double length, bool paint, char* text) {
  CAD_DimensionFigure(length, CustmData.GetRoundSunpo(), paint && CustmData.GetSetSunpoRound(), text);
}

}  // namespace

void CAD_TrimDecimalZeros(char* text) {
  if (!text) return;
  size_t n = std::strlen(text);
  while (n > 1 && text[n - 1] == '0') text[--n] = '\0';
  if (n > 1 && text[n - 1] == '.') text[--n] = '\0';
}

char CAD_DecodePointRec(CAD_DecoderState& st, bool paint, CAD_PrimTransform* t, const CAD_PointRec* rec, LONG* cursor,
                        CAD_DrawElement* el, char* text, int* splineCount, double* splineX, double* splineY,
                        int splineCap, char** sunpoText) {
  if (paint) {
    if (const char kind = CAD_DecodePlainPaintPoint(st, *t, *rec, *el)) {
      if (cursor) *cursor = t->Cursor;
      return kind;
    }
  }
  const uint32_t code = rec->Code;
  double x = 0.0, y = 0.0, sx = 0.0, sy = 0.0;
  if (!(code & STRING_DATA)) {
    sx = x = rec->X;
    sy = y = rec->Y;
  }
  if (code & POINT_DATA) MapPoint(*t, x, y);
  char kind = 0;
  double* e = el->E;
  auto storeSpline = [&](bool restart) {
    if (!splineCount) return;
    int at = restart ? 0 : *splineCount;
    if (at < 0 || at >= splineCap) return;  // the caller's arrays are full
    if (splineX) splineX[at] = x;
    if (splineY) splineY[at] = y;
    *splineCount = at + 1;
  };
  if (code & POINT_MOVE) {
    t->LastX = x;
    t->LastY = y;
    if (paint) {
      e[0] = x;
      e[1] = y;
      kind = 1;
    }
  } else if (code & POINT_LINE) {
    e[0] = t->LastX, e[1] = t->LastY, e[2] = x, e[3] = y;
    t->LastX = x, t->LastY = y;
    kind = 2;
  } else if (code & RAY_START) {
    t->LastX = x, t->LastY = y;
  } else if (code & RAY_END) {
    e[0] = t->LastX, e[1] = t->LastY, e[2] = x, e[3] = y;
    t->LastX = x, t->LastY = y;
    kind = 15;
  } else if (code & POINT_POINT) {
    e[0] = x, e[1] = y;
    kind = 9;
  } else {
    MapValues(*t, code, x, y);
    if (code & POINT_WLINE) {
      e[0] = t->LastX, e[1] = t->LastY, e[2] = x, e[3] = y;
      kind = 3;
    } else if (const int role = CAD_StoreCurveRole(code, x, y, *el); role >= 0) {
      kind = char(role);
    } else if (code & SUNPO_START) {
      st.SunpoX = sx, st.SunpoY = sy;
      t->LastX = x, t->LastY = y;
    } else if (code & SUNPO_END) {
      e[0] = t->LastX, e[1] = t->LastY, e[2] = x, e[3] = y;
      t->LastX = x, t->LastY = y;
      kind = 8;
      if (text) DimensionText(std::hypot(sx - st.SunpoX, sy - st.SunpoY), paint, text);
    } else if (code & TEXT_ORIGIN) {
      e[0] = x, e[1] = y;
      st.TextLength = 0;
    } else if (code & TEXT_ROTATION) {
      e[2] = x, e[5] = y;
    } else if (code & TEXT_RECT_SIZE) {
      e[3] = x, e[4] = y;
    } else if (code & (TEXT_DATA | TEXT_END)) {
      CAD_AppendPrimText(st, *rec, text, sunpoText);
      if (code & TEXT_END) kind = 7;
    } else if (code & ELLIPSE_VECTOR) {
      e[2] = x, e[3] = y;
    } else if (code & ELLARC_ANGLE) {
      e[4] = x, e[5] = y;
    } else if (code & ELLIPSE_ECCENT) {
      e[4] = x;
      kind = 10;
    } else if (code & ELLARC_ECCENT) {
      e[6] = x;
      kind = 11;
    } else if (code & POINT_SPLINE_S) {
      storeSpline(true);
      e[0] = x, e[1] = y;
      kind = 13;
    } else if (code & POINT_SPLINE_C) {
      storeSpline(false);
      e[0] = x, e[1] = y;
      kind = 14;
    } else if (code & POINT_SPLINE_E) {
      storeSpline(false);
      e[0] = x, e[1] = y;
      kind = 12;
    }
  }
  if (kind != 0) {
    st.Dimension = (kind == 8);
    el->Kind = kind;
  }
  t->Cursor += 1;
  if (cursor) *cursor = t->Cursor;
  return kind;
}

namespace {

// A point at the centre or inside a curve: the offset shrinks it; on the
// curve, off an arc's sweep or outside, it grows.
bool Inside(int relation) { return relation == 2 || relation == 4; }

}  // namespace

void CAD_FileData::SetLayerTransform(const CAD_LayerRec* drawLayer, const CAD_LayerRec* primLayer) {
  CAD_LayerTransform& lt = m_layerTransform;
  lt.DrawScale = drawLayer->Scale;
  lt.OriginX = primLayer->OriginX;
  lt.OriginY = primLayer->OriginY;
  lt.Scale = primLayer->Scale;
  lt.Ratio = lt.Scale != 0.0 ? lt.DrawScale / lt.Scale : 1.0;
  lt.OffsetX = (lt.OriginX - drawLayer->OriginX) * lt.DrawScale;
  lt.OffsetY = (lt.OriginY - drawLayer->OriginY) * lt.DrawScale;
  lt.Rotation = 0;
  lt.Identity = std::fabs(lt.Ratio - 1.0) < 0.001 && std::fabs(lt.OffsetX) < 0.001 && std::fabs(lt.OffsetY) < 0.001;
  if (CurWindow) {
    lt.DrawAngle = CurWindow->GetDrawAngle();
    lt.Rotation = std::fabs(lt.DrawAngle) > 0.001;
  }
}

void CAD_FileData::GetPrimTransform(const CAD_PrimRec* prim, LONG* first, LONG* count, CAD_PrimTransform* t,
                                    int envelope, int withAngle, int trueData) {
  t->Linked = 0;
  LONG start, n;
  if (envelope && prim->EnvStart >= 0) {
    start = prim->EnvStart;
    n = prim->EnvCount;
  } else {
    start = prim->PointStart;
    n = prim->PointCount;
    CAD_LinkRec own, origin;
    if ((prim->Flags & PRIM_LINK) && GetLink(prim->Owner, &own) >= 0 && GetLink(own.Origin, &origin) >= 0) {
      t->Linked = 1;
      t->BaseX = origin.X;
      t->BaseY = origin.Y;
      t->PlaceX = own.X;
      t->PlaceY = own.Y;
      t->LinkAngle = own.Angle;
    }
  }
  if (!trueData) {
    t->Ratio = m_layerTransform.Ratio;
    t->OffsetX = m_layerTransform.OffsetX;
    t->OffsetY = m_layerTransform.OffsetY;
    t->Rotation = 0;
    if (withAngle) {
      t->DrawAngle = CurWindow ? CurWindow->GetDrawAngle() : 0.0;
      t->Rotation = std::fabs(t->DrawAngle) > 0.001;
    }
  } else {
    t->Ratio = 1.0;
    t->OffsetX = t->OffsetY = 0.0;
    t->Rotation = 0;
  }
  t->Cursor = start;
  t->Count = n;
  if (first) *first = start;
  if (count) *count = n;
}

char CAD_FileData::ApplyPrimTransform(CAD_PrimTransform* t, const CAD_PointRec* rec, LONG* cursor, CAD_DrawElement* el,
                                      char* text, int* splineCount, double* splineX, double* splineY,
                                      int splineCapacity) {
  return CAD_DecodePointRec(m_queryDecoder, false, t, rec, cursor, el, text, splineCount, splineX, splineY,
                            splineCapacity, &m_sunpoText);
}

char CAD_FileData::ApplyPrimTransformForPaint(CAD_PrimTransform* t, const CAD_PointRec* rec, LONG* cursor,
                                              CAD_DrawElement* el, char* text, int* splineCount, double* splineX,
                                              double* splineY, int splineCapacity) {
  return CAD_DecodePointRec(m_paintDecoder, true, t, rec, cursor, el, text, splineCount, splineX, splineY,
                            splineCapacity, &m_sunpoText);
}

void CAD_FileData::TransformPointRec(const CAD_PrimTransform* t, const CAD_PointRec* in, CAD_PointRec* out) {
  *out = *in;
  if (in->Code & STRING_DATA) return;
  double x = in->X, y = in->Y;
  if (in->Code & POINT_DATA) MapPoint(*t, x, y);
  MapValues(*t, in->Code, x, y);
  out->X = x;
  out->Y = y;
}

char CAD_FileData::OffsetElement(char kind, CAD_DrawElement* in, double d, double px, double py, CAD_DrawElement* out) {
  const double* e = in->E;
  switch (kind) {
    case 2:
    case 3:
    case 8:
    case 15: {
      int rel = SGE_RelLinPnt_02(e[0], e[1], e[2], e[3], px, py);
      if (rel <= 0) return 0;
      int side = rel == 1 ? 1 : 2;
      double q1[2], q2[2];
      double p1[2] = {e[0], e[1]}, p2[2] = {e[2], e[3]};
      if (SGE_PosLeaveLin_02(p1, p2, d, side, q1, q2) < 0) return 0;
      *out = CAD_DrawElement{};
      out->Kind = 2;
      out->E[0] = q1[0], out->E[1] = q1[1], out->E[2] = q2[0], out->E[3] = q2[1];
      return 2;
    }
    case 4:
    case 5: {
      int rel = kind == 4 ? SGE_RelPntCir_02(px, py, e[0], e[1], e[2])
                          : GEO_RelPntArcSigned(px, py, e[0], e[1], e[2], e[3], e[5], 0);
      if (rel <= 0) return 0;
      *out = *in;
      out->E[2] = Inside(rel) ? e[2] - d : e[2] + d;
      if (out->E[2] <= 1e-10) return 0;
      out->Kind = kind;
      return kind;
    }
    case 10:
    case 11: {
      int rel = kind == 10 ? SGE_RelPntElp_02(px, py, e[0], e[1], e[2], e[3], e[4], 1e-5)
                           : SGE_RelPntEArc_02(px, py, e[0], e[1], e[2], e[3], e[4], e[5], e[6], 0, 1e-5);
      if (rel <= 0) return 0;
      double ecc = kind == 10 ? e[4] : e[6];
      double a = std::hypot(e[2], e[3]);
      double b = std::fabs(ecc - 1.0) < 1e-5 ? a : a * std::sqrt(1.0 - ecc * ecc);
      double s = Inside(rel) ? -d : d;
      double v[2];
      if (SGE_PosPntPnt_02(0.0, 0.0, e[2], e[3], a + s, &v[0], &v[1]) < 0) return 0;
      if (a + s <= 1e-5) return 0;
      double ratio = (b + s) / (a + s);
      *out = *in;
      out->E[2] = v[0];
      out->E[3] = v[1];
      double ne = std::sqrt(std::fmax(0.0, 1.0 - ratio * ratio));
      if (kind == 10)
        out->E[4] = ne;
      else
        out->E[6] = ne;
      out->Kind = kind;
      return kind;
    }
    default: return 0;
  }
}
