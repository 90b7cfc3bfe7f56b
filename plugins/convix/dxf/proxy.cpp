// Entities of kinds the converter has no reader for. Writers store with
// such an entity the picture of it other programs show (its proxy
// graphics: groups 92 or 160 give the byte count, 310 the bytes), a
// stream of primitives and of attributes that change the primitives
// after them. The lines, polylines, polygons, circles, arcs and texts of
// the stream are drawn; meshes, shells and construction lines are
// counted. A MULTILEADER is drawn from its own context data (its leader
// lines with their arrow heads, its text or its block), which every
// writer stores.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/convix/dxf/blocks.h"
#include "plugins/convix/dxf/bulge.h"
#include "plugins/convix/dxf/codepage.h"
#include "plugins/convix/dxf/entities.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/losses.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The graphics' bytes as the groups give them: a count (92, or 160 from
// R2010 on) right before the 310 chunks; later 310 chunks (a proxy
// entity's own data, after its 93) are no part of them.
struct GraphicsGroups {
  std::vector<unsigned char> bytes;
  long long want = -1;
  bool open = false, closed = false;
  // Takes the pair when it belongs to the graphics.
  bool Take(int code, const char* value) {
    if (closed) return false;
    if (code == 310 && (open || want >= 0)) {
      open = true;
      for (const char* p = value; p[0] && p[1]; p += 2) {
        const int hi = HexDigit(p[0]), lo = HexDigit(p[1]);
        if (hi < 0 || lo < 0) break;
        if (bytes.size() < static_cast<size_t>(want)) bytes.push_back(static_cast<unsigned char>(hi << 4 | lo));
      }
      return true;
    }
    if (open) {
      closed = true;
      return false;
    }
    want = -1;
    if ((code == 92 || code == 160) && bytes.empty()) {
      const long long n = std::strtoll(value, nullptr, 10);
      // A count past what any group can carry is no graphics' count.
      if (n > 0 && n < (1LL << 28)) want = n;
    }
    return false;
  }
};

// Reads the primitives' fields, little-endian, never past their end.
class Fields {
 public:
  Fields(const unsigned char* p, size_t n) : p_(p), n_(n) {}
  bool Ok() const { return ok_; }
  uint32_t U32() {
    uint32_t v = 0;
    if (!Need(4)) return 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | p_[at_ + static_cast<size_t>(i)];
    at_ += 4;
    return v;
  }
  double F64() {
    double v = 0;
    if (!Need(8)) return 0;
    std::memcpy(&v, p_ + at_, 8);
    at_ += 8;
    return std::isfinite(v) ? v : (ok_ = false, 0.0);
  }
  void Point(double* v) {
    for (int i = 0; i < 3; ++i) v[i] = F64();
  }
  // A text of one-byte characters, its end and padding to four bytes.
  std::string Text8() {
    std::string s;
    while (at_ < n_ && p_[at_]) s += static_cast<char>(p_[at_++]);
    if (at_ >= n_) return ok_ = false, s;
    at_ = (at_ + 1 + 3) / 4 * 4;
    return s;
  }
  // A text of UTF-16 characters, its end and padding to four bytes, as
  // code points.
  std::vector<uint32_t> Text16() {
    std::vector<uint32_t> s;
    for (;;) {
      if (!Need(2)) return s;
      const uint32_t c = static_cast<uint32_t>(p_[at_] | p_[at_ + 1] << 8);
      at_ += 2;
      if (c == 0) break;
      s.push_back(c);
    }
    at_ = (at_ + 3) / 4 * 4;
    return s;
  }

 private:
  bool Need(size_t k) {
    if (!ok_ || n_ - at_ < k || at_ > n_) return ok_ = false;
    return true;
  }
  const unsigned char* p_;
  size_t n_, at_ = 0;
  bool ok_ = true;
};

// A primitive's text as Shift-JIS: one-byte texts are in the file's code
// page, wide ones go through escapes; what Shift-JIS lacks becomes '?',
// counted.
std::string ShiftJis(const std::string& text) {
  long unmapped = 0;
  std::string out = DXF_RecodeText(text, DXF_FileCodePage(), &unmapped);
  CVX_NoteUnmappedCharacters(unmapped);
  return out;
}
std::string ShiftJis(const std::vector<uint32_t>& text) {
  std::string escaped;
  long unmapped = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    char b[16];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      escaped += static_cast<char>(c);
    } else if (c < 0x10000 && c >= 0x80) {
      std::snprintf(b, sizeof b, "\\U+%04X", static_cast<unsigned>(c));
      escaped += b;
    } else {
      escaped += c == '\\' ? '\\' : '?';
      if (c != '\\') ++unmapped;
    }
  }
  CVX_NoteUnmappedCharacters(unmapped);
  return ShiftJis(escaped);
}

// What a stream's primitives are drawn with: the entity's layer and line
// type, the colour its attributes set, the transforms it pushes.
class Painter {
 public:
  Painter(int mode, void* parent, long object, const DXF_EntityTexts& t)
      : mode_(mode), parent_(parent), object_(object), t_(t) {}
  int drawn = 0;

  void Color(uint32_t index) {
    char v[kDxfValueSize] = {};
    if (index == 256)
      std::strcpy(v, "BYLAYER");
    else if (index == 0)
      std::strcpy(v, "BYBLOCK");
    else if (index < 256)
      std::snprintf(v, sizeof v, "%u", static_cast<unsigned>(index));
    else
      return;
    t_.TakeText(62, v);
  }
  // A colour of the true-colour attribute: by layer, by block or an index
  // (a colour of its own keeps the one before).
  void TrueColor(uint32_t raw) {
    switch (raw >> 24) {
      case 0xC0: return Color(256);
      case 0xC1: return Color(0);
      case 0xC3: return Color((raw & 255) ? raw & 255 : 256);
    }
  }
  void Push(const double* m) {
    std::vector<double> top(m, m + 16);
    if (!stack_.empty()) {
      // The new transform acts inside the ones before.
      const std::vector<double>& o = stack_.back();
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          double s = 0;
          for (int k = 0; k < 4; ++k) s += o[static_cast<size_t>(r * 4 + k)] * m[k * 4 + c];
          top[static_cast<size_t>(r * 4 + c)] = s;
        }
    }
    stack_.push_back(top);
  }
  void Pop() {
    if (!stack_.empty()) stack_.pop_back();
  }
  // A point of the stream on the plan.
  void Place(double* p) const { Apply(p, 1); }
  // A direction of the stream on the plan.
  void Turn(double* d) const { Apply(d, 0); }
  // How the transform scales lengths in the plane.
  double Scale() const {
    if (stack_.empty()) return 1;
    const std::vector<double>& m = stack_.back();
    return std::sqrt(std::fabs(m[0] * m[5] - m[1] * m[4]));
  }

  void Path(std::vector<DXF_Vertex>& v) {
    if (v.size() < 2) return;
    DXF_EntityTexts t = t_;
    DXF_DrawPath(mode_, parent_, object_, t, v);
    ++drawn;
  }
  void Point(const double* p) {
    DXF_PointRec r;
    r.t = t_;
    r.p[0] = p[0], r.p[1] = p[1];
    DXF_DrawPointRec(mode_, parent_, object_, r);
    ++drawn;
  }
  void Circle(const double* c, double radius) {
    if (!(radius >= 0.0001)) return;
    DXF_CircleRec r;
    r.t = t_;
    r.c[0] = c[0], r.c[1] = c[1], r.c[2] = radius;
    DXF_DrawCircleRec(mode_, parent_, object_, r);
    ++drawn;
  }
  // An arc counter-clockwise from the start over the sweep (radians).
  void Arc(const double* c, double radius, double start, double sweep) {
    if (!(radius >= 0.0001) || sweep == 0) return;
    if (sweep < 0) start += sweep, sweep = -sweep;
    if (sweep >= 2 * kPi) return Circle(c, radius);
    DXF_ArcRec r;
    r.t = t_;
    r.a[0] = c[0], r.a[1] = c[1], r.a[2] = radius;
    r.a[3] = std::fmod(std::fmod(start, 2 * kPi) + 2 * kPi, 2 * kPi);
    r.a[4] = std::fmod(r.a[3] + sweep, 2 * kPi);
    DXF_DrawArcRec(mode_, parent_, object_, r);
    ++drawn;
  }
  void Text(const double* at, const double* direction, double height, double width, const std::string& text) {
    if (text.empty()) return;
    DXF_TextRec r;
    r.t = t_;
    r.text = text;
    r.hasText = true;
    r.p[0] = at[0], r.p[1] = at[1];
    r.height = height;
    r.widthFactor = width > 0 ? width : 1.0;
    r.angle = direction[0] || direction[1] ? std::atan2(direction[1], direction[0]) : 0;
    if (r.angle < 0) r.angle += 2 * kPi;
    DXF_DrawTextRec(mode_, parent_, object_, r);
    ++drawn;
  }
  void MText(DXF_MTextRec& r) {
    r.t = t_;
    DXF_DrawMTextRec(mode_, parent_, object_, r);
    ++drawn;
  }

 private:
  int mode_;
  void* parent_;
  long object_;
  DXF_EntityTexts t_;
  std::vector<std::vector<double>> stack_;

  // The top transform on a point (moved: 1) or a direction (0).
  void Apply(double* p, double moved) const {
    if (stack_.empty()) return;
    const std::vector<double>& m = stack_.back();
    const double v[4] = {p[0], p[1], p[2], moved};
    for (size_t r = 0; r < 3; ++r)
      p[r] = m[r * 4] * v[0] + m[r * 4 + 1] * v[1] + m[r * 4 + 2] * v[2] + m[r * 4 + 3] * v[3];
  }
};

// The vertices of a polyline primitive (a normal after them for kind 32).
std::vector<DXF_Vertex> Vertices(Fields& f, const Painter& paint, bool closed) {
  std::vector<DXF_Vertex> v;
  const uint32_t n = f.U32();
  for (uint32_t i = 0; i < n && f.Ok(); ++i) {
    double p[3];
    f.Point(p);
    paint.Place(p);
    v.push_back(DXF_Vertex{p[0], p[1], 0});
  }
  if (!f.Ok()) v.clear();
  if (closed && v.size() > 2) v.push_back(v.front());
  return v;
}

// A circle through three points: false when they lie on one line.
bool ThroughThree(const double* a, const double* b, const double* c, double* centre, double* radius) {
  const double d = 2 * (a[0] * (b[1] - c[1]) + b[0] * (c[1] - a[1]) + c[0] * (a[1] - b[1]));
  if (std::fabs(d) < 1e-12) return false;
  const double a2 = a[0] * a[0] + a[1] * a[1], b2 = b[0] * b[0] + b[1] * b[1], c2 = c[0] * c[0] + c[1] * c[1];
  centre[0] = (a2 * (b[1] - c[1]) + b2 * (c[1] - a[1]) + c2 * (a[1] - b[1])) / d;
  centre[1] = (a2 * (c[0] - b[0]) + b2 * (a[0] - c[0]) + c2 * (b[0] - a[0])) / d;
  *radius = std::hypot(a[0] - centre[0], a[1] - centre[1]);
  return true;
}

// Primitive kinds of the stream.
enum : uint32_t {
  kCircle = 2,
  kCircle3 = 3,
  kArc = 4,
  kArc3 = 5,
  kPolyline = 6,
  kPolygon = 7,
  kMesh = 8,
  kShell = 9,
  kText = 10,
  kText2 = 11,
  kXline = 12,
  kRay = 13,
  kColor = 14,
  kPushMatrix = 29,
  kPushMatrix2 = 30,
  kPopMatrix = 31,
  kPolylineNormals = 32,
  kLwPolyline = 33,
  kUnicodeText = 36,
  kUnicodeText2 = 38,
  kTrueColor = 22,
};

// Draws the stream's primitives; false when it held nothing drawn.
bool DrawGraphics(const std::vector<unsigned char>& g, Painter& paint) {
  size_t at = 8;  // the stream's own size and its count of primitives
  while (at + 8 <= g.size()) {
    Fields head(g.data() + at, 8);
    const uint32_t size = head.U32(), kind = head.U32();
    if (size < 8 || size > g.size() - at) break;
    Fields f(g.data() + at + 8, size - 8);
    at += size;
    switch (kind) {
      case kColor: paint.Color(f.U32()); break;
      case kTrueColor: paint.TrueColor(f.U32()); break;
      case kPushMatrix: {
        double m[16];
        for (double& x : m) x = f.F64();
        if (f.Ok()) paint.Push(m);
        break;
      }
      case kPopMatrix: paint.Pop(); break;
      case kCircle: {
        double c[3], n[3];
        f.Point(c);
        const double r = f.F64();
        f.Point(n);
        if (!f.Ok()) break;
        paint.Place(c);
        paint.Circle(c, r * paint.Scale());
        break;
      }
      case kCircle3:
      case kArc3: {
        double p[3][3], c[2], r = 0;
        for (auto& q : p) f.Point(q), paint.Place(q);
        if (!f.Ok() || !ThroughThree(p[0], p[1], p[2], c, &r)) break;
        if (kind == kCircle3) {
          paint.Circle(c, r);
          break;
        }
        // From the first point through the second to the third.
        const double s = std::atan2(p[0][1] - c[1], p[0][0] - c[0]), m = std::atan2(p[1][1] - c[1], p[1][0] - c[0]),
                     e = std::atan2(p[2][1] - c[1], p[2][0] - c[0]);
        const auto ccw = [](double from, double to) {
          return std::fmod(std::fmod(to - from, 2 * kPi) + 2 * kPi, 2 * kPi);
        };
        const bool counter = ccw(s, m) <= ccw(s, e);
        paint.Arc(c, r, counter ? s : e, ccw(counter ? s : e, counter ? e : s));
        break;
      }
      case kArc: {
        double c[3], n[3], v[3];
        f.Point(c);
        const double r = f.F64();
        f.Point(n);
        f.Point(v);
        const double sweep = f.F64();
        if (!f.Ok()) break;
        // Seen at a slant it is an ellipse on the plan: not drawn.
        if (std::fabs(std::fabs(n[2]) - 1) > 1e-9) {
          CVX_NoteLoss("ARC (proxy)");
          break;
        }
        paint.Place(c);
        paint.Turn(v);
        // About a normal pointing down it runs clockwise on the plan.
        const double start = std::atan2(v[1], v[0]);
        paint.Arc(c, r * paint.Scale(), n[2] < 0 ? start - sweep : start, sweep);
        break;
      }
      case kPolyline:
      case kPolygon:
      case kPolylineNormals: {
        std::vector<DXF_Vertex> v = Vertices(f, paint, kind == kPolygon);
        if (v.size() == 1 || (v.size() == 2 && v[0].X == v[1].X && v[0].Y == v[1].Y)) {
          const double p[2] = {v[0].X, v[0].Y};
          paint.Point(p);
        } else {
          paint.Path(v);
        }
        break;
      }
      case kText:
      case kUnicodeText:
      case kText2:
      case kUnicodeText2: {
        double p[3], n[3], d[3];
        f.Point(p);
        f.Point(n);
        f.Point(d);
        std::string text;
        double height = 0, width = 1;
        if (kind == kText || kind == kUnicodeText) {
          height = f.F64(), width = f.F64();
          f.F64();  // oblique
          text = kind == kText ? ShiftJis(f.Text8()) : ShiftJis(f.Text16());
        } else {
          text = kind == kText2 ? ShiftJis(f.Text8()) : ShiftJis(f.Text16());
          f.U32(), f.U32();  // length, raw
          height = f.F64(), width = f.F64();
        }
        if (!f.Ok()) break;
        paint.Place(p);
        paint.Turn(d);
        paint.Text(p, d, height * paint.Scale(), width, text);
        break;
      }
      case kMesh: CVX_NoteLoss("MESH (proxy)"); break;
      case kShell: CVX_NoteLoss("SHELL (proxy)"); break;
      case kXline: CVX_NoteLoss("XLINE (proxy)"); break;
      case kRay: CVX_NoteLoss("RAY (proxy)"); break;
      case kLwPolyline: CVX_NoteLoss("LWPOLYLINE (proxy)"); break;
      default: break;  // attributes of no meaning on the plan
    }
  }
  return paint.drawn > 0;
}

// A MULTILEADER's context data: its leaders' lines, where each leader
// ends and its dog leg, the arrow size and its text.
struct LeaderLine {
  std::vector<DXF_Vertex> v;
};
struct Leader {
  std::vector<LeaderLine> lines;
  bool hasLast = false, hasDogleg = false;
  double last[2] = {0, 0}, dogleg[2] = {1, 0}, doglegLength = 0;
};
struct Context {
  std::vector<Leader> leaders;
  double arrow = 0, scale = 1;
  bool hasText = false, hasBlock = false;
  DXF_MTextRec text;
  // The block content: its record's handle, where it stands, its scales
  // and turn (radians).
  std::string block;
  double at[2] = {0, 0}, blockScale[2] = {1, 1}, turn = 0;
  int open = 0;  // 0 outside, 1 context, 2 a leader, 3 a leader line
  bool Take(int code, const char* value);
};

bool Context::Take(int code, const char* value) {
  if (code == 300 && Is(value, "CONTEXT_DATA{")) return open = 1, true;
  if (open == 0) return false;
  if (code == 301) return open = 0, true;
  if (open == 1) {
    if (code == 302) return leaders.emplace_back(), open = 2, true;
    switch (code) {
      case 40: scale = DXF_Double(value); break;
      case 140: arrow = DXF_Double(value); break;
      case 41: text.height = DXF_Double(value); break;
      case 290: hasText = DXF_Int(value) != 0; break;
      case 296: hasBlock = DXF_Int(value) != 0; break;
      case 304: text.text = value; break;
      case 12: text.p[0] = DXF_Double(value); break;
      case 22: text.p[1] = DXF_Double(value); break;
      case 13: text.d[0] = DXF_Double(value); break;
      case 23: text.d[1] = DXF_Double(value); break;
      case 341: block = value; break;
      case 15: at[0] = DXF_Double(value); break;
      case 25: at[1] = DXF_Double(value); break;
      case 16: blockScale[0] = DXF_Double(value); break;
      case 26: blockScale[1] = DXF_Double(value); break;
      case 46: turn = DXF_Double(value); break;
      case 171: {
        // Left, centred or right under its top.
        const int a = DXF_Int(value);
        text.attach = a == 2 ? 2 : a == 3 ? 3 : 1;
        break;
      }
    }
    return true;
  }
  Leader& l = leaders.back();
  if (open == 2) {
    if (code == 303) return open = 1, true;
    if (code == 304) return l.lines.emplace_back(), open = 3, true;
    switch (code) {
      case 290: l.hasLast = DXF_Int(value) != 0; break;
      case 291: l.hasDogleg = DXF_Int(value) != 0; break;
      case 10: l.last[0] = DXF_Double(value); break;
      case 20: l.last[1] = DXF_Double(value); break;
      case 11: l.dogleg[0] = DXF_Double(value); break;
      case 21: l.dogleg[1] = DXF_Double(value); break;
      case 40: l.doglegLength = DXF_Double(value); break;
    }
    return true;
  }
  if (code == 305) return open = 2, true;
  std::vector<DXF_Vertex>& v = l.lines.back().v;
  if (code == 10) v.push_back(DXF_Vertex{DXF_Double(value), 0, 0});
  if (code == 20 && !v.empty()) v.back().Y = DXF_Double(value);
  return true;
}

// The closed arrow head at a line's start, along its first leg: as long
// as the size, a third of it wide.
void ArrowHead(Painter& paint, const DXF_Vertex& tip, const DXF_Vertex& next, double size) {
  const double dx = next.X - tip.X, dy = next.Y - tip.Y, len = std::hypot(dx, dy);
  if (!(size > 0) || !(len > 0)) return;
  const double ux = dx / len, uy = dy / len, w = size / 6;
  std::vector<DXF_Vertex> v = {tip,
                               {tip.X + ux * size - uy * w, tip.Y + uy * size + ux * w, 0},
                               {tip.X + ux * size + uy * w, tip.Y + uy * size - ux * w, 0},
                               tip};
  paint.Path(v);
}

// Draws the leaders and the text of the context; false when it gave none.
bool DrawContext(Context& c, Painter& paint, int arrowHeadGiven, int leaderType, const DXF_EntityTexts& t, int mode,
                 FILE* file, void* parent, long object) {
  // A leader of type 0 is invisible.
  if (leaderType != 0)
    for (Leader& l : c.leaders)
      for (LeaderLine& line : l.lines) {
        std::vector<DXF_Vertex> v = line.v;
        if (l.hasLast) v.push_back(DXF_Vertex{l.last[0], l.last[1], 0});
        if (v.size() < 2) continue;
        // The leg starts where the arrow head ends, as other programs draw it.
        const double size = c.arrow * (c.scale > 0 ? c.scale : 1);
        const double dx = v[1].X - v[0].X, dy = v[1].Y - v[0].Y, len = std::hypot(dx, dy);
        if (!arrowHeadGiven) ArrowHead(paint, v[0], v[1], size);
        if (size > 0 && len > size) v[0].X += dx / len * size, v[0].Y += dy / len * size;
        paint.Path(v);
      }
  for (Leader& l : c.leaders)
    if (l.hasLast && l.hasDogleg && l.doglegLength > 0) {
      std::vector<DXF_Vertex> v = {
          {l.last[0], l.last[1], 0},
          {l.last[0] + l.dogleg[0] * l.doglegLength, l.last[1] + l.dogleg[1] * l.doglegLength, 0}};
      paint.Path(v);
    }
  if (c.hasText && !c.text.text.empty()) paint.MText(c.text);
  if (c.hasBlock) {
    // Inserted as an INSERT of the block would be.
    const char* name = DXF_BlockOfRecord(c.block.c_str());
    if (!name) {
      CVX_NoteLoss("MULTILEADER (block)");
    } else {
      DXF_InsertParsed r;
      DXF_CopyName(r.Name, name);
      std::memcpy(r.Layer, t.Layer, sizeof r.Layer);
      r.X = c.at[0], r.Y = c.at[1];
      r.ScaleX = c.blockScale[0], r.ScaleY = c.blockScale[1];
      r.Angle = c.turn * 180 / kPi;
      DXF_DrawInsert(mode, file, parent, object, r);
      ++paint.drawn;
    }
  }
  return paint.drawn > 0;
}

}  // namespace

void DXF_ReadGraphicsOf(const char* kind, int mode, FILE* file, void* parent, long object) {
  const std::string name = kind;
  const bool multileader = name == "MULTILEADER" || name == "MLEADER";
  // A mask and a picture: their frames are no lines of the drawing.
  const bool framed = name == "WIPEOUT" || name == "IMAGE";
  DXF_EntityTexts t;
  GraphicsGroups graphics;
  Context context;
  int arrowHeadGiven = 0, leaderType = 1;
  int code = 0;
  char value[kDxfValueSize];
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    if (graphics.Take(code, value)) continue;
    if (multileader && context.Take(code, value)) continue;
    if (multileader && code == 342) arrowHeadGiven = 1;  // a block of its own: not drawn here
    if (multileader && code == 170) leaderType = DXF_Int(value);
    t.Take(code, value);
  }
  if (framed) return CVX_NoteLoss(kind);
  if (!t.Layer[0]) std::strcpy(t.Layer, "0");
  Painter paint(mode, parent, object, t);
  // The context gives the leader as it stands; the graphics what a
  // writer drew of it.
  if (multileader && context.leaders.size() + context.hasText + context.hasBlock > 0) {
    if (DrawContext(context, paint, arrowHeadGiven, leaderType, t, mode, file, parent, object)) return;
  } else if (!graphics.bytes.empty() && DrawGraphics(graphics.bytes, paint)) {
    return;
  }
  CVX_NoteLoss(kind);
}
