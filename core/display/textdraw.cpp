// Texts of the drawing with real device fonts: placement of every line of a
// multi-line text, rotation, the per-byte advances that make a line exactly
// as wide as the drawing says, the box shown instead of a text too small to
// read, the flipped escapement of metafiles and some printers, the text
// ratio limits, and the variant that spreads a line over a given width.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/filelist.h"
#include "core/database/viewmapping.h"
#include "core/database/windowdata.h"
#include "core/display/damage.h"
#include "core/display/plotrun.h"
#include "core/display/outputprim.h"
#include "platform/base/sjis.h"

// The neutral font selected while the text font is made again, so that the
// font being replaced is no longer in the device when it is deleted.
C_FONT StartupFont;

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The longest line drawn: longer lines are cut on a character boundary.
constexpr size_t kLineBuffer = 32000;
constexpr int kFixedAdvances = 1024;

int g_fixedAdvances[kFixedAdvances];
// The line being drawn (one text at a time, on the user-interface thread).
char g_lineBuffer[kLineBuffer];

// Neutral font: made on first use when the shell has not set one up.
HFONT NeutralFont() {
  if (!StartupFont.Font()) StartupFont.Font("ＭＳ ゴシック", 12, 0, 0, 0);
  return StartupFont.Font();
}

// Angle brought into 0 .. 2π.
double Normalize(double a) {
  if (!std::isfinite(a)) return 0.0;
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a;
}

void Turn(double x, double y, double cx, double cy, double c, double s, double* ox, double* oy) {
  double dx = x - cx, dy = y - cy;
  *ox = cx + dx * c - dy * s;
  *oy = cy + dx * s + dy * c;
}

// The line starting at p: its length up to CR, LF or the end, stepping over
// double-byte characters; *next is where the following line starts and
// *feed is 1 when the line ended with a line feed.
size_t LineAt(const char* p, const char** next, int* feed) {
  const char* q = p;
  while (*q && *q != '\r' && *q != '\n') q = sjis::Next(q);
  size_t n = size_t(q - p);
  *feed = 0;
  if (*q == '\n') *feed = 1;
  *next = *q ? q + 1 : q;
  return n;
}

// Bytes of the line's last character: 2 for a double-byte character.
int LastCharBytes(const char* line, int n) {
  int last = 1;
  for (int i = 0; i < n;) {
    int len = (sjis::IsLead(line[i]) && i + 1 < n) ? 2 : 1;
    last = len;
    i += len;
  }
  return last;
}

void HalveCommas(const char* line, int n, int* adv) {
  for (int i = 0; i < n;) {
    if (sjis::IsLead(line[i]) && i + 1 < n) {
      i += 2;
      continue;
    }
    if (line[i] == ',') adv[i] /= 2;
    ++i;
  }
}

// floor(a * i / n) for doubles, held within int.
int FloorDiv(double a, int i, int n) {
  double v = std::floor(a * i / n);
  if (!(v > -2147483647.0)) return -2147483647;
  if (v > 2147483647.0) return 2147483647;
  return int(v);
}

// The advance array of a line: fixed for ordinary lines, a temporary buffer
// for lines of 1,024 bytes or more.
struct Advances {
  std::vector<int> big;
  int* p;
  explicit Advances(size_t n) {
    if (n < size_t(kFixedAdvances)) {
      p = g_fixedAdvances;
    } else {
      big.assign(n + 1, 0);
      p = big.data();
    }
  }
};

}  // namespace

void CAD_TextAdvances(int width, const char* line, int n, int* adv) {
  if (!line || !adv || n <= 0) return;
  int sum = 0;
  for (int i = 1; i <= n; ++i) {
    int a = FloorDiv(double(width), i, n) - sum;
    adv[i - 1] = a;
    sum += a;
  }
  HalveCommas(line, n, adv);
}

void CAD_FittedAdvances(int fillWidth, int lastWidth, int cellWidth, const char* line, int n, int* adv) {
  if (!line || !adv || n <= 0) return;
  int m = LastCharBytes(line, n);
  int body = n - m;
  int sum = 0;
  double wp = double(fillWidth) - double(lastWidth);
  for (int i = 1; i <= body; ++i) {
    int a = FloorDiv(wp, i, body) - sum;
    adv[i - 1] = a;
    sum += a;
  }
  HalveCommas(line, body, adv);
  for (int i = body; i < n; ++i) adv[i] = cellWidth / 2;
}

// ----- Text ratio limits -----

LONG CAD_WindowData::GetClampedTextRatio(double* out) {
  double u = GetWorkLayerRatio();
  double r = u;
  if (DisplaySwitches.m_textMaxRatioOn && DisplaySwitches.m_textMaxRatio < r) r = DisplaySwitches.m_textMaxRatio;
  if (DisplaySwitches.m_textMinRatioOn && DisplaySwitches.m_textMinRatio > r) r = DisplaySwitches.m_textMinRatio;
  if (out) *out = r;
  if (!DisplaySwitches.m_textMaxRatioOn && !DisplaySwitches.m_textMinRatioOn) return 0;
  return std::fabs(r - u) > 0.001 ? 1 : 0;
}

LONG CAD_WindowData::IsTextRatioClamped() {
  if (!DisplaySwitches.m_textMaxRatioOn && !DisplaySwitches.m_textMinRatioOn) return 0;
  // Printed lengths are never clamped (0.1 mm device units): converting
  // them back through the screen's ratio would misplace every line.
  if (IsPrinting()) return 0;
  double r;
  return GetClampedTextRatio(&r);
}

// ----- Text drawing -----

// Inline in the text's drawing (used only here): every text of a paint
// asks, most of them boxes that cost little more than the asking.
inline __attribute__((always_inline)) int CAD_WindowData::TextVisible(double x, double y, double extentX,
                                                                      double extentY) const {
  // The paint holds the cull rectangle; another caller works it out.
  double cull[4];
  const double* v = CAD_HeldCullRect(*this);
  if (!v) {
    paintarea::CullRect(*this, cull);
    v = cull;
  }
  const double xmin = v[0], ymin = v[1], xmax = v[2], ymax = v[3];
  return xmin < x + extentX && x - extentX < xmax && ymin < y + extentY && y - extentY < ymax;
}

namespace {

// The font the last rotation of a paint left in the device, and what it
// was made of. A paint's texts of one font and turn, with texts of other
// fonts (drawn as their boxes) between them, would otherwise have the font
// realized and turned again for every text: four selections of fonts,
// which cost more than the text's glyphs, that leave the device as it was.
// Only the user-interface thread paints.
struct TurnedFont {
  uint64_t paint = 0;  // CAD_HeldPaintSerial; 0: nothing kept
  const CAD_WindowData* window = nullptr;
  HDC dc = nullptr;
  HFONT font = nullptr;
  int32_t escapement = 0;
  uint16_t sizeMode = 0;
  double widthFactor = 0;
  LOGFONTA lf{};
  // The description realized last (pending: one was).
  CAD_WindowData::PendingFont realized{};
};
TurnedFont g_turned;

// C_FONT::Rotate's escapement of degrees.
int32_t EscapementOf(double degrees) {
  const double e = std::trunc(degrees * 10);
  return std::isfinite(e) && std::fabs(e) < 2147483647.0 ? int32_t(e) : 0;
}

bool SameDescription(const CAD_WindowData::PendingFont& a, const CAD_WindowData::PendingFont& b) {
  return std::strncmp(a.face, b.face, sizeof a.face) == 0 && a.height == b.height && a.weight == b.weight &&
         a.italic == b.italic && a.widthFactorUsed == b.widthFactorUsed &&
         std::memcmp(&a.widthFactor, &b.widthFactor, sizeof a.widthFactor) == 0;
}

}  // namespace

// Rotation of the device font for a text at angle (radians); fitted texts
// flip their degrees rather than their radians.
void CAD_WindowData::RotateTextFont(double angle, int fitted) {
  double a = AddDrawAngle(angle);
  const bool flip = IsMetaFile() || (IsPrinting() && GetPrintTextAngle());
  double degrees;
  if (fitted) {
    degrees = a * 360.0 / kTwoPi;
    if (flip) degrees = 360.0 - degrees;
  } else {
    if (flip) a = Normalize(kTwoPi - a);
    degrees = a * 360.0 / kTwoPi;
  }
  // The font and turn the last rotation of this paint left, on a screen
  // that keeps no record of its calls: the device has it selected still,
  // the font object describes it still, and the description waiting to be
  // realized (if one is) is the one realized then; realizing and turning
  // it would select the same font again.
  C_GDI* const gdi = CurGdi;
  const uint64_t paint = gdi ? CAD_HeldPaintSerial(*this) : 0;
  TurnedFont& kept = g_turned;
  const PendingFont& pending = m_pendingFont;
  if (paint && kept.paint == paint && kept.window == this && gdi->m_enabled && gdi->m_dc == kept.dc && !m_recordMode &&
      !m_metafile && !m_printing && StartupFont.Font() && Font.Font() == kept.font &&
      Font.m_escapement == kept.escapement && EscapementOf(degrees) == kept.escapement &&
      Font.m_sizeMode == kept.sizeMode && std::memcmp(&Font.m_widthFactor, &kept.widthFactor, sizeof(double)) == 0 &&
      std::memcmp(&Font.m_lf, &kept.lf, sizeof kept.lf) == 0 &&
      (!pending.pending || (kept.realized.pending && SameDescription(pending, kept.realized))) &&
      gdi->m_font == kept.font && !TekumaDeferring(kept.dc) &&
      GetCurrentObject(kept.dc, OBJ_FONT) == static_cast<HGDIOBJ>(kept.font)) {
    m_pendingFont.pending = false;
    return;
  }
  const PendingFont before = pending;
  RealizeTextFont();
  CurGdi->Font(NeutralFont());
  Font.Rotate(degrees);
  CurGdi->Font(Font.Font());
  kept = TurnedFont{};
  if (paint && gdi->m_enabled && gdi->m_dc && Font.Font()) {
    kept.paint = paint;
    kept.window = this;
    kept.dc = gdi->m_dc;
    kept.font = Font.Font();
    kept.escapement = Font.m_escapement;
    kept.sizeMode = Font.m_sizeMode;
    kept.widthFactor = Font.m_widthFactor;
    kept.lf = Font.m_lf;
    kept.realized = before;  // pending false: none was realized now
  }
}

void CAD_WindowData::UprightTextFont() {
  RealizeTextFont();
  CurGdi->Font(NeutralFont());
  Font.Rotate(0.0);
  CurGdi->Font(Font.Font());
}

namespace {

// A text box's extents from its reference point by the alignment: left and
// right of it, up and down.
struct BoxSides {
  double left, right, up, down;
};
inline __attribute__((always_inline)) BoxSides SidesOf(double extentX, double extentY, int alignment) {
  BoxSides b{0, extentX, 0, extentY};
  if (alignment & 0x2) {
    b.left = b.right = extentX / 2;
  } else if (alignment & 0x4) {
    b.left = extentX;
    b.right = 0;
  }
  if (alignment & 0x20) {
    b.up = b.down = extentY / 2;
  } else if (alignment & 0x40) {
    b.up = extentY;
    b.down = 0;
  }
  return b;
}

// DrawTextBox's upright box seen whole, where the points go straight into
// an empty buffer: drawn at once, false when not (nothing drawn).
inline __attribute__((always_inline)) bool SeenUprightBox(CAD_WindowData& w, double x, double y, const BoxSides& b) {
  // Turned by no angle, a corner's x is the centre's plus its own offset
  // and so is its y (the products with the sine are zeros, of either sign,
  // that move no device point), where the offsets are numbers (a product of
  // zero with an infinity is not): the box's two sides each way, seen
  // whole, drawn before any corner is turned.
  const double dl = (x - b.left) - x, dr = (x + b.right) - x, dt = (y + b.up) - y, db = (y - b.down) - y;
  return std::isfinite(dl + dr + dt + db) && CAD_PlotSeenBox(w, x + dl, y + dt, x + dr, y + db);
}

}  // namespace

void CAD_WindowData::DrawTextBox(double x, double y, double angle, double extentX, double extentY, int alignment) {
  const BoxSides sides = SidesOf(extentX, extentY, alignment);
  const double left = sides.left, right = sides.right, up = sides.up, down = sides.down;
  // While the style is drawn the five points go straight into the buffer,
  // as PolyMoveTo and PolyLineTo would put them there (the move plots what
  // the buffer held first); a box comes with every text too small to draw.
  const bool plotted = CAD_Plottable(this);
  if (plotted && CAD_PolyBuffer.Count > 0) {
    PlotPolyBuffer();
    CAD_PolyBuffer.Count = 0;
  }
  if (plotted && angle == 0.0 && SeenUprightBox(*this, x, y, sides)) return;
  const double cx[5] = {x - left, x + right, x + right, x - left, x - left};
  const double cy[5] = {y + up, y + up, y - down, y - down, y + up};
  // An upright box (most texts) takes the exact factors of angle 0 without
  // asking for them.
  const double c = angle == 0.0 ? 1.0 : std::cos(angle), s = angle == 0.0 ? 0.0 : std::sin(angle);
  if (plotted) {
    double px[5], py[5];
    for (int i = 0; i < 5; ++i) Turn(cx[i], cy[i], x, y, c, s, &px[i], &py[i]);
    // A box seen whole in a paint goes to the device at once.
    if (CAD_PlotSeenRun(*this, px, py, 5)) return;
    for (int i = 0; i < 5; ++i) CAD_StorePolyPoint(i == 0 ? CAD_POLY_START : CAD_POLY_LINE, px[i], py[i]);
  } else {
    for (int i = 0; i < 5; ++i) {
      double px, py;
      Turn(cx[i], cy[i], x, y, c, s, &px, &py);
      if (i == 0)
        PolyMoveTo(px, py);
      else
        PolyLineTo(px, py);
    }
  }
  FlushPolyBuffer();
}

void CAD_WindowData::DrawTextLines(double x, double y, double angle, double extentY, const char* text, int alignment,
                                   double scaleDivisor, double fillWidth, int fitted, int clamped) {
  const CAD_FontStruct& font = m_font;
  const double scale = GetWorkLayerScale();
  const bool real = font.SizeType == 1;
  const double div = real ? scaleDivisor : 1.0;
  const double u = GetWorkLayerRatio();

  unsigned style = 16;  // top of the characters at the reference point
  if (alignment & 0x2)
    style |= 2;
  else if (alignment & 0x4)
    style |= 4;
  else
    style |= 1;
  CurGdi->TextStyle(style);
  RotateTextFont(angle, fitted);

  double shift = 0;
  if (alignment & 0x20)
    shift = extentY / 2;
  else if (alignment & 0x40)
    shift = extentY;

  const double c = std::cos(angle), s = std::sin(angle);
  auto toDevice = [&](double len) { return int(clamped ? TextLengthToDevice(len) : LengthToDevice(len)); };

  int feeds = 0;
  const char* p = text;
  while (*p) {
    const char* next;
    int feed;
    size_t n = LineAt(p, &next, &feed);
    // An over-long line is cut on a character boundary (its first bytes
    // hold no line end, so the cut stays within the line).
    if (n > kLineBuffer - 1) n = sjis::CutLength(p, kLineBuffer - 1);
    if (n > 0) {
      double offset = feeds * font.LineSpace * scale / div;
      if (clamped && !fitted && u > 0) {
        double dev = real ? double(TextLengthToDevice(offset * scale)) : double(TextPaperLengthToDevice(offset));
        offset = dev / u;
      }
      double bx, by;
      Turn(x, y + shift - offset, x, y, c, s, &bx, &by);
      int sx = 0, sy = 0;
      WorldToScreen(bx, by, &sx, &sy, 1);
      if (!CAD_InDeviceRange(sx, sy)) return;

      std::memcpy(g_lineBuffer, p, n);
      g_lineBuffer[n] = '\0';
      const int ni = int(n);
      Advances adv(n);
      if (!fitted) {
        CAD_TextAdvances(toDevice(ni * font.Width * scale / div), g_lineBuffer, ni, adv.p);
      } else {
        const int m = LastCharBytes(g_lineBuffer, ni);
        CAD_FittedAdvances(toDevice(fillWidth / div), toDevice(m * font.Width * scale / div),
                           toDevice(font.Width * scale / div), g_lineBuffer, ni, adv.p);
      }
      CurGdi->TextOutA(sx, sy, g_lineBuffer, ni, adv.p);
    }
    feeds += feed;
    p = next;
  }
}

// What both text forms do first: a record in record mode, nothing outside
// the view or without a device, only the output flag for a suppressed
// style. True when the text is to be drawn; div is then the divisor of
// real-size font lengths (a real-size font without a usable one has no size
// to draw at).
inline __attribute__((always_inline)) bool CAD_WindowData::BeginText(double x, double y, double angle, double extentX,
                                                                     double extentY, const char* text, int alignment,
                                                                     double scaleDivisor, double* div) {
  if (m_recordMode) {
    AddOutputRecord(5, 4, x, y, angle, double(alignment));
    CAD_NoteOutputText(text);
    return false;
  }
  if (!CurGdi || !text) return false;
  if (!TextVisible(x, y, extentX, extentY)) return false;
  if (IsPlotSuppressed()) {
    CAD_PolyBuffer.OutputFlag = 1;
    return false;
  }
  const bool real = m_font.SizeType == 1;
  if (real && !(scaleDivisor > 0 && std::isfinite(scaleDivisor))) return false;
  *div = real ? scaleDivisor : 1.0;
  return true;
}

void CAD_WindowData::DrawText(double x, double y, double angle, double extentX, double extentY, char* text,
                              int alignment, int forceText, double scaleDivisor) {
  double div = 1.0;
  if (!BeginText(x, y, angle, extentX, extentY, text, alignment, scaleDivisor, &div)) return;
  // The work layer's scale and ratio and the device length read in place,
  // as their getters give them: every text of a paint asks.
  const double scale = m_workLayerIdx < 0 ? 1.0 : m_workLayer.Scale;
  const bool real = m_font.SizeType == 1;
  if (cad_view::LengthToDevice(*this, m_font.Size * scale / div) >= m_minTextHeight) forceText = 1;

  const int clamped = IsTextRatioClamped();
  const double u = m_workLayer.DisplayRatio;
  if (clamped && u > 0) {
    double dev = real ? double(TextLengthToDevice(extentY * scale)) : double(TextPaperLengthToDevice(extentY));
    extentY = dev / u;
  }
  if (!GetWysiwygMode() && !IsPrinting() && !forceText) {
    // Most boxes, upright with the buffer empty, drawn here: the style is
    // drawn (BeginText asked), so DrawTextBox would plot them.
    if (angle == 0.0 && CAD_PolyBuffer.Count == 0 && SeenUprightBox(*this, x, y, SidesOf(extentX, extentY, alignment)))
      return;
    DrawTextBox(x, y, angle, extentX, extentY, alignment);
    return;
  }
  DrawTextLines(x, y, angle, extentY, text, alignment, scaleDivisor, 0.0, 0, clamped);
}

void CAD_WindowData::DrawFittedText(double x, double y, double angle, double extentX, double extentY, char* text,
                                    int alignment, double fillWidth, int forceText, double scaleDivisor) {
  double div = 1.0;
  if (!BeginText(x, y, angle, extentX, extentY, text, alignment, scaleDivisor, &div)) return;
  const double scale = GetWorkLayerScale();
  const int clamped = IsTextRatioClamped();
  const double h = m_font.Size * scale / div;
  if ((clamped ? TextLengthToDevice(h) : LengthToDevice(h)) >= m_minTextHeight) forceText = 1;
  if (!GetWysiwygMode() && !IsPrinting() && !forceText) {
    DrawTextBox(x, y, angle, extentX, extentY, alignment);
    return;
  }
  DrawTextLines(x, y, angle, extentY, text, alignment, scaleDivisor, fillWidth, 1, clamped);
}
