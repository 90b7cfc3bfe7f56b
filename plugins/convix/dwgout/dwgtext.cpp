// A text leaves as one TEXT record per line, placed and sized as the project
// draws it.
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/api/dtptext.h"
#include "core/api/info.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/geometry/sge_positions.h"
#include "exchange/interface/cdbwrite.h"
#include "platform/base/sjis.h"
#include "plugins/convix/dwgout/dwgexport.h"
#include "plugins/convix/maps.h"

namespace {

double LayerScale(short layerIdx) {
  CLI_LayerStruct l{};
  return CLI_GetLayerData(layerIdx, &l) == 0 && l.Scale > 0 ? l.Scale : 1.0;
}

// What a text asks of its font and layers, asked once a run: a drawing
// holds thousands of texts in a few fonts on a few layers.
struct TextCache {
  bool baseRead = false;
  double base = 1.0;
  std::unordered_map<short, double> layerScale;  // by layer id
  std::unordered_map<short, std::pair<bool, CAD_FontStruct>> fonts;
};
TextCache g_cache;

double BaseScale() {
  if (!g_cache.baseRead) {
    g_cache.base = LayerScale(CLI_GetBaseLayer());
    g_cache.baseRead = true;
  }
  return g_cache.base;
}

double ScaleOfLayer(short layerId) {
  auto it = g_cache.layerScale.find(layerId);
  if (it != g_cache.layerScale.end()) return it->second;
  const double scale = LayerScale(static_cast<short>(CLI_GetLayerIdx(static_cast<LONG>(layerId))));
  return g_cache.layerScale.emplace(layerId, scale).first->second;
}

const std::pair<bool, CAD_FontStruct>& FontOf(short fontId) {
  auto it = g_cache.fonts.find(fontId);
  if (it != g_cache.fonts.end()) return it->second;
  std::pair<bool, CAD_FontStruct> f{false, {}};
  f.first = CLI_GetFont(fontId, &f.second) == 0;
  return g_cache.fonts.emplace(fontId, f).first->second;
}

// The lines of a text: a carriage return (with the line feed after it) or a
// bare line feed ends a line; other control bytes are left out, so none
// reaches the file. An empty line still counts.
std::vector<std::string> Lines(const char* text) {
  std::vector<std::string> lines(1);
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && p[1] == '\n') ++p;
      // A break that ends the text opens no line of its own.
      if (p[1]) lines.emplace_back();
      continue;
    }
    if (c < 0x20 || c == 0x7F) continue;
    lines.back() += *p;
    if (DWGisDoubleByte(p)) lines.back() += *++p;
  }
  return lines;
}

bool HasDoubleByte(const std::string& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (DWGisDoubleByte(&s[i])) return true;
    if (sjis::IsLead(s[i])) ++i;
  }
  return false;
}

}  // namespace

void DWGresetTextCache() { g_cache = TextCache(); }

void DWGaddText(short d, short layerId, short colour, const char* text, const double* values, short fontId,
                short block) {
  if (!text || !*text) return;
  const int flags = static_cast<int>(values[3]);
  const int horizontal = flags & 0x0F, vertical = flags & 0xF0;
  const std::pair<bool, CAD_FontStruct>& known = FontOf(fontId);
  if (!known.first) return;
  const CAD_FontStruct& font = known.second;
  double H = font.Size;
  if (font.Color != 0) colour = font.Color;
  const double sb = BaseScale();
  const double sl = ScaleOfLayer(layerId);
  if (font.SizeType == 2)
    H *= sb;
  else if (sb != sl)
    H = H * sb / sl;
  double w = 0, h = 0;
  std::string measured = text;
  CLI_DtpGetTextRect(&measured[0], 0, fontId, 4, &w, &h);

  const double x = values[0], y = values[1], angle = values[2];
  double px = x, py = y;
  int8_t halign = 0, valign = 2;
  if (horizontal == 2) px = x - (w / 2) * sl, halign = 1;
  else if (horizontal == 4) px = x - w * sl, halign = 2;
  if (vertical == 0x10) py = y - h * sl, valign = 3;
  else if (vertical == 0x40) valign = 1;
  else py = y - (h / 2) * sl;
  double p1x = px, p1y = py;
  SGE_PosRotPnt_02(x, y, px, py, angle, &p1x, &p1y);

  const double degrees = angle / 6.283185307 * 360.0;
  // A font of no height keeps its width as the factor.
  const double factor = font.Size != 0 ? font.Width / font.Size : (font.Width != 0 ? font.Width : 1.0);
  const std::vector<std::string> lines = Lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const double down = static_cast<double>(i) * H;
    double fx = p1x, fy = p1y - down, ax = x, ay = y - down;
    if (i > 0) {
      if (std::fabs(degrees) > 0.0001) SGE_PosRotPnt_02(p1x, p1y, p1x, p1y - down, angle, &fx, &fy);
      SGE_PosRotPnt_02(x, y, x, y - down, angle, &ax, &ay);
    }
    CDB_ENTITY e;
    CDBEntityDefault(d, &e, CDB_TEXT);
    e.text.layer = DWGlayerIndex(layerId);
    e.text.color = DWGnumberFromColor(colour);
    std::string value = lines[i];
    e.text.value = &value[0];
    e.text.point[0] = fx, e.text.point[1] = fy, e.text.point[2] = 0;
    e.text.height = H;
    e.text.rotation = degrees;
    e.text.width_factor = HasDoubleByte(value) ? factor * 2.0 * 0.85 : factor;
    e.text.style = DWGtextStyleIndex(fontId);
    e.text.halign = halign;
    e.text.valign = valign;
    e.text.align_point[0] = ax, e.text.align_point[1] = ay, e.text.align_point[2] = 0;
    DWGadd(d, block, e);
  }
}
