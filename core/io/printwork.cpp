// The work project of a print: the range of the drawing copied into a
// temporary project of its own at the print scale, with the temporary
// colours and line types, painted once on the page or shown by the preview.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/extobj.h"
#include "core/api/frame.h"
#include "core/api/grid.h"
#include "core/api/highlight.h"
#include "core/api/hooks.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/state.h"
#include "core/api/styles.h"
#include "core/api/viewcalls.h"
#include "core/api/windows.h"
#include "core/classlib/printer.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/io/print.h"
#include "core/io/printoverrides.h"
#include "platform/user/user.h"

namespace {

PRN_Run g_run;
HWND g_previewPicture = nullptr;

const char kWorkPlanName[] = "印刷のためのﾜｰｸ図面だよ";
const char kPrintMarkType[] = "TKMD:印刷";

// One external object of the saved project that the print takes over.
struct External {
  int16_t kind = 0;
  LONG layer = -1;      // the saved window's layer index
  double rect[4] = {};  // drawing coordinates of its layer's frame
  double layerScale = 1;
  CAD_ExternalRec rec{};
  std::string path;
  LONG workId = -1;
};
std::vector<External> g_externals;

bool MakeCurrent(LONG windowId) {
  CAD_WindowData* w = FileWindowList.FindWindow(windowId);
  return w && FileWindowList.SetCurWindow(windowId) == 0 && FileWindowList.SetCurFile(w->GetFileId()) == 0 && CurFile;
}

double NonZero(double s) { return std::fabs(s) < 0.001 ? 0 : s; }

// Whether a saved layer index has a layer entry, and its work layer (-1
// before the work project is made or without an entry).
bool HasEntry(LONG source) {
  for (const auto& m : PRN_Overrides().layerMap)
    if (m.first == source && source >= 0) return true;
  return false;
}
LONG MappedLayer(LONG source) {
  for (const auto& m : PRN_Overrides().layerMap)
    if (m.first == source && source >= 0) return m.second;
  return -1;
}

// Every external object of the saved project (current) on a shown layer
// with a work layer that lies wholly inside the range (any in range 3).
void CollectExternals(const double r[4]) {
  g_externals.clear();
  CAD_WindowData* w = CurWindow;
  CAD_FileData* f = CurFile;
  if (!w || !f) return;
  const CAD_LayerRec keep = w->m_drawLayer;
  const double s = g_run.s;
  for (LONG i = 0, n = f->CountExternal(); i < n; ++i) {
    const LONG id = f->GetExternalId(i);
    External e;
    if (id <= 0 || f->GetExternal(&e.rec, id) < 0 || (e.rec.Flag & EXTERNAL_DELETE)) continue;
    CAD_LayerRec layer{};
    if (w->GetLayer(&layer, e.rec.Layer) < 0 || layer.Mode == CAD_LAYER_HIDDEN || !HasEntry(e.rec.Layer)) continue;
    // The object's coordinates in its own layer's frame.
    w->m_drawLayer = layer;
    if (CLI_SizeExternalObject(id, &e.rect[0], &e.rect[1], &e.rect[2], &e.rect[3]) != 0) continue;
    e.kind = e.rec.Kind;
    e.layer = e.rec.Layer;
    e.layerScale = NonZero(layer.Scale) != 0 ? layer.Scale : s;
    // Where it lies in the range's terms (paper millimetres times s).
    double x1 = std::min(e.rec.X1, e.rec.X2), x2 = std::max(e.rec.X1, e.rec.X2);
    double y1 = std::min(e.rec.Y1, e.rec.Y2), y2 = std::max(e.rec.Y1, e.rec.Y2);
    x1 = (x1 + layer.OriginX) * s, x2 = (x2 + layer.OriginX) * s;
    y1 = (y1 + layer.OriginY) * s, y2 = (y2 + layer.OriginY) * s;
    if (PRN_GetSettings().Range != PRN_RANGE_ALL &&
        (x1 < r[0] - 1e-9 || x2 > r[2] + 1e-9 || y1 < r[1] - 1e-9 || y2 > r[3] + 1e-9))
      continue;
    char path[CAD_EXT_PATH_MAX] = {};
    int16_t kind = 0;
    if (f->GetExternalFilePass(id, &kind, path, sizeof path) >= 0) e.path = path;
    g_externals.push_back(e);
  }
  w->m_drawLayer = keep;
}

// Inserts the listed objects into the work project (current) at the print
// scale; in the preview each gets a crossed box that never reaches the page.
void InsertExternals(double f) {
  CAD_WindowData* w = CurWindow;
  CAD_FileData* file = CurFile;
  if (!w || !file) return;
  const short plan = CLI_GetCurPlan();
  short markType = -1;
  for (External& e : g_externals) {
    const LONG work = MappedLayer(e.layer);
    if (work < 0 || CLI_SetDrawLayer(plan, work) != 0) continue;
    const double cx = (e.rect[0] + e.rect[2]) / 2, cy = (e.rect[1] + e.rect[3]) / 2;
    const double width = std::fabs(e.rect[2] - e.rect[0]) / e.layerScale * f;
    const double height = std::fabs(e.rect[3] - e.rect[1]) / e.layerScale * f;
    std::vector<char> path(e.path.begin(), e.path.end());
    path.push_back('\0');
    LONG id = -1;
    switch (e.kind) {
      case EXTERNAL_TEXT: id = CLI_InsertExternalTextFile(cx, cy, width, height, path.data()); break;
      case EXTERNAL_BITMAP: id = CLI_InsertExternalBitmap(cx, cy, width, height, path.data()); break;
      case EXTERNAL_METAFILE: id = CLI_InsertExternalMetaFile(cx, cy, width, height, path.data()); break;
      case EXTERNAL_TABLE: id = CLI_InsertExternalTable(cx, cy, width, height, path.data()); break;
      case EXTERNAL_JPEG: id = CLI_InsertExternalJpeg(cx, cy, width, height, path.data()); break;
      case EXTERNAL_TARGA: id = CLI_InsertExternalTarga(cx, cy, width, height, path.data()); break;
    }
    if (id < 0) continue;
    e.workId = id;
    if (e.kind == EXTERNAL_TEXT)
      file->FormatExternalTextFile(id, e.rec.Dtp, e.rec.Font, e.rec.Tab, static_cast<int16_t>(e.rec.Color));
    if (e.kind == EXTERNAL_TABLE)
      CLI_FormatExternalTable(id, e.rec.Font, static_cast<int16_t>(e.rec.Color), static_cast<int16_t>(e.rec.Line));
    if (g_run.mode != 2) continue;
    // The preview's crossed box over the object.
    if (markType < 0) {
      char name[32], code[8];
      std::snprintf(name, sizeof name, "%s", kPrintMarkType);
      std::snprintf(code, sizeof code, "PRINT:");  // a type definition ends with its colon
      markType = CLI_GetObjectTypeId(name);
      if (markType <= 0) markType = CLI_SetObjectType(name, code);
    }
    if (markType <= 0 || CLI_InsertObject(markType) < 0 || CLI_InsertPrim() < 0) continue;
    CLI_SetCurPrim(CLI_CountPrim() - 1);
    const double x1 = cx - width / 2 * e.layerScale / f, x2 = cx + width / 2 * e.layerScale / f;
    const double y1 = cy - height / 2 * e.layerScale / f, y2 = cy + height / 2 * e.layerScale / f;
    CLI_DrawLine(x1, y1, x2, y1);
    CLI_DrawLine(x2, y1, x2, y2);
    CLI_DrawLine(x2, y2, x1, y2);
    CLI_DrawLine(x1, y2, x1, y1);
    CLI_DrawLine(x1, y1, x2, y2);
    CLI_DrawLine(x1, y2, x2, y1);
    CLI_InsertObject(0);
  }
  CLI_SetDrawLayer(plan, 0);
}

// One prim read from the saved project: its elements, or for a prim of
// straight lines alone (the most of a drawing) its stored points, which are
// its drawing coordinates in its own layer's frame.
struct PrimCopy {
  LONG layer = 0;  // the saved layer index
  CAD_PrimRec rec{};
  CAD_PrimExtRec ext{};
  bool hasExt = false;
  bool refer = false;
  std::vector<EDT_Element> elements;
};

struct LinePoint {
  double x, y;
  bool move;
};

// The prims read, in order: a prim of straight lines alone is taken from
// the saved project when it is written (by its index, k >= 0), any other
// is copied (copies[-1 - k]).
struct ReadCopy {
  CAD_FileData* source = nullptr;
  std::vector<LONG> order;
  std::vector<PrimCopy> copies;
};

// The stored points of a prim of straight lines alone: a move first, then
// lines and moves, and no link to place it. Null for any other prim, which
// is read element by element.
const CAD_PointRec* PlainLinePoints(CAD_FileData& f, const CAD_PrimRec& r) {
  if ((r.Flags & (PRIM_LINK | PRIM_HATCHING)) || r.PointStart < 0 || r.PointCount <= 0 ||
      r.PointStart + r.PointCount > f.CountPrimPoint())
    return nullptr;
  // The point table is one region: the run lies in it whole.
  const CAD_PointRec* p = cad::At<const CAD_PointRec>(f.m_points, r.PointStart);
  if (!p || p[0].Code != (POINT_DATA | POINT_MOVE)) return nullptr;
  for (LONG i = 1; i < r.PointCount; ++i)
    if (p[i].Code != (POINT_DATA | POINT_MOVE) && p[i].Code != (POINT_DATA | POINT_LINE)) return nullptr;
  return p;
}

// The points of such a prim as its drawing coordinates in its own layer's
// frame; false for any other prim.
bool ReadLinePoints(CAD_FileData& f, const CAD_PrimRec& r, std::vector<LinePoint>& out) {
  const CAD_PointRec* p = PlainLinePoints(f, r);
  if (!p) return false;
  for (LONG i = 0; i < r.PointCount; ++i)
    out.push_back(LinePoint{p[i].X, p[i].Y, p[i].Code == (POINT_DATA | POINT_MOVE)});
  return true;
}

// Hide level of a copy: 1, 2, 4 for the three low bits (8 when none), 8 and
// 16 for the extension's bits.
int HideLevel(const CAD_PrimRec& p, const CAD_PrimExtRec* ext) {
  int level = 0;
  if (p.Flags & PRIM_HIDE_LOW) level += 1;
  if (p.Flags & PRIM_HIDE_LOW2) level += 2;
  if (p.Flags & PRIM_HIDE_LOW3) level += 4;
  if (!level) level = 8;
  if (ext && (ext->HideBits & 0x1)) level += 8;
  if (ext && (ext->HideBits & 0x10)) level += 16;
  return level;
}

// The prims of the saved project (current): pass 0 in the saved window's
// frame of each prim's own layer, then those of the references shown.
ReadCopy ReadPrims(bool printRefer) {
  ReadCopy read;
  std::vector<PrimCopy>& out = read.copies;
  CAD_WindowData* w = CurWindow;
  CAD_FileData* f = CurFile;
  if (!w || !f) return read;
  const CAD_LayerRec keepDraw = w->m_drawLayer;
  LONG lastLayer = -1;
  // The layer of the last prim, read once for the prims that follow on it.
  LONG readLayer = -1;
  bool readShown = false;
  CAD_LayerRec layer{};
  // The draw angle is 0 while the prims are read, and each prim is read in
  // its own layer's frame: drawing coordinates are the stored ones.
  const bool plainFrame = std::fabs(w->GetDrawAngle()) <= 0.001;
  read.source = f;
  read.order.reserve(static_cast<size_t>(f->CountPrim()));
  for (LONG p = 0, n = f->CountPrim(); p < n; ++p) {
    const CAD_PrimRec* r = f->PrimAt(p);
    if (!r || (r->Flags & PRIM_DELETE)) continue;
    if (r->Layer != readLayer) {
      readLayer = r->Layer;
      readShown = HasEntry(r->Layer) && w->GetLayer(&layer, r->Layer) >= 0 && layer.Mode != CAD_LAYER_HIDDEN;
    }
    if (!readShown) continue;
    if (CLI_IsPrimVisible(p) <= 0) continue;
    if (r->Layer != lastLayer) {
      w->m_drawLayer = layer;
      lastLayer = r->Layer;
    }
    if (plainFrame && PlainLinePoints(*f, *r)) {
      read.order.push_back(p);
      continue;
    }
    out.emplace_back();
    PrimCopy& c = out.back();
    c.layer = r->Layer;
    c.rec = *r;
    c.hasExt = f->GetPrimExt(p, &c.ext) >= 0;
    c.elements = EDT_ReadPrimElements(p);
    read.order.push_back(-LONG(out.size()));
  }
  w->m_drawLayer = keepDraw;
  if (!printRefer) return read;
  CAD_FileData* keepRefer = CurReferFile;
  for (LONG i = 0, n = f->CountRefer(); i < n; ++i) {
    if (f->SetCurRefer(i) < 0 || !CurReferFile) continue;
    CAD_FileData* rf = CurReferFile;
    for (LONG p = 0, m = rf->CountPrim(); p < m; ++p) {
      const CAD_PrimRec* r = rf->PrimAt(p);
      CAD_LayerRec layer{};
      if (!r || (r->Flags & PRIM_DELETE) || rf->GetLayerAt(&layer, r->Layer) < 0 || layer.Mode != CAD_LAYER_EDIT)
        continue;
      PrimCopy c;
      c.refer = true;
      c.rec = *r;
      c.hasExt = rf->GetPrimExt(p, &c.ext) >= 0;
      if (rf->StartPrimData(p) < 0) continue;
      EDT_Element e;
      while ((e.Kind = rf->GetPrimData(e.V)) != 0) {
        e.Text.clear();
        if (e.Kind == 7) {
          const char* text = rf->GetPrimText();
          e.Text.assign(text, text + std::strlen(text) + 1);
        }
        c.elements.push_back(e);
      }
      out.push_back(std::move(c));
      read.order.push_back(-LONG(out.size()));
    }
  }
  f->RestoreCurRefer();
  CurReferFile = keepRefer;
  return read;
}

// The points a prim of straight lines gets when its stored lines are drawn
// into it one by one: a line that starts where the last one ended goes on
// from it, any other starts with a move; moves without a line are left out.
void DrawnLinePoints(const CAD_PointRec* in, LONG n, std::vector<CAD_PointRec>& out) {
  out.clear();
  for (LONG i = 1; i < n; ++i) {
    if (in[i].Code != (POINT_DATA | POINT_LINE)) continue;
    const CAD_PointRec& a = in[i - 1];
    const bool join = !out.empty() && out.back().Code == (POINT_DATA | POINT_LINE) &&
                      std::fabs(out.back().X - a.X) < 1e-10 && std::fabs(out.back().Y - a.Y) < 1e-10;
    CAD_PointRec r{};
    if (!join) {
      r.Code = POINT_DATA | POINT_MOVE, r.X = a.X, r.Y = a.Y;
      out.push_back(r);
    }
    r.Code = POINT_DATA | POINT_LINE, r.X = in[i].X, r.Y = in[i].Y;
    out.push_back(r);
  }
}

// What a copy of a prim of straight lines takes from its source: two
// sources alike give copies alike but for their points.
struct LineLook {
  LONG layer = -1;
  int16_t lstyle = 0, font = 0, color = 0, back = 0, pattern = 0;
  uint16_t flags = 0, hideBits = 0;
  bool hasExt = false;
  bool operator==(const LineLook& o) const {
    return layer == o.layer && lstyle == o.lstyle && font == o.font && color == o.color && back == o.back &&
           pattern == o.pattern && flags == o.flags && hideBits == o.hideBits && hasExt == o.hasExt;
  }
};

LineLook LookOf(const PrimCopy& c, LONG layer) {
  LineLook k;
  k.layer = layer;
  k.lstyle = c.rec.LStyle, k.font = c.rec.Font, k.color = c.rec.Color, k.back = c.rec.Back, k.pattern = c.rec.Pattern;
  k.flags = c.rec.Flags &
            (PRIM_HIDE_MYSELF | PRIM_HIDE_PARTNER | PRIM_HIDE_LOW | PRIM_HIDE_LOW2 | PRIM_HIDE_LOW3 | PRIM_DOT_HIDE);
  k.hasExt = c.hasExt;
  k.hideBits = c.hasExt ? (c.ext.HideBits & (0x1 | 0x10)) : 0;
  return k;
}

// Whether the prim at `index` holds exactly these points.
bool HoldsPoints(CAD_FileData& f, LONG index, const std::vector<CAD_PointRec>& points) {
  const CAD_PrimRec* r = f.PrimAt(index);
  if (!r || r->PointCount != LONG(points.size())) return false;
  for (LONG i = 0; i < r->PointCount; ++i) {
    CAD_PointRec p;
    if (f.GetPointAt(0, r->PointStart + i, &p) < 0 || p.Code != points[size_t(i)].Code || p.X != points[size_t(i)].X ||
        p.Y != points[size_t(i)].Y)
      return false;
  }
  return true;
}

// Room in the work project's prim and point tables for what the copies
// need, had at once rather than grown copy by copy.
void Reserve(C_DIMEXT& table, LONG more) {
  const LONG n = table.Count();
  if (more > 0 && table.Ptr(n + more - 1)) table.Count(n);
}

// Writes the prims into the work project (current).
void WritePrims(const ReadCopy& read) {
  CAD_WindowData* w = CurWindow;
  CAD_FileData* f = CurFile;
  if (!w || !f) return;
  const CAD_LayerRec keepDraw = w->m_drawLayer;
  const LONG keepLayer = f->GetCurLayerIdx();
  LONG lastLayer = -1;
  const short ref = g_run.refColour;
  std::map<int16_t, short> patternFill;  // the fill colour of each pattern (0: none)
  PrimCopy line;
  std::vector<LinePoint> points;
  std::vector<CAD_PointRec> drawn;
  if (read.source) {
    Reserve(f->m_prims, LONG(read.order.size()));
    Reserve(f->m_primExts, LONG(read.order.size()));
    Reserve(f->m_points, read.source->CountPrimPoint());
  }
  // A prim of straight lines is written like the last one written alike
  // through the recorders (the model), with its own points: the same
  // record as the recorders would give, without going through them again.
  LONG model = -1, last = -1;
  LineLook modelLook;
  for (const LONG k : read.order) {
    points.clear();
    const CAD_PointRec* stored = nullptr;
    if (k >= 0) {
      const CAD_PrimRec* r = read.source ? read.source->PrimAt(k) : nullptr;
      if (!r) continue;
      line.layer = r->Layer;
      line.rec = *r;
      line.hasExt = read.source->GetPrimExt(k, &line.ext) >= 0;
      if (!(stored = PlainLinePoints(*read.source, line.rec))) continue;
    }
    const PrimCopy& c = k >= 0 ? line : read.copies[size_t(-1 - k)];
    const LONG layer = c.refer ? 0 : MappedLayer(c.layer);
    if (layer < 0) continue;
    LineLook look;
    const bool plain = k >= 0 && !(c.hasExt && c.ext.GradKind);
    if (plain) {
      DrawnLinePoints(stored, c.rec.PointCount, drawn);
      look = LookOf(c, layer);
      if (model >= 0 && look == modelLook && !drawn.empty()) {
        const LONG index = f->InsertPrimLike(model, drawn.data(), LONG(drawn.size()));
        if (index >= 0) {
          last = index;
          continue;
        }
      }
    }
    if (k >= 0) ReadLinePoints(*read.source, c.rec, points);
    if (layer != lastLayer) {
      CAD_LayerRec l{};
      if (w->GetLayer(&l, layer) < 0) continue;
      w->m_drawLayer = l;
      f->SetCurLayerIdx(layer);
      lastLayer = layer;
    }
    const LONG index = f->InsertPrim();
    if (index < 0 || f->SetCurPrim(index) < 0) continue;
    last = index;
    // The attributes in one call; what setting the pattern adds (its fill
    // colour as the back colour) after the gradation, as one by one.
    const CAD_PrimRec* fresh = f->PrimAt(index);
    if (!fresh) continue;
    CLI_PrimAttrTag attr{};
    attr.LStyle = c.rec.LStyle;
    attr.Font = c.rec.Font;
    attr.Color = c.refer ? ref : c.rec.Color;
    attr.Back = c.refer ? (c.rec.Back ? ref : fresh->Back) : c.rec.Back;
    attr.Pattern = c.rec.Pattern;
    attr.HideMine = (c.rec.Flags & PRIM_HIDE_MYSELF) ? 1 : 0;
    attr.HidePartner = (c.rec.Flags & PRIM_HIDE_PARTNER) ? 1 : 0;
    f->SetCurPrimAttr(&attr);
    if (c.hasExt && c.ext.GradKind) {
      const short c1 = c.refer ? ref : c.ext.GradColor1, c2 = c.refer ? ref : c.ext.GradColor2;
      CLI_SetGradation(static_cast<char>(c.ext.GradKind), static_cast<char>(c.ext.GradPattern),
                       static_cast<char>(c.ext.GradOutline), c1, c2, c.ext.GradParam);
    }
    auto fill = patternFill.find(c.rec.Pattern);
    if (fill == patternFill.end()) {
      CAD_PatternStruct pattern{};
      const short colour = f->m_patterns.Get(&pattern, c.rec.Pattern) == 0 ? pattern.FillColor : short(0);
      fill = patternFill.emplace(c.rec.Pattern, colour).first;
    }
    if (fill->second != 0) f->SetCurPrimBack(fill->second);
    // The hide level and the line-out flag where they differ from the new prim's.
    uint16_t levelExt = 0;
    const uint16_t level = CAD_FileData::EncodeHideLevel(HideLevel(c.rec, c.hasExt ? &c.ext : nullptr), &levelExt);
    CAD_PrimExtRec freshExt{};
    const bool hasFreshExt = f->GetPrimExt(index, &freshExt) >= 0;
    fresh = f->PrimAt(index);
    if (!fresh || (fresh->Flags & (PRIM_HIDE_LOW | PRIM_HIDE_LOW2 | PRIM_HIDE_LOW3)) != level ||
        (hasFreshExt && (freshExt.HideBits & (0x1 | 0x10)) != levelExt))
      CLI_SetHideLevel(HideLevel(c.rec, c.hasExt ? &c.ext : nullptr));
    fresh = f->PrimAt(index);
    if (!fresh || ((fresh->Flags & PRIM_DOT_HIDE) != 0) != ((c.rec.Flags & PRIM_DOT_HIDE) != 0))
      CLI_SetHideLineOut((c.rec.Flags & PRIM_DOT_HIDE) ? 1 : 0);
    // Each line as its element would draw it.
    for (size_t i = 1; i < points.size(); ++i)
      if (!points[i].move) f->DrawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    for (const EDT_Element& e : c.elements) {
      double v[7];
      std::copy(e.V, e.V + 7, v);
      std::vector<char> text = e.Text;
      CLI_DrawPrim(e.Kind, v, e.OwnText && !text.empty() ? text.data() : nullptr);
    }
    if (c.rec.Flags & PRIM_HATCHING) f->DrawHatching(0.0);
    f->RefreshPrimExtent(index);
    // A model for the copies alike that follow, when the recorders kept
    // its points as they are (the layer's frame is the prim's).
    if (plain && HoldsPoints(*f, index, drawn)) model = index, modelLook = look;
  }
  if (last >= 0) f->SetCurPrim(last);
  w->m_drawLayer = keepDraw;
  f->SetCurLayerIdx(keepLayer);
}

// Empties the current project's four style tables and its format lines.
void EmptyStyles() {
  for (int i = CLI_CountLStyle() - 1; i >= 0; --i) {
    CAD_LStyleStruct l{};
    if (CLI_GetLStyle(static_cast<LONG>(i), &l) == 0) CLI_DeleteLStyle(l.Id);
  }
  for (int i = CLI_CountColor() - 1; i >= 0; --i) {
    CAD_ColorStruct c{};
    if (CLI_GetColor(static_cast<LONG>(i), &c) == 0) CLI_DeleteColor(c.Id);
  }
  for (int i = CLI_CountFont() - 1; i >= 0; --i) {
    CAD_FontStruct c{};
    if (CLI_GetFont(static_cast<LONG>(i), &c) == 0) CLI_DeleteFont(c.Id);
  }
  for (int i = CLI_CountPattern() - 1; i >= 0; --i) {
    CAD_PatternStruct c{};
    if (CLI_GetPattern(static_cast<LONG>(i), &c) == 0) CLI_DeletePattern(c.Id);
  }
}

// The print scale: a plug-in's, else s for ranges 1 and 2 or with keep
// scale, else the range fitted into the paper with a twentieth to spare.
double PrintScale(double paperW, double paperL) {
  const PRN_Settings& g = PRN_GetSettings();
  const double s = g_run.s;
  if (g.FixedScale && g.Scale > 0) return g.Scale;
  if (g.Range <= PRN_RANGE_MOVED_PAPER || g.KeepScale) return s;
  if (!(paperW > 0) || !(paperL > 0)) return s;
  const double fit = std::max(g_run.rangeW100 * 100 / paperW, g_run.rangeH100 * 100 / paperL) * 1.05;
  return fit > 0 && std::isfinite(fit) ? fit : s;
}

// The temporary project with its window, tables, work plan and one work
// layer per listed layer; false when it could not be made.
bool CreateWorkProject() {
  // A work project left over goes; the objects listed for this one stay.
  std::vector<External> listed = std::move(g_externals);
  PRN_DiscardWork();
  g_externals = std::move(listed);
  const PRN_Settings& g = PRN_GetSettings();
  const int orient = Printer.Orientation() == DMORIENT_LANDSCAPE ? 2 : 1;
  double a = g.UserPaper ? g.UserWidth : Printer.PaperWidth() / 10;
  double b = g.UserPaper ? g.UserLength : Printer.PaperLength() / 10;
  int exact = 0;
  const int paper = PRN_MatchPaper(a, b, &exact);
  double paperW = 0, paperL = 0;
  if (exact) {
    DLG_GetPaperSize(paper + 1, orient, &paperW, &paperL);
  } else {
    CLI_PlanStruct plan{};
    if (CLI_GetCurPlanData(&plan) == 0 && plan.PaperNo > 0) {
      paperW = plan.Width, paperL = plan.Length;
    } else {
      short p = 0, o = 0;
      double sc = 0;
      CLI_GetDrawing(&p, &paperW, &paperL, &o, &sc);
    }
  }
  const double P = PrintScale(paperW, paperL);
  g_run.printScale = P;
  CAD_ColorStruct refColour{};
  const bool hasRef = CLI_GetColor(static_cast<short>(9), &refColour) == 0;
  CAD_ProjectInfo savedInfo{};
  CurFile->GetInfo(&savedInfo);
  const int fill = CLI_GetNuriMode();
  const short savedPlan = CLI_GetCurPlan();
  (void)savedPlan;
  CLI_MaskPaint(1);
  const LONG fileId = CLI_InsertFile();
  const LONG windowId = fileId > 0 ? CLI_InsertWindow(fileId) : 0;
  if (windowId <= 0) {
    if (fileId > 0) CLI_DeleteFile(fileId);
    CLI_MaskPaint(0);
    return false;
  }
  g_run.workFile = fileId, g_run.workWindow = windowId;
  if (!MakeCurrent(windowId)) {
    CLI_MaskPaint(0);
    return false;
  }
  EmptyStyles();
  const PRN_OverrideLists& lists = PRN_Overrides();
  for (CAD_LStyleStruct l : lists.lines) CLI_SetLStyle(&l, CLI_CountLStyle());
  short maxColour = 0;
  for (CAD_ColorStruct c : lists.colours) {
    CLI_SetColor(&c, CLI_CountColor());
    maxColour = std::max(maxColour, c.Id);
  }
  for (CAD_FontStruct c : lists.fonts) CLI_SetFont(&c, CLI_CountFont());
  for (CAD_PatternStruct c : lists.patterns) CLI_SetPattern(&c, CLI_CountPattern());
  // The format lines as the saved project has them; lines a new project
  // brought beyond them belong to no pattern.
  const LONG ownLines = CLI_CountFormat();
  for (size_t i = 0; i < lists.formats.size(); ++i) {
    CAD_PatFormStruct c = lists.formats[i];
    CLI_SetFormat(&c, static_cast<LONG>(std::min<size_t>(i, static_cast<size_t>(CLI_CountFormat()))));
  }
  for (LONG i = static_cast<LONG>(lists.formats.size()); i < ownLines; ++i) {
    CAD_PatFormStruct c{};
    if (CLI_GetFormat(&c, i) == 0) c.FormatId = 0, CLI_SetFormat(&c, i);
  }
  g_run.refColour = 0;
  if (hasRef) {
    refColour.Id = static_cast<int16_t>(maxColour + 1);
    if (CLI_SetColor(&refColour, CLI_CountColor()) == 0) g_run.refColour = refColour.Id;
  }
  CAD_ProjectInfo info{};
  CurFile->GetInfo(&info);
  std::memcpy(info.Name, savedInfo.Name, sizeof info.Name);
  std::memset(info.Date, 0, sizeof info.Date);
  std::memset(info.Comment, 0, sizeof info.Comment);
  CurFile->SetInfo(&info);
  CurFile->SetFileName("");
  CLI_SetDrawing(static_cast<short>(paper), paperW, paperL, static_cast<short>(orient), P);
  CLI_SetNuriMode(fill);
  CLI_InsertObject(0);
  CLI_PlanStruct plan{};
  std::snprintf(plan.Name, sizeof plan.Name, "%s", kWorkPlanName);
  const short planId = CLI_InsertPlan(&plan, CLI_CountPlan());
  if (planId <= 0) {
    CLI_MaskPaint(0);
    return false;
  }
  const double s = g_run.s;
  auto& map = PRN_Overrides().layerMap;
  std::vector<size_t> entryOfPos;
  for (size_t i = 0; i < lists.layers.size(); ++i) {
    const CLI_LayerStruct& listed = lists.layers[i];
    CLI_LayerStruct rec{};
    std::memcpy(rec.Name, listed.Name, sizeof rec.Name);
    rec.Mode = CAD_LAYER_EDIT;
    rec.OriginX = listed.OriginX * s / P;
    rec.OriginY = listed.OriginY * s / P;
    rec.Scale = listed.Scale * P / s;
    rec.PaperNo = static_cast<signed char>(paper + 1);
    rec.Orientation = static_cast<signed char>(orient);
    rec.Width = paperW, rec.Length = paperL;
    rec.Order1 = listed.Order1, rec.Order2 = listed.Order2;
    if (CLI_InsertLayer(planId, &rec, 1) >= 0) entryOfPos.push_back(i);
  }
  if (CLI_SetCurPlan(planId) != 0) {
    CLI_MaskPaint(0);
    return false;
  }
  for (size_t pos = 0; pos < entryOfPos.size(); ++pos)
    if (entryOfPos[pos] < map.size()) map[entryOfPos[pos]].second = CLI_GetLayerIdx(planId, static_cast<LONG>(pos));
  if (CLI_CountLayer(planId) > 0) {
    CLI_SetDrawLayer(planId, 0);
    CLI_SetCurLayer(planId, 0);
  }
  CurFile->SetEditFlag(0);
  CLI_MaskPaint(0);
  return true;
}

}  // namespace

PRN_Run& PRN_GetRun() { return g_run; }
LONG PRN_GetWorkWindow() { return g_run.workWindow; }
void PRN_SetPreviewPicture(HWND picture) { g_previewPicture = picture; }

void PRN_SaveViewModes() {
  if (!CurWindow) return;
  g_run.hidden = static_cast<int>(CurWindow->GetHiddenMode());
  g_run.wysiwyg = static_cast<int>(CurWindow->GetWysiwygMode());
  g_run.wysiwygLevel = static_cast<int>(CurWindow->GetWysiwygLevel());
}

void PRN_RestoreViewModes() {
  CAD_WindowData* w = CurWindow;
  if (!w) return;
  if (w->GetWysiwygLevel() != g_run.wysiwygLevel) w->SetWysiwygLevel(g_run.wysiwygLevel);
  if (w->GetWysiwygMode() != g_run.wysiwyg) w->SetWysiwygMode(g_run.wysiwyg);
  if (w->GetHiddenMode() != g_run.hidden) {
    w->SetHiddenMode(g_run.hidden);
    API_SetHiddenMode(g_run.hidden, w->GetWindowId());
    MakeCurrent(g_run.workWindow);
  }
}

void PRN_ShiftWorkLayers(double dx, double dy) {
  if (g_run.workWindow < 0 || !MakeCurrent(g_run.workWindow)) return;
  const short plan = CLI_GetCurPlan();
  for (LONG p = 0, n = CLI_CountLayer(plan); p < n; ++p) {
    CLI_LayerStruct l{};
    if (CLI_GetLayer(plan, &l, p) != 0) continue;
    l.OriginX += dx, l.OriginY += dy;
    CLI_SetLayer(plan, &l, p);
  }
  if (CurWindow) CurWindow->UpdateLayers(0);
  if (g_run.building && g_previewPicture) InvalidateRect(g_previewPicture, nullptr, TRUE);
}

void PRN_ScaleStyles(double f) {
  if (!(f > 0) || !std::isfinite(f)) return;
  for (int i = 0, n = CLI_CountFont(); i < n; ++i) {
    CAD_FontStruct c{};
    if (CLI_GetFont(static_cast<LONG>(i), &c) != 0 || c.SizeType != 2) continue;
    c.Size = c.Size * f, c.Width = c.Width * f, c.LineSpace = c.LineSpace * f, c.FrameSize = c.FrameSize * f;
    CLI_ModifyFont(&c);
  }
  for (int i = 0, n = CLI_CountLStyle(); i < n; ++i) {
    CAD_LStyleStruct c{};
    if (CLI_GetLStyle(static_cast<LONG>(i), &c) != 0 || c.SizeType != 2) continue;
    for (int k = 0; k < 6; ++k) c.Pitch[k] = c.Pitch[k] * f;
    c.PatternSizeX = c.PatternSizeX * f, c.PatternSizeY = c.PatternSizeY * f;
    CLI_ModifyLStyle(&c);
  }
  for (int i = 0, n = CLI_CountPattern(); i < n; ++i) {
    CAD_PatternStruct c{};
    if (CLI_GetPattern(static_cast<LONG>(i), &c) != 0) continue;
    c.StartX = c.StartX * f, c.StartY = c.StartY * f, c.RepeatX = c.RepeatX * f, c.RepeatY = c.RepeatY * f;
    c.OffsetX = c.OffsetX * f;
    CLI_ModifyPattern(&c);
  }
  for (LONG i = 0, n = CLI_CountFormat(); i < n; ++i) {
    CAD_PatFormStruct c{};
    if (CLI_GetFormat(&c, i) != 0) continue;
    for (int k = 0; k < 5; ++k) c.Value[k] *= f;
    CLI_SetFormat(&c, i);
  }
}

void PRN_ScaleExternals(double f) {
  if (!(f > 0) || !std::isfinite(f) || !CurFile) return;
  for (const External& e : g_externals) {
    double x1, y1, x2, y2;
    if (e.workId < 0 || CLI_SizeExternalObject(e.workId, &x1, &y1, &x2, &y2) != 0) continue;
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, hw = std::fabs(x2 - x1) / 2 * f,
                 hh = std::fabs(y2 - y1) / 2 * f;
    CLI_MoveExternalObject(e.workId, cx - hw, cy - hh, cx + hw, cy + hh);
  }
}

void PRN_DiscardWork() {
  const LONG window = g_run.workWindow, file = g_run.workFile;
  g_run.workWindow = g_run.workFile = -1;
  if (window > 0) CLI_DeleteWindow(window);
  if (file > 0) CLI_DeleteFile(file);
  g_externals.clear();
  if (window > 0 || file > 0) {
    if (MakeCurrent(g_run.savedWindow)) CLI_RedrawWindow();
  }
}

void PRN_BuildWork(double x1, double y1, double x2, double y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (!MakeCurrent(g_run.savedWindow)) return;
  PRN_SaveOverrides();
  const double s = g_run.s;
  double r[4] = {x1, y1, x2, y2};
  CollectExternals(r);
  for (const External& e : g_externals) {
    CAD_LayerRec layer{};
    if (CurWindow->GetLayer(&layer, e.layer) < 0) continue;
    const double ex1 = (std::min(e.rec.X1, e.rec.X2) + layer.OriginX) * s - g_run.ox * s;
    const double ex2 = (std::max(e.rec.X1, e.rec.X2) + layer.OriginX) * s - g_run.ox * s;
    const double ey1 = (std::min(e.rec.Y1, e.rec.Y2) + layer.OriginY) * s - g_run.oy * s;
    const double ey2 = (std::max(e.rec.Y1, e.rec.Y2) + layer.OriginY) * s - g_run.oy * s;
    r[0] = std::min(r[0], ex1), r[1] = std::min(r[1], ey1), r[2] = std::max(r[2], ex2), r[3] = std::max(r[3], ey2);
  }
  if (PRN_GetSettings().Range == PRN_RANGE_ALL) g_run.cx = (r[0] + r[2]) / 2, g_run.cy = (r[1] + r[3]) / 2;
  g_run.rangeW100 = std::fabs(r[2] - r[0]) / 100;
  g_run.rangeH100 = std::fabs(r[3] - r[1]) / 100;
  // What the user's project had current before the build.
  CAD_WindowData* saved = CurWindow;
  const LONG savedDrawLayer = saved->GetDrawLayerIdx();
  const short savedColour = CLI_GetCurColor();
  double angle = 0;
  CLI_GetDrawAngle(&angle);
  CLI_SetDrawAngle(0);
  const ReadCopy prims = ReadPrims(PRN_GetSettings().PrintRefer != 0);
  if (!CreateWorkProject()) {
    PRN_DiscardWork();
    if (MakeCurrent(g_run.savedWindow)) CLI_SetDrawAngle(angle);
    return;
  }
  const double P = g_run.printScale;
  PRN_ShiftWorkLayers(-g_run.cx / P, -g_run.cy / P);
  PRN_ScaleStyles(s / P);
  WritePrims(prims);
  InsertExternals(s / P);
  CurWindow->SetDrawSize(800, 600);
  PRN_RestoreViewModes();
  const PRN_OverrideLists& lists = PRN_Overrides();
  // Mono printing: every colour but the references' in the mono colour.
  CAD_ColorStruct mono{};
  bool monoOn = false;
  if (lists.mono > 0)
    for (const CAD_ColorStruct& c : lists.colours)
      if (c.Id == lists.mono) mono = c, monoOn = true;
  if (monoOn)
    for (int i = 0, n = CLI_CountColor(); i < n; ++i) {
      CAD_ColorStruct c{};
      if (CLI_GetColor(static_cast<LONG>(i), &c) != 0 || c.Id == g_run.refColour) continue;
      c.Red = mono.Red, c.Green = mono.Green, c.Blue = mono.Blue;
      CLI_ModifyColor(&c);
    }
  // Solid frames: every prim with a back colour outlined in the frame colour.
  if (lists.solidFrame > 0)
    for (LONG p = 0, n = CurFile->CountPrim(); p < n; ++p)
      if (CAD_PrimRec* rec = CurFile->PrimAt(p))
        if (rec->Back != 0 && rec->Back != g_run.refColour) rec->Color = static_cast<uint8_t>(lists.solidFrame & 0xFF);
  CurFile->SetEditFlag(0);
  CurWindow->SetDrawAngle(angle);
  // The user's window as it was: drawing layer, angle and current colour.
  if (MakeCurrent(g_run.savedWindow)) {
    CLI_SetDrawAngle(angle);
    if (CurWindow->GetDrawLayerIdx() != savedDrawLayer && savedDrawLayer >= 0) CurWindow->SetDrawLayer(savedDrawLayer);
    CLI_SetCurColor(savedColour);
  }
}
