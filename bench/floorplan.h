// The floor plan the paint benchmark paints and the paint picture test
// compares: rooms of 100 prims each (walls, a door leaf and its swing, arcs,
// circles, texts, furniture polylines and lines, a few filled and hatched
// walls) laid out in a grid on one 1:1 layer, seen whole in a window of the
// plan's size. The same numbers always give the same project. With more
// layers each kind of prim goes on a layer of its own, all 1:1, so that the
// layers change from prim to prim in drawing order as in a real drawing
// (walls, doors, fittings and labels of one room after another) and the
// picture is the one-layer plan's.
//
// The mixed plan (`Size::mixed`, on four layers) holds the kinds the plain
// one has few of: every fourth wall hatched, a hatched floor patch in each
// room, half the lines dashed or dotted and the small labels in boxes, some
// of them filled.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

namespace floorplan {

constexpr double kPi = 3.141592653589793;

// The window in pixels and the rooms across and up (100 prims each).
struct Size {
  int width = 1920, height = 1080;
  int roomsX = 50, roomsY = 40;
  int layers = 1;  // 1 to 4
  // The sheet in world units, which the window shows whole at zoom 1; 0:
  // the window's size.
  double sheetWidth = 0, sheetHeight = 0;
  bool mixed = false;  // hatching, dashed lines and boxed labels
};

// Which rooms Build makes: all of them, the generator's state before each
// kept in `states` when given; or, with `only` (x1, y1, x2, y2), those whose
// box widened by the door swings and labels that reach out of it meets it,
// each made from its kept state, so that they are the same prims.
struct Rooms {
  std::vector<struct Rng>* states = nullptr;
  const double* only = nullptr;
};

// The layer of each kind of prim: walls and doors, arcs and circles, texts,
// furniture and lines.
enum PrimKind { kWalls, kCurves, kTexts, kFittings };
inline int16_t LayerOf(PrimKind kind, int layers) { return int16_t(layers > 1 ? int(kind) % layers : 0); }

struct Rng {
  uint32_t s = 2024;
  double U() {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) / 16777216.0;
  }
  double In(double a, double b) { return a + (b - a) * U(); }
  int N(int n) { return int(U() * n) % n; }
};

// ---- the project ----

struct Plan {
  LONG file = 0, window = 0;
  CAD_FileData* f = nullptr;
  CAD_WindowData* w = nullptr;
};

inline void Table(CAD_FileData* f) {
  const int rgb[6][3] = {{0, 0, 0}, {200, 0, 0}, {0, 140, 0}, {0, 0, 220}, {150, 150, 150}, {230, 210, 160}};
  for (int i = 0; i < 6; ++i) {
    CAD_ColorStruct c{};
    std::snprintf(c.Name, sizeof c.Name, "c%c", char('1' + i));  // one digit: the compiler sees it fits
    c.Id = int16_t(i + 1);
    c.Red = int16_t(rgb[i][0]);
    c.Green = int16_t(rgb[i][1]);
    c.Blue = int16_t(rgb[i][2]);
    if (f->m_colors.Modify(&c) < 0) f->m_colors.Set(&c, -1);
  }
  // Solid lines, and the mixed plan's dashed and dotted ones.
  auto style = [&](const char* name, int16_t id, char lineType) {
    CAD_LStyleStruct st{};
    std::strcpy(st.Name, name);
    st.Id = id;
    st.LineType = lineType;
    st.SizeType = 2;
    if (f->m_lstyles.Modify(&st) < 0) f->m_lstyles.Set(&st, -1);
  };
  style("solid", 1, 1);
  style("dash1", 2, 2);
  style("dash2", 3, 3);
  CAD_FontStruct font{};
  std::strcpy(font.FaceName, "ＭＳ ゴシック");
  font.SizeType = 2;
  font.Weight = 400;
  auto addFont = [&](const char* name, int16_t id, double size, double width) {
    std::strcpy(font.Name, name);
    font.Id = id;
    font.Size = size;
    font.Width = width;
    if (f->m_fonts.Modify(&font) < 0) f->m_fonts.Set(&font, -1);
  };
  addFont("label", 1, 5.0, 3.0);
  // Room names, large enough to be drawn as text in the whole view; the
  // small labels are drawn as their boxes.
  addFont("name", 2, 8.0, 5.0);
  // The mixed plan's labels in boxes, plain and filled.
  font.Frame = 2;
  font.FrameSize = 0.5;
  addFont("boxed", 3, 5.0, 3.0);
  font.FillColor = 6;
  addFont("filled box", 4, 5.0, 3.0);
  // Pattern 3: 45-degree lines 3 apart, pattern 4: a brick bond.
  CAD_PatternStruct diag{};
  std::strcpy(diag.Name, "diag");
  diag.Id = 3;
  diag.SizeType = 2;
  diag.RepeatX = 3;
  diag.RepeatY = 3;
  diag.Angle = 45;
  if (f->m_patterns.Modify(&diag) < 0) f->m_patterns.Set(&diag, -1);
  CAD_PatternStruct brick{};
  std::strcpy(brick.Name, "brick");
  brick.Id = 4;
  brick.SizeType = 2;
  brick.RepeatX = 6;
  brick.RepeatY = 3;
  brick.OffsetX = 3;
  brick.Place = 0x22;
  if (f->m_patterns.Modify(&brick) < 0) f->m_patterns.Set(&brick, -1);
  const double lines[][6] = {{3, 0, 0, 3, 0, 0}, {4, 0, 0, 6, 0, 0}, {4, 0, 0, 0, 3, 0}};
  for (const auto& l : lines) {
    CAD_PatFormStruct fl{};
    fl.FormatId = int16_t(l[0]);
    fl.Kind = 1;
    for (int k = 0; k < 4; ++k) fl.Value[k] = l[k + 1];
    f->m_patterns.SetFormat(&fl, f->m_patterns.CountFormat());
  }
}

inline LONG NewPrim(CAD_FileData* f, uint8_t color, int16_t layer = 0) {
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  CAD_PrimRec* r = f->PrimAt(p);
  r->Layer = layer;
  r->Color = color;
  r->LStyle = 1;
  r->Back = 0;
  r->Pattern = 0;
  r->Font = 0;
  return p;
}

inline void Poly(CAD_FileData* f, const std::vector<std::pair<double, double>>& pts) {
  f->AppendPoint(POINT_DATA | POINT_MOVE, pts[0].first, pts[0].second);
  for (size_t i = 1; i < pts.size(); ++i) f->AppendPoint(POINT_DATA | POINT_LINE, pts[i].first, pts[i].second);
}

// One room of 100 prims in the box x0..x0+w, y0..y0+h.
inline void Room(CAD_FileData* f, Rng& g, int index, double x0, double y0, double w, double h, int layers = 1,
                 bool mixed = false) {
  const int16_t walls = LayerOf(kWalls, layers), curves = LayerOf(kCurves, layers);
  const int16_t texts = LayerOf(kTexts, layers), fittings = LayerOf(kFittings, layers);
  auto px = [&] { return g.In(x0 + 1, x0 + w - 1); };
  auto py = [&] { return g.In(y0 + 1, y0 + h - 1); };
  // Walls, filled or hatched now and then.
  LONG wall = NewPrim(f, 1, walls);
  Poly(f, {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}, {x0, y0}});
  if (index % 23 == 5) f->PrimAt(wall)->Back = 6;
  if (index % 29 == 7 || (mixed && index % 4 == 1)) f->PrimAt(wall)->Pattern = int16_t(3 + index % 2);
  int made = 1;
  if (mixed) {  // a hatched floor patch
    const LONG patch = NewPrim(f, 4, walls);
    const double x = px(), y = py(), pw = std::min(8.0, x0 + w - 1 - x), ph = std::min(6.0, y0 + h - 1 - y);
    Poly(f, {{x, y}, {x + pw, y}, {x + pw, y + ph}, {x, y + ph}, {x, y}});
    f->PrimAt(patch)->Pattern = int16_t(4 - index % 2);
    ++made;
  }
  // Door: a leaf and its swing.
  NewPrim(f, 1, walls);
  const double r = g.In(3, 7);
  Poly(f, {{x0 + 2, y0}, {x0 + 2, y0 + r}});
  NewPrim(f, 4, walls);
  f->AppendPoint(POINT_DATA | CENTER_POINT, x0 + 2, y0);
  f->AppendPoint(LENGTH1_DATA | RADIUS_DATA, r, -kPi / 2);
  f->AppendPoint(ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE, kPi / 2, 0);
  made += 2;
  for (int k = 0; k < 8; ++k, ++made) {  // arcs
    NewPrim(f, uint8_t(1 + g.N(4)), curves);
    const double a = g.In(0, 2 * kPi), s = g.In(0.3, 4.5);
    f->AppendPoint(POINT_DATA | CENTER_POINT, px(), py());
    f->AppendPoint(LENGTH1_DATA | RADIUS_DATA, g.In(1.5, 6), s);
    f->AppendPoint(ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE, a, std::fmod(a + s, 2 * kPi));
  }
  for (int k = 0; k < 10; ++k, ++made) {  // circles, now and then a filled one
    const LONG c = NewPrim(f, uint8_t(1 + g.N(4)), curves);
    if (k == 0 && index % 3 == 0) f->PrimAt(c)->Back = 5;
    f->AppendPoint(POINT_DATA | CENTER_POINT, px(), py());
    f->AppendPoint(LENGTH1_DATA | CIRCLE_RADIUS, g.In(1, 4), 0);
  }
  for (int k = 0; k < 12; ++k, ++made) {  // texts
    NewPrim(f, 1, texts);
    f->PrimAt(f->m_curPrim)->Font = int16_t(k == 0 ? 2 : mixed && k % 2 ? 3 + (k % 4 == 1) : 1);
    f->AppendPoint(POINT_DATA | TEXT_ORIGIN, px(), py());
    f->AppendPoint(ANGLE1_DATA | TEXT_ROTATION, 0, 0x11);
    f->AppendPoint(LENGTH1_DATA | LENGTH2_DATA | TEXT_RECT_SIZE, 12, 5);
    char label[8];
    std::snprintf(label, sizeof label, "R%d", (index * 12 + k) % 1000);
    f->AppendTextPoint(STRING_DATA | TEXT_END, label, nullptr);
  }
  for (int k = 0; k < 20; ++k, ++made) {  // furniture and fittings
    NewPrim(f, uint8_t(1 + g.N(5)), fittings);
    std::vector<std::pair<double, double>> pts;
    const int n = 3 + g.N(5);
    double x = px(), y = py();
    for (int i = 0; i < n; ++i) {
      pts.emplace_back(x, y);
      if (i % 2)
        x = std::min(x0 + w - 1, std::max(x0 + 1, x + g.In(-6, 6)));
      else
        y = std::min(y0 + h - 1, std::max(y0 + 1, y + g.In(-6, 6)));
    }
    Poly(f, pts);
  }
  while (made < 100) {  // lines
    const LONG line = NewPrim(f, uint8_t(1 + g.N(5)), fittings);
    if (mixed && made % 2) f->PrimAt(line)->LStyle = uint8_t(2 + made % 4 / 2);
    const double x = px(), y = py();
    Poly(f, {{x, y},
             {std::min(x0 + w - 1, std::max(x0 + 1, x + g.In(-8, 8))),
              std::min(y0 + h - 1, std::max(y0 + 1, y + g.In(-8, 8)))}});
    ++made;
  }
}

// The rooms made are counted in `made` when given.
inline bool Build(Plan& p, const Size& size, const Rooms& rooms = Rooms{}, long* made = nullptr) {
  const int kRoomsX = size.roomsX, kRoomsY = size.roomsY;
  const double kWidth = size.sheetWidth > 0 ? size.sheetWidth : size.width;
  const double kHeight = size.sheetHeight > 0 ? size.sheetHeight : size.height;
  p.file = FileWindowList.InsertFile();
  if (p.file <= 0 || FileWindowList.SetCurFile(p.file) != 0) return false;
  p.f = CurFile;
  CAD_ProjectInfo info;
  p.f->GetInfo(&info);
  info.Scale = 1.0;
  info.Width = kWidth;
  info.Length = kHeight;
  p.f->SetInfo(&info);
  CAD_PlanRec plan{};
  std::strcpy(plan.Name, "1F");
  const int16_t planId = int16_t(p.f->InsertPlan(&plan, -1));
  const int layers = std::max(1, std::min(4, size.layers));
  for (int k = 0; k < layers; ++k) {
    CAD_LayerRec l{};
    std::snprintf(l.Name, sizeof l.Name, "%c", 'A' + k);
    l.Mode = 2;
    l.Scale = 1.0;
    const LONG layer = p.f->InsertLayer(&l);
    CAD_PlanLayer e{};
    e.PlanId = planId;
    e.LayerId = layer;
    e.Mode = 2;
    p.f->InsertPlanLayer(planId, &e, -1);
  }
  p.f->InsertObject(0);
  p.window = FileWindowList.InsertWindow(p.file);
  if (FileWindowList.SetCurWindow(p.window) != 0) return false;
  p.w = CurWindow;
  p.w->UpdateLayers(p.f, 1);
  for (int k = 0; k < layers; ++k) {
    CAD_LayerRec wl;
    p.w->GetLayer(&wl, k);
    wl.Scale = 1.0;
    wl.Width = kWidth;
    wl.Length = kHeight;
    wl.OriginX = wl.OriginY = 0.0;
    p.w->SetLayer(&wl, k);
  }
  p.w->SetDrawLayer(0);
  p.w->SetWorkLayer(0);
  p.f->SetCurLayerIdx(0);
  p.w->SetStatus(0.0, 0.0, 1.0);
  p.w->SetWysiwygMode(0);
  p.w->SetDrawSize(size.width, size.height);
  p.w->m_circleDivCount = 36;
  Table(p.f);
  Rng g;
  // The plan fills the sheet but for a margin of 20 world units.
  const double left = -kWidth / 2.0 + 20, bottom = -kHeight / 2.0 + 20;
  const double rw = (kWidth - 40.0) / kRoomsX, rh = (kHeight - 40.0) / kRoomsY;
  if (made) *made = 0;
  for (int j = 0; j < kRoomsY; ++j)
    for (int i = 0; i < kRoomsX; ++i) {
      const int index = j * kRoomsX + i;
      const double x0 = left + i * rw, y0 = bottom + j * rh;
      if (rooms.only) {
        const double* o = rooms.only;
        if (x0 - 14 > o[2] || o[0] > x0 + rw + 14 || y0 - 14 > o[3] || o[1] > y0 + rh + 14) continue;
        Rng from = (*rooms.states)[size_t(index)];
        Room(p.f, from, index, x0, y0, rw, rh, layers, size.mixed);
      } else {
        if (rooms.states) rooms.states->push_back(g);
        Room(p.f, g, index, x0, y0, rw, rh, layers, size.mixed);
      }
      if (made) ++*made;
    }
  p.w->ResetGdiCache();
  return true;
}

}  // namespace floorplan
